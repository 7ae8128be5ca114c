#pragma once
// Marks a window busy for a scope: while a map is read or written, no command of the window may
// start (commands, toolbars and closing look at the flag).
#include "DocumentWindow.h"

class BusyWindow {
public:
    explicit BusyWindow(DocumentWindow& window) : window_(window), was_(window.Busy()) { window_.setBusy(true); }
    ~BusyWindow() { window_.setBusy(was_); }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    DocumentWindow& window_;
    bool was_;
};
