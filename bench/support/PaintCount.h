#pragma once
// The paints a widget receives, counted, and a way to wait for the next one before the clock is
// read.
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>

#include <functional>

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
