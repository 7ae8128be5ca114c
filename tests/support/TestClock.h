#pragma once
// Time in the tests. A verdict never depends on how fast the machine is: a test waits for the
// event it needs for at most PatienceMs, far longer than any test's work takes however busy the
// machine, so that only a fault ends a wait by time; and a test that drives a timer fires it
// itself instead of waiting for its interval.
#include <QMetaObject>
#include <QTest>
#include <QTimer>

inline constexpr int PatienceMs = 60000;

// Qt's short QTRY_ forms give up after 5 s, which a busy machine can take: a test waits with the
// _WITH_TIMEOUT forms up to PatienceMs, and the short forms do not compile in the tests.
#define QM_WAIT_PATIENTLY(form) \
    static_assert(false, "wait up to the tests' patience: " #form "_WITH_TIMEOUT(..., PatienceMs)")
#undef QTRY_VERIFY
#define QTRY_VERIFY(...) QM_WAIT_PATIENTLY(QTRY_VERIFY)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(...) QM_WAIT_PATIENTLY(QTRY_VERIFY2)
#undef QTRY_COMPARE
#define QTRY_COMPARE(...) QM_WAIT_PATIENTLY(QTRY_COMPARE)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(...) QM_WAIT_PATIENTLY(QTRY_COMPARE_EQ)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(...) QM_WAIT_PATIENTLY(QTRY_COMPARE_NE)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(...) QM_WAIT_PATIENTLY(QTRY_COMPARE_LT)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(...) QM_WAIT_PATIENTLY(QTRY_COMPARE_LE)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(...) QM_WAIT_PATIENTLY(QTRY_COMPARE_GT)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(...) QM_WAIT_PATIENTLY(QTRY_COMPARE_GE)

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
