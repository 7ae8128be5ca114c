/*
 * A font-and-colour picker. The constructor builds the name and size boxes, effect check boxes,
 * colour button and sample label, then loads a default Font and colour 0. Every edit runs
 * choiceChanged, which enables OK only for a non-blank name and a readable size, and repaints the
 * sample from selectedFont and m_color. setSelectedFont records the starting size and its text so
 * that an untouched size comes back exact rather than rounded to tenths. The colour button runs
 * cmdColor_Click through RunHandler, and the chosen colour is stored by setColor.
 */
#include "frmFontColor.h"

#include "Handler.h"
#include "Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Upper bound on an accepted size in points; a larger number makes readSize fail and disables OK.
constexpr double LargestSize = 1638.0;

// Rounds to one decimal place: 10.26 gives 102.6, which rounds to 103, so the result is 10.3.
double Tenths(double points) { return std::nearbyint(points * 10.0) / 10.0; }

// A 24 by 14 icon filled with the colour and outlined in black, shown on the colour button.
QIcon Swatch(OleColor color)
{
    QPixmap pm(24, 14);
    pm.fill(ToQColor(color));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}
}

frmFontColor::frmFontColor(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Font"));

    cboFontName = new QComboBox(this);
    cboFontName->setEditable(true);
    cboFontName->addItems(FontFamilies());
    cboFontName->setInsertPolicy(QComboBox::NoInsert);

    cboFontSize = new QComboBox(this);
    cboFontSize->setEditable(true);
    cboFontSize->setInsertPolicy(QComboBox::NoInsert);
    // Sizes are written in the user's locale, so readSize parses them back with the same locale.
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cboFontSize->addItem(QLocale().toString(s));

    chkBold = new QCheckBox(tr("&Bold"), this);
    chkItalic = new QCheckBox(tr("&Italic"), this);
    chkUnderline = new QCheckBox(tr("&Underline"), this);
    chkStrikethrough = new QCheckBox(tr("Stri&keout"), this);
    cmdColor = new QPushButton(tr("&Colour..."), this);

    lblSample = new QLabel(QStringLiteral("AaBbYyZz"), this);
    lblSample->setAlignment(Qt::AlignCenter);
    lblSample->setMinimumWidth(240);
    lblSample->setFixedHeight(80); // a large size is clipped, not a growing window
    lblSample->setFrameShape(QFrame::StyledPanel);
    lblSample->setAutoFillBackground(true);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in the boxes presses OK, as on the dialog's other controls: a completion offered in
    // a list takes an Enter of its own, one written into the box would take the Enter meant for OK.
    for (QComboBox* box : {cboFontName, cboFontSize})
        box->completer()->setCompletionMode(QCompleter::PopupCompletion);

    auto* form = new QFormLayout;
    form->addRow(tr("&Font:"), cboFontName);
    form->addRow(tr("&Size:"), cboFontSize);

    auto* effects = new QGroupBox(tr("Effects"), this);
    auto* grid = new QGridLayout(effects);
    grid->addWidget(chkBold, 0, 0);
    grid->addWidget(chkItalic, 0, 1);
    grid->addWidget(chkUnderline, 1, 0);
    grid->addWidget(chkStrikethrough, 1, 1);
    grid->addWidget(cmdColor, 2, 0, 1, 2, Qt::AlignLeft);

    auto* sample = new QGroupBox(tr("Sample"), this);
    auto* sampleLayout = new QVBoxLayout(sample);
    sampleLayout->addWidget(lblSample);

    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(effects);
    main->addWidget(sample);
    main->addWidget(buttons);

    // Each change to the name, the size or an effect refreshes the OK button and the sample.
    connect(cboFontName, &QComboBox::currentTextChanged, this, &frmFontColor::choiceChanged);
    connect(cboFontSize, &QComboBox::currentTextChanged, this, &frmFontColor::choiceChanged);
    for (QCheckBox* box : {chkBold, chkItalic, chkUnderline, chkStrikethrough})
        connect(box, &QCheckBox::toggled, this, &frmFontColor::choiceChanged);
    connect(cmdColor, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmFontColor"), QStringLiteral("cmdColor_Click"), [this] { cmdColor_Click(); }); });

    // Loads a default Font and colour 0, so the controls, m_startSize and the sample start from
    // known values; both calls end in choiceChanged.
    setSelectedFont(Font());
    setColor(0);
}

// Parses the trimmed size text in the current locale. It is true only for a number that rounds to
// more than zero tenths and is at most LargestSize: 0.04 fails and 0.06 passes. points holds the
// parsed value even when the result is false.
bool frmFontColor::readSize(double& points) const
{
    bool ok = false;
    points = QLocale().toDouble(cboFontSize->currentText().trimmed(), &ok);
    return ok && Tenths(points) > 0 && points <= LargestSize;
}

int frmFontColor::chosenWeight() const { return chkBold->isChecked() ? QFont::Bold : QFont::Normal; }

// Builds the Font from the controls. When the size text still equals what setSelectedFont wrote,
// the exact starting size is kept; otherwise a readable size is rounded to tenths, and an
// unreadable one leaves f's size as constructed.
Font frmFontColor::selectedFont() const
{
    Font f;
    f.Name = cboFontName->currentText().trimmed();
    double points = 0;
    if (cboFontSize->currentText() == m_startSizeText)
        f.setSize(m_startSize); // untouched: an 8.25-point font stays 8.25
    else if (readSize(points))
        f.setSize(Tenths(points));
    f.Bold = chosenWeight() >= 700;
    f.Italic = chkItalic->isChecked();
    f.Underline = chkUnderline->isChecked();
    f.Strikethrough = chkStrikethrough->isChecked();
    return f;
}

void frmFontColor::setSelectedFont(const Font& font)
{
    // The name stays as given, also when no such font is installed here.
    cboFontName->setEditText(font.Name);
    // Kept so selectedFont can recognise an untouched size box and return this value unrounded.
    m_startSize = font.Size;
    m_startSizeText = QLocale().toString(font.Size);
    cboFontSize->setEditText(m_startSizeText);
    chkBold->setChecked(font.Bold);
    chkItalic->setChecked(font.Italic);
    chkUnderline->setChecked(font.Underline);
    chkStrikethrough->setChecked(font.Strikethrough);
    // Called directly because a control that already holds the new value emits no change signal,
    // which would leave OK and the sample stale.
    choiceChanged();
}

void frmFontColor::setColor(OleColor color)
{
    OleColor plain = 0;
    // When TranslateColor fails the colour becomes 0; otherwise the converted value in plain is
    // kept.
    m_color = TranslateColor(color, plain) ? plain : 0;
    cmdColor->setIcon(Swatch(m_color));
    choiceChanged();
}

void frmFontColor::cmdColor_Click()
{
    // A result of -1 leaves the colour as it was. Any other value goes through setColor, which
    // converts it and refreshes the swatch and the sample.
    long chosen = Ui::get().ShowColorDialog(this, true, long(m_color));
    if (chosen != -1)
        setColor(OleColor(chosen));
}

void frmFontColor::choiceChanged()
{
    double points = 0;
    const bool sizeOk = readSize(points);
    // OK needs both a readable size and a name that is not blank after trimming.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(sizeOk && !cboFontName->currentText().trimmed().isEmpty());
    Font f = selectedFont();
    QFont sampleFont = f.toQFont();
    // When the size cannot be read, the sample takes the dialog's own point size instead of the
    // size selectedFont left.
    if (!sizeOk)
        sampleFont.setPointSizeF(font().pointSizeF());
    lblSample->setFont(sampleFont);
    QPalette pal = lblSample->palette();
    // The chosen colour is shown as the sample's text colour.
    pal.setColor(QPalette::WindowText, ToQColor(m_color));
    lblSample->setPalette(pal);
}
