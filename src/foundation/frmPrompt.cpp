/*
 * Builds the start-up question at fixed twip positions turned into pixels, and sends both buttons
 * through RunHandler to the click methods. Either click first applies the "Don't show me again"
 * tick through SetStartupPrompt, then closes the dialog; only Yes records the answer that ClickYes
 * reads.
 */
#include "frmPrompt.h"

#include "Handler.h"
#include "Units.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {
// A rectangle given in twips, in pixels.
QRect Twips(int left, int top, int width, int height)
{
    // Each figure is rounded to the nearest pixel on its own, so width and height are not derived
    // from rounded edges.
    auto px = [](int t) { return int(std::lround(TwipsToPixels(t))); };
    return QRect(px(left), px(top), px(width), px(height));
}
}

frmPrompt::frmPrompt(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Startup"));

    lbl = new QLabel(QStringLiteral("Would you like to open %FILE%?"), this);
    lbl->setGeometry(Twips(120, 120, 4215, 1485));
    lbl->setWordWrap(true);
    lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl->setTextFormat(Qt::PlainText);

    chkNotAgain = new QCheckBox(QStringLiteral("Don't show me again"), this);
    QRect box = Twips(120, 2040, 1935, 195);
    // The box keeps its place; it grows where the font needs more room than the design gave.
    box.setSize(box.size().expandedTo(chkNotAgain->sizeHint()));
    // The grown box keeps its left edge and is centred again on the designed box's vertical
    // middle.
    box.moveCenter(QPoint(box.center().x(), Twips(120, 2040, 1935, 195).center().y()));
    chkNotAgain->setGeometry(box);

    cmdYes = new QPushButton(QStringLiteral("&Yes"), this);
    cmdYes->setGeometry(Twips(2520, 1920, 855, 375));
    cmdYes->setDefault(true);
    cmdNo = new QPushButton(QStringLiteral("&No"), this);
    cmdNo->setGeometry(Twips(3480, 1920, 855, 375));

    setFixedSize(Twips(0, 0, 4455, 2415).size());

    connect(cmdYes, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmPrompt"), QStringLiteral("cmdYes_Click"), [this] { cmdYes_Click(); }); });
    connect(cmdNo, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmPrompt"), QStringLiteral("cmdNo_Click"), [this] { cmdNo_Click(); }); });
}

void frmPrompt::switchOffWhenTicked()
{
    // Calling an empty std::function throws, so it is only called once start-up has set it.
    if (chkNotAgain->isChecked() && SetStartupPrompt)
        SetStartupPrompt(false);
}

void frmPrompt::cmdYes_Click()
{
    // Set before accept, so the answer is in place by the time exec returns.
    m_clickYes = true;
    switchOffWhenTicked();
    accept();
}

void frmPrompt::cmdNo_Click()
{
    switchOffWhenTicked();
    reject();
}
