#pragma once
// Time in the tests. A verdict never depends on how fast the machine is: a test waits for the
// event it needs for at most PatienceMs, far longer than any test's work takes however busy the
// machine, so that only a fault ends a wait by time; and a test that drives a timer fires it
// itself instead of waiting for its interval.
#include <QMetaObject>
#include <QTimer>

inline constexpr int PatienceMs = 60000;

// Fires a running timer as when its time comes (a single-shot timer stops first). False when the
// timer was not running.
inline bool FireTimer(QTimer& timer)
{
    if (!timer.isActive())
        return false;
    if (timer.isSingleShot())
        timer.stop();
    return QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
}
