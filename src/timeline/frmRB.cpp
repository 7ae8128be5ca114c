/*
 * Shows a fixed-size question dialog with a wrapped label, a "Don't Show me again" box and New,
 * Update and Cancel buttons. Form_Load sets the caption and label and presets Cancel in cRB. New
 * and Update go through Answer, which stores the box's state and the choice in cRB and accepts.
 * Cancel stores Cancel without saving and rejects. cRB must be set before Form_Load for any answer
 * to reach it; with cRB null the buttons only close the dialog.
 */
#include "frmRB.h"

#include "clsRB.h"
#include "vocabulary.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kQuestion = QStringLiteral(
    "Select NEW if you are not sure and then enter any filename. If you select UPDATE the text from the new "
    "template will overlay the text on your screen.");
}

frmRB::frmRB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRB"));
    setWindowTitle(QStringLiteral("Question"));
    Label1 = new QLabel(kQuestion, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(320);
    chkRemember = new QCheckBox(QStringLiteral("Don't Show me again"), this);
    chkRemember->setObjectName(QStringLiteral("chkRemember"));
    cmdNew = new QPushButton(QStringLiteral("&New"), this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    // New is the default button, so Enter picks it.
    cmdNew->setDefault(true);
    cmdUpdate = new QPushButton(QStringLiteral("&Update"), this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkRemember);
    buttons->addStretch(1);
    buttons->addWidget(cmdNew);
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(cmdNew, cmdUpdate);
    setTabOrder(cmdUpdate, cmdCancel);
    setTabOrder(cmdCancel, chkRemember);

    connect(cmdNew, &QPushButton::clicked, this, [this] { Answer(clsRB::New); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { Answer(clsRB::Update); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmRB::cmdCancel_Click);
}

void frmRB::Form_Load()
{
    setWindowTitle(sTitle);
    QString text = kQuestion;
    Label1->setText(text.replace(QLatin1String("@SHEET"), sSliceWord));
    // Presetting Cancel covers closing the window from its frame, which runs neither Answer nor
    // cmdCancel_Click.
    if (cRB)
        cRB->setChoice(clsRB::Cancel);
}

void frmRB::Answer(int choice)
{
    if (cRB) {
        // The box's state is stored only for New and Update.
        cRB->setSaveValue(chkRemember->isChecked());
        cRB->setChoice(choice);
    }
    accept();
}

void frmRB::cmdCancel_Click()
{
    if (cRB) {
        cRB->setSaveValue(false);
        cRB->setChoice(clsRB::Cancel);
    }
    reject();
}
