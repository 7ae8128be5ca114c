// The Edit menu's undo, redo and clipboard commands. Cut, copy and paste are routed once, by the
// widget that has the keyboard focus: a text field does the work on its own text; anything else
// (the canvas, the tab bar, a button) means the current slice's canvas.
#include "menucommands.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "CanvasPictures.h"
#include "CanvasView.h"
#include "UndoGroup.h"
#include "canvasops.h"
#include "clsfrmMain.h"
#include "focus.h"
#include "frmMain.h"
#include "Ui.h"
#include "vocabulary.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// The widget that edits text for the focused widget: a line edit or text edit itself, the field of
// an editable combo or of a spin box; nullptr for anything else.
QWidget* TextFieldOf(QWidget* focused)
{
    if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
        return focused;
    if (auto* combo = qobject_cast<QComboBox*>(focused))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focused))
        return spin->findChild<QLineEdit*>();
    return nullptr;
}

// The canvas that takes a clipboard command, given the keyboard focus on the way; nullptr when a
// text field has the focus, which has then done the command (its slot of that name) itself.
CanvasModel* ClipboardCanvas(frmMain& w, const char* fieldSlot)
{
    if (QWidget* field = TextFieldOf(GetEditFocus())) {
        QMetaObject::invokeMethod(field, fieldSlot);
        return nullptr;
    }
    CanvasModel& canvas = CurrentCanvasOf(w);
    if (CanvasView* view = w.AddFlow1View(w.SSTab().TheTab()))
        view->setFocus(Qt::OtherFocusReason);
    return &canvas;
}

// The selected nodes (and the links between them) on the clipboard; with cut, the selection then
// goes from the canvas. Nothing selected leaves the clipboard as it was.
void CopySelection(frmMain& w, CanvasModel& canvas, bool cut)
{
    if (canvas.SelNodes().Count() == 0 && canvas.SelLinks().Count() == 0)
        return;
    QGuiApplication::clipboard()->setMimeData(CopiedItemsData(canvas).release());
    if (cut) {
        canvas.DeleteSel();
        w.clsSettings().Dirty = true;
    }
}

// Undo or redo, whatever asks for it (menu, key or toolbar); the map counts as changed when there
// was a step to take.
void Replay(frmMain& w, bool redo)
{
    CanvasModel& canvas = CurrentCanvasOf(w);
    QUndoStack* stack = canvas.undoStack();
    const bool any = redo ? stack->canRedo() : stack->canUndo();
    redo ? canvas.Redo() : canvas.Undo();
    if (any)
        w.clsSettings().Dirty = true;
}
}

void EditUndo(frmMain& w) { Replay(w, false); }
void EditRedo(frmMain& w) { Replay(w, true); }

void EditCut(frmMain& w)
{
    if (CanvasModel* canvas = ClipboardCanvas(w, "cut"))
        CopySelection(w, *canvas, true);
}

void EditCopy(frmMain& w)
{
    if (CanvasModel* canvas = ClipboardCanvas(w, "copy"))
        CopySelection(w, *canvas, false);
}

// The copied items join the canvas as the only selected ones, with new keys, as one undo step.
// Their group and level entries stay as copied. A copy the canvas cannot read is reported and
// leaves the canvas and its selection as they were.
void EditPaste(frmMain& w)
{
    CanvasModel* canvas = ClipboardCanvas(w, "paste");
    if (!canvas)
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QString::fromLatin1(CanvasModel::MimeType)))
        return;
    const QByteArray bytes = data->data(QString::fromLatin1(CanvasModel::MimeType));
    QList<CanvasItem*> selected;
    for (CanvasNode* node : canvas->SelNodes().list())
        selected << node;
    for (CanvasLink* link : canvas->SelLinks().list())
        selected << link;
    DoSelectAll(*canvas, false);
    bool added = false;
    try {
        UndoGroup step(*canvas, 0, QStringLiteral("Paste"));
        added = canvas->Paste(bytes);
        ChangeGUIDs(*canvas, true);
    } catch (...) {
        for (CanvasItem* item : selected)
            item->setIsSelected(true);
        throw;
    }
    if (added)
        w.clsSettings().Dirty = true;
}

void EditProperties(frmMain& w)
{
    CanvasModel& canvas = CurrentCanvasOf(w);
    if (CanvasNode* node = canvas.SelectedNode())
        w.ShowNodeProperties(node, 10, 10);
    else if (CanvasLink* link = canvas.SelectedLink())
        w.ShowLinkProperties(link);
    else
        Ui::get().MsgBox(QStringLiteral("Please select a node or a link."),
                         MsgBoxStyle::OKOnly + MsgBoxStyle::Information, sTitle);
}

void EditCopyClipboard(frmMain& w)
{
    CurrentCanvasOf(w);
    CanvasView* view = w.AddFlow1View(w.SSTab().TheTab());
    if (!view)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("The window shows no slice"));
    view->SaveImage(1, 0, QString());
}
