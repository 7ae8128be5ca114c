#pragma once
// An open undo group on a canvas: everything changed while it is open is undone and redone as
// one step. It closes when it goes out of scope, also when an error leaves the procedure.
#include <QPointer>
#include <QString>

#include <cstddef>

class CanvasModel;

class UndoGroup {
public:
    // The label names the step (see CanvasModel::UndoGroupBegin).
    UndoGroup(CanvasModel& canvas, int id, const QString& label = {});
    UndoGroup(UndoGroup&& other) noexcept;
    UndoGroup& operator=(UndoGroup&&) = delete;
    UndoGroup(const UndoGroup&) = delete;
    ~UndoGroup();
    // Closes the group now (the canvas's UndoGroupEnd); later calls do nothing.
    void End();
    // Takes back what changed since the group opened and closes it: nothing of it reaches the
    // history, and no earlier step is touched.
    void Rollback();

private:
    QPointer<CanvasModel> m_canvas;
    size_t m_mark = 0; // changes the enclosing group held when this one opened
};

// While it lives, changes to the canvas are not recorded for undo (a loader that builds a canvas
// from stored content uses it, then clears the history).
class UndoSuspend {
public:
    explicit UndoSuspend(CanvasModel& canvas);
    UndoSuspend(const UndoSuspend&) = delete;
    ~UndoSuspend();

private:
    QPointer<CanvasModel> m_canvas;
};
