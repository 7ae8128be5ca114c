#pragma once
// What a benchmark of main windows sets up once and does between its runs.
#include "QtUi.h"
#include "clsfrmMain.h"
#include "frmMain.h"
#include "icons.h"
#include "startup.h"

#include <QApplication>

// After the QApplication is made: the program's name, its own prompt service (ui, which outlives
// the runs), its icons, and a start-up clock on which the splash's minimum time has always passed.
inline void PrepareProgramServices(QtUi& ui)
{
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    Ui::install(&ui);
    UseIconTheme();
    StartupClock = [] {
        static double t = 0;
        return t += 10;
    };
}

// Closes every main window without the save question, and lets each go.
inline void CloseAllWindows()
{
    for (frmMain* w : frmMain::Windows()) {
        w->clsSettings().Dirty = false;
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
