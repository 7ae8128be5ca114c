/*
 * Wraps a canvas's undo calls in scoped objects. UndoGroup begins a group, notes its mark, and
 * ends it once through End, Rollback or destruction. UndoSuspend pauses recording until it dies.
 */
#include "UndoGroup.h"

#include "CanvasModel.h"

UndoGroup::UndoGroup(CanvasModel& canvas, int id, const QString& label) : m_canvas(&canvas)
{
    canvas.UndoGroupBegin(id, label);
    m_mark = canvas.UndoGroupMark();
}

UndoGroup::UndoGroup(UndoGroup&& other) noexcept : m_canvas(other.m_canvas), m_mark(other.m_mark)
{
    // The moved-from group ends nothing, so the group closes only once.
    other.m_canvas = nullptr;
}

UndoGroup::~UndoGroup()
{
    End();
}

void UndoGroup::End()
{
    if (m_canvas)
        m_canvas->UndoGroupEnd();
    m_canvas = nullptr;
}

void UndoGroup::Rollback()
{
    // The rollback goes back to the mark taken when the group opened, then End closes the group.
    if (m_canvas)
        m_canvas->UndoGroupRollback(m_mark);
    End();
}

UndoSuspend::UndoSuspend(CanvasModel& canvas) : m_canvas(&canvas)
{
    canvas.suspendUndo();
}

UndoSuspend::~UndoSuspend()
{
    if (m_canvas)
        m_canvas->resumeUndo();
}
