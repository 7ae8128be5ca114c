/*
 * Opens one undo group per command, under a random id.
 */
#include "undo.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "keys.h"

UndoGroup BeginAction(CanvasModel& canvas)
{
    return PassUp("BeginAction", [&] { return UndoGroup(canvas, GetRandom(1001, 32000)); });
}
