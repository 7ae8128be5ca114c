#pragma once
// An open undo group on a canvas: everything changed while it is open is undone and redone as
// one step. It closes when it goes out of scope, also when an error leaves the procedure.
#include <QPointer>
#include <QString>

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

private:
    QPointer<CanvasModel> m_canvas;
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
