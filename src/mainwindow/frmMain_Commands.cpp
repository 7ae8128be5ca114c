// Where the main window's menu choices and toolbar presses arrive. Every window-menu item, the
// main toolbar's buttons and (through the menu's shortcut keys) the keyboard end in the one
// dispatcher, SmartMenuXP1_Click, given the number of the command in the window's command table.
#include "frmMain.h"

#include "AppError.h"
#include "CanvasFile.h"
#include "CanvasModel.h"
#include "CanvasView.h"
#include "ExportMap.h"
#include "Handler.h"
#include "ImportMap.h"
#include "MapImport.h"
#include "NodeCollection.h"
#include "RegularFile.h"
#include "UndoGroup.h"
#include "Ui.h"
#include "WaitCursor.h"
#include "canvasops.h"
#include "clsExport.h"
#include "clsRB.h"
#include "clsfrmMain.h"
#include "commondialogs.h"
#include "fileservices.h"
#include "files.h"
#include "frmAbout.h"
#include "frmPics.h"
#include "frmPowerPoint.h"
#include "mapopen.h"
#include "mapsave.h"
#include "menucommands.h"
#include "modPowerPoint.h"
#include "printcommands.h"
#include "probe.h"
#include "vocabulary.h"
#include "windowmenu.h"

#include <QAction>
#include <QFile>
#include <QHash>
#include <QToolBar>

namespace {
const QString kRecentPrefix = QStringLiteral("mnuFileMRU|");

bool ResourcesLow()
{
    if (ResourcesAllowOpening())
        return false;
    Ui::get().MsgBox(sMemoryText, MsgBoxStyle::OKOnly, sTitle);
    return true;
}

// Open and the recent files load into a new window when this one holds unsaved changes or its
// first slice holds more than its three hidden default nodes.
bool OpenInNewWindow(frmMain& w)
{
    if (w.clsSettings().Dirty)
        return true;
    CanvasModel* first = w.AddFlow1(0);
    return first && first->Nodes().Count() > 3;
}

CanvasModel& Current(frmMain& w) { return CurrentCanvasOf(w); }

// The canvas file imported into the canvas through a prepared temporary copy: the user's file is
// never written. The canvas is cleared first with replace, but only once the file has been read,
// so a file that cannot be read leaves the slice as it was; clearing and adding are one step.
void ImportCanvasFile(CanvasModel& canvas, const QString& path, bool replace)
{
    QString prefix = QStringLiteral("IMP");
    const QString copy = GetTempFile(prefix);
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeCopy{copy};
    {
        // Read as every canvas file is read: a named pipe or a device is refused, not waited on.
        const QByteArray bytes = ReadRegularFile(path, CanvasFile::MaxBytes, QStringLiteral("ImportCanvasFile"));
        QFile written(copy);
        if (!written.open(QIODevice::WriteOnly | QIODevice::Truncate) || written.write(bytes) != bytes.size()
            || !written.flush())
            Raise(ErrNo::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(copy));
    }
    frmPics* pics = frmPics::Load();
    try {
        PrepFileForImport(*pics->AF, copy, canvas);
    } catch (AppError& e) {
        // The reader saw only the temporary copy; the user knows the file by its own name.
        e.Description = QStringLiteral("Cannot import '%1': ").arg(path) + e.Description;
        throw;
    }
    UndoGroup step(canvas, 0, QStringLiteral("Import"));
    if (replace)
        canvas.Nodes().Clear();
    canvas.LoadFile(copy, true);
}
}

FileServices& FileServices::get()
{
    static FileServices services = [] {
        FileServices s;
        s.DoImportMap = [](frmMain& window, const QString& path) { ::DoImportMap(window, path); };
        s.ImportMap = [](CanvasModel& canvas, const QString& path, bool replace) {
            ::ImportMap(canvas, path, replace);
        };
        s.ExportMap = [](CanvasModel& canvas, const QString& path) { ::ExportMap(canvas, path); };
        s.ExportDocument = [](CanvasModel& canvas, const QString& path) {
            clsExport exporter;
            exporter.setAF(&canvas);
            exporter.setFilename(path);
            exporter.ShowDialog();
        };
        s.ExportPresentation = [](frmMain& window, const QString& path) {
            frmPowerPoint dialog(&window);
            dialog.frmForm = &window;
            dialog.Filename = path;
            dialog.exec();
        };
        s.Print = [](frmMain&, CanvasModel& canvas) { ::DoPrint(canvas); };
        s.PrintPreview = [](frmMain&, CanvasModel& canvas) { ::DoPrintPreview(canvas); };
        s.PageSetup = [](frmMain& window) { ::DoPageSetup(&window); };
        return s;
    }();
    return services;
}

void frmMain::MenuItemChosen(QAction* item)
{
    RunHandler(QStringLiteral("frmMain"), QStringLiteral("PopMenu1_Click"), [&] {
        const QString name = item->objectName();
        const SmartMenuXP::ItemTable& t = SmartMenuXP1a.MenuItems;
        if (name.startsWith(QLatin1String("mnuFileMRU("))) {
            SmartMenuXP1_Click(t.Key2ID(QStringLiteral("mnuFileMRU|") + item->data().toString()));
            return;
        }
        if (WindowMenuCheckItems().contains(name)) {
            // The menu has flipped its mark; the table follows it.
            if (name == QLatin1String("mnuViewRBPrompt")) {
                // The templates-bar question: off asks it once more, with its remember box
                // ticked, and the mark then tells whether it is still asked; on forgets the answer.
                clsRB rb;
                if (item->isChecked())
                    rb.ResetPrompt();
                else
                    rb.DisplayPrompt(true, this);
                ShowRHSPromptInEveryWindow();
                return;
            }
            SmartMenuXP1a.MenuItems.setValue(t.Key2ID(name), item->isChecked() ? 1 : 0);
        }
        SmartMenuXP1_Click(t.Key2ID(name));
    });
}

namespace {
void FileNew(frmMain&)
{
    if (ResourcesLow())
        return;
    (new frmMain)->show();
}

void FileOpen(frmMain& w)
{
    const bool newWindow = OpenInNewWindow(w);
    if (ResourcesLow())
        return;
    w.DoOpen(QString(), newWindow);
}

void FileSave(frmMain& w) { DoSave(w); }

void FileSaveAs(frmMain& w)
{
    clsfrmMain& doc = w.clsSettings();
    const QString previous = doc.Database();
    doc.setDatabase(QString());
    try {
        DoSave(w);
    } catch (...) {
        if (doc.Database().isEmpty())
            doc.setDatabase(previous);
        throw;
    }
    if (doc.Database().isEmpty())
        doc.setDatabase(previous);
}

void FileImport(frmMain& w)
{
    const QString filter = sMapWord + QStringLiteral(" Files|*.") + sMapExt + QLatin1Char('|') + sFlatWord
        + QStringLiteral("|*.") + sFlatExt + QStringLiteral("|Text File (CSV)|*.csv");
    int index = 0;
    const QString path = Ui::get().ShowOpenFileDialog(
        filter, sFlatExt, LastPath(), FileDialogFlags::FileMustExist + FileDialogFlags::HideReadOnly, &w, index);
    if (path.isEmpty())
        return;
    FileServices& services = FileServices::get();
    if (index == 1) {
        services.DoImportMap(w, path);
        w.clsSettings().Dirty = true;
        return;
    }
    const QString question = QStringLiteral("Would you like to REPLACE the existing map or create a NEW ") + sMapWord
        + QStringLiteral(" to import into?\r\rYES to REPLACE\rNO to import into a NEW ") + sMapWord
        + QStringLiteral("\rCANCEL to Cancel");
    const int answer = Ui::get().MsgBox(question, MsgBoxStyle::YesNoCancel + MsgBoxStyle::Question,
                                        QStringLiteral("Import ") + sMapWord);
    if (answer == MsgBoxResult::Cancel)
        return;
    // A failed import into a new slice takes the slice back too: the slices, the current tab and
    // the changed mark are as they were before the command.
    QList<cSlice> slicesBefore;
    const int tabBefore = w.SSTab().TheTab();
    const bool dirtyBefore = w.clsSettings().Dirty;
    if (answer == MsgBoxResult::No) {
        // The import goes into a new last slice; a name left empty adds none and imports nothing.
        slicesBefore = w.SliceList();
        w.DoInsertSlice();
        if (w.SSTab().TabCount() == slicesBefore.size())
            return;
        w.SSTab().setTheTab(w.SSTab().TabCount() - 1);
    }
    // Only Yes clears: a new slice keeps the hidden nodes every slice starts with.
    const bool replace = answer == MsgBoxResult::Yes;
    CanvasModel& canvas = Current(w);
    try {
        if (index == 2)
            ImportCanvasFile(canvas, path, replace);
        else
            services.ImportMap(canvas, path, replace);
    } catch (...) {
        if (!slicesBefore.isEmpty()) {
            w.RebuildSlices(slicesBefore);
            w.SSTab().setTheTab(tabBefore);
            w.clsSettings().Dirty = dirtyBefore;
        }
        throw;
    }
    w.clsSettings().Dirty = true;
}

void FileExport(frmMain& w)
{
    const QString filter = sFlatWord + QStringLiteral("|*.") + sFlatExt
        + QStringLiteral("|Text File (CSV)|*.csv|Rich Text Format|*.rtf|HTML Files|*.htm;*.html"
                         "|Microsoft PowerPoint Presentation|*.pptx");
    int index = 5;
    const QString path = Ui::get().ShowSaveFileDialog(
        filter, sFlatExt, LastPath(), FileDialogFlags::PathMustExist + FileDialogFlags::OverwritePrompt, &w, index);
    if (path.isEmpty())
        return;
    FileServices& services = FileServices::get();
    switch (index) {
    case 1:
        // A link at the chosen name is replaced, as by every export.
        Current(w).SaveFile(path, AtLink::Replace);
        break;
    case 2:
        services.ExportMap(Current(w), path);
        break;
    case 5: {
        // A name typed with another extension is written as ".pptx", a file the save dialog did
        // not ask about.
        const QString written = PresentationPath(path);
        if (written != path && FileExists(written) && !ConfirmReplace(written))
            return;
        services.ExportPresentation(w, path);
        break;
    }
    default:
        services.ExportDocument(Current(w), path);
        break;
    }
}

// The picture is written as SVG, the vector format the canvas writes.
void FileExportPicture(frmMain& w)
{
    int index = 0;
    const QString path = Ui::get().ShowSaveFileDialog(
        QStringLiteral("Scalable Vector Graphics|*.svg"), QStringLiteral("svg"), GetMyDocuments(),
        FileDialogFlags::PathMustExist + FileDialogFlags::OverwritePrompt, &w, index);
    if (path.isEmpty())
        return;
    CanvasView* view = w.AddFlow1View(w.SSTab().TheTab());
    if (!view)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("The window shows no slice"));
    view->SaveImage(0, 0, path);
}

void FilePageSetup(frmMain& w) { FileServices::get().PageSetup(w); }
void FilePrint(frmMain& w) { FileServices::get().Print(w, Current(w)); }
void FilePrintPreview(frmMain& w) { FileServices::get().PrintPreview(w, Current(w)); }
void FileExit(frmMain& w) { w.close(); }

void EditSelectAll(frmMain& w) { DoSelectAll(Current(w), true); }
void EditUnSelectAll(frmMain& w) { DoSelectAll(Current(w), false); }
void HelpAbout(frmMain& w)
{
    frmAbout about(&w);
    about.exec();
}

using Command = void (*)(frmMain&);

// The commands by key. Keys compare exactly, letter case included.
const QHash<QString, Command>& Commands()
{
    static const QHash<QString, Command> commands = {
        {QStringLiteral("mnuFileNew"), FileNew},
        {QStringLiteral("mnuFileOpen"), FileOpen},
        {QStringLiteral("mnuFileSave"), FileSave},
        {QStringLiteral("mnuFileSaveAs"), FileSaveAs},
        {QStringLiteral("mnuFileImport"), FileImport},
        {QStringLiteral("mnuFileExport"), FileExport},
        {QStringLiteral("mnuFileExportPicture"), FileExportPicture},
        {QStringLiteral("mnuFileSaveAsTemplate"), [](frmMain& w) { w.ShowSaveAsTemplate(); }},
        {QStringLiteral("mnuFilePageSetup"), FilePageSetup},
        {QStringLiteral("mnuFilePrint"), FilePrint},
        {QStringLiteral("mnuFilePrintPreview"), FilePrintPreview},
        {QStringLiteral("mnuFileExit"), FileExit},
        {QStringLiteral("mnuEditUndo"), EditUndo},
        {QStringLiteral("mnuEditRedo"), EditRedo},
        {QStringLiteral("mnuEditSelectAll"), EditSelectAll},
        {QStringLiteral("mnuEditUnSelectAll"), EditUnSelectAll},
        {QStringLiteral("mnuEditCut"), EditCut},
        {QStringLiteral("mnuEditCopy"), EditCopy},
        {QStringLiteral("mnuEditPaste"), EditPaste},
        {QStringLiteral("mnuEditCopyClipboard"), EditCopyClipboard},
        {QStringLiteral("mnuEditProperties"), EditProperties},
        {QStringLiteral("mnuViewGrid"), ViewGrid},
        {QStringLiteral("mnuViewSnapGrid"), ViewSnapGrid},
        {QStringLiteral("mnuViewZoom100"), ViewZoom100},
        {QStringLiteral("mnuViewZoom150"), ViewZoom150},
        {QStringLiteral("mnuViewZoom75"), ViewZoom75},
        {QStringLiteral("mnuViewZoomFit"), ViewZoomFit},
        {QStringLiteral("mnuViewBackgroundColor"), ViewBackgroundColor},
        {QStringLiteral("mnuViewBackgroundPicture"), ViewBackgroundPicture},
        {QStringLiteral("mnuViewBackgroundClear"), ViewBackgroundClear},
        {QStringLiteral("mnuViewTimeline"), ViewTimeline},
        {QStringLiteral("mnuViewTimelineSetup"), ViewTimelineSetup},
        {QStringLiteral("mnuViewDefaultNode"), ViewDefaultNode},
        {QStringLiteral("mnuViewLevels"), ViewLevels},
        {QStringLiteral("mnuViewGroups"), ViewGroups},
        {QStringLiteral("mnuViewStartup"), ViewStartup},
        {QStringLiteral("mnuLayoutHOptions"), LayoutHOptions},
        {QStringLiteral("mnuLayoutHExecute"), LayoutHExecute},
        {QStringLiteral("mnuLayoutTreeOptions"), LayoutTreeOptions},
        {QStringLiteral("mnuLayoutTreeExecute"), LayoutTreeExecute},
        {QStringLiteral("mnuHelpHelp"), HelpHelp},
        {QStringLiteral("mnuHelpWeb"), HelpWeb},
        {QStringLiteral("mnuEditSlicesInsert"), [](frmMain& w) { w.DoInsertSlice(); }},
        {QStringLiteral("mnuEditSlicesDelete"), [](frmMain& w) { w.DoDeleteSlice(); }},
        {QStringLiteral("mnuEditSlicesRename"), [](frmMain& w) { w.DoRenameSlice(); }},
        {QStringLiteral("mnuEditSlicesSlices"), [](frmMain& w) { w.DoEditSlices(); }},
        {QStringLiteral("mnuHelpAbout"), HelpAbout},
    };
    return commands;
}
}

void frmMain::SmartMenuXP1_Click(int ID)
{
    // While a map is read or written no command may start: a save then would write a half-read
    // map over its file.
    if (Busy())
        return;
    AppError error;
    try {
        WaitCursor wait;
        const QString key = SmartMenuXP1a.MenuItems.ItemKey(ID);
        if (const Command command = Commands().value(key))
            command(*this);
        else if (key.startsWith(kRecentPrefix))
            DoOpen(key.mid(kRecentPrefix.size()), OpenInNewWindow(*this));
        else
            Ui::get().MsgBox(QStringLiteral("Unknown Key ") + key, MsgBoxStyle::OKOnly, sTitle);
        return;
    } catch (...) {
        error = CurrentError();
    }
    // The cursor is back before the box shows.
    ShowErrorBox(error, QStringLiteral("frmMain"), QStringLiteral("SmartMenuXP1_Click"));
}
