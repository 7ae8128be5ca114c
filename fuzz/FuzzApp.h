#pragma once
// What every fuzz target sets up once: the offscreen platform and the application object the
// code under test expects. Leaks inside system libraries are suppressed by the run (make fuzz
// hands the fuzzers tests/support/lsan.supp).
#include <QtGlobal>

template <class Application>
void StartApplication(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static Application app(*argc, *argv);
}
