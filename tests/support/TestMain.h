#pragma once
// QM_TEST_MAIN(TestClass): a QtTest main for a headless widget test with the locale pinned
// to en_US and a FakeUi installed, so that no prompt can block a test.
#include "FakeUi.h"

#include <QApplication>
#include <QTest>

#ifdef QM_TEST_SOURCE_DIR
// A fixture file beside the test's sources.
inline QString FixturePath(const QString& name) { return QStringLiteral(QM_TEST_SOURCE_DIR "/") + name; }
#endif
void PrepareTestProcess();
FakeUi& TestUi();

#define QM_TEST_MAIN(TestObject)                         \
    int main(int argc, char** argv)                      \
    {                                                    \
        QApplication app(argc, argv);                    \
        PrepareTestProcess();                            \
        TestObject tc;                                   \
        QTEST_SET_MAIN_SOURCE_PATH                       \
        return QTest::qExec(&tc, argc, argv);            \
    }
