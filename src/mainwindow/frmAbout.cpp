#include "frmAbout.h"

#include "Handler.h"
#include "Ui.h"
#include "cRegistry.h"
#include "files.h"
#include "icons.h"
#include "ucEctchedLines.h"
#include "version.h"
#include "vocabulary.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// StartSysInfo shows this one message in every failing case: no path found, a program that did not
// start, or an exception thrown on the way.
const QString Unavailable = QStringLiteral("System Information Is Unavailable At This Time");
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // The title uses the label's own font at 1.6 times its point size, in bold; a 9 pt default
    // becomes 14.4 pt.
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDisclaimer = new QLabel(this);
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setText(QStringLiteral("This program is provided as it is, without warranty of any kind.\n")
                           + LegalCopyright());
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is pressed by Enter, which accepts the dialog.
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(lblTitle);
    texts->addWidget(lblVersion);
    texts->addSpacing(12);
    texts->addWidget(lblDisclaimer);
    // The stretch below the disclaimer keeps the texts at the top when the dialog is taller than
    // they need.
    texts->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(18);
    top->addWidget(picIcon);
    // The texts take all the spare width (stretch 1), so the icon keeps only its pixmap's width.
    top->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdSysInfo, QDialogButtonBox::ActionRole);

    // A 2 pixel horizontal etched line divides the content from the button row.
    auto* line = new ucEctchedLines(this);
    line->setProperty("Vertical", false);
    line->setFixedHeight(2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->addLayout(top, 1);
    layout->addSpacing(8);
    layout->addWidget(line);
    layout->addWidget(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        RunHandler(QStringLiteral("frmAbout"), QStringLiteral("cmdOK_Click"), [this] { accept(); });
    });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] {
        RunHandler(QStringLiteral("frmAbout"), QStringLiteral("cmdSysInfo_Click"), [this] { StartSysInfo(); });
    });
    // Tab moves from OK to System Info, whatever order the button box places them in.
    setTabOrder(cmdOK, cmdSysInfo);

    // Form_Load runs here, after every label exists, because it sets their texts and the icon.
    RunHandler(QStringLiteral("frmAbout"), QStringLiteral("Form_Load"), [this] { Form_Load(); });
    setMinimumWidth(520);
}

void frmAbout::Form_Load()
{
    setWindowTitle(QStringLiteral("About ") + sTitle);
    setWindowIcon(ProgramIcon());
    lblTitle->setText(sTitle);
    lblVersion->setText(VersionText());
    // The icon is drawn at 48 by 48 pixels.
    picIcon->setPixmap(ProgramIcon().pixmap(48, 48));
}

void frmAbout::StartSysInfo()
{
    // An empty path at the end means neither registry place gave a usable program.
    QString path;
    try {
        QString value;
        // In the first place, the value is the program's full path, and it is used without
        // checking that the file exists.
        if (GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                        QStringLiteral("PATH"), value)) {
            path = value;
        } else if (GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                               QStringLiteral("MSINFO"), value)) {
            const QString inFolder = value + QStringLiteral("/MSINFO32.EXE");
            if (FileExists(inFolder))
                path = inFolder;
        }
        // When StartProgram returns false, control falls through to the message, just as it does
        // when no path was found.
        if (!path.isEmpty() && Ui::get().StartProgram(path))
            return;
    } catch (...) {
        // Whatever went wrong, the user learns only that the program cannot be started.
    }
    // Reached on every failure: nothing found, the start refused, or an exception caught above.
    Ui::get().MsgBox(Unavailable, MsgBoxStyle::OKOnly, sTitle);
}

bool frmAbout::GetKeyValue(qint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal)
{
    // read is set only as the lambda's last step, so an early return leaves it false.
    bool read = false;
    RunHandler(
        QStringLiteral("frmAbout"), QStringLiteral("GetKeyValue"),
        [&] {
            cRegistry reg;
            reg.ClassKey = KeyRoot;
            reg.SectionKey = KeyName;
            reg.ValueKey = SubKeyRef;
            // ValueType starts as REG_NONE and is tested after Value() to choose how the value
            // becomes text.
            reg.ValueType = REG_NONE;
            if (!reg.KeyExists()) {
                KeyVal.clear();
                return;
            }
            const QVariant v = reg.Value(); // no Default: a value that cannot be read gives none
            if (!v.isValid()) {
                KeyVal.clear();
                return;
            }
            // A string is copied as it is, and a DWORD of either byte order becomes decimal text
            // (42 gives "42"). Any other type leaves KeyVal untouched but still counts as read.
            if (reg.ValueType == REG_SZ)
                KeyVal = v.toString();
            else if (reg.ValueType == REG_DWORD || reg.ValueType == REG_DWORD_BIG_ENDIAN)
                KeyVal = QString::number(v.toLongLong());
            read = true;
        },
        ProcKind::Function);
    return read;
}
