#pragma once
// A benchmark of whole windows drawn on the X display in DISPLAY, as the program draws them on a
// desktop (xvfb-run gives one): for what drawing on a screen costs.
#include "WindowsRun.h"

#include <cstdio>
#include <cstdlib>

// Without a display the run ends with a message.
inline void PrepareDisplayRun(const QTemporaryDir& work, const char* appDir)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no X display: run this benchmark on one, or under xvfb-run -a\n");
        std::exit(2);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    PrepareWindowsRun(work, appDir);
}
