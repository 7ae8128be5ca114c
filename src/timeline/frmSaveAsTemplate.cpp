/*
 * Saves the current canvas as a template database after asking for an output path and an icon.
 * Form_Load proposes a path built from the tab caption and the first icon of the Templates folder.
 * Each path lives in its label's "Tag" property, while the label shows a compacted form. OK asks
 * for any missing path and confirms replacing an existing file unless the save dialog just did.
 * WriteTemplate then writes the marker node and the canvas file and passes them to CreateTemplate.
 * RebuildBars runs next, and the dialog is accepted only after all of this succeeds.
 */
#include "frmSaveAsTemplate.h"

#include "AppFolder.h"
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "Handler.h"
#include "Ui.h"
#include "UndoGroup.h"
#include "WaitCursor.h"
#include "canvasops.h"
#include "clsCompactPath.h"
#include "commondialogs.h"
#include "files.h"
#include "templatefiles.h"
#include "timelinenodes.h"
#include "vocabulary.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The path labels keep this width, so long paths are shortened instead of widening the dialog.
constexpr int PathWidth = 360;
const QString kOwner = QStringLiteral("frmSaveAsTemplate");

QString TemplatesFolder() { return AddBackslash(AppPath(), QStringLiteral("/")) + QStringLiteral("Templates"); }

QPushButton* Button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel* PathLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedWidth(PathWidth);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}
}

// Worked cases: "a/b\c" gives "a_b_c", "..x" gives "x", and "..." gives "" and so "Template".
QString TemplateFileName(const QString& caption)
{
    QString name;
    for (const QChar c : caption)
        name += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            ? QLatin1Char('_')
            : c;
    // Dropping leading dots keeps the name from being hidden, "." or "..".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("Template") : name;
}

frmSaveAsTemplate::frmSaveAsTemplate(QWidget* parent) : QDialog(parent)
{
    setObjectName(kOwner);
    setWindowTitle(QStringLiteral("Save As Template"));
    lblOutput = new QLabel(QStringLiteral("Output Path:"), this);
    lblOutput->setObjectName(QStringLiteral("lblOutput"));
    lblOutputPath = PathLabel(QStringLiteral("lblOutputPath"), this);
    cmdPath = Button(QStringLiteral("..."), QStringLiteral("cmdPath"), this);
    cmdPath->setAccessibleName(QStringLiteral("Choose the output file"));
    lblIcon = new QLabel(QStringLiteral("Icon:"), this);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    lblIconPath = PathLabel(QStringLiteral("lblIconPath"), this);
    cmdIcon = Button(QStringLiteral("..."), QStringLiteral("cmdIcon"), this);
    cmdIcon->setAccessibleName(QStringLiteral("Choose the icon"));
    for (QPushButton* b : {cmdPath, cmdIcon})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    cmdOK = Button(QStringLiteral("OK"), QStringLiteral("cmdOK"), this);
    cmdOK->setDefault(true);
    cmdCancel = Button(QStringLiteral("Cancel"), QStringLiteral("cmdCancel"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(lblOutput, 0, 0);
    grid->addWidget(lblOutputPath, 0, 1);
    grid->addWidget(cmdPath, 0, 2);
    grid->addWidget(lblIcon, 1, 0);
    grid->addWidget(lblIconPath, 1, 1);
    grid->addWidget(cmdIcon, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(cmdPath, cmdIcon);
    setTabOrder(cmdIcon, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdPath, &QPushButton::clicked, this, &frmSaveAsTemplate::cmdPath_Click);
    connect(cmdIcon, &QPushButton::clicked, this, &frmSaveAsTemplate::cmdIcon_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSaveAsTemplate::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSaveAsTemplate::cmdCancel_Click);
}

void frmSaveAsTemplate::Form_Load()
{
    PassUp("Form_Load", [&] {
        // Without AF the caption is empty, so the default name is "Template".
        const QString caption = AF ? WindowOf(*AF).SSTab().Caption() : QString();
        SetPath(lblOutputPath,
                TemplatesFolder() + QLatin1Char('/') + TemplateFileName(caption) + QLatin1Char('.') + sTemplateExt);
        // GetFiles yields bare names, so the folder is put in front of the first one.
        const QStringList icons = GetFiles(TemplatesFolder() + QStringLiteral("/*.ico"), 0);
        if (!icons.isEmpty())
            SetPath(lblIconPath, TemplatesFolder() + QLatin1Char('/') + icons.first());
    });
}

// Both paths come from the Tag property, because the label text may be compacted.
QString frmSaveAsTemplate::OutputPath() const { return lblOutputPath->property("Tag").toString(); }
QString frmSaveAsTemplate::IconPath() const { return lblIconPath->property("Tag").toString(); }

void frmSaveAsTemplate::SetPath(QLabel* label, const QString& path)
{
    label->setProperty("Tag", path);
    label->setToolTip(path);
    clsCompactPath::CompactPathIntoControl(label, path);
}

void frmSaveAsTemplate::PickOutput()
{
    int index = 1;
    const QString path = Ui::get().ShowSaveFileDialog(
        QStringLiteral("Template Files|*.") + sTemplateExt, sTemplateExt, TemplatesFolder(),
        FileDialogFlags::OverwritePrompt + FileDialogFlags::HideReadOnly + FileDialogFlags::PathMustExist, this, index);
    // An empty result means the user cancelled; the previous path stays.
    if (path.isEmpty())
        return;
    SetPath(lblOutputPath, path);
    // The save dialog has already asked about replacing this file (OverwritePrompt), so OK does
    // not ask again.
    m_confirmedOutput = path;
}

void frmSaveAsTemplate::PickIcon()
{
    int index = 1;
    const QString path =
        Ui::get().ShowOpenFileDialog(QStringLiteral("Icon Files|*.ico"), QString(), TemplatesFolder(),
                                     FileDialogFlags::FileMustExist + FileDialogFlags::HideReadOnly, this, index);
    if (!path.isEmpty())
        SetPath(lblIconPath, path);
}

void frmSaveAsTemplate::cmdPath_Click() { RunHandler(kOwner, QStringLiteral("cmdPath_Click"), [&] { PickOutput(); }); }

void frmSaveAsTemplate::cmdIcon_Click() { RunHandler(kOwner, QStringLiteral("cmdIcon_Click"), [&] { PickIcon(); }); }

void frmSaveAsTemplate::cmdCancel_Click()
{
    RunHandler(kOwner, QStringLiteral("cmdCancel_Click"), [&] { reject(); });
}

void frmSaveAsTemplate::cmdOK_Click()
{
    RunHandler(kOwner, QStringLiteral("cmdOK_Click"), [&] {
        const auto ask = [](const QString& text) {
            Ui::get().MsgBox(text, MsgBoxStyle::OKOnly + MsgBoxStyle::Information, sTitle);
        };
        if (lblIconPath->text().isEmpty()) {
            ask(QStringLiteral("Please select an icon for display purposes."));
            PickIcon();
            // If the picker was cancelled and the path is still empty, OK stops and the dialog
            // stays open.
            if (lblIconPath->text().isEmpty())
                return;
        }
        if (lblOutputPath->text().isEmpty()) {
            ask(QStringLiteral("Please select an output file."));
            PickOutput();
            if (lblOutputPath->text().isEmpty())
                return;
        }
        const QString output = OutputPath();
        // A default path from Form_Load that names an existing file needs ConfirmReplace; a path
        // just confirmed in the save dialog does not.
        if (output != m_confirmedOutput && FileExists(output) && !ConfirmReplace(output))
            return;
        WriteTemplate();
        if (RebuildBars)
            RebuildBars();
        // This is reached only when writing succeeded; an error in WriteTemplate leaves the dialog
        // open.
        accept();
    });
}

void frmSaveAsTemplate::WriteTemplate()
{
    if (!AF)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"));
    WaitCursor wait;
    // Lets the wait cursor and repaints show before the long save, while keeping clicks out.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The buttons come back however the writing ends: after a failure the user can try again.
    const struct Disabled {
        QList<QPushButton*> buttons;
        ~Disabled()
        {
            for (QPushButton* b : buttons)
                b->setEnabled(true);
        }
    } disabled{{cmdOK, cmdCancel, cmdPath, cmdIcon}};
    for (QPushButton* b : disabled.buttons)
        b->setEnabled(false);
    const TemporaryFile canvasFile;
    {
        // The marker carries the background in the file; it is no edit of the user's.
        UndoSuspend quiet(*AF);
        // The DIAGRAM-text node is hidden and given the canvas's picture and back colour, so both
        // travel inside the saved file.
        CanvasNode* marker = LocateTimelineNode(*AF, Timeline::DiagramText, true, nullptr);
        marker->setHidden(true);
        marker->setPicture(AF->Picture());
        marker->setFillColor(AF->BackColor());
    }
    // The save comes after the marker update, so the file holds the marker's new state.
    AF->SaveFile(canvasFile.path);
    CreateTemplate(canvasFile.path, IconPath(), OutputPath());
}
