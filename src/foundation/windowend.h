#pragma once
// Ending a window that others may be using. While a modal dialog or box is open, the handler that
// showed it waits on the stack below it, maybe one of the window's own, and the dialog may be the
// window's child: destroying the window then frees both from under their feet. So a window ends
// at once only when no modal window is open, else once the last of them has gone.
class QWidget;

// Destroys the window now, or, while a modal dialog or box is open, from the event loop once the
// last of them has gone. A caller inside one of the window's own handlers passes later: the window
// then always goes from the event loop, once control has left it.
void EndWindow(QWidget* window, bool later = false);
