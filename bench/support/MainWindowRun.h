#pragma once
// What a benchmark of main windows does between its runs.
#include "clsfrmMain.h"
#include "frmMain.h"

#include <QCoreApplication>

// Closes every main window without the save question, and lets each go.
inline void CloseAllWindows()
{
    for (frmMain* w : frmMain::Windows()) {
        w->clsSettings().Dirty = false;
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
