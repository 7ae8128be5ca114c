/*
 * Builds the page setup dialog and moves its values between the print window's print control and
 * the application printer. The constructor lays out the fields, wires the buttons and loads the
 * fields last, so a load error leaves the constructor and no dialog is built. Both loading and OK
 * reach the control through frmPrint::Load, which creates the print window if it is not loaded. OK
 * writes header, footer, orientation and fit setting to the control, sets the printer's
 * orientation and accepts; Cancel only rejects.
 */
#include "frmPageSetup.h"

#include "AppError.h"
#include "Handler.h"
#include "formparts.h"
#include "PrnFlow.h"
#include "frmPrint.h"
#include "printer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmPageSetup::frmPageSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPageSetup"));
    setWindowTitle(QStringLiteral("Page Setup"));

    lblHeader = new QLabel(QStringLiteral("Header:"), this);
    txtHeader = new QLineEdit(this);
    txtHeader->setObjectName(QStringLiteral("txtHeader"));
    lblHeader->setBuddy(txtHeader);
    lblFooter = new QLabel(QStringLiteral("Footer:"), this);
    txtFooter = new QLineEdit(this);
    txtFooter->setObjectName(QStringLiteral("txtFooter"));
    lblFooter->setBuddy(txtFooter);
    // Wide enough for a "left|centre|right" text.
    txtHeader->setMinimumWidth(320);

    fraOrientation = new QGroupBox(QStringLiteral("Orientation:"), this);
    optOri[0] = new QRadioButton(QStringLiteral("Portrait"), fraOrientation);
    optOri[1] = new QRadioButton(QStringLiteral("Landscape"), fraOrientation);
    optOri[0]->setObjectName(QStringLiteral("optOri0"));
    optOri[1]->setObjectName(QStringLiteral("optOri1"));
    auto* orientation = new QHBoxLayout(fraOrientation);
    orientation->addWidget(optOri[0]);
    orientation->addWidget(optOri[1]);
    orientation->addStretch(1);

    chkFit = new QCheckBox(QStringLiteral("Fit to One Page"), this);
    chkFit->setObjectName(QStringLiteral("chkFit"));

    auto* buttons = OkCancelButtons(this, cmdOK, cmdCancel);

    auto* fields = new QFormLayout;
    fields->addRow(lblHeader, txtHeader);
    fields->addRow(lblFooter, txtFooter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(fraOrientation);
    layout->addWidget(chkFit);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setTabOrder(txtHeader, txtFooter);
    setTabOrder(txtFooter, optOri[0]);
    setTabOrder(optOri[0], optOri[1]);
    setTabOrder(optOri[1], chkFit);
    setTabOrder(chkFit, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // OK's work runs under RunHandler with the form and method names, so its error does not leave
    // the click; Cancel does nothing that can fail.
    connect(cmdOK, &QPushButton::clicked, this,
            [this] { RunHandler(QStringLiteral("frmPageSetup"), QStringLiteral("cmdOK_Click"), [&] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Runs after every widget exists, since Form_Load fills them; PassUp lets its error, a failed
    // print window load among them, pass to the creator.
    PassUp("Form_Load", [&] { Form_Load(); });
}

void frmPageSetup::Form_Load()
{
    const PrnFlow* control = frmPrint::Load()->PrnFlow1;
    txtHeader->setText(control->Header());
    txtFooter->setText(control->Footer());
    // The orientation shown is the application printer's, not the control's Ori, so the dialog
    // opens on what the printer will use.
    const bool landscape = CurrentPrinter().pageLayout().orientation() == QPageLayout::Landscape;
    optOri[landscape ? 1 : 0]->setChecked(true);
    chkFit->setChecked(control->FitToPage());
}

void frmPageSetup::cmdOK_Click()
{
    PrnFlow* control = frmPrint::Load()->PrnFlow1;
    control->setHeader(txtHeader->text());
    control->setFooter(txtFooter->text());
    // The control's codes: 1 portrait, 2 landscape, the same ones frmPrint reads and writes. With
    // Landscape checked, ori is 2 and the printer is set to Landscape.
    const int ori = optOri[1]->isChecked() ? 2 : 1;
    // The printer and the control get the same orientation, so the preview and the print agree
    // after OK.
    CurrentPrinter().setPageOrientation(ori == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    control->setOri(ori);
    control->setFitToPage(chkFit->isChecked());
    accept();
}

// Closes without changing anything.
void frmPageSetup::cmdCancel_Click() { reject(); }
