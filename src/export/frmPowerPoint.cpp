#include "frmPowerPoint.h"

#include "AppError.h"
#include "Handler.h"
#include "formparts.h"
#include "modPowerPoint.h"
#include "vocabulary.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

frmPowerPoint::frmPowerPoint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPowerPoint"));
    setWindowTitle(QStringLiteral("PowerPoint Export Options"));

    chkAll = new QCheckBox(QStringLiteral("Export All @SLICE's"), this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkAll->setChecked(true);
    chkTitle = new QCheckBox(QStringLiteral("Include title in slide"), this);
    chkTitle->setObjectName(QStringLiteral("chkTitle"));

    auto* buttons = OkCancelButtons(this, cmdOK, cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkAll);
    layout->addWidget(chkTitle);
    layout->addSpacing(8);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // Wide enough for the caption in the title bar: window managers draw it in bold, between the
    // window's icon and its three buttons, which take about two text heights each.
    QFont bold = font();
    bold.setBold(true);
    setMinimumWidth(QFontMetrics(bold).horizontalAdvance(windowTitle()) + 8 * fontMetrics().height());
    setTabOrder(chkAll, chkTitle);
    setTabOrder(chkTitle, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    Form_Load();
}

void frmPowerPoint::Form_Load() { chkAll->setText(chkAll->text().replace(QStringLiteral("@SLICE"), sSliceWord)); }

void frmPowerPoint::cmdOK_Click()
{
    // The export reports its own failures; the dialog closes after it either way.
    RunHandler(QStringLiteral("frmPowerPoint"), QStringLiteral("cmdOK_Click"), [&] {
        if (!frmForm)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        CreatePowerpoint(Filename, *frmForm, chkTitle->isChecked() ? LayoutTitled : LayoutBlank, !chkAll->isChecked());
    });
    accept();
}

void frmPowerPoint::cmdCancel_Click() { reject(); }
