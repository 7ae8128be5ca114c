#pragma once
// What a benchmark of whole windows sets up before it makes its QApplication, whichever platform
// draws them (OffscreenRun.h, DisplayRun.h): a registry of its own below a temporary folder and
// the built application folder; and a way to let the windows finish what they queued before the
// clock is read.
#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

inline void PrepareWindowsRun(const QTemporaryDir& work, const char* appDir)
{
    qputenv("XDG_CONFIG_HOME", QDir(work.path()).filePath(QStringLiteral("user")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", QDir(work.path()).filePath(QStringLiteral("machine")).toLocal8Bit());
    qputenv("QUILLMERE_APPDIR", appDir);
}

// Runs the events queued so far.
inline void DrainEvents()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}
