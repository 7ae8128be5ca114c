#include "clsPaths.h"

#include "AppFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString clsPaths::DoGetFileTitle(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString clsPaths::LongName(const QString& path)
{
    try {
        if (path.isEmpty())
            return {};
        QFileInfo info(path);
        QString full = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
        if (full.isEmpty())
            return {};
        if (path.endsWith(QLatin1Char('/')) && !full.endsWith(QLatin1Char('/')))
            full += QLatin1Char('/');
        return full;
    } catch (...) {
        return {};
    }
}

QString clsPaths::GetMyDocsPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Many accounts have no documents folder: a file dialog told to start in one that is missing
    // would start in the working folder instead, so the home folder serves.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::homePath();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = AppPath();
    QString full = LongName(dir);
    if (!full.endsWith(QLatin1Char('/')))
        full += QLatin1Char('/');
    return full;
}
