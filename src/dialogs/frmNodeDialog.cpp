/*
 * Edits the properties of one canvas node, and of every node selected on the canvas, in a tabbed
 * dialog. Form_Load runs on the first show or before the first apply and fills the tabs from oNode
 * and the map's settings. Each part loads under its own handle call, so one unreadable part leaves
 * the others working and sets a keep flag for itself. The Level tab's lists are filled only when
 * that tab is first opened, and their being filled is what tells apply to write levels and groups.
 * apply, run from Apply or OK, writes the look to each selected node and then to oNode, and writes
 * text, hyperlink, attachments and date to oNode alone, skipping each part while its keep flag
 * stands.
 */
#include "frmNodeDialog.h"

#include "CanvasModel.h"
#include "ColorSwatch.h"
#include "Database.h"
#include "DocumentWindow.h"
#include "Handler.h"
#include "NodeTextBox.h"
#include "Recordset.h"
#include "Ui.h"
#include "canvasops.h"
#include "cOpenFile.h"
#include "cfrmAttachment.h"
#include "clsCompactPath.h"
#include "clsfrmMain.h"
#include "commondialogs.h"
#include "dates.h"
#include "dating.h"
#include "dbutils.h"
#include "files.h"
#include "formparts.h"
#include "keys.h"
#include "lists.h"
#include "mapopen.h"
#include "tags.h"
#include "timelinenodes.h"
#include "undo.h"
#include "valuetables.h"
#include "vocabulary.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Page indexes of SSIndexTab1, in the order buildLayout adds the pages; moving or adding a page
// means changing both, or setTabEnabled(DateTab) and SettingsTab point at the wrong page.
enum Tab { SettingsTab, TextTab, DateTab, LevelTab, PictureTab, HyperlinkTab, AttachmentsTab };

// The ten lists of the node's look, in the order they are filled and written: where each is
// stored and its entries.
struct LookList {
    // A pointer to the dialog's combo-box member, so one loop each in the constructor, loadLook
    // and writeLook serves every list.
    QComboBox* frmNodeDialog::*list;
    NodeProp prop;
    // Returns the value and caption pairs the list is filled with; both text margins share one
    // table.
    std::span<const ValueEntry> (*table)();
};
const LookList LookLists[] = {
    {&frmNodeDialog::cboAutoSize, NodeProp::AutoSize, ValueTables::AutoSize},
    {&frmNodeDialog::cboDrawStyle, NodeProp::DrawStyle, ValueTables::DrawStyle},
    {&frmNodeDialog::cboDrawWidth, NodeProp::DrawWidth, ValueTables::DrawWidth},
    {&frmNodeDialog::cboPicturePosition, NodeProp::PicturePos, ValueTables::PicturePosition},
    {&frmNodeDialog::cboShadow, NodeProp::Shadow, ValueTables::Shadow},
    {&frmNodeDialog::cboShape, NodeProp::Shape, ValueTables::Shape},
    {&frmNodeDialog::cboShapeOrient, NodeProp::ShapeOrientation, ValueTables::ShapeOrientation},
    {&frmNodeDialog::cboTextAlign, NodeProp::Alignment, ValueTables::Alignment},
    {&frmNodeDialog::cboXMargin, NodeProp::xTextMargin, ValueTables::TextMargin},
    {&frmNodeDialog::cboYMargin, NodeProp::yTextMargin, ValueTables::TextMargin},
};

// The text of the node's HYPER tag and of the Embed column; the column is read back by comparing
// with Yes, so any other text counts as not embedded.
const QString Yes = QStringLiteral("Yes");
const QString No = QStringLiteral("No");
// The property on lblFilename that keeps the uncompacted map path, because the label's own text is
// shortened to fit.
const char* const FullPath = "fullPath";

// A stored node value holds either a double or an int; the int is widened so each list can be
// matched through one number type.
double Number(const CanvasValue& v)
{
    if (const double* d = std::get_if<double>(&v))
        return *d;
    return std::get<int>(v);
}

QPushButton* Button(const QString& caption, QWidget* parent, const char* name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QPushButton* EllipsisButton(QWidget* parent, const char* name)
{
    QPushButton* b = Button(QStringLiteral("..."), parent, name);
    // Wide enough for the three dots plus 24 pixels of padding, and fixed so the grid column does
    // not stretch it.
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    return b;
}

// The rows of a list whose box is ticked, in order.
QList<int> TickedRows(const QListWidget* list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            rows << i;
    return rows;
}

void Tick(QListWidget* list, int row)
{
    // Out-of-range rows tick nothing, so a row of 0 on an empty list is harmless.
    if (row >= 0 && row < list->count())
        list->item(row)->setCheckState(Qt::Checked);
}

// One list row per text, with an unticked box.
void AddCheckRow(QListWidget* list, const QString& text, const QVariant& data = {})
{
    auto* item = new QListWidgetItem(text);
    // Checkable but not editable; TickedRows reads the check state, and the UserRole data carries
    // a level's colour.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, data);
    list->addItem(item);
}

// The whole number a stored Index holds; false for anything else (a fraction, a text, nothing).
bool WholeNumber(const QVariant& v, int& out)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    // Accepts only a text that reads as a number with no fraction and within ±32767, the range of
    // the short a slice is stored in. For example, "3" gives 3, " 7 " gives 7 after trimming,
    // "2.5" and "40000" give false, and a null value gives false.
    if (!ok || v.isNull() || d != std::floor(d) || std::fabs(d) > 32767)
        return false;
    out = int(d);
    return true;
}
}

template <class F>
bool frmNodeDialog::handle(const char* procedure, F&& body)
{
    // Runs body through RunHandler under this form's name and the given procedure name; Form_Load
    // uses the returned bool to decide which keep flags to set.
    return RunHandler(QStringLiteral("frmNodeDialog"), QString::fromLatin1(procedure), std::forward<F>(body));
}

frmNodeDialog::frmNodeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNodeDialog"));
    setWindowTitle(QStringLiteral("@NODE Properties"));
    buildLayout();
    // Each look list is filled from its table and then shows no entry, so a stored value that
    // loadLook does not select leaves the list empty, and writeLook then keeps the node's value.
    for (const LookList& l : LookLists) {
        FillValueList(this->*l.list, l.table());
        (this->*l.list)->setCurrentIndex(-1);
    }
    // Today is only the default shown; loadDate replaces it when the node has a readable timeline
    // date.
    SSDateCombo1->setDate(Ui::get().Now().date());

    // The handler runs after the page has changed, and it fills the Level tab on its first visit.
    connect(SSIndexTab1, &QTabWidget::currentChanged, this, [this](int tab) { SSIndexTab1_ClickBefore(tab); });
    // itemChanged also fires for check changes made in code, which is why lstLevels_ItemCheck
    // guards itself with the tag property.
    connect(lstLevels, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { lstLevels_ItemCheck(lstLevels->row(item)); });
    connect(lstGroups, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { lstGroups_ItemCheck(lstGroups->row(item)); });
    connect(tabText, &QTabBar::currentChanged, this, [this] { tabText_Click(); });
    connect(tlbMain, &QToolBar::actionTriggered, this, [this](QAction* a) { tlbMain_ButtonClick(a); });
    connect(cmdFont, &QPushButton::clicked, this, [this] { cmdFont_Click(); });
    // A click by the user clears m_keepDate, so a date that could not be read is written once the
    // user has made a choice.
    connect(chkDate, &QCheckBox::clicked, this, [this] {
        m_keepDate = false;
        chkDate_Click();
    });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdChangeFill, &QPushButton::clicked, this, [this] { cmdChangeFill_Click(); });
    connect(cmdChangeBorder, &QPushButton::clicked, this, [this] { cmdChangeBorder_Click(); });
    connect(cmdChangeFore, &QPushButton::clicked, this, [this] { cmdChangeFore_Click(); });
    // The user's own choice of hyperlink counts even when the stored one could not be read.
    connect(chkHyperlink, &QCheckBox::clicked, this, [this] {
        m_keepHyperlink = false;
        chkHyperlink_Click();
    });
    for (int i = 0; i < 2; ++i)
        connect(optLink[i], &QRadioButton::clicked, this, [this, i] {
            m_keepHyperlink = false;
            optLink_Click(i);
        });
    // Picking a slice counts as the user's choice, except while Form_Load fills the list with
    // m_filling set.
    connect(lstSlice, &QListWidget::currentRowChanged, this, [this] {
        if (!m_filling)
            m_keepHyperlink = false;
    });
    connect(cmdBrowseLink, &QPushButton::clicked, this, [this] { cmdBrowseLink_Click(); });
    connect(cmdAttNew, &QPushButton::clicked, this, [this] { cmdAttNew_Click(); });
    connect(cmdAttEdit, &QPushButton::clicked, this, [this] { cmdAttEdit_Click(); });
    connect(cmdAttDelete, &QPushButton::clicked, this, [this] { cmdAttDelete_Click(); });
    connect(cmdAttOpen, &QPushButton::clicked, this, [this] { cmdAttOpen_Click(); });
    connect(lvwAttachments, &QTreeWidget::itemDoubleClicked, this, [this] { lvwAttachments_DblClick(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    // The filter watches the text box's focus to switch the OK button's default role.
    txtText->installEventFilter(this);
}

frmNodeDialog::~frmNodeDialog() = default;

// --- Layout ---

void frmNodeDialog::buildLayout()
{
    // Pages are added in the order of the Tab enum, which the rest of the dialog uses as page
    // indexes.
    SSIndexTab1 = new QTabWidget(this);
    SSIndexTab1->setObjectName(QStringLiteral("SSIndexTab1"));
    SSIndexTab1->addTab(buildSettingsTab(), QStringLiteral("Settings"));
    SSIndexTab1->addTab(buildTextTab(), QStringLiteral("Text"));
    SSIndexTab1->addTab(buildDateTab(), QStringLiteral("Date"));
    SSIndexTab1->addTab(buildLevelTab(), QStringLiteral("Level"));
    SSIndexTab1->addTab(buildPictureTab(), QStringLiteral("Picture"));
    SSIndexTab1->addTab(buildHyperlinkTab(), QStringLiteral("Hyperlink"));
    SSIndexTab1->addTab(buildAttachmentsTab(), QStringLiteral("Attachments"));

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // OK starts as the default button; the text box's focus handlers take that role away and give
    // it back.
    OKButton->setDefault(true);
    CancelButton = Button(QStringLiteral("&Cancel"), this, "CancelButton");
    cmdApply = Button(QStringLiteral("&Apply"), this, "cmdApply");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(cmdApply);

    auto* main = new QVBoxLayout(this);
    main->addWidget(SSIndexTab1);
    main->addLayout(buttons);
    // A fixed size follows the largest page, so switching pages never resizes the dialog.
    main->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(SSIndexTab1, OKButton);
    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, cmdApply);
}

QWidget* frmNodeDialog::buildSettingsTab()
{
    auto* page = new QWidget;
    cboShape = DropDown(page, "cboShape");
    cboShapeOrient = DropDown(page, "cboShapeOrient");
    cboDrawStyle = DropDown(page, "cboDrawStyle");
    cboShadow = DropDown(page, "cboShadow");
    cboDrawWidth = DropDown(page, "cboDrawWidth");
    cboAutoSize = DropDown(page, "cboAutoSize");
    picFillColor = new ColorSwatch(page);
    cmdChangeFill = EllipsisButton(page, "cmdChangeFill");
    picBorderColor = new ColorSwatch(page);
    cmdChangeBorder = EllipsisButton(page, "cmdChangeBorder");
    picForeColor = new ColorSwatch(page);
    cmdChangeFore = EllipsisButton(page, "cmdChangeFore");

    auto* grid = new QGridLayout(page);
    // The six lists take rows 0 to 5, each with its caption as buddy so the mnemonic moves focus
    // to the list.
    const std::pair<const char*, QComboBox*> lists[] = {
        {"Shap&e", cboShape},          {"Shape Orie&ntation", cboShapeOrient}, {"D&raw Style", cboDrawStyle},
        {"S&hadow", cboShadow},        {"&Draw Width", cboDrawWidth},          {"Auto &Size", cboAutoSize},
    };
    int row = 0;
    for (const auto& [caption, list] : lists) {
        grid->addWidget(BuddyCaption(QString::fromLatin1(caption), list, page), row, 0);
        grid->addWidget(list, row++, 1, 1, 3);
    }
    // The colour rows follow in rows 6 to 8; each caption's buddy is the change button, so the
    // mnemonic lands on the button.
    const std::tuple<const char*, ColorSwatch*, QPushButton*> swatches[] = {
        {"&Fill Color", picFillColor, cmdChangeFill},
        {"Border Color", picBorderColor, cmdChangeBorder},
        {"Fore Color", picForeColor, cmdChangeFore},
    };
    for (const auto& [caption, swatch, button] : swatches) {
        grid->addWidget(BuddyCaption(QString::fromLatin1(caption), button, page), row, 0);
        grid->addWidget(swatch, row, 1);
        grid->addWidget(button, row++, 2);
    }
    // Column 3 and the row after the last take the spare space, so the controls stay packed at the
    // top left.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* frmNodeDialog::buildTextTab()
{
    auto* page = new QWidget;
    tlbMain = new QToolBar(page);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    // Each action's data holds its key, which tlbMain_ButtonClick and cmdFont_Click compare
    // against; each letter is drawn in the style it switches.
    const std::pair<const char*, const char*> styles[] = {{"BOLD", "B"}, {"ITALIC", "I"}, {"ULINE", "U"}};
    for (const auto& [key, letter] : styles) {
        QAction* a = tlbMain->addAction(QString::fromLatin1(letter));
        a->setObjectName(QString::fromLatin1(key));
        a->setData(QString::fromLatin1(key));
        a->setCheckable(true);
        a->setToolTip(QString::fromLatin1(key));
        QFont f = a->font();
        f.setBold(key == std::string_view("BOLD"));
        f.setItalic(key == std::string_view("ITALIC"));
        f.setUnderline(key == std::string_view("ULINE"));
        a->setFont(f);
    }
    cmdFont = Button(QStringLiteral("Font"), page, "cmdFont");
    cboXMargin = DropDown(page, "cboXMargin");
    cboYMargin = DropDown(page, "cboYMargin");
    cboTextAlign = DropDown(page, "cboTextAlign");
    tabText = new QTabBar(page);
    tabText->setObjectName(QStringLiteral("tabText"));
    tabText->addTab(QStringLiteral("Text"));
    // The tab data, not the caption, tells tabText_Click which text box to show.
    tabText->setTabData(0, QStringLiteral("TEXT"));
    tabText->addTab(QStringLiteral("Other"));
    tabText->setTabData(1, QStringLiteral("OTHER"));
    tabText->setDrawBase(false);
    txtText = new NodeTextBox(page);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtOther = new NodeTextBox(page);
    txtOther->setObjectName(QStringLiteral("txtOther"));
    for (NodeTextBox* t : {txtText, txtOther}) {
        // Tab moves the focus instead of typing a tab character.
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        t->setTabChangesFocus(true);
    }
    // Page 0 is the node text and page 1 is the other text, matching the two tabs of tabText.
    m_texts = new QStackedLayout;
    m_texts->addWidget(txtText);
    m_texts->addWidget(txtOther);

    auto* top = new QHBoxLayout;
    top->addWidget(tlbMain);
    top->addWidget(cmdFont);
    top->addStretch(1);
    auto* grid = new QGridLayout;
    grid->addWidget(BuddyCaption(QStringLiteral("&x Margin"), cboXMargin, page), 0, 0);
    grid->addWidget(cboXMargin, 0, 1);
    grid->addWidget(BuddyCaption(QStringLiteral("&y Margin"), cboYMargin, page), 0, 2);
    grid->addWidget(cboYMargin, 0, 3);
    grid->addWidget(BuddyCaption(QStringLiteral("A&lignment"), cboTextAlign, page), 1, 0);
    grid->addWidget(cboTextAlign, 1, 1, 1, 3);
    auto* box = new QVBoxLayout(page);
    box->addLayout(top);
    box->addLayout(grid);
    box->addWidget(tabText);
    box->setSpacing(6);
    box->addLayout(m_texts, 1);
    return page;
}

QWidget* frmNodeDialog::buildDateTab()
{
    auto* page = new QWidget;
    fraDate = new QGroupBox(page);
    chkDate = new QCheckBox(QStringLiteral("Date"), fraDate);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    SSDateCombo1 = new QDateEdit(fraDate);
    SSDateCombo1->setObjectName(QStringLiteral("SSDateCombo1"));
    SSDateCombo1->setCalendarPopup(true);
    // The edit shows dates in the timeline's day pattern, the same pattern writeDate formats with.
    SSDateCombo1->setDisplayFormat(ToQtDateFormat(Timeline::DayPattern));
    auto* row = new QHBoxLayout(fraDate);
    row->addWidget(chkDate);
    row->addWidget(SSDateCombo1, 1);
    auto* box = new QVBoxLayout(page);
    box->addWidget(fraDate);
    box->addStretch(1);
    return page;
}

QWidget* frmNodeDialog::buildLevelTab()
{
    auto* page = new QWidget;
    lstLevels = new QListWidget(page);
    lstLevels->setObjectName(QStringLiteral("lstLevels"));
    lstGroups = new QListWidget(page);
    lstGroups->setObjectName(QStringLiteral("lstGroups"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(BuddyCaption(QStringLiteral("Levels:"), lstLevels, page), 0, 0);
    grid->addWidget(BuddyCaption(QStringLiteral("Groups:"), lstGroups, page), 0, 1);
    grid->addWidget(lstLevels, 1, 0);
    grid->addWidget(lstGroups, 1, 1);
    return page;
}

QWidget* frmNodeDialog::buildPictureTab()
{
    auto* page = new QWidget;
    picPicture = new QLabel(page);
    picPicture->setObjectName(QStringLiteral("picPicture"));
    picPicture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picPicture->setAlignment(Qt::AlignCenter);
    // The minimum size is also the largest room showPicture scales a picture into.
    picPicture->setMinimumSize(200, 150);
    cboPicturePosition = DropDown(page, "cboPicturePosition");
    cmdBrowse = Button(QStringLiteral("&Browse"), page, "cmdBrowse");
    cmdClear = Button(QStringLiteral("Clear"), page, "cmdClear");
    auto* right = new QVBoxLayout;
    right->addWidget(BuddyCaption(QStringLiteral("&Picture Position"), cboPicturePosition, page));
    right->addWidget(cboPicturePosition);
    right->addSpacing(12);
    right->addWidget(cmdBrowse);
    right->addWidget(cmdClear);
    right->addStretch(1);
    auto* box = new QHBoxLayout(page);
    box->addWidget(picPicture, 1);
    box->addLayout(right);
    return page;
}

QWidget* frmNodeDialog::buildHyperlinkTab()
{
    auto* page = new QWidget;
    chkHyperlink = new QCheckBox(QStringLiteral("Has Hyperlink"), page);
    chkHyperlink->setObjectName(QStringLiteral("chkHyperlink"));
    fraHyperlink = new QGroupBox(page);
    // The @BOOK and @SLICE captions are rewritten by ReplaceVocabulary in Form_Load.
    optLink[0] = new QRadioButton(QStringLiteral("This @BOOK"), fraHyperlink);
    optLink[0]->setObjectName(QStringLiteral("optLink0"));
    // This map stays the default choice until loadHyperlink finds a link to another map.
    optLink[0]->setChecked(true);
    optLink[1] = new QRadioButton(QStringLiteral("Specified @BOOK"), fraHyperlink);
    optLink[1]->setObjectName(QStringLiteral("optLink1"));
    cmdBrowseLink = EllipsisButton(fraHyperlink, "cmdBrowseLink");
    lblFilename = new QLabel(fraHyperlink);
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    lblFilename->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A fixed width gives CompactPathIntoControl a set room to shorten the path into.
    lblFilename->setFixedWidth(300);
    fraSlice = new QGroupBox(QStringLiteral("Link to this @SLICE"), page);
    lstSlice = new QListWidget(fraSlice);
    lstSlice->setObjectName(QStringLiteral("lstSlice"));

    auto* options = new QGridLayout(fraHyperlink);
    options->addWidget(optLink[0], 0, 0, 1, 2);
    options->addWidget(optLink[1], 1, 0);
    options->addWidget(cmdBrowseLink, 1, 1);
    options->addWidget(lblFilename, 2, 0, 1, 2);
    options->setColumnStretch(0, 1);
    auto* slices = new QVBoxLayout(fraSlice);
    slices->addWidget(lstSlice);
    auto* box = new QVBoxLayout(page);
    box->addWidget(chkHyperlink);
    box->addWidget(fraHyperlink);
    box->addWidget(fraSlice, 1);
    return page;
}

QWidget* frmNodeDialog::buildAttachmentsTab()
{
    auto* page = new QWidget;
    lvwAttachments = new QTreeWidget(page);
    lvwAttachments->setObjectName(QStringLiteral("lvwAttachments"));
    // Column 0 holds the file name, with the record key in its UserRole data; column 1 holds Yes
    // or No for embedding.
    lvwAttachments->setColumnCount(2);
    lvwAttachments->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Embed")});
    lvwAttachments->setRootIsDecorated(false);
    lvwAttachments->setUniformRowHeights(true);
    lvwAttachments->header()->setStretchLastSection(false);
    lvwAttachments->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvwAttachments->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    cmdAttNew = Button(QStringLiteral("&New"), page, "cmdAttNew");
    cmdAttEdit = Button(QStringLiteral("&Edit"), page, "cmdAttEdit");
    cmdAttDelete = Button(QStringLiteral("&Delete"), page, "cmdAttDelete");
    cmdAttOpen = Button(QStringLiteral("&Open"), page, "cmdAttOpen");
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAttNew, cmdAttEdit, cmdAttDelete, cmdAttOpen})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* box = new QHBoxLayout(page);
    box->addWidget(lvwAttachments, 1);
    box->addLayout(buttons);
    return page;
}

// --- Loading ---

QList<CanvasNode*> frmNodeDialog::oNodes() const { return AF ? AF->SelNodes().list() : QList<CanvasNode*>(); }

DocumentWindow& frmNodeDialog::window() const
{
    // The active canvas's window comes first; without one, the window of the model that owns oNode
    // is used, and with neither an error is raised.
    if (AF)
        return WindowOf(*AF);
    if (oNode && oNode->model())
        return WindowOf(*oNode->model());
    Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"));
}

void frmNodeDialog::showEvent(QShowEvent* event)
{
    // Loading here rather than in the constructor means oNode and AF, which the constructor does
    // not take, are read as they stand when the dialog appears.
    Form_Load();
    QDialog::showEvent(event);
}

void frmNodeDialog::Form_Load()
{
    // Runs at most once, whether it is reached from showEvent or from cmdApply_Click.
    if (m_loaded)
        return;
    m_loaded = true;
    // m_filling keeps lstSlice's row changes during loading from clearing m_keepHyperlink.
    m_filling = true;
    // Each part on its own: a part that cannot be read is reported once and kept as it is.
    handle("Form_Load", [&] {
        for (QRadioButton* o : optLink)
            o->setText(ReplaceVocabulary(o->text()));
        fraSlice->setTitle(ReplaceVocabulary(fraSlice->title()));
        setWindowTitle(ReplaceVocabulary(windowTitle()));
        if (oNode)
            loadLook();
    });
    if (oNode) {
        // A failed hyperlink or attachments load sets its keep flag, so apply leaves the stored
        // records alone instead of overwriting them from a half-filled tab.
        m_keepHyperlink = !handle("Form_Load", [&] { loadHyperlink(); });
        m_keepAttachments = !handle("Form_Load", [&] { loadAttachments(); });
    }
    // The date tab is enabled only for exactly one selected node on an active canvas; writeDate
    // relies on AF, and apply writes the date only while this tab is enabled.
    SSIndexTab1->setTabEnabled(DateTab, AF && oNodes().size() == 1);
    if (oNode && SSIndexTab1->isTabEnabled(DateTab))
        m_keepDate = !handle("Form_Load", [&] { loadDate(); });
    // Last, the enabled states are brought in line with the loaded check boxes, and the dialog
    // opens on Settings.
    handle("Form_Load", [&] {
        chkDate_Click();
        chkHyperlink_Click();
        SSIndexTab1->setCurrentIndex(SettingsTab);
    });
    m_filling = false;
}

void frmNodeDialog::loadLook()
{
    const CanvasNode& node = *oNode;
    // Each list selects the entry whose value equals the stored number, whether that number was
    // stored as an int or a double.
    for (const LookList& l : LookLists)
        SelectWholeValue(this->*l.list, Number(node.value(l.prop)));
    // The font first: the text is laid out as it comes in.
    setFont(node.Font());
    txtText->setText(node.Description());
    txtOther->setText(node.Event());
    // The picture is kept in m_picture, which writeLook writes back; the label only shows a scaled
    // copy.
    m_picture = node.Picture();
    showPicture();
    picForeColor->setBackColor(node.ForeColor());
    picFillColor->setBackColor(node.FillColor());
    picBorderColor->setBackColor(node.BorderColor());
}

void frmNodeDialog::loadHyperlink()
{
    // Without a HYPER tag of Yes the box stays unticked, and the slice list shows this map's
    // slices.
    if (GetTag(*oNode, QStringLiteral("HYPER")) == Yes)
        chkHyperlink->setChecked(true);
    else
        optLink_Click(0);
    const QString key = oNode->Key();
    if (key.isEmpty())
        return;
    std::shared_ptr<cHyperlink> record;
    // The first record whose Node is this node's key is used; a keyless node returns before the
    // search.
    for (const auto& h : window().clsSettings().Hyperlinks())
        if (h->Node == key) {
            record = h;
            break;
        }
    if (!record)
        return;
    // An empty Map means a link into this map; otherwise the named map is opened and its slices
    // are listed, which raises if the map cannot be read.
    if (record->Map.isEmpty()) {
        optLink[0]->setChecked(true);
        optLink_Click(0);
    } else {
        optLink[1]->setChecked(true);
        cmdBrowseLink->setEnabled(true);
        SetHyperlinkMap(record->Map);
    }
    // Slice numbers count from 1 while tab indexes count from 0, so a key found at tab index 2
    // gives slice 3; writeHyperlink reverses this with slice - 1.
    int slice = record->Slice;
    // A link into this map follows its slice by the tab's key wherever the tab has moved.
    if (record->Map.isEmpty() && !record->SliceKey.isEmpty()) {
        SliceTabStrip& tabs = window().SSTab();
        for (int i = 0; i < tabs.TabCount(); ++i)
            if (tabs.TabKey(i) == record->SliceKey)
                slice = i + 1;
    }
    DoSetIndex(lstSlice, slice);
}

void frmNodeDialog::loadAttachments()
{
    const QString key = oNode->Key();
    if (key.isEmpty())
        return;
    // Adds one row per record of this node, each carrying the record's key so that
    // writeAttachments can match rows to records.
    for (const auto& a : window().clsSettings().Attachments())
        if (a->Node == key)
            addAttachmentRow(a->Key, a->Filename, a->Embed);
}

void frmNodeDialog::loadDate()
{
    CanvasLink* dated = nullptr;
    // The timeline date is held by a marked link whose own selectable flag is off; if several
    // links qualify, the last one wins.
    for (CanvasLink* l : oNode->AllLinks())
        if (!l->Selectable() && l->Marked())
            dated = l;
    if (!dated)
        return;
    const QString text = dated->DestinationNode()->Description();
    bool ok = false;
    const QDate date = ReadDate(text, &ok);
    // When reading fails, the error is raised before the box is ticked or the date set.
    if (!ok)
        Raise(ErrNo::TypeMismatch,
              QStringLiteral("The timeline date \"") + text + QStringLiteral("\" cannot be read; the date is kept as it is."));
    chkDate->setChecked(true);
    SSDateCombo1->setDate(date);
}

void frmNodeDialog::setFont(const Font& font)
{
    // m_font is what writeLook stores; only the node text box shows it, and the other text box
    // keeps its own font.
    m_font = font;
    txtText->setFont(font.toQFont());
}

void frmNodeDialog::showPicture()
{
    const QImage image = m_picture.image();
    // A null image, as after Clear, empties the label.
    if (image.isNull()) {
        picPicture->clear();
        return;
    }
    // The room is the label's contents bounded by its minimum size, so at most 200 by 150. A 400
    // by 300 image is scaled to 200 by 150 keeping its shape, while a 100 by 50 image is shown as
    // it is.
    const QSize room = picPicture->contentsRect().size().boundedTo(picPicture->minimumSize());
    QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.width() > room.width() || pixmap.height() > room.height())
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picPicture->setPixmap(pixmap);
}

// --- Level tab ---

void frmNodeDialog::SSIndexTab1_ClickBefore(int tab)
{
    handle("SSIndexTab1_ClickBefore", [&] {
        // Fills the lists once, on the first visit to the Level tab with a node. apply takes their
        // being filled as the sign that levels and groups are to be written.
        if (tab != LevelTab || lstGroups->count() > 0 || lstLevels->count() > 0 || !oNode)
            return;
        clsfrmMain& doc = window().clsSettings();
        for (const auto& l : doc.Levels())
            AddCheckRow(lstLevels, l->LevelName, qlonglong(l->Color));
        for (const auto& g : doc.Groups())
            AddCheckRow(lstGroups, g->GroupName);
        const QString level = doc.Levels().LevelNameForKey(GetTag(*oNode, QStringLiteral("Level")));
        const int row = DoFindIndex2(lstLevels, level);
        // A node whose level name is not found gets the first level ticked.
        Tick(lstLevels, row >= 0 ? row : 0);
        const QString groups = GetTag(*oNode, QStringLiteral("Group"));
        // An empty Group tag ticks the first group. split still yields one empty key, and any key
        // whose group name is not found in the list also falls back to row 0.
        if (groups.isEmpty())
            Tick(lstGroups, 0);
        for (const QString& key : groups.split(QLatin1Char(','))) {
            const int g = DoFindIndex2(lstGroups, doc.Groups().GroupNameForKey(key));
            Tick(lstGroups, g >= 0 ? g : 0);
        }
    });
}

void frmNodeDialog::tickOnly(QListWidget* list, int row)
{
    // Every other row is cleared, so at most one row stays ticked.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(i == row ? Qt::Checked : Qt::Unchecked);
}

void frmNodeDialog::lstLevels_ItemCheck(int row)
{
    // The tag property is set while this handler changes check states; each change fires
    // itemChanged again, and without the guard that would re-enter here.
    if (!lstLevels->property("tag").toString().isEmpty())
        return;
    handle("lstLevels_ItemCheck", [&] {
        lstLevels->setProperty("tag", QStringLiteral("1"));
        // One level at a time: the row clicked is the one ticked, even when the click cleared it.
        tickOnly(lstLevels, row);
        // Choosing a level also sets the fill colour to that level's colour, which apply writes
        // with the rest of the look.
        picFillColor->setBackColor(OleColor(lstLevels->item(row)->data(Qt::UserRole).toLongLong()));
    });
    // Cleared outside handle, so the guard is lifted even when the body failed.
    lstLevels->setProperty("tag", QString());
}

void frmNodeDialog::lstGroups_ItemCheck(int)
{
    if (!lstGroups->property("tag").toString().isEmpty())
        return;
    lstGroups->setProperty("tag", QStringLiteral("1"));
    lstGroups->setProperty("tag", QString());
}

// --- Text tab ---

void frmNodeDialog::tabText_Click()
{
    // The current tab's data decides the page: OTHER shows the other text, and anything else shows
    // the node text.
    const bool other = tabText->tabData(tabText->currentIndex()).toString() == QLatin1String("OTHER");
    m_texts->setCurrentWidget(other ? txtOther : txtText);
}

void frmNodeDialog::tlbMain_ButtonClick(QAction* button)
{
    handle("tlbMain_ButtonClick", [&] {
        // An unknown key returns before setFont and leaves the font unchanged; each known key sets
        // its attribute to the action's new checked state.
        const QString key = button->data().toString().toUpper();
        Font font = m_font;
        if (key == QLatin1String("BOLD"))
            font.Bold = button->isChecked();
        else if (key == QLatin1String("ITALIC"))
            font.Italic = button->isChecked();
        else if (key == QLatin1String("ULINE"))
            font.Underline = button->isChecked();
        else
            return;
        setFont(font);
    });
}

void frmNodeDialog::cmdFont_Click()
{
    handle("cmdFont_Click", [&] {
        Font font = m_font;
        // The chooser may change the fore colour swatch as well as the font.
        ChooseFontAndColor(this, font, picForeColor);
        setFont(font);
        // The style buttons are set from the chosen font, so they stay in step with m_font.
        for (QAction* a : tlbMain->actions()) {
            const QString key = a->data().toString();
            a->setChecked((key == QLatin1String("BOLD") && font.Bold) || (key == QLatin1String("ITALIC") && font.Italic)
                          || (key == QLatin1String("ULINE") && font.Underline));
        }
    });
}

bool frmNodeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtText && event->type() == QEvent::FocusIn)
        txtText_GotFocus();
    else if (watched == txtText && event->type() == QEvent::FocusOut)
        txtText_LostFocus();
    // Focus events are only observed here and never consumed.
    return QDialog::eventFilter(watched, event);
}

// Enter makes a new line in the node text, and presses OK everywhere else.
void frmNodeDialog::txtText_GotFocus()
{
    handle("txtText_GotFocus", [&] { OKButton->setDefault(false); });
}

void frmNodeDialog::txtText_LostFocus()
{
    handle("txtText_LostFocus", [&] { OKButton->setDefault(true); });
}

// --- Date tab ---

void frmNodeDialog::chkDate_Click()
{
    handle("chkDate_Click", [&] {
        const bool on = chkDate->isChecked();
        SSDateCombo1->setEnabled(on);
        // Greyed in the style's own colours: the grey-text colour as a background makes the
        // date unreadable on some themes.
        QPalette p;
        // Off, a default palette is set, so the disabled edit is drawn in the style's colours; on,
        // the base is white.
        if (on)
            p.setColor(QPalette::Base, ToQColor(OleColor(0xFFFFFF)));
        SSDateCombo1->setPalette(p);
    });
}

// --- Picture tab ---

void frmNodeDialog::cmdBrowse_Click()
{
    handle("cmdBrowse_Click", [&] {
        int filterIndex = 0;
        // A pipe-separated filter of caption and pattern pairs; filterIndex receives the chosen
        // filter and is not used further.
        const QString path = ShowOpenFileDialog(
            QStringLiteral("All Picture Types|*.bmp;*.wmf;*.emf;*.gif;*.jpg;*.jpeg|Bitmaps|*.bmp|Metafiles|*.wmf|"
                           "Enhanced Metafiles|*.emf|GIF|*.gif|JPEG|*.jpg;*.jpeg"),
            QString(), LastPath(), FileDialogFlags::PathMustExist + FileDialogFlags::HideReadOnly, this, filterIndex);
        // An empty path leaves the picture as it is.
        if (path.isEmpty())
            return;
        try {
            m_picture = CanvasPicture::fromFile(path);
        } catch (AppError& e) {
            // The path is put in front of the error text before the error goes on to handle, so
            // the report names the file.
            e.Description = QLatin1Char('\'') + path + QStringLiteral("': ") + e.Description;
            throw;
        }
        showPicture();
    });
}

void frmNodeDialog::cmdClear_Click()
{
    handle("cmdClear_Click", [&] {
        // An empty picture, written to the node on apply, removes its picture.
        m_picture = CanvasPicture();
        showPicture();
    });
}

void frmNodeDialog::cmdChangeFill_Click()
{
    // The swatch keeps the chosen colour, and writeLook reads it back through BackColor on apply.
    handle("cmdChangeFill_Click", [&] { picFillColor->chooseColor(this); });
}

void frmNodeDialog::cmdChangeBorder_Click()
{
    handle("cmdChangeBorder_Click", [&] { picBorderColor->chooseColor(this); });
}

void frmNodeDialog::cmdChangeFore_Click()
{
    handle("cmdChangeFore_Click", [&] { picForeColor->chooseColor(this); });
}

// --- Hyperlink tab ---

QString frmNodeDialog::HyperlinkMap() const { return lblFilename->property(FullPath).toString(); }

void frmNodeDialog::chkHyperlink_Click()
{
    handle("chkHyperlink_Click", [&] {
        const bool on = chkHyperlink->isChecked();
        for (QWidget* w : {static_cast<QWidget*>(optLink[0]), static_cast<QWidget*>(optLink[1]),
                           static_cast<QWidget*>(lblFilename), static_cast<QWidget*>(lstSlice)})
            w->setEnabled(on);
        // The browse button needs both the box ticked and another map chosen.
        cmdBrowseLink->setEnabled(on && optLink[1]->isChecked());
    });
}

void frmNodeDialog::optLink_Click(int index)
{
    handle("optLink_Click", [&] {
        cmdBrowseLink->setEnabled(index == 1 && chkHyperlink->isChecked());
        // Switching the choice always empties the slice list and fills it again from the chosen
        // map.
        lstSlice->clear();
        if (index == 0) {
            listThisMap();
            return;
        }
        const QString path = HyperlinkMap();
        // With no map named yet, choosing another map goes straight to browsing; with one named,
        // its slices are read again.
        if (path.isEmpty())
            cmdBrowseLink_Click();
        else
            SetHyperlinkMap(path);
    });
}

void frmNodeDialog::listThisMap()
{
    SliceTabStrip& tabs = window().SSTab();
    // Captions come from tabs 1 to TabCount, and each row keeps its tab number as the slice number
    // that writeHyperlink stores.
    for (int i = 1; i <= tabs.TabCount(); ++i) {
        lstSlice->addItem(tabs.TabCaption(i));
        lstSlice->item(lstSlice->count() - 1)->setData(Qt::UserRole, i);
    }
    if (lstSlice->count() > 0)
        lstSlice->setCurrentRow(0);
}

void frmNodeDialog::cmdBrowseLink_Click()
{
    handle("cmdBrowseLink_Click", [&] {
        QString path;
        // An empty path is passed in; the database's own name is used as the path afterwards.
        std::unique_ptr<dao::Database> db = OpenMapDatabase(path, false);
        // A file that is no map gives nothing, and nothing changes.
        if (!db)
            return;
        const QString name = db->Name();
        // Closed at once, because SetHyperlinkMap opens the map again by name to read its slices.
        db->Close();
        m_keepHyperlink = false;
        SetHyperlinkMap(name);
    });
}

void frmNodeDialog::SetHyperlinkMap(const QString& path)
{
    // The path is stored and shown before opening, so a map that fails to open still stays named
    // and HyperlinkMap still returns it.
    lblFilename->setProperty(FullPath, path);
    lblFilename->setToolTip(path);
    clsCompactPath::CompactPathIntoControl(lblFilename, path);
    lstSlice->clear();
    QString opened = path;
    std::unique_ptr<dao::Database> db;
    try {
        db = OpenMapDatabase(opened, false);
    } catch (AppError& e) {
        e.Description = QLatin1Char('\'') + path + QStringLiteral("' cannot be opened: ") + e.Description;
        throw;
    }
    if (!db)
        Raise(ErrNo::NotADatabase, QLatin1Char('\'') + path + QStringLiteral("' is not a map file."));
    FillSliceList(*db);
    db->Close();
}

void frmNodeDialog::FillSliceList(dao::Database& db)
{
    lstSlice->clear();
    const QString name = db.Name();
    std::unique_ptr<dao::Recordset> rs;
    try {
        // Slices come in Index order, and each listed row keeps its Index as data.
        rs = db.OpenRecordset(QStringLiteral("SELECT * FROM [Slices] ORDER BY [Index]"));
    } catch (AppError& e) {
        e.Description = QLatin1Char('\'') + name + QStringLiteral("' has no readable list of slices: ") + e.Description;
        throw;
    }
    QStringList unread;
    while (!rs->Eof()) {
        const QString text = rs->Fields("Text").Value().toString();
        int index = 0;
        // For example, rows with Index 1, 2.5 and 3 list the first and the third, and the second
        // is named in the error raised after the loop.
        if (WholeNumber(rs->Fields("Index").Value(), index)) {
            lstSlice->addItem(text);
            lstSlice->item(lstSlice->count() - 1)->setData(Qt::UserRole, index);
        } else {
            unread << QLatin1Char('"') + text + QLatin1Char('"');
        }
        rs->MoveNext();
    }
    rs->Close();
    // The first slice is selected, so writeHyperlink finds a current row whenever the chosen map
    // lists any slice.
    if (lstSlice->count() > 0)
        lstSlice->setCurrentRow(0);
    // What could be read stays listed.
    if (!unread.isEmpty())
        Raise(ErrNo::TypeMismatch, QLatin1Char('\'') + name + QStringLiteral("': the slices ") + unread.join(QStringLiteral(", "))
                                       + QStringLiteral(" have an Index that is no whole number and are not listed."));
}

// --- Attachments tab ---

namespace {
// The record of an embedded file that could not be extracted, while the list still shows the name
// it was stored under: its bytes are in the map file alone, and that name is no file of them.
std::shared_ptr<cAttachment> NotExtracted(const cAttachments& records, const QTreeWidgetItem& row, const QString& shown)
{
    // Five conditions must all hold: the same key, marked unextracted, a source map, and a name
    // unchanged from the extracted name and from what the list shows. A renamed row is treated as
    // an ordinary file.
    const QString key = row.data(0, Qt::UserRole).toString();
    for (const auto& a : records)
        if (a->Key == key && a->Unextracted && a->Source && a->Filename == a->Extracted && a->Filename == shown)
            return a;
    return nullptr;
}

// A file of the private temporary folder (an embedded file's extracted copy) goes when the
// program ends, and one that could not be extracted has its bytes in the map file alone, so
// neither is ever linked as it is: to link it, the user names a file of their own, which gets a
// copy of its bytes; without one it stays embedded.
void KeepOutOfTempPath(cfrmAttachment& answer, const std::shared_ptr<cAttachment>& inMap, QWidget* owner)
{
    // Embedded answers pass unchanged, and so do linked files outside the temporary folder that
    // are no unextracted record.
    if (answer.bEmbed || (!inMap && !InTempPath(answer.Filename)))
        return;
    // The save dialog starts in the last used folder, or in the folder GetMyDocuments returns when
    // there is none, with the file's own title.
    const QString folder = LastPath().isEmpty() ? GetMyDocuments() : LastPath();
    int filterIndex = 1;
    const QString chosen = ShowSaveFileDialog(QStringLiteral("All Files|*.*"), QString(), folder + FileTitle(answer.Filename),
                                              FileDialogFlags::OverwritePrompt + FileDialogFlags::HideReadOnly
                                                  + FileDialogFlags::PathMustExist,
                                              owner, filterIndex, QStringLiteral("Keep the Attachment's File As"));
    // Cancelling the save turns the answer back into an embedded file.
    if (chosen.isEmpty()) {
        answer.bEmbed = true;
        return;
    }
    // An unextracted file's bytes are copied from the map's Attachments blob; any other file is
    // copied from its temporary path.
    if (inMap)
        CopyBlobToFile(
            inMap->Source->OpenBlob(QStringLiteral("Attachments"), QStringLiteral("Data"), inMap->SourceRow, false).get(),
            chosen);
    else
        CopyFileBytes(answer.Filename, chosen);
    // The row then links to the user's own copy.
    answer.Filename = chosen;
}

// Opens the row's file; one that could not be extracted is refused, since the name it shows may
// be any file of the user's.
void OpenAttachment(const cAttachments& records, const QTreeWidgetItem& row)
{
    if (NotExtracted(records, row, row.text(0)))
        Raise(ErrNo::FileNotFound,
              QStringLiteral("'%1' could not be extracted when the %2 was opened: it stays in the %2 file and is saved "
                             "with it, but it cannot be opened.")
                  .arg(FileTitle(row.text(0)), sMapWord));
    // Any other row is opened by the name it shows.
    cOpenFile().LaunchFile(row.text(0));
}
}

void frmNodeDialog::addAttachmentRow(const QString& key, const QString& filename, bool embed)
{
    // The key in UserRole ties the row to its record; a new row gets a fresh GUID, which becomes
    // the record key on apply.
    auto* item = new QTreeWidgetItem(lvwAttachments, {filename, embed ? Yes : No});
    item->setData(0, Qt::UserRole, key);
}

void frmNodeDialog::cmdAttNew_Click()
{
    handle("cmdAttNew_Click", [&] {
        cfrmAttachment question;
        question.ShowDialog(this);
        // A cancelled question adds nothing.
        if (question.Cancel)
            return;
        KeepOutOfTempPath(question, nullptr, this);
        addAttachmentRow(GetGUID(), question.Filename, question.bEmbed);
    });
}

void frmNodeDialog::cmdAttEdit_Click()
{
    handle("cmdAttEdit_Click", [&] {
        QTreeWidgetItem* row = lvwAttachments->currentItem();
        // Nothing happens without a current row.
        if (!row)
            return;
        cfrmAttachment question;
        question.Filename = row->text(0);
        question.bEmbed = row->text(1) == Yes;
        question.ShowDialog(this);
        if (question.Cancel)
            return;
        // Only a row still naming an unextracted file is copied out of the map. The answer is then
        // written back to the row, and the record itself changes only on apply.
        KeepOutOfTempPath(question, NotExtracted(window().clsSettings().Attachments(), *row, question.Filename), this);
        row->setText(0, question.Filename);
        row->setText(1, question.bEmbed ? Yes : No);
    });
}

void frmNodeDialog::cmdAttDelete_Click()
{
    // Deleting the item removes the row from the tree, and with no current row deleting a null
    // pointer does nothing; the record is removed on apply.
    handle("cmdAttDelete_Click", [&] { delete lvwAttachments->currentItem(); });
}

void frmNodeDialog::cmdAttOpen_Click()
{
    handle("cmdAttOpen_Click", [&] {
        // Open and double-click both go through OpenAttachment, so unextracted files are refused
        // the same way.
        if (QTreeWidgetItem* row = lvwAttachments->currentItem())
            OpenAttachment(window().clsSettings().Attachments(), *row);
    });
}

void frmNodeDialog::lvwAttachments_DblClick()
{
    handle("lvwAttachments_DblClick", [&] {
        if (QTreeWidgetItem* row = lvwAttachments->currentItem())
            OpenAttachment(window().clsSettings().Attachments(), *row);
    });
}

// --- Apply ---

void frmNodeDialog::cmdApply_Click()
{
    // Loading first means an Apply before the dialog has been shown does not write empty controls
    // over the node.
    Form_Load();
    handle("cmdApply_Click", [&] { apply(); });
}

void frmNodeDialog::OKButton_Click()
{
    // accept follows apply whatever apply's result was.
    cmdApply_Click();
    accept();
}

void frmNodeDialog::CancelButton_Click() { reject(); }

void frmNodeDialog::apply()
{
    clsfrmMain& doc = window().clsSettings();
    // Filled level lists mean the Level tab was opened; only then are the level and group tags
    // written.
    const bool visited = lstLevels->count() > 0 || lstGroups->count() > 0;
    QString levelKey;
    bool hasLevel = false;
    // The first ticked level names the level and is made current. Its key is looked up by name, so
    // a name not among the document's levels leaves hasLevel false and the Level tag untouched.
    if (const QList<int> ticked = TickedRows(lstLevels); !ticked.isEmpty()) {
        lstLevels->setCurrentRow(ticked.first());
        const QString name = lstLevels->item(ticked.first())->text();
        for (const auto& l : doc.Levels())
            if (l->LevelName == name) {
                levelKey = l->Key;
                hasLevel = true;
                break;
            }
    }
    QStringList groupKeys;
    // Ticked groups become keys in list order, and a name with no group is skipped. For example,
    // ticking groups with keys k1 and k3 gives "k1,k3".
    for (int row : TickedRows(lstGroups)) {
        const QString name = lstGroups->item(row)->text();
        for (const auto& g : doc.Groups())
            if (g->GroupName == name) {
                groupKeys << g->Key;
                break;
            }
    }
    // Without a canvas or a node there is nothing to write to.
    if (!AF && !oNode)
        return;
    CanvasModel& canvas = AF ? *AF : *oNode->model();
    // Marked first: what was written before an error stays written.
    doc.Dirty = true;
    // All the writes below form one undo step on the canvas.
    UndoGroup step = BeginAction(canvas);
    const QString groups = groupKeys.join(QLatin1Char(','));
    // A null level tells writeLook to leave the Level tag alone.
    const QString* level = visited && hasLevel ? &levelKey : nullptr;
    // Every selected node gets the look, level and groups; oNode gets them again below, together
    // with its text and the rest.
    for (CanvasNode* node : oNodes())
        writeLook(*node, level, visited ? groups : QString());
    if (!oNode)
        return;
    CanvasNode& node = *oNode;
    writeLook(node, level, visited ? groups : QString());
    node.setDescription(txtText->text());
    node.setEvent(txtOther->text());
    // A key is needed before the hyperlink and attachment records can name this node.
    if (node.Key().isEmpty())
        node.setKey(GetGUID());
    if (!m_keepHyperlink)
        writeHyperlink(node);
    if (!m_keepAttachments)
        writeAttachments(node.Key());
    // The date is written only for a single node on the active canvas, and only when it was read
    // or the user changed it.
    if (SSIndexTab1->isTabEnabled(DateTab) && !m_keepDate)
        writeDate(node);
}

void frmNodeDialog::writeLook(CanvasNode& node, const QString* levelKey, const QString& groupKeys)
{
    // A list that shows no entry keeps the node's value.
    for (const LookList& l : LookLists) {
        int value = 0;
        if (SelectedValue(this->*l.list, value))
            node.setValue(l.prop, value);
    }
    // Picture, colours and font are written every time, so in an apply to several nodes every
    // selected node takes the dialog's values.
    node.setPicture(m_picture);
    node.setForeColor(picForeColor->BackColor());
    node.setFillColor(picFillColor->BackColor());
    node.setBorderColor(picBorderColor->BackColor());
    node.setFont(m_font);
    // Without a visit to the Level tab, the tags stay as they are.
    if (lstLevels->count() == 0 && lstGroups->count() == 0)
        return;
    if (levelKey)
        SetTag(node, QStringLiteral("Level"), *levelKey);
    // Group is always rewritten here, even to an empty list when no group is ticked.
    SetTag(node, QStringLiteral("Group"), groupKeys);
}

void frmNodeDialog::writeHyperlink(CanvasNode& node)
{
    const QString key = node.Key();
    cHyperlinks& links = window().clsSettings().Hyperlinks();
    // The node's old record, whose key is the node key, is removed first, so unticking the box or
    // having no slice leaves no record behind.
    for (const auto& h : links)
        if (h->Key == key) {
            links.Remove(key);
            break;
        }
    const int row = lstSlice->currentRow();
    // No tick or no selected slice writes HYPER as No.
    if (!chkHyperlink->isChecked() || row < 0) {
        SetTag(node, QStringLiteral("HYPER"), No);
        return;
    }
    // The current row's data is the slice number kept in the row by listThisMap or FillSliceList.
    const int slice = lstSlice->item(row)->data(Qt::UserRole).toInt();
    auto record = links.add(key);
    record->Node = key;
    const bool otherMap = optLink[1]->isChecked();
    record->Map = otherMap ? HyperlinkMap() : QString();
    // Stored as a short, the range WholeNumber keeps the listed slice indexes within.
    record->Slice = short(slice);
    // A link into this map also names the tab by its key, so it follows the slice when it moves.
    if (!otherMap)
        record->SliceKey = window().SSTab().TabKey(slice - 1);
    SetTag(node, QStringLiteral("HYPER"), Yes);
}

void frmNodeDialog::writeAttachments(const QString& nodeKey)
{
    cAttachments& records = window().clsSettings().Attachments();
    QHash<QString, QTreeWidgetItem*> rows;
    // Rows are indexed by their record key, so records and rows can be matched both ways.
    for (int i = 0; i < lvwAttachments->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvwAttachments->topLevelItem(i);
        rows.insert(row->data(0, Qt::UserRole).toString(), row);
    }
    // Records the list no longer holds go; the others are kept, with their stored bytes.
    QStringList gone;
    // Keys are gathered first and removed afterwards, so the collection is not changed while it is
    // being walked.
    for (const auto& a : records)
        if (a->Node == nodeKey && !rows.contains(a->Key))
            gone << a->Key;
    for (const QString& key : gone)
        records.Remove(key);
    for (int i = 0; i < lvwAttachments->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvwAttachments->topLevelItem(i);
        const QString key = row->data(0, Qt::UserRole).toString();
        std::shared_ptr<cAttachment> record;
        // A row whose key has no record, such as one made by New, gets a new record under that
        // key; if a key repeats, the last match wins.
        for (const auto& a : records)
            if (a->Key == key)
                record = a;
        if (!record)
            record = records.add(key);
        // Only the embed flag, the name and the node are set, so a kept record keeps its stored
        // bytes.
        record->Embed = row->text(1) == Yes;
        record->Filename = row->text(0);
        record->Node = nodeKey;
    }
}

void frmNodeDialog::writeDate(CanvasNode& node)
{
    if (chkDate->isChecked()) {
        // Ticked: a timeline link is added with the date formatted in the day pattern.
        AddTimelineLink(*AF, node, FormatDate(SSDateCombo1->date(), Timeline::DayPattern));
        return;
    }
    QList<CanvasLink*> timeline;
    // Unticked: the node's links with either end not selectable are gathered and removed together
    // in one call.
    for (CanvasLink* l : node.AllLinks())
        if (!l->OriginNode()->Selectable() || !l->DestinationNode()->Selectable())
            timeline << l;
    if (!timeline.isEmpty())
        AF->removeItems({}, timeline);
}
