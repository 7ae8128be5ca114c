#include "Ui.h"

#include "QtUi.h"

namespace {
Ui* g_ui = nullptr;
}

Ui& Ui::get()
{
    if (!g_ui) {
        static QtUi fallback;
        g_ui = &fallback;
    }
    return *g_ui;
}

void Ui::install(Ui* ui) { g_ui = ui; }
