/*
 * Builds and runs one main window. It has a menu bar, a first row with the standard toolbar and
 * the group and level filter bands, a second row with the font band and the format toolbar, a
 * splitter holding the templates bar and the slice canvases over their tabs, and a status bar with
 * a progress bar. The constructor adds the window to a process-wide list, builds every control,
 * then runs Form_Load. Form_Load initializes the document state, fills icons, menus and fonts from
 * the shared resource form, and shows an empty untitled map. Closing asks about unsaved changes,
 * gives up the window's use of the resource form once, and writes its placement; the destructor
 * gives it up if no close did.
 */
#include "frmMain.h"

#include "AppError.h"
#include "CheckListCombo.h"

#include "CanvasModel.h"
#include "CanvasView.h"
#include "Handler.h"
#include "Ui.h"
#include "cProgressOnStatusBar.h"
#include "clsTabStrip.h"
#include "clsfrmMain.h"
#include "frmPics.h"
#include "frmSplash.h"
#include "icons.h"
#include "mapload.h"
#include "placement.h"
#include "vocabulary.h"
#include "windowmenu.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The function-local static list is made on first use. Each window appends itself as it is made
// and removes itself when destroyed, so the list keeps construction order.
QList<frmMain*>& LoadedWindows()
{
    static QList<frmMain*> windows;
    return windows;
}

const QString Owner = QStringLiteral("frmMain");
// How often, at most, the status bar is drawn at once for texts it showed in the last beat and for
// the progress bar, in milliseconds.
constexpr qint64 StatusBeatMs = 250;
// The caption of the one tab a new window has.
const QString FirstTabCaption = QStringLiteral("Map 1");

// A toolbar button: its key is the action's objectName, its picture's key its "Tag".
QAction* AddButton(QToolBar* bar, const QString& key, const QString& toolTip, const QString& tag = {})
{
    // The action is a child of its toolbar, so it lives as long as the toolbar does.
    auto* button = new QAction(bar);
    button->setObjectName(key);
    // The picture key defaults to the button key. The format toolbar's NEW passes "NEWE" so that
    // its picture is chosen apart from the standard toolbar's NEW.
    button->setProperty("Tag", tag.isEmpty() ? key : tag);
    // The text is the tooltip; a button with none of its own has no text, since Qt shows an
    // action's text (or its key) where it has no tooltip. Every button has its picture.
    button->setText(toolTip);
    bar->addAction(button);
    return button;
}

// A band of the cool bar: a toolbar holding a caption and a control.
QToolBar* AddBand(QMainWindow* window, const QString& name, const QString& caption, QWidget* content)
{
    auto* band = new QToolBar(caption, window);
    // The band's objectName is the given name plus "Band"; for example, "picGroups" gives
    // "picGroupsBand".
    band->setObjectName(name + QStringLiteral("Band"));
    band->setMovable(false);
    // The font band passes no caption, so it gets no label.
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, band);
        label->setContentsMargins(6, 0, 4, 0);
        band->addWidget(label);
    }
    band->addWidget(content);
    window->addToolBar(Qt::TopToolBarArea, band);
    return band;
}

// The shapes offered by the format toolbar's NEW button, with their shape numbers.
struct ShapeItem {
    const char* caption;
    int shape;
};
// Each entry's caption becomes a menu item, and its number goes into that item's Tag as decimal
// text.
const ShapeItem Shapes[] = {
    {"Ellipse", 0}, {"Rectangle", 1}, {"Round Rectangle", 2}, {"Losange", 3}, {"North Triangle", 4},
    {"South Triangle", 5}, {"East Triangle", 6}, {"West Triangle", 7}, {"Hexagon", 8},
    {"Rectangle Edge Bump", 9}, {"Rectangle Edge Etched", 10}, {"Rectangle Edge Raised", 11},
    {"Rectangle Edge Sunken", 12}, {"Triangle", 13}, {"Pentagon", 14}, {"Octogon", 15}, {"Process", 50},
    {"Alternate Process", 51}, {"Decision", 52}, {"Data", 53}, {"Predefined Process", 54},
    {"Internal Storage", 55}, {"Document", 56}, {"Multi Document", 57}, {"Termination", 58},
    {"Preperation", 59}, {"Manual Input", 60}, {"Manual Operation", 61}, {"Connector", 62},
    {"Off Page Connection", 63}, {"Card", 64}, {"Punched Tape", 65}, {"Summing Junction", 66}, {"Or", 67},
    {"Collate", 68}, {"Sort", 69}, {"Extract", 70}, {"Merge", 71}, {"Stored Data", 72}, {"Delay", 73},
    {"Sequential Access", 74}, {"Magnetic Disk", 75}, {"Direct Access Storage", 76}, {"Display", 77},
};
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(Owner);
    // When a close is accepted the window is deleted, and its destructor takes it out of the
    // window list.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window is registered before it is built and loaded, so Windows() already lists it while
    // Form_Load runs.
    LoadedWindows().append(this);
    BuildWindow();
    RunHandler(Owner, QStringLiteral("Form_Load"), [this] { Form_Load(); });
}

frmMain::~frmMain()
{
    LoadedWindows().removeOne(this);
    // A window destroyed without a close (the process ending) still lets the shared form go.
    if (m_usesPics) {
        // Clearing the flag first means the resource form loses only one usage per window, even if
        // Form_QueryUnload already gave it up.
        m_usesPics = false;
        if (frmPics* pics = frmPics::Loaded())
            pics->RemoveUsage();
    }
    // The views go before the canvases they show.
    qDeleteAll(m_views);
    m_views.clear();
    qDeleteAll(m_canvases);
    m_canvases.clear();
}

// Returning the list by value gives callers their own list, so a window destroyed while they loop
// over it does not change that list.
QList<frmMain*> frmMain::Windows() { return LoadedWindows(); }

// ---------------------------------------------------------------------------------------------
// Design

void frmMain::BuildWindow()
{
    // The window opens at 1180 by 780, shrunk to the primary screen's available size; with 1024 by
    // 740 available, it opens at 1024 by 740. Without a screen it keeps 1180 by 780.
    resize(QSize(1180, 780).boundedTo(QGuiApplication::primaryScreen()
                                          ? QGuiApplication::primaryScreen()->availableSize()
                                          : QSize(1180, 780)));
    // The minimum size never exceeds the starting size, so a small screen does not force the
    // window larger than it opened.
    setMinimumSize(MinimumWindowSize.boundedTo(size()));
    setIconSize(QSize(22, 22));

    BuildWindowMenu(*menuBar());
    // Only leaf items reach MenuItemChosen; submenus and separators are skipped. Each connection
    // captures its own item.
    for (QAction* item : WindowMenuItems(*menuBar()))
        if (!item->menu() && !item->isSeparator())
            connect(item, &QAction::triggered, this, [this, item] { MenuItemChosen(item); });

    BuildToolbars();
    BuildSlicePanel();
    BuildStatusBar();

    // Every resize restarts this single-shot timer, so it fires once, 250 ms after the last
    // resize.
    tmrResize = new QTimer(this);
    tmrResize->setObjectName(QStringLiteral("tmrResize"));
    tmrResize->setSingleShot(true);
    tmrResize->setInterval(250);
    connect(tmrResize, &QTimer::timeout, this,
            [this] { RunHandler(Owner, QStringLiteral("tmrResize_Timer"), [this] { tmrResize_Timer(); }); });

    tmrBar = new QTimer(this);
    tmrBar->setObjectName(QStringLiteral("tmrBar"));
    tmrBar->setSingleShot(true);
    tmrBar->setInterval(50);
    connect(tmrBar, &QTimer::timeout, this,
            [this] { RunHandler(Owner, QStringLiteral("tmrBar_Timer"), [this] { tmrBar_Timer(); }); });
    // Opening a bar of the templates bar is reported by index to RB_BarClick.
    connect(RB, &QToolBox::currentChanged, this, [this](int index) {
        RunHandler(Owner, QStringLiteral("RB_BarClick"), [&] { RB_BarClick(index); });
    });
}

void frmMain::BuildToolbars()
{
    tlbMain = new QToolBar(QStringLiteral("Standard"), this);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setMovable(false);
    AddButton(tlbMain, QStringLiteral("NEW"), {});
    // "@MAP" is a placeholder that Initialize replaces with the map word in the OPEN and SAVE
    // buttons.
    AddButton(tlbMain, QStringLiteral("OPEN"), QStringLiteral("Open @MAP"));
    AddButton(tlbMain, QStringLiteral("SAVE"), QStringLiteral("Save @MAP"));
    tlbMain->addSeparator();
    AddButton(tlbMain, QStringLiteral("CUT"), QStringLiteral("Cuts selection to clipboard"));
    AddButton(tlbMain, QStringLiteral("COPY"), QStringLiteral("Copies selection to clipboard"));
    AddButton(tlbMain, QStringLiteral("PASTE"), QStringLiteral("Pastes selection to clipboard"));
    tlbMain->addSeparator();
    AddButton(tlbMain, QStringLiteral("UNDO"), {});
    AddButton(tlbMain, QStringLiteral("REDO"), {});
    tlbMain->addSeparator();
    AddButton(tlbMain, QStringLiteral("PRINT"), {});
    addToolBar(Qt::TopToolBarArea, tlbMain);
    // A single connection serves the whole toolbar, and tlbMain_ButtonClick tells the buttons
    // apart by the action it receives.
    connect(tlbMain, &QToolBar::actionTriggered, this, [this](QAction* button) {
        RunHandler(Owner, QStringLiteral("tlbMain_ButtonClick"), [&] { tlbMain_ButtonClick(button); });
    });

    // The group and level filter.
    picGroups = new QWidget(this);
    picGroups->setObjectName(QStringLiteral("picGroups"));
    ssDBGroups = new CheckListCombo(picGroups);
    ssDBGroups->setObjectName(QStringLiteral("ssDBGroups"));
    picLevels = new QWidget(this);
    picLevels->setObjectName(QStringLiteral("picLevels"));
    ssDBLevels = new CheckListCombo(picLevels);
    ssDBLevels->setObjectName(QStringLiteral("ssDBLevels"));
    // Both filter panels get the same margin-free layout around their combo, with room for 18
    // characters.
    for (auto [panel, combo] : {std::pair{picGroups, ssDBGroups}, std::pair{picLevels, ssDBLevels}}) {
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(combo);
        combo->setMinimumContentsLength(18);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    AddBand(this, QStringLiteral("picGroups"), QStringLiteral("Groups"), picGroups);
    AddBand(this, QStringLiteral("picLevels"), QStringLiteral("Levels"), picLevels);
    // The filter is connected only once both combos exist.
    ConnectFilter();
    // The break starts a new toolbar row, so the font band and the format toolbar sit below.
    addToolBarBreak(Qt::TopToolBarArea);

    // The font combos.
    auto* fonts = new QWidget(this);
    fonts->setObjectName(QStringLiteral("picFonts"));
    cboFont = new QComboBox(fonts);
    cboFont->setObjectName(QStringLiteral("cboFont"));
    // The combo is editable with NoInsert, so a typed name never becomes a new list item.
    cboFont->setEditable(true);
    cboFont->setInsertPolicy(QComboBox::NoInsert);
    cboFont->setMinimumContentsLength(16);
    cboFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboFont->setToolTip(QString());
    cboFontSize = new QComboBox(fonts);
    cboFontSize->setObjectName(QStringLiteral("cboFontSize"));
    cboFontSize->setEditable(true);
    cboFontSize->setInsertPolicy(QComboBox::NoInsert);
    cboFontSize->setMinimumContentsLength(3);
    cboFontSize->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* fontLayout = new QHBoxLayout(fonts);
    fontLayout->setContentsMargins(4, 0, 4, 0);
    fontLayout->setSpacing(4);
    fontLayout->addWidget(cboFont);
    fontLayout->addWidget(cboFontSize);
    AddBand(this, QStringLiteral("cboFont"), {}, fonts);

    tlbFormat = new QToolBar(QStringLiteral("Format"), this);
    tlbFormat->setObjectName(QStringLiteral("tlbFormat"));
    tlbFormat->setMovable(false);
    QAction* newNode = AddButton(tlbFormat, QStringLiteral("NEW"), QStringLiteral("New Element"), QStringLiteral("NEWE"));
    auto* shapes = new QMenu(this);
    shapes->setObjectName(QStringLiteral("tlbFormatNEW"));
    for (const ShapeItem& s : Shapes) {
        // tlbFormat_ButtonMenuClick receives this action and reads the shape number from its Tag.
        QAction* item = shapes->addAction(QString::fromLatin1(s.caption));
        item->setProperty("Tag", QString::number(s.shape));
    }
    newNode->setMenu(shapes);
    // The button widget exists only once the action is on the toolbar, hence the cast. With
    // MenuButtonPopup, the button itself triggers the new-node command and its arrow opens the
    // shapes.
    if (auto* button = qobject_cast<QToolButton*>(tlbFormat->widgetForAction(newNode)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(shapes, &QMenu::triggered, this, [this](QAction* item) {
        RunHandler(Owner, QStringLiteral("tlbFormat_ButtonMenuClick"), [&] { tlbFormat_ButtonMenuClick(item); });
    });
    tlbFormat->addSeparator();
    AddButton(tlbFormat, QStringLiteral("BOLD"), {});
    AddButton(tlbFormat, QStringLiteral("ITALIC"), {});
    AddButton(tlbFormat, QStringLiteral("ULINE"), {});
    tlbFormat->addSeparator();
    AddButton(tlbFormat, QStringLiteral("LEFT"), {});
    AddButton(tlbFormat, QStringLiteral("CENTER"), {});
    AddButton(tlbFormat, QStringLiteral("RIGHT"), {});
    tlbFormat->addSeparator();
    AddButton(tlbFormat, QStringLiteral("FRONT"), QStringLiteral("Bring to front"));
    AddButton(tlbFormat, QStringLiteral("BACK"), QStringLiteral("Send to back"));
    tlbFormat->addSeparator();
    AddButton(tlbFormat, QStringLiteral("DISPLAY"), QStringLiteral("Toogles the display of both texts on and off"))
        ->setCheckable(true);
    tlbFormat->addSeparator();
    AddButton(tlbFormat, QStringLiteral("EXPAND"), QStringLiteral("Expand Timeline Nodes"));
    AddButton(tlbFormat, QStringLiteral("COMPRESS"), QStringLiteral("Compress Timeline Nodes"));
    addToolBar(Qt::TopToolBarArea, tlbFormat);
    connect(tlbFormat, &QToolBar::actionTriggered, this, [this, shapes](QAction* button) {
        if (button->parent() == shapes)
            return; // a shape of the drop-down: its menu reports it
        RunHandler(Owner, QStringLiteral("tlbFormat_ButtonClick"), [&] { tlbFormat_ButtonClick(button); });
    });
    // The font combos are connected here, after both have been made above.
    ConnectFormatControls();
}

void frmMain::BuildSlicePanel()
{
    SSSplitter1 = new QSplitter(Qt::Horizontal, this);
    SSSplitter1->setObjectName(QStringLiteral("SSSplitter1"));
    // Neither the templates bar nor the canvas panel can be dragged down to zero width.
    SSSplitter1->setChildrenCollapsible(false);

    RB = new QToolBox(SSSplitter1);
    RB->setObjectName(QStringLiteral("RB"));
    RB->setMinimumWidth(150);

    picRHS = new QWidget(SSSplitter1);
    picRHS->setObjectName(QStringLiteral("picRHS"));
    m_canvasStack = new QStackedWidget(picRHS);
    m_canvasStack->setObjectName(QStringLiteral("AddFlow1"));
    SSTab_ctl = new QTabBar(picRHS);
    SSTab_ctl->setObjectName(QStringLiteral("SSTab_ctl"));
    // The tabs are drawn below the canvases, pointing down.
    SSTab_ctl->setShape(QTabBar::RoundedSouth);
    SSTab_ctl->setDocumentMode(true);
    SSTab_ctl->setExpanding(false);
    SSTab_ctl->setDrawBase(false);
    // The canvases fill the panel above the tab row.
    auto* layout = new QVBoxLayout(picRHS);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_canvasStack, 1);
    layout->addWidget(SSTab_ctl);

    SSSplitter1->addWidget(RB);
    SSSplitter1->addWidget(picRHS);
    // Extra width goes to the canvases, and the templates bar starts 200 pixels wide.
    SSSplitter1->setStretchFactor(0, 0);
    SSSplitter1->setStretchFactor(1, 1);
    SSSplitter1->setSizes({200, 980});
    setCentralWidget(SSSplitter1);

    // The canvases are parented to this object and new views to the hidden holder until
    // PlaceNewViews moves them into the stack.
    m_canvasOwner = new QObject(this);
    m_newViews = new QWidget(picRHS);
    m_newViews->hide();
    // One slice to start with: its tab and canvas 0.
    SSTab_ctl->addTab(FirstTabCaption);
    SSTab_ctl->updateGeometry();
    LoadCanvas();
    // Canvas 0's view goes into the stack at once, without waiting for a tab to be selected.
    PlaceNewViews();
    // m_tabs is made here but bound to SSTab_ctl only in Form_Load, which runs after BuildWindow.
    m_tabs = std::make_unique<clsTabStrip>();
    connect(m_tabs.get(), &clsTabStrip::Click, this,
            [this] { RunHandler(Owner, QStringLiteral("SSTab_Click"), [this] { SSTab_Click(); }); });
}

void frmMain::BuildStatusBar()
{
    staMain = statusBar();
    staMain->setObjectName(QStringLiteral("staMain"));
    DOING = new QLabel(staMain);
    DOING->setObjectName(QStringLiteral("DOING"));
    DOING->setContentsMargins(4, 0, 4, 0);
    staMain->addWidget(DOING, 1);
    // The fixed 180 pixel panel reserves room, and SetProgressBar lays the progress bar, which
    // sits in no layout, over it.
    auto* progressPanel = new QWidget(staMain);
    progressPanel->setObjectName(QStringLiteral("PROGRESS"));
    progressPanel->setFixedWidth(180);
    staMain->addPermanentWidget(progressPanel);
    prg1 = new QProgressBar(staMain);
    prg1->setObjectName(QStringLiteral("prg1"));
    // The 0 to 100 range matches the clamp in setProgress.
    prg1->setRange(0, 100);
    prg1->setValue(0);
    prg1->setTextVisible(false);
    cProgressOnStatusBar::SetProgressBar(prg1, staMain);
}

// ---------------------------------------------------------------------------------------------
// Loading

void frmMain::Initialize()
{
    PassUp("Initialize", [&] {
        frmPics* pics = frmPics::Load();
        // The flag records the usage so that only one release happens, in Form_QueryUnload or in
        // the destructor.
        pics->AddUsage();
        m_usesPics = true;
        SSTab().setTabCount(1);
        setWindowIcon(ProgramIcon());
        // Passing true shows the reason when the defaults of the blank map cannot be read.
        m_settings = NewDocumentState(true);
        for (const QString& key : {QStringLiteral("OPEN"), QStringLiteral("SAVE")})
            if (QAction* button = ToolbarButton(tlbMain, key)) {
                // For a map word W, "Open @MAP" becomes "Open W". The icon text is made the same.
                button->setText(button->text().replace(QStringLiteral("@MAP"), sMapWord));
                button->setIconText(button->text());
            }
        ReadPlacement(*this);
    });
}

void frmMain::Form_Load()
{
    m_tabs->setTabStrip(SSTab_ctl);
    // A window made by the constructor has no state yet, so Initialize always runs on that path.
    if (!m_settings)
        Initialize();

    frmSplash::SetStatus(QStringLiteral("Loading Bar Items"));
    LoadRadBar();

    frmSplash::SetStatus(QStringLiteral("Loading Menus"));
    BuildMenus();

    frmSplash::SetStatus(QStringLiteral("Loading Toolbars"));
    frmPics* pics = frmPics::Load();
    for (QToolBar* bar : {tlbMain, tlbFormat})
        for (QAction* button : bar->actions()) {
            const QString tag = button->property("Tag").toString();
            // Only tags longer than one character get a picture. The shape items sit in the NEW
            // button's menu rather than in bar->actions(), so they get none.
            if (tag.size() > 1)
                button->setIcon(pics->ilsMain.Icon(tag));
        }

    // The font names and sizes are copied from the resource form's combos, item by item, in their
    // order.
    for (int i = 0; i < pics->cboFont->count(); ++i)
        cboFont->addItem(pics->cboFont->itemText(i));
    for (int i = 0; i < pics->cboFontSize->count(); ++i)
        cboFontSize->addItem(pics->cboFontSize->itemText(i));

    ApplyVocabularyToMenu();
    EnablePrintItems();
    LoadRecentFileItems();
    // The font combos start with the font of the current slice's selection or default.
    AddFlow1_afGotFocus(SSTab().TheTab());

    frmSplash::SetStatus(QStringLiteral("Loading Defaults"));
    ShowUntitledMap();

    frmSplash::SetStatus(QString());
    // The splash is unloaded only when it is loaded and hidden; a visible splash stays.
    if (frmSplash* splash = frmSplash::Loaded(); splash && !splash->isVisible())
        frmSplash::Unload();
}

void frmMain::ShowUntitledMap()
{
    setCaption(clsSettings().WindowCaption());
    LoadDefaults(*AddFlow1(0));
    LoadCombos();
}

void frmMain::LoadMap()
{
    // If any part of the load throws, the error is captured first, the window is emptied, and that
    // same error is thrown on.
    try {
        DoLoad(*this);
        ScrollSlicesHome();
    } catch (...) {
        const AppError e = CurrentError();
        try {
            ClearMap();
        } catch (...) {
            // The load's own error is the one to report.
        }
        throw e;
    }
}

void frmMain::ClearMap()
{
    // Every canvas except canvas 0 is removed, highest index first.
    while (CanvasCount() > 1)
        UnloadLastCanvas();
    // A new canvas in place of the first, whatever the file had put there.
    LoadCanvas();
    // The new canvas came in at index 1. Removing the old first view and canvas, view before
    // canvas, moves the new one to index 0, where it is renamed and its view reindexed.
    m_canvasStack->removeWidget(m_views.first());
    delete m_views.takeFirst();
    delete m_canvases.takeFirst();
    m_canvases.first()->setObjectName(QStringLiteral("AddFlow1(0)"));
    m_views.first()->setIndex(0);
    SSTab().setTabCount(1);
    SSTab_ctl->setTabText(0, FirstTabCaption);
    SSTab_ctl->setTabData(0, QVariant());
    // The failed load's box is the one shown.
    m_settings = NewDocumentState(false);
    ShowUntitledMap();
    // The single remaining tab is made current.
    SSTab().setTheTab(0);
}

std::unique_ptr<clsfrmMain> frmMain::NewDocumentState(bool showWhyNoDefaults)
{
    try {
        // If building the state raises AppError, a state made with false takes its place, so the
        // window always gets one.
        return std::make_unique<clsfrmMain>();
    } catch (const AppError& e) {
        if (showWhyNoDefaults)
            ShowErrorBox(e, Owner, QStringLiteral("Form_Load"));
        return std::make_unique<clsfrmMain>(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Layout

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::Form_Resize()
{
    // The progress bar comes back over its panel once the resizing has stopped.
    prg1->hide();
    tmrResize->start();
}

void frmMain::tmrResize_Timer()
{
    tmrResize->stop();
    // Once resizing has stopped, the bar is placed again at its panel's new position and shown.
    cProgressOnStatusBar::SetProgressBar(prg1, staMain);
    prg1->show();
}

void frmMain::DoResize()
{
    PassUp("DoResize", [&] {
        Form_Resize();
        m_canvasStack->updateGeometry();
    });
}

// A worked example: a call at t=1000 starts a beat, is due, and records "A". At 1100, "A" is not
// due, "B" is due and recorded, and a progress change (null) is not due. Any call at or after 1250
// starts a new beat and is due.
bool frmMain::StatusBarDue(const QString* text)
{
    const qint64 now = Ui::get().TickCount();
    // The first call is always due, because nothing has been drawn yet.
    if (!m_statusDrawn || now - m_statusBeat >= StatusBeatMs) {
        m_statusDrawn = true;
        m_statusBeat = now;
        m_statusBeatTexts.clear();
    } else if (!text || m_statusBeatTexts.contains(*text)) {
        return false;
    }
    if (text)
        m_statusBeatTexts << *text;
    return true;
}

void frmMain::DoStatus(const QString& sText)
{
    PassUp("DoStatus", [&] {
        // The text is always set; only the immediate repaint is rationed.
        DOING->setText(sText);
        if (StatusBarDue(&sText))
            staMain->repaint();
    });
}

void frmMain::setProgress(int percent)
{
    // The value is clamped: 150 gives 100 and -5 gives 0. An unchanged value returns before it
    // uses up a beat.
    const int value = std::clamp(percent, 0, 100);
    if (value == prg1->value())
        return;
    if (StatusBarDue(nullptr)) {
        // The bar draws itself at once where the change shows.
        prg1->setValue(value);
        return;
    }
    // The value is taken now and drawn with the window's next paint.
    prg1->setUpdatesEnabled(false);
    prg1->setValue(value);
    prg1->setUpdatesEnabled(true);
}

// A window title takes "[*]" for its changed mark: the caption's own, from a file's name, is
// doubled so that it shows.
QString frmMain::Caption() const { return windowTitle().replace(QStringLiteral("[*][*]"), QStringLiteral("[*]")); }
void frmMain::setCaption(const QString& caption)
{
    // Every "[*]" in the caption is doubled so that it shows literally rather than as the changed
    // mark; "a[*]b" becomes "a[*][*]b", and Caption() undoes this.
    setWindowTitle(QString(caption).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void frmMain::DrawMenuBar() { menuBar()->update(); }
void frmMain::Refresh() { repaint(); }

clsfrmMain& frmMain::clsSettings()
{
    // Without a document state this raises ObjectNotSet rather than dereferencing a null pointer.
    if (!m_settings)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("The window has no document state"));
    return *m_settings;
}

// ---------------------------------------------------------------------------------------------
// Closing

void frmMain::closeEvent(QCloseEvent* event)
{
    bool cancel = false;
    // A close whose question or save failed keeps the window: nothing may be lost.
    if (!RunHandler(Owner, QStringLiteral("Form_QueryUnload"), [&] { Form_QueryUnload(cancel); }))
        cancel = true;
    if (cancel) {
        event->ignore();
        return;
    }
    // Form_Unload runs only once the close goes ahead. The accepted event then lets the window be
    // deleted.
    RunHandler(Owner, QStringLiteral("Form_Unload"), [this] { Form_Unload(); });
    event->accept();
}

void frmMain::Form_QueryUnload(bool& cancel)
{
    if (m_busy) {
        // A load or save is under way in this window: it must end first.
        cancel = true;
        return;
    }
    if (m_settings && m_settings->Dirty) {
        // Yes saves first, No closes without saving, and Cancel keeps the window.
        const int answer = Ui::get().MsgBox(QStringLiteral("Save Changes?"),
                                            MsgBoxStyle::YesNoCancel + MsgBoxStyle::Question, sTitle);
        if (answer == MsgBoxResult::Cancel) {
            cancel = true;
            return;
        }
        // A save that did not happen keeps the window open with its changes.
        if (answer == MsgBoxResult::Yes && !SaveForClose()) {
            cancel = true;
            return;
        }
    }
    // The usage is released here, only when nothing has cancelled the close. The cleared flag then
    // stops the destructor from releasing it again.
    if (m_usesPics) {
        m_usesPics = false;
        if (frmPics* pics = frmPics::Loaded())
            pics->RemoveUsage();
    }
}

void frmMain::Form_Unload()
{
    // The placement is written while the window still has its final size and position, before the
    // extra canvases go.
    WritePlacement(*this);
    while (CanvasCount() > 1)
        UnloadLastCanvas();
    frmSplash::Unload();
}
