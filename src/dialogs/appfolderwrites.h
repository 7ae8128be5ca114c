#pragma once
// The Default buttons write files of the application folder that every new map depends on. When
// such a write fails, the user is told which file it was: an error leaving the body names it.
#include "AppError.h"

#include <QDir>
#include <QString>

template <class F>
void NamingFile(const QString& path, F&& body)
{
    try {
        body();
    } catch (...) {
        AppError e = CurrentError();
        const QString shown = QDir::toNativeSeparators(path);
        if (!e.Description.contains(shown))
            e.Description += QStringLiteral("\r\n(file '%1')").arg(shown);
        throw e;
    }
}
