/*
 * Edits the look of timeline nodes, or of the default node when run as a template, through a
 * single sample node on a small canvas, along with three map tags: arrangement, missing dates and
 * date format. The caller sets AF and oTemplateNode and picks a mode; the first showing (or OK, or
 * Default) loads the inputs once into the lists, the swatches and the sample. Each change is
 * copied onto the sample while the dialog is visible. OK writes the lists, swatches and the
 * sample's font and size to the template node, and the tags to the map, as one undo step. Default
 * instead saves the sample canvas as an application file.
 */
#include "frmTimelineSetup.h"

#include "AppFolder.h"
#include "CanvasModel.h"
#include "ColorSwatch.h"
#include "DocumentWindow.h"
#include "Handler.h"
#include "TimelineSampleView.h"
#include "Ui.h"
#include "appfolderwrites.h"
#include "arrange.h"
#include "canvasops.h"
#include "clsfrmMain.h"
#include "commondialogs.h"
#include "dates.h"
#include "frmLevels.h"
#include "lists.h"
#include "tags.h"
#include "timelinenodes.h"
#include "ucEctchedLines.h"
#include "undo.h"
#include "valuetables.h"
#include "vocabulary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The sample starts as a square of this side, placed so that its centre is the sample canvas's
// centre.
constexpr double SampleSize = 1200;
// Today's date is written in this pattern as both the sample's text and its TheDate tag;
// cboDateFormat_Click later reformats the text from that tag.
const QString SampleDatePattern = QStringLiteral("MMM YYYY");

// The nine lists of the node's look: where each is stored, its entries and its handler's name.
struct LookList {
    // A pointer to a member, resolved per dialog with this->*list.
    QComboBox* frmTimelineSetup::*list;
    NodeProp prop;
    // The entries the constructor fills the list with.
    std::span<const ValueEntry> (*table)();
    // The name errors are reported under when this list's change handler fails.
    const char* handler;
};
// Every loop over the look runs through these nine in this order; the x and y margins share one
// table.
const LookList LookLists[] = {
    {&frmTimelineSetup::cboAutoSize, NodeProp::AutoSize, ValueTables::AutoSize, "cboAutoSize_Click"},
    {&frmTimelineSetup::cboDrawStyle, NodeProp::DrawStyle, ValueTables::DrawStyle, "cboDrawStyle_Click"},
    {&frmTimelineSetup::cboDrawWidth, NodeProp::DrawWidth, ValueTables::DrawWidth, "cboDrawWidth_Click"},
    {&frmTimelineSetup::cboShadow, NodeProp::Shadow, ValueTables::Shadow, "cboShadow_Click"},
    {&frmTimelineSetup::cboShape, NodeProp::Shape, ValueTables::Shape, "cboShape_Click"},
    {&frmTimelineSetup::cboShapeOrient, NodeProp::ShapeOrientation, ValueTables::ShapeOrientation,
     "cboShapeOrient_Click"},
    {&frmTimelineSetup::cboTextAlign, NodeProp::Alignment, ValueTables::Alignment, "cboTextAlign_Click"},
    {&frmTimelineSetup::cboXMargin, NodeProp::xTextMargin, ValueTables::TextMargin, "cboXMargin_Click"},
    {&frmTimelineSetup::cboYMargin, NodeProp::yTextMargin, ValueTables::TextMargin, "cboYMargin_Click"},
};

// A look property as a whole number: the border width is rounded, halves to even.
int WholeValue(const CanvasNode& node, NodeProp prop)
{
    // The value is a variant. A double is rounded in the default rounding mode, so 2.5 gives 2 and
    // 3.5 gives 4; any other alternative must be an int, or std::get throws.
    const CanvasValue v = node.value(prop);
    if (const double* d = std::get_if<double>(&v))
        return int(std::nearbyint(*d));
    return std::get<int>(v);
}

QComboBox* DropDown(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    // Not editable, so only listed entries can be chosen.
    list->setEditable(false);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return list;
}

QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The buddy lets the caption's & mnemonic move focus to the control.
    label->setBuddy(buddy);
    return label;
}
}

template <class F>
bool frmTimelineSetup::handle(const char* procedure, F&& body)
{
    // The bool comes from RunHandler, so callers can act only when the body ran through;
    // OKButton_Click closes the dialog only then.
    return RunHandler(QStringLiteral("frmTimelineSetup"), QString::fromLatin1(procedure), std::forward<F>(body));
}

frmTimelineSetup::frmTimelineSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTimelineSetup"));
    setWindowTitle(QStringLiteral("Timeline Setup"));
    // This must come first: every loop and connect below dereferences the widgets it creates.
    buildLayout();

    // Each look list is filled, left with no selection, and only then connected. That way, neither
    // step runs a handler.
    for (const LookList& l : LookLists) {
        QComboBox* list = this->*l.list;
        FillValueList(list, l.table());
        list->setCurrentIndex(-1);
        connect(list, &QComboBox::currentIndexChanged, this, [this, l] { handle(l.handler, [&] { UpdateSample(); }); });
    }
    // The arrangement list is not connected: it does not change the sample and is read only when
    // storing.
    FillValueList(cboArrangement, ValueTables::Arrangement());
    cboArrangement->setCurrentIndex(-1);
    connect(cboDateFormat, &QComboBox::currentIndexChanged, this, [this] { cboDateFormat_Click(); });
    connect(cmdChangeFill, &QPushButton::clicked, this, [this] { cmdChangeFill_Click(); });
    connect(cmdChangeBorder, &QPushButton::clicked, this, [this] { cmdChangeBorder_Click(); });
    connect(cmdChangeFore, &QPushButton::clicked, this, [this] { cmdChangeFore_Click(); });
    connect(cmdFont, &QPushButton::clicked, this, [this] { cmdFont_Click(); });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefault_Click(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    connect(TimelineSample, &CanvasView::AfterResize, this, [this] { TimelineSample_AfterResize(); });
    // A drag of the sample ends where it started: the sample stays in the middle.
    connect(TimelineSample, &CanvasView::AfterMove, this, [this] { TimelineSample_AfterResize(); });
}

frmTimelineSetup::~frmTimelineSetup() = default;

void frmTimelineSetup::buildLayout()
{
    lblSample = new QLabel(QStringLiteral("Sample Display:"), this);
    TimelineSample = new TimelineSampleView(this);
    TimelineSample->setObjectName(QStringLiteral("TimelineSample"));

    fraSettings = new QGroupBox(QStringLiteral("Timeline Node Settings:"), this);
    cboShape = DropDown(fraSettings);
    cboDrawStyle = DropDown(fraSettings);
    picFillColor = new ColorSwatch(fraSettings);
    cmdChangeFill = new QPushButton(QStringLiteral("..."), fraSettings);
    cboShapeOrient = DropDown(fraSettings);
    cboDrawWidth = DropDown(fraSettings);
    picBorderColor = new ColorSwatch(fraSettings);
    cmdChangeBorder = new QPushButton(QStringLiteral("..."), fraSettings);
    cboShadow = DropDown(fraSettings);
    cboAutoSize = DropDown(fraSettings);
    picForeColor = new ColorSwatch(fraSettings);
    cmdChangeFore = new QPushButton(QStringLiteral("..."), fraSettings);
    cboTextAlign = DropDown(fraSettings);
    cboXMargin = DropDown(fraSettings);
    cboYMargin = DropDown(fraSettings);
    cmdFont = new QPushButton(QStringLiteral("Font"), fraSettings);
    cboArrangement = DropDown(fraSettings);
    chkMissingDates = new QCheckBox(QStringLiteral("Add Missing Dates"), fraSettings);
    cboDateFormat = DropDown(fraSettings);
    lblTimelineArrangement = Caption(QStringLiteral("Timeline Arrangement"), cboArrangement, fraSettings);

    // The three "..." buttons are as wide as their text plus 20 pixels.
    for (QPushButton* b : {cmdChangeFill, cmdChangeBorder, cmdChangeFore})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);

    // Five rows of three cells; each cell is its caption above its control, so the captions of a
    // row share one line of the grid and its controls the next.
    auto* grid = new QGridLayout(fraSettings);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    // Cell row r puts its caption in grid row 2r and its control in 2r+1; for example, row 3 uses
    // grid rows 6 and 7. Captions below the first row get a 6-pixel top gap from the controls
    // above.
    auto cell = [&](int row, int column, QLabel* label, QLayout* control) {
        if (label) {
            if (row > 0)
                label->setContentsMargins(0, 6, 0, 0);
            grid->addWidget(label, 2 * row, column);
        }
        grid->addLayout(control, 2 * row + 1, column);
    };
    // Every cell takes a layout, so a single widget is wrapped in one.
    auto one = [](QWidget* w) {
        auto* box = new QHBoxLayout;
        box->addWidget(w);
        return box;
    };
    // The swatch takes the spare width and the button keeps its fixed width.
    auto swatch = [](ColorSwatch* s, QPushButton* b) {
        auto* box = new QHBoxLayout;
        box->setSpacing(4);
        box->addWidget(s, 1);
        box->addWidget(b);
        return box;
    };
    cell(0, 0, Caption(QStringLiteral("Shap&e"), cboShape, fraSettings), one(cboShape));
    cell(0, 1, Caption(QStringLiteral("D&raw Style"), cboDrawStyle, fraSettings), one(cboDrawStyle));
    cell(0, 2, Caption(QStringLiteral("&Fill Color"), cmdChangeFill, fraSettings), swatch(picFillColor, cmdChangeFill));
    cell(1, 0, Caption(QStringLiteral("Shape Orie&ntation"), cboShapeOrient, fraSettings), one(cboShapeOrient));
    cell(1, 1, Caption(QStringLiteral("&Draw Width"), cboDrawWidth, fraSettings), one(cboDrawWidth));
    cell(1, 2, Caption(QStringLiteral("Border Color"), cmdChangeBorder, fraSettings),
         swatch(picBorderColor, cmdChangeBorder));
    cell(2, 0, Caption(QStringLiteral("S&hadow"), cboShadow, fraSettings), one(cboShadow));
    cell(2, 1, Caption(QStringLiteral("Auto &Size"), cboAutoSize, fraSettings), one(cboAutoSize));
    cell(2, 2, Caption(QStringLiteral("Fore Color"), cmdChangeFore, fraSettings), swatch(picForeColor, cmdChangeFore));
    cell(3, 0, Caption(QStringLiteral("A&lignment"), cboTextAlign, fraSettings), one(cboTextAlign));
    {
        auto* captions = new QHBoxLayout;
        auto* lists = new QHBoxLayout;
        captions->setSpacing(grid->horizontalSpacing());
        lists->setSpacing(grid->horizontalSpacing());
        for (auto [caption, list] : {std::pair{QStringLiteral("&x Margin"), cboXMargin},
                                     std::pair{QStringLiteral("&y Margin"), cboYMargin}}) {
            QLabel* label = Caption(caption, list, fraSettings);
            label->setContentsMargins(0, 6, 0, 0);
            captions->addWidget(label, 1);
            lists->addWidget(list, 1);
        }
        grid->addLayout(captions, 6, 1);
        grid->addLayout(lists, 7, 1);
    }
    // A cell without a caption leaves its caption row empty, so its control lines up with its
    // neighbours' controls.
    cell(3, 2, nullptr, one(cmdFont));
    lblTimelineArrangement->setContentsMargins(0, 6, 0, 0);
    cell(4, 0, lblTimelineArrangement, one(cboArrangement));
    cell(4, 1, nullptr, one(chkMissingDates));
    cell(4, 2, nullptr, one(cboDateFormat));
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    // Grid rows 0 to 9 are used; the empty row 10 takes any extra height so the cells stay at the
    // top.
    grid->setRowStretch(10, 1);

    auto* line = new ucEctchedLines(this);
    line->setVertical(false);
    line->setFixedHeight(4);

    cmdDefault = new QPushButton(QStringLiteral("&Default"), this);
    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    OKButton->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDefault);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* sample = new QVBoxLayout;
    sample->setSpacing(2);
    sample->addWidget(lblSample);
    sample->addWidget(TimelineSample);
    sample->addStretch(1);

    auto* layout = new QGridLayout(this);
    layout->addLayout(sample, 0, 0);
    layout->addWidget(fraSettings, 0, 1);
    layout->addWidget(line, 1, 0, 1, 2);
    layout->addLayout(buttons, 2, 0, 1, 2);
    // The dialog takes its layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Keyboard order: the cells row by row, then the buttons.
    QWidget* order[] = {cboShape,   cboDrawStyle, cmdChangeFill,   cboShapeOrient,  cboDrawWidth, cmdChangeBorder,
                        cboShadow,  cboAutoSize,  cmdChangeFore,   cboTextAlign,    cboXMargin,   cboYMargin,
                        cmdFont,    cboArrangement, chkMissingDates, cboDateFormat, cmdDefault,   OKButton,
                        CancelButton};
    // Chains each widget to the next, so Tab follows the array.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Edits the default node: the title changes and the four timeline-only controls are hidden.
// Form_Load applies the mode again, so it may be called before or after construction.
void frmTimelineSetup::RunAsTemplate()
{
    m_template = true;
    applyMode();
}

void frmTimelineSetup::RunAsTimeline()
{
    m_template = false;
    applyMode();
}

// Sets the titles and the visibility of the timeline-only controls from m_template alone.
void frmTimelineSetup::applyMode()
{
    setWindowTitle(m_template ? QStringLiteral("Default Node Setup") : QStringLiteral("Timeline Setup"));
    fraSettings->setTitle(
        m_template ? QStringLiteral("Default Node Settings") : QStringLiteral("Timeline Node Settings:"));
    const std::initializer_list<QWidget*> timelineOnly{lblTimelineArrangement, cboArrangement, chkMissingDates,
                                                       cboDateFormat};
    for (QWidget* w : timelineOnly)
        w->setVisible(!m_template);
}

// The sample is the sample canvas's first node, the only one loadFromInputs adds.
CanvasNode* frmTimelineSetup::SampleNode() const { return TimelineSample->model()->nodeAt(0); }

CanvasNode& frmTimelineSetup::sample() const
{
    CanvasNode* node = SampleNode();
    // Raises instead of returning null, so callers inside a handler body stop there.
    if (!node)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"));
    return *node;
}

void frmTimelineSetup::showEvent(QShowEvent* event)
{
    // Loads before the base handler runs. Form_Activate runs on the first showing only, after
    // loading.
    Form_Load();
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        Form_Activate();
    }
}

void frmTimelineSetup::Form_Load()
{
    // Runs once per dialog. The flag is set before loading, so a load that fails is not retried by
    // OK or Default.
    if (m_loaded)
        return;
    m_loaded = true;
    applyMode();
    handle("Form_Load", [&] { loadFromInputs(); });
}

// Rebuilds the sample canvas with one centred, selected square dated today. It then sets the date
// formats, the look lists, the swatches, the font and the size from oTemplateNode, or the first
// list entries without one. Finally it sets the arrangement and missing dates from the map's tags.
void frmTimelineSetup::loadFromInputs()
{
    CanvasModel& sampleCanvas = *TimelineSample->model();
    sampleCanvas.Nodes().Clear();
    CanvasNode* sample =
        sampleCanvas.Nodes().Add(float(TimelineSampleView::CanvasWidth / 2 - SampleSize / 2),
                                 float(TimelineSampleView::CanvasHeight / 2 - SampleSize / 2), SampleSize, SampleSize);
    sample->setIsSelected(true); // its handles show that it can be resized
    const QString today = FormatDate(Ui::get().Now().date(), SampleDatePattern);
    sample->setDescription(today);
    SetTag(*sample, Timeline::TheDate, today);

    {
        // Blocked so that clearing and refilling do not run cboDateFormat_Click.
        const QSignalBlocker quiet(cboDateFormat);
        cboDateFormat->clear();
        for (const char* format : ValueTables::DateFormats())
            cboDateFormat->addItem(QString::fromLatin1(format));
        cboDateFormat->setCurrentIndex(-1);
    }

    // Without a template node, each look list shows its first entry, and the swatches and sample
    // font stay as they are.
    if (!oTemplateNode) {
        for (const LookList& l : LookLists)
            (this->*l.list)->setCurrentIndex(0);
    } else {
        CanvasNode& node = *oTemplateNode;
        // The template's Missing tag is copied to the map only when the map has none; the block
        // below then reads the map's tag into the check box.
        if (AF && GetTag(*AF, Timeline::Missing).isEmpty() && !GetTag(node, Timeline::Missing).isEmpty())
            SetTag(*AF, Timeline::Missing, GetTag(node, Timeline::Missing));
        const QString format = GetTag(node, Timeline::DateFormat);
        // A template without a format gets the second entry of the date format list.
        if (format.isEmpty())
            cboDateFormat->setCurrentIndex(1);
        else
            DoSetIndex2(cboDateFormat, format, false);
        for (const LookList& l : LookLists)
            DoSetIndex(this->*l.list, WholeValue(node, l.prop));
        picForeColor->setBackColor(node.ForeColor());
        picFillColor->setBackColor(node.FillColor());
        picBorderColor->setBackColor(node.BorderColor());
        sample->setFont(node.Font());
        // A zero or negative size keeps the sample's starting side; recentre puts the resized
        // sample back in the middle.
        if (node.Width() > 0)
            sample->setWidth(node.Width());
        if (node.Height() > 0)
            sample->setHeight(node.Height());
        recentre();
    }

    if (!AF) {
        DoSetIndex(cboArrangement, 4);
    } else {
        const QString align = GetTag(*AF, Timeline::TmAlign);
        // The raw tag text is kept, so arrangementText can write it back unchanged when the list
        // shows no entry.
        m_loadedArrangement = align.isEmpty() ? QStringLiteral("4") : align;
        // The number the entry starts with; a text that starts with none is 0 (Left).
        DoSetIndex(cboArrangement, int(std::nearbyint(Val(m_loadedArrangement))));
        const QString missing = GetTag(*AF, Timeline::Missing);
        // An empty Missing tag counts as "False" and leaves the box unchecked.
        chkMissingDates->setChecked(ReadTruthValue(missing.isEmpty() ? QStringLiteral("False") : missing));
    }

    // In template mode, the fill swatch and the sample follow level 1's colour, overriding the
    // template's fill. Levels are counted from 1.
    if (m_template && AF) {
        // A map without levels has no first level to follow.
        cLevels& levels = WindowOf(*AF).clsSettings().Levels();
        if (levels.count() > 0) {
            picFillColor->setBackColor(levels.Item(1)->Color);
            sample->setFillColor(levels.Item(1)->Color);
        }
    }
}

void frmTimelineSetup::recentre()
{
    // Centres the sample on the canvas. For example, with a width of 1200, left is CanvasWidth / 2
    // - 600.
    CanvasNode* sample = SampleNode();
    if (!sample)
        return;
    sample->setLeft(float(TimelineSampleView::CanvasWidth / 2 - sample->Width() / 2));
    sample->setTop(float(TimelineSampleView::CanvasHeight / 2 - sample->Height() / 2));
}

void frmTimelineSetup::UpdateSample()
{
    CanvasNode* sample = SampleNode();
    // While the dialog is hidden, changes stay in the lists; Form_Activate copies them once the
    // dialog is shown.
    if (!isVisible() || !sample)
        return;
    for (const LookList& l : LookLists) {
        int value = 0;
        // A list with no entry selected leaves its property on the sample as it is.
        if (SelectedValue(this->*l.list, value))
            sample->setValue(l.prop, value);
    }
    sample->setForeColor(picForeColor->BackColor());
    sample->setFillColor(picFillColor->BackColor());
    sample->setBorderColor(picBorderColor->BackColor());
}

void frmTimelineSetup::Form_Activate()
{
    // Pushes the loaded lists and swatches onto the sample after the first showing; failures are
    // reported as cboShape_Click.
    handle("cboShape_Click", [&] { UpdateSample(); });
}

// The sample shows its month in the chosen form.
void frmTimelineSetup::cboDateFormat_Click()
{
    handle("cboDateFormat_Click", [&] {
        CanvasNode* sample = SampleNode();
        // With no entry picked, the text is left as it is.
        if (!sample || cboDateFormat->currentIndex() < 0)
            return;
        bool ok = false;
        // The TheDate tag stays the source date; only the shown text takes the new form. If the
        // tag cannot be read, the text is left as it is.
        const QDate date = ReadDate(GetTag(*sample, Timeline::TheDate), &ok);
        if (ok)
            sample->setDescription(FormatDate(date, cboDateFormat->currentText()));
    });
}

void frmTimelineSetup::changeColor(const char* procedure, ColorSwatch* swatch)
{
    handle(procedure, [&] {
        // -1 means the colour dialog was cancelled, and the swatch keeps its colour; the sample is
        // refreshed either way.
        const long chosen = ShowColorDialog(this, true, long(swatch->BackColor()));
        if (chosen != -1)
            swatch->setBackColor(OleColor(chosen));
        UpdateSample();
    });
}

void frmTimelineSetup::cmdChangeFill_Click() { changeColor("cmdChangeFill_Click", picFillColor); }
void frmTimelineSetup::cmdChangeBorder_Click() { changeColor("cmdChangeBorder_Click", picBorderColor); }
void frmTimelineSetup::cmdChangeFore_Click() { changeColor("cmdChangeFore_Click", picForeColor); }

void frmTimelineSetup::cmdFont_Click()
{
    handle("cmdFont_Click", [&] {
        CanvasNode* sample = SampleNode();
        if (!sample)
            return;
        OleColor color = picForeColor->BackColor();
        // The font dialog can change the colour through the reference. The swatch takes it back
        // even when no font is chosen. Only the sample holds the font; store copies it from there.
        const std::optional<Font> font = ShowFontDialog(this, sample->Font(), color);
        if (font)
            sample->setFont(*font);
        picForeColor->setBackColor(color);
        UpdateSample();
    });
}

void frmTimelineSetup::TimelineSample_AfterResize()
{
    handle("TimelineSample_AfterResize", [&] { recentre(); });
}

void frmTimelineSetup::CancelButton_Click() { reject(); }

QString frmTimelineSetup::arrangementText() const
{
    int value = 0;
    // The chosen value as decimal text, for example "4", or else the text loaded from the map's
    // tag.
    return SelectedValue(cboArrangement, value) ? QString::number(value) : m_loadedArrangement;
}

void frmTimelineSetup::OKButton_Click()
{
    // Loads first so that pressing OK without showing the dialog still stores the inputs; the
    // dialog closes only if storing ran through.
    Form_Load();
    if (handle("OKButton_Click", [&] { store(); }))
        accept();
}

void frmTimelineSetup::store()
{
    // Raising here stops before the undo step begins.
    if (!AF)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"));
    CanvasModel& canvas = *AF;
    DocumentWindow& window = WindowOf(canvas);
    // Everything up to End forms one undo step; the map is marked changed after it.
    UndoGroup step = BeginAction(canvas);
    const CanvasNode& sample = this->sample();
    if (oTemplateNode) {
        CanvasNode& node = *oTemplateNode;
        for (const LookList& l : LookLists) {
            int value = 0;
            // Lists showing no entry leave that property of the template node unchanged.
            if (SelectedValue(this->*l.list, value))
                node.setValue(l.prop, value);
        }
        node.setFillColor(picFillColor->BackColor());
        node.setBorderColor(picBorderColor->BackColor());
        node.setForeColor(picForeColor->BackColor());
        node.setFont(sample.Font());
        // The size is the sample's, including any resizing of it by the user.
        node.setWidth(float(sample.Width()));
        node.setHeight(float(sample.Height()));
        // No format picked writes an empty tag, and the next load then falls back to the second
        // entry.
        SetTag(node, Timeline::DateFormat, cboDateFormat->currentText());
    }
    // The map's tags are written in either mode, even though the template mode hides their
    // controls.
    SetTag(canvas, Timeline::TmAlign, arrangementText());
    SetTag(canvas, Timeline::Missing, chkMissingDates->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    UpdateTimeLineNodes(canvas, true);
    // In template mode, level 1 takes the fill colour, and the window's colours are refreshed only
    // when a level exists.
    if (m_template) {
        cLevels& levels = window.clsSettings().Levels();
        if (levels.count() > 0) {
            levels.Item(1)->Color = picFillColor->BackColor();
            window.DoFixColors();
        }
    }
    step.End();
    window.clsSettings().Dirty = true;
}

void frmTimelineSetup::cmdDefault_Click()
{
    Form_Load();
    handle("cmdDefault_Click", [&] {
        // Only a Yes answer writes the default file.
        if (Ui::get().MsgBox(
                QStringLiteral("Make these settings the default for all new ") + sMapWord + QStringLiteral("s ?"),
                MsgBoxStyle::YesNo + MsgBoxStyle::Question)
            != MsgBoxResult::Yes)
            return;
        writeDefaultFile();
    });
}

void frmTimelineSetup::writeDefaultFile()
{
    // Writes the sample canvas to Template.nd (template mode) or Template.tnd (timeline mode) in
    // the application folder. The sample carries the three tags and a marker text, and the sample
    // is hidden and unselectable while the file is written.
    CanvasNode& sample = this->sample();
    const QString text = sample.Description();
    // The sample travels as the hidden marker and is itself again afterwards, whatever happens.
    struct Restore {
        CanvasNode& node;
        QString text;
        ~Restore()
        {
            node.setDescription(text);
            node.setHidden(false);
            node.setSelectable(true);
        }
    } restore{sample, text};
    sample.setHidden(true);
    sample.setSelectable(false);
    SetTag(sample, Timeline::DateFormat, cboDateFormat->currentText());
    SetTag(sample, Timeline::Missing, chkMissingDates->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    SetTag(sample, Timeline::TmAlign, arrangementText());
    sample.setDescription(m_template ? Timeline::TemplateText : Timeline::TimelineTemplateText);
    const QString path = AppFile(m_template ? QStringLiteral("Template.nd") : QStringLiteral("Template.tnd"));
    NamingFile(path, [&] { TimelineSample->model()->SaveFile(path); });

    // New maps take their levels from the blank map; the first follows the default fill colour.
    if (m_template && AF) {
        cLevels& levels = WindowOf(*AF).clsSettings().Levels();
        if (levels.count() == 0)
            return;
        // Row 0 of the level editor is level 1. It takes the sample's fill colour before the
        // editor's Default command runs.
        frmLevels editor(this);
        editor.cLevels = &levels;
        editor.Form_Load();
        editor.setRowColor(0, sample.FillColor());
        editor.cmdDefault_Click();
    }
}
