#pragma once
// A benchmark of whole windows drawn on the offscreen platform, in memory, with no screen to show
// them on.
#include "WindowsRun.h"

inline void PrepareOffscreenRun(const QTemporaryDir& work, const char* appDir)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWindowsRun(work, appDir);
}
