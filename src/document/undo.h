#pragma once
// Undo steps of the program's own commands: everything one command changes on a canvas is one
// step, closed by a guard also when an error leaves the command.
#include "UndoGroup.h"

class CanvasModel;

// Opens an undo group on the canvas with a random id from 1001 to 32000: everything changed on the
// canvas until the group closes is one undo step. The group closes when the returned guard goes
// out of scope, also when an error leaves the caller; End() on the guard closes it earlier (call
// that, not the canvas's UndoGroupEnd, so that the guard does not close it a second time).
[[nodiscard]] UndoGroup BeginAction(CanvasModel& canvas);
