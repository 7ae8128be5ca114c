#pragma once
// What a benchmark of whole windows sets up before it makes its QApplication: the offscreen
// platform (or the X display, for a benchmark of what drawing on a screen costs), a registry of
// its own below a temporary folder, and the built application folder; and ways to let the
// windows finish what they queued, or draw, before the clock is read.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <cstdio>
#include <cstdlib>

inline void PrepareWindowsRun(const QTemporaryDir& work, const char* appDir)
{
    qputenv("XDG_CONFIG_HOME", QDir(work.path()).filePath(QStringLiteral("user")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", QDir(work.path()).filePath(QStringLiteral("machine")).toLocal8Bit());
    qputenv("QUILLMERE_APPDIR", appDir);
}

inline void PrepareOffscreenRun(const QTemporaryDir& work, const char* appDir)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWindowsRun(work, appDir);
}

// The windows are drawn on the X display in DISPLAY, as the program draws them on a desktop
// (xvfb-run gives one); without a display the run ends with a message.
inline void PrepareDisplayRun(const QTemporaryDir& work, const char* appDir)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no X display: run this benchmark on one, or under xvfb-run -a\n");
        std::exit(2);
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    PrepareWindowsRun(work, appDir);
}

// Runs the events queued so far.
inline void DrainEvents()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the paints a widget receives.
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Does action, then runs events until the widget has been painted.
inline void UntilPainted(QWidget* widget, const std::function<void()>& action = {})
{
    PaintCount count;
    widget->installEventFilter(&count);
    if (action)
        action();
    while (count.paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    widget->removeEventFilter(&count);
}
