#pragma once
// Points the application folder at a fresh temporary folder while it lives; files of the folder
// that was in effect before (the build's, with the blank map and the default node files) can be
// copied into it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <initializer_list>

class ScopedAppDir {
public:
    ScopedAppDir() : m_old(qgetenv("QUILLMERE_APPDIR")) { qputenv("QUILLMERE_APPDIR", m_dir.path().toLocal8Bit()); }
    // With copies of these files of the previous folder; ends the test process when one fails.
    explicit ScopedAppDir(std::initializer_list<const char*> names) : ScopedAppDir()
    {
        for (const char* name : names)
            if (!copy(QString::fromLatin1(name)))
                qFatal("%s could not be copied into the temporary application folder", name);
    }
    ~ScopedAppDir() { qputenv("QUILLMERE_APPDIR", m_old); }
    ScopedAppDir(const ScopedAppDir&) = delete;
    ScopedAppDir& operator=(const ScopedAppDir&) = delete;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Copies a file of the previous application folder here, under the same name.
    bool copy(const QString& name) const
    {
        return QFile::copy(QString::fromLocal8Bit(m_old) + QLatin1Char('/') + name, path(name));
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};
