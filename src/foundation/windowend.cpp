#include "windowend.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

void EndWindow(QWidget* window, bool later)
{
    if (!window)
        return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // Asked again when the dialog has gone: the box below it, if any, is the modal one then.
        // Until the handler that showed it returns, the window may only go from the event loop.
        QObject::connect(modal, &QObject::destroyed, window, [window] { EndWindow(window, true); });
        return;
    }
    if (later)
        window->deleteLater();
    else
        delete window;
}
