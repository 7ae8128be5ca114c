#include "frmLinkDialog.h"

#include "CanvasModel.h"
#include "ColorSwatch.h"
#include "DocumentWindow.h"
#include "Handler.h"
#include "canvasops.h"
#include "clsfrmMain.h"
#include "formparts.h"
#include "lists.h"
#include "undo.h"
#include "valuetables.h"
#include "vocabulary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The lists of the link's look, in the order they are filled and written: where each is stored
// and its entries.
struct LookList {
    QComboBox* frmLinkDialog::*list;
    LinkProp prop;
    std::span<const ValueEntry> (*table)();
};
const LookList LookLists[] = {
    {&frmLinkDialog::cboArrowDest, LinkProp::ArrowDest, ValueTables::ArrowKind},
    {&frmLinkDialog::cboArrowMiddle, LinkProp::ArrowMiddle, ValueTables::ArrowKind},
    {&frmLinkDialog::cboArrowMiddleSize, LinkProp::ArrowSizeMiddle, ValueTables::ArrowSize},
    {&frmLinkDialog::cboArrowOrigin, LinkProp::ArrowSource, ValueTables::ArrowKind},
    {&frmLinkDialog::cboArrowOriginSize, LinkProp::ArrowSizeSource, ValueTables::ArrowSize},
    {&frmLinkDialog::cboArrowSizeDest, LinkProp::ArrowSizeDest, ValueTables::ArrowSize},
    {&frmLinkDialog::cboDrawStyle, LinkProp::DrawStyle, ValueTables::DrawStyle},
    {&frmLinkDialog::cboDrawWidth, LinkProp::DrawWidth, ValueTables::DrawWidth},
    {&frmLinkDialog::cboJumpStyle, LinkProp::JumpStyle, ValueTables::JumpStyle},
    {&frmLinkDialog::cboLinkStyle, LinkProp::Style, ValueTables::LinkStyle},
};

double Number(const CanvasValue& v)
{
    if (const double* d = std::get_if<double>(&v))
        return *d;
    return std::get<int>(v);
}
}

template <class F>
bool frmLinkDialog::handle(const char* procedure, F&& body)
{
    return RunHandler(QStringLiteral("frmLinkDialog"), QString::fromLatin1(procedure), std::forward<F>(body));
}

frmLinkDialog::frmLinkDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLinkDialog"));
    setWindowTitle(QStringLiteral("@LINK Properties"));
    buildLayout();
    for (const LookList& l : LookLists) {
        FillValueList(this->*l.list, l.table());
        (this->*l.list)->setCurrentIndex(-1);
    }
    connect(cmdChangeFill, &QPushButton::clicked, this, [this] { cmdChangeFill_Click(); });
    connect(cmdChangeFore, &QPushButton::clicked, this, [this] { cmdChangeFore_Click(); });
    connect(cmdFont, &QPushButton::clicked, this, [this] { cmdFont_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
}

frmLinkDialog::~frmLinkDialog() = default;

void frmLinkDialog::buildLayout()
{
    cboArrowOrigin = DropDown(this, "cboArrowOrigin");
    cboArrowMiddle = DropDown(this, "cboArrowMiddle");
    cboArrowDest = DropDown(this, "cboArrowDest");
    cboArrowOriginSize = DropDown(this, "cboArrowOriginSize");
    cboArrowMiddleSize = DropDown(this, "cboArrowMiddleSize");
    cboArrowSizeDest = DropDown(this, "cboArrowSizeDest");
    cboLinkStyle = DropDown(this, "cboLinkStyle");
    cboDrawStyle = DropDown(this, "cboDrawStyle");
    cboDrawWidth = DropDown(this, "cboDrawWidth");
    cboJumpStyle = DropDown(this, "cboJumpStyle");
    txtText = new QLineEdit(this);
    picFillColor = new ColorSwatch(this);
    cmdChangeFill = new QPushButton(QStringLiteral("..."), this);
    picForeColor = new ColorSwatch(this);
    cmdChangeFore = new QPushButton(QStringLiteral("..."), this);
    cmdFont = new QPushButton(QStringLiteral("Font"), this);
    chkOriented = new QCheckBox(QStringLiteral("Oriented Text"), this);
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* b : {cmdChangeFill, cmdChangeFore})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    OKButton->setDefault(true);

    // Arrows on the left, the line on the right; the text and its colours below.
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(2, 12);
    const std::pair<const char*, QComboBox*> left[] = {
        {"Arrow Origin", cboArrowOrigin},           {"Arrow Middle", cboArrowMiddle},
        {"Arrow Destination", cboArrowDest},        {"Arrow Size Origin", cboArrowOriginSize},
        {"Arrow Size Middle", cboArrowMiddleSize}, {"Arrow Size Destination", cboArrowSizeDest},
    };
    const std::pair<const char*, QComboBox*> right[] = {
        {"LinkStyle", cboLinkStyle},
        {"Draw Style", cboDrawStyle},
        {"Draw Width", cboDrawWidth},
        {"Jump Style", cboJumpStyle},
    };
    int row = 0;
    for (const auto& [caption, list] : left) {
        grid->addWidget(BuddyCaption(QString::fromLatin1(caption), list, this), row, 0);
        grid->addWidget(list, row++, 1);
    }
    auto* rightColumn = new QGridLayout;
    row = 0;
    for (const auto& [caption, list] : right) {
        rightColumn->addWidget(BuddyCaption(QString::fromLatin1(caption), list, this), row, 0);
        rightColumn->addWidget(list, row++, 1);
    }
    rightColumn->setColumnStretch(1, 1);
    rightColumn->setRowStretch(row, 1);
    grid->addLayout(rightColumn, 0, 3, 6, 1);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(BuddyCaption(QStringLiteral("Text"), txtText, this));
    textRow->addWidget(txtText, 1);

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(BuddyCaption(QStringLiteral("&Fill Color"), cmdChangeFill, this));
    colourRow->addWidget(picFillColor);
    colourRow->addWidget(cmdChangeFill);
    colourRow->addSpacing(16);
    colourRow->addWidget(BuddyCaption(QStringLiteral("Fore Color"), cmdChangeFore, this));
    colourRow->addWidget(picForeColor);
    colourRow->addWidget(cmdChangeFore);
    colourRow->addSpacing(16);
    colourRow->addWidget(cmdFont);
    colourRow->addStretch(1);
    colourRow->addWidget(chkOriented);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdApply);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addSpacing(6);
    main->addLayout(textRow);
    main->addLayout(colourRow);
    main->addSpacing(6);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    QWidget* order[] = {cboArrowOrigin, cboArrowMiddle, cboArrowDest, cboArrowOriginSize, cboArrowMiddleSize,
                        cboArrowSizeDest, cboLinkStyle, cboDrawStyle, cboDrawWidth, cboJumpStyle,
                        txtText, cmdChangeFill, cmdChangeFore, cmdFont, chkOriented,
                        cmdApply, OKButton, CancelButton};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmLinkDialog::showEvent(QShowEvent* event)
{
    Form_Load();
    QDialog::showEvent(event);
}

void frmLinkDialog::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    handle("Form_Load", [&] { fill(); });
}

void frmLinkDialog::fill()
{
    setWindowTitle(ReplaceVocabulary(windowTitle()));
    if (!oLink)
        return;
    const CanvasLink& link = *oLink;
    for (const LookList& l : LookLists)
        SelectWholeValue(this->*l.list, Number(link.value(l.prop)));
    txtText->setText(link.Text());
    setTextFont(link.Font());
    picFillColor->setBackColor(link.LineColor());
    picForeColor->setBackColor(link.ForeColor());
    if (link.Oriented())
        chkOriented->setChecked(true);
}

void frmLinkDialog::setTextFont(const Font& font)
{
    m_font = font;
    txtText->setFont(font.toQFont());
}

void frmLinkDialog::cmdApply_Click()
{
    Form_Load();
    handle("cmdApply_Click", [&] { apply(); });
}

void frmLinkDialog::apply()
{
    QList<CanvasLink*> targets = oLinks;
    if (oLink)
        targets.append(oLink);
    if (targets.isEmpty())
        return;
    CanvasModel& canvas = AF ? *AF : *targets.first()->model();
    // Marked first: what was written before an error stays written.
    WindowOf(canvas).clsSettings().Dirty = true;
    UndoGroup step = BeginAction(canvas);
    for (CanvasLink* link : targets)
        write(*link);
}

void frmLinkDialog::write(CanvasLink& link)
{
    // A list that shows no entry keeps the link's value.
    for (const LookList& l : LookLists) {
        int value = 0;
        if (SelectedValue(this->*l.list, value))
            link.setValue(l.prop, value);
    }
    link.setLineColor(picFillColor->BackColor());
    link.setForeColor(picForeColor->BackColor());
    link.setText(txtText->text());
    link.setFont(m_font);
    link.setOriented(chkOriented->isChecked());
}

void frmLinkDialog::OKButton_Click()
{
    cmdApply_Click();
    accept();
}

void frmLinkDialog::CancelButton_Click() { reject(); }

void frmLinkDialog::cmdChangeFill_Click()
{
    handle("cmdChangeFill_Click", [&] { picFillColor->chooseColor(this); });
}

void frmLinkDialog::cmdChangeFore_Click()
{
    handle("cmdChangeFore_Click", [&] { picForeColor->chooseColor(this); });
}

void frmLinkDialog::cmdFont_Click()
{
    handle("cmdFont_Click", [&] {
        Font font = m_font;
        ChooseFontAndColor(this, font, picForeColor);
        setTextFont(font);
    });
}
