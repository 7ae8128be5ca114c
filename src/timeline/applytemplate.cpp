/*
 * Applies a templates bar item to a document window. ApplyTemplateItem checks the file, sorts out
 * its kind, asks clsRB where it goes and opens a new slice when asked to. LoadTemplate then copies
 * the canvas file out of the template with TemplateCanvasInto, prepares it on the scratch canvas
 * and loads it into the current slice. Errors from loading are rethrown with the template's path
 * in their text.
 */
#include "applytemplate.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "Ui.h"
#include "WaitCursor.h"
#include "canvasops.h"
#include "clsRB.h"
#include "clsfrmMain.h"
#include "cOpenFile.h"
#include "dbutils.h"
#include "files.h"
#include "templatefiles.h"
#include "templatesbar.h"
#include "timelinenodes.h"
#include "undo.h"
#include "vocabulary.h"

#include <QCoreApplication>
#include <QListWidgetItem>

namespace {
const QString kExternal = QStringLiteral("EXTERNAL");
const QString kFlat = QStringLiteral("Flat");

// The template's canvas file, byte for byte, into target: a copy of a flat template, the MAP of a
// template database.
void TemplateCanvasInto(const QString& path, const QString& tag, const QString& target)
{
    // Any tag but "Flat" (in any case) is read as a template database; the tag's letter case does
    // not matter.
    if (tag.compare(kFlat, Qt::CaseInsensitive) != 0) {
        ReadTemplateBlob(path, QStringLiteral("MAP"), target);
        return;
    }
    CopyFileBytes(path, target);
}

// Reads, prepares and loads the template into the canvas as one undo step, and hands the
// background of the template's own marker to the canvas.
void LoadTemplate(const QString& path, const QString& tag, CanvasModel& canvas, CanvasModel& scratch)
{
    const TemporaryFile copy;
    TemplateCanvasInto(path, tag, copy.path);
    // Preparation runs before the undo step opens, so undo takes back only the load and the
    // marker's removal.
    PrepFileForImport(scratch, copy.path, canvas);
    // The marker that came with the template, known by the key the preparation gave it: one the
    // slice already had is not touched.
    const CanvasNode* carried = LocateTimelineNode(scratch, Timeline::DiagramText, false, nullptr);
    const QString markerKey = carried ? carried->Key() : QString();
    UndoGroup step = BeginAction(canvas);
    canvas.LoadFile(copy.path, true);
    // No marker, or a marker without a key, leaves the slice's picture and back colour as they
    // were.
    if (CanvasNode* marker = markerKey.isEmpty() ? nullptr : canvas.Nodes().Find(markerKey)) {
        canvas.setPicture(marker->Picture());
        canvas.setBackColor(marker->FillColor());
        canvas.Nodes().Remove(markerKey);
    }
}
}

bool IsTemplateItem(const QString& path, const QString& tag)
{
    // Example: tag "" and a path without the template extension gives false; any other non-empty
    // tag, such as "Flat", gives true whatever the path.
    if (tag == kExternal)
        return false;
    return !tag.isEmpty() || HasTemplateExtension(path);
}

void ApplyTemplateItem(DocumentWindow& window, QListWidgetItem& item, CanvasModel& scratch,
                       const SliceInserter& DoInsertSlice, QWidget* owner)
{
    PassUp("ApplyTemplateItem", [&] {
        const QString path = item.data(TemplatesBarRole::Key).toString();
        if (!FileExists(path)) {
            Ui::get().MsgBox(QStringLiteral("The file '") + path + QStringLiteral("' was not found!\r\r")
                                 + QStringLiteral("It will be removed from the list."),
                             MsgBoxStyle::OKOnly + MsgBoxStyle::Information, sTitle);
            // Deleting a QListWidgetItem takes it out of its list widget; the item must not be
            // touched after this.
            delete &item;
            return;
        }
        QString tag = item.data(TemplatesBarRole::Tag).toString();
        if (!IsTemplateItem(path, tag)) {
            // The item is retagged so a later click goes straight to the EXTERNAL branch without
            // checking again.
            tag = kExternal;
            item.setData(TemplatesBarRole::Tag, tag);
        }
        if (tag == kExternal) {
            WaitCursor wait;
            // Lets the wait cursor and pending repaints show before the launch while keeping
            // clicks and keys queued.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            cOpenFile().LaunchFile(path);
            return;
        }
        clsRB question;
        const qint32 choice = question.DisplayPrompt(false, owner);
        if (choice == clsRB::Cancel)
            return;
        SliceTabStrip& tabs = window.SSTab();
        if (choice == clsRB::New) {
            const int before = tabs.TabCount();
            DoInsertSlice();
            // An unchanged tab count means the inserter added nothing (no name given), so nothing
            // is applied.
            if (tabs.TabCount() == before)
                return;
            // The new slice is the last tab and is made current so that CurrentCanvas below
            // returns it.
            tabs.setTheTab(tabs.TabCount() - 1);
        }
        WaitCursor wait;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        CanvasModel* canvas = window.CurrentCanvas();
        if (!canvas)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("The window shows no slice"));
        try {
            LoadTemplate(path, tag, *canvas, scratch);
        } catch (...) {
            // CurrentError turns whatever was thrown into an AppError, so every failure leaves as
            // one.
            AppError e = CurrentError();
            // A description that already names the path is kept as it is, so the path appears only
            // once.
            if (!e.Description.contains(path))
                e.Description = QStringLiteral("The template '%1' could not be applied: %2").arg(path, e.Description);
            throw e;
        }
        // Reached only when the template has loaded; a cancel, a launch or an error leaves the
        // flag alone.
        window.clsSettings().Dirty = true;
    });
}
