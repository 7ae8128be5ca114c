#include "Ui.h"

#include <QtGlobal>

namespace {
Ui* g_ui = nullptr;
}

Ui& Ui::get()
{
    // No silent fallback to real dialogs: in a test that forgot its fake, one would block the
    // run, and in the program it would mean start-up went wrong.
    if (!g_ui)
        qFatal("Ui::get(): no Ui service is installed (the program installs QtUi at start-up, "
               "tests a FakeUi through PrepareTestProcess)");
    return *g_ui;
}

void Ui::install(Ui* ui) { g_ui = ui; }
