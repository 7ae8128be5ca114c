#pragma once
// QM_TEST_MAIN(TestClass): a QtTest main for a headless widget test with the locale pinned
// to en_US and a FakeUi installed, so that no prompt can block a test.
#include "FakeUi.h"
#include "TestClock.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef QM_TEST_SOURCE_DIR
// A fixture file beside the test's sources.
inline QString FixturePath(const QString& name) { return QStringLiteral(QM_TEST_SOURCE_DIR "/") + name; }
#endif
void PrepareTestProcess();
FakeUi& TestUi();

#if defined(QM_TEST_CONFIG_DIR) && defined(QM_TEST_APP_DIR)
// Before the application object: a test run straight from a shell (a single test function, say)
// gives itself what CTest gives it, each only where it is not set: the headless platform at 96
// dpi and the build's application folder. Its config folders, the user's and the machine-wide
// one, are always its own, made for the run in the test's folder of the build and removed at its
// end: whatever a shell or CTest names, no test reads or writes the user's registry, nor two runs
// of one test each other's. A process a test starts of its own program keeps the test's folder.
inline void UseTestEnvironment()
{
    const auto byDefault = [](const char* name, const QByteArray& value) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, value);
    };
    byDefault("QT_QPA_PLATFORM", "offscreen");
    byDefault("QT_FONT_DPI", "96");
    byDefault("QUILLMERE_APPDIR", QM_TEST_APP_DIR);

    const QString runs = QStringLiteral(QM_TEST_CONFIG_DIR);
    const QFileInfo given(qEnvironmentVariable("XDG_CONFIG_HOME"));
    if (given.isDir() && given.absolutePath() == runs && given.fileName().startsWith(QLatin1String("run-")))
        return;
    QDir().mkpath(runs);
    static QTemporaryDir own(runs + QStringLiteral("/run-XXXXXX"));
    if (!own.isValid())
        qFatal("No config folder could be made in %s: %s", QM_TEST_CONFIG_DIR, qPrintable(own.errorString()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(own.path()));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(own.path() + QStringLiteral("/machine")));
}
#endif

// The test's arguments, where "-part k/n" (k from 1 to n) is replaced by the names of every n-th
// test function from the k-th on: CTest runs a long test in parts, side by side, each part with
// every row of its functions.
QStringList TestArguments(const QObject& tests, int argc, char** argv);

#define QM_TEST_MAIN(TestObject)                         \
    int main(int argc, char** argv)                      \
    {                                                    \
        UseTestEnvironment();                            \
        QApplication app(argc, argv);                    \
        PrepareTestProcess();                            \
        TestObject tc;                                   \
        QTEST_SET_MAIN_SOURCE_PATH                       \
        return QTest::qExec(&tc, TestArguments(tc, argc, argv)); \
    }

// The same for a test that also starts its own program in another role: given the one argument
// Role, the process runs RunRole() instead of the tests and exits with what it returns.
#define QM_TEST_MAIN_WITH_ROLE(TestObject, Role, RunRole)  \
    int main(int argc, char** argv)                      \
    {                                                    \
        UseTestEnvironment();                            \
        QApplication app(argc, argv);                    \
        PrepareTestProcess();                            \
        if (argc == 2 && qstrcmp(argv[1], Role) == 0)    \
            return RunRole();                            \
        TestObject tc;                                   \
        QTEST_SET_MAIN_SOURCE_PATH                       \
        return QTest::qExec(&tc, TestArguments(tc, argc, argv)); \
    }
