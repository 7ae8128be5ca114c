/*
 * Builds and shows the error box that RunHandler uses: a title naming owner, procedure kind and
 * procedure, and a text of the error's description and number.
 */
#include "Handler.h"

#include "Ui.h"

QString ErrorBoxTitle(const QString& owner, const QString& procedure, ProcKind kind)
{
    return QStringLiteral("Error in ") + owner + QStringLiteral(": ")
        + (kind == ProcKind::Function ? QStringLiteral("Function ") : QStringLiteral("Sub ")) + procedure;
}

QString ErrorBoxText(const AppError& e)
{
    // Two carriage returns put a blank line between the description and "(Error #n)".
    return e.Description + QStringLiteral("\r\r(Error #") + QString::number(e.Number) + QStringLiteral(")");
}

void ShowErrorBox(const AppError& e, const QString& owner, const QString& procedure, ProcKind kind)
{
    try {
        Ui::get().MsgBox(ErrorBoxText(e), MsgBoxStyle::OKOnly, ErrorBoxTitle(owner, procedure, kind));
    } catch (...) {
        // Nothing may leave a handler, not even a failing box.
    }
}
