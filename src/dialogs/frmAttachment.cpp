/*
 * Builds the attachment dialog and keeps the chosen path whole in a property of the filename
 * label, which shows it shortened. On the first show it loads an existing answer from cData; once
 * the dialog is on screen it opens the file picker if no path was loaded. OK copies the path and
 * the embed flag into cData and accepts. Each handler's errors go through RunHandler, and the
 * dialog stays open.
 */
#include "frmAttachment.h"

#include "Handler.h"
#include "cfrmAttachment.h"
#include "clsCompactPath.h"
#include "commondialogs.h"
#include "Ui.h"
#include "mapopen.h"
#include "ucEctchedLines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Wide enough for a usual path; longer ones are shown shortened.
constexpr int PathWidth = 380;
}

// Runs a handler's body through RunHandler under this form's name and the procedure's name, and
// returns what RunHandler returns.
template <class F>
bool frmAttachment::handle(const char* procedure, F&& body)
{
    return RunHandler(QStringLiteral("frmAttachment"), QString::fromLatin1(procedure), std::forward<F>(body));
}

frmAttachment::frmAttachment(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAttachment"));
    setWindowTitle(QStringLiteral("Attachments"));
    lblFilename = new QLabel(this);
    lblFilename->setFixedWidth(PathWidth);
    lblFilename->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblFilename->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmdBrowseLink = new QPushButton(QStringLiteral("..."), this);
    // Sized to the button's text plus room for its margins.
    cmdBrowseLink->setFixedWidth(cmdBrowseLink->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    lblFilenameCap = new QLabel(QStringLiteral("Filename:"), this);
    lblFilenameCap->setBuddy(cmdBrowseLink);
    chkEmbed = new QCheckBox(QStringLiteral("&Embed"), this);
    ucEctchedLines1 = new ucEctchedLines(this);
    ucEctchedLines1->setVertical(false);
    ucEctchedLines1->setFixedHeight(4);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    // Stays disabled until setFilePath receives a non-empty path.
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(lblFilenameCap);
    fileRow->addWidget(lblFilename, 1);
    fileRow->addWidget(cmdBrowseLink);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(fileRow);
    main->addWidget(chkEmbed);
    main->addWidget(ucEctchedLines1);
    main->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized by the user.
    main->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(cmdBrowseLink, chkEmbed);
    setTabOrder(chkEmbed, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdBrowseLink, &QPushButton::clicked, this, [this] { cmdBrowseLink_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

frmAttachment::~frmAttachment() = default;

// The full path is kept in the label's fullPath property because the label's text may be
// shortened.
QString frmAttachment::FilePath() const { return lblFilename->property("fullPath").toString(); }

void frmAttachment::setFilePath(const QString& path)
{
    lblFilename->setProperty("fullPath", path);
    lblFilename->setToolTip(path);
    clsCompactPath::CompactPathIntoControl(lblFilename, path);
    cmdOK->setEnabled(!path.isEmpty());
}

void frmAttachment::showEvent(QShowEvent* event)
{
    Form_Load();
    QDialog::showEvent(event);
    // The picker of a new attachment opens once the dialog is on the screen.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void frmAttachment::Form_Load()
{
    // Both flags limit loading and activation to one run per dialog, however often it is shown.
    if (m_loaded)
        return;
    m_loaded = true;
    handle("Form_Load", [&] {
        // With no cData, or with an empty Filename, the dialog starts blank, so Form_Activate
        // opens the picker.
        if (!cData || cData->Filename.isEmpty())
            return;
        setFilePath(cData->Filename);
        chkEmbed->setChecked(cData->bEmbed);
    });
}

void frmAttachment::Form_Activate()
{
    if (m_activated)
        return;
    m_activated = true;
    // Only a dialog without a path opens the picker; an edit keeps its file until Browse is
    // pressed.
    if (FilePath().isEmpty())
        cmdBrowseLink_Click();
}

void frmAttachment::cmdBrowseLink_Click()
{
    handle("cmdBrowseLink_Click", [&] {
        // Index 1 starts the picker on its only filter, All Files.
        int filterIndex = 1;
        const QString chosen =
            ShowOpenFileDialog(QStringLiteral("All Files|*.*"), QString(), LastPath(),
                               FileDialogFlags::FileMustExist + FileDialogFlags::HideReadOnly, this, filterIndex);
        // An empty result leaves the current path, and OK's enabled state, as they were.
        if (!chosen.isEmpty())
            setFilePath(chosen);
    });
}

void frmAttachment::cmdOK_Click()
{
    // Without a file there is nothing to attach.
    if (FilePath().isEmpty())
        return;
    // Without cData, OK only closes the dialog.
    if (cData) {
        cData->Cancel = false;
        cData->Filename = FilePath();
        cData->bEmbed = chkEmbed->isChecked();
    }
    accept();
}

void frmAttachment::cmdCancel_Click() { reject(); }
