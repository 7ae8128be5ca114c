#pragma once
// Event handlers run their bodies through RunHandler: an error never leaves a slot; it ends
// the handler with the program's one error box.
#include "AppError.h"

#include <QString>

enum class ProcKind { Sub, Function };

// The box of an error that reached a handler: "Error in <owner>: Sub <procedure>".
void ShowErrorBox(const AppError& e, const QString& owner, const QString& procedure, ProcKind kind = ProcKind::Sub);
QString ErrorBoxTitle(const QString& owner, const QString& procedure, ProcKind kind = ProcKind::Sub);
QString ErrorBoxText(const AppError& e);

// Returns true when the body ran to its end, false when an error ended it.
template <class F>
bool RunHandler(const QString& owner, const QString& procedure, F&& body, ProcKind kind = ProcKind::Sub)
{
    try {
        body();
        return true;
    } catch (...) {
        ShowErrorBox(CurrentError(), owner, procedure, kind);
        return false;
    }
}
