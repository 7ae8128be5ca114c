/*
 * Resolves paths in the application folder, which QUILLMERE_APPDIR overrides when set, always made
 * absolute and cleaned.
 */
#include "AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString AppPath()
{
    QString dir = qEnvironmentVariable("QUILLMERE_APPDIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

QString AppFile(const QString& name)
{
    QDir dir(AppPath());
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    // Hidden and system entries count too; the first name equal ignoring case wins, else the exact
    // path is returned unchecked.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return exact;
}
