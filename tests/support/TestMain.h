#pragma once
// QM_TEST_MAIN(TestClass): a QtTest main for a headless widget test with the locale pinned
// to en_US and a FakeUi installed, so that no prompt can block a test.
#include "FakeUi.h"

#include <QApplication>
#include <QFile>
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
// dpi, a config folder of its own (never the user's registry) and the build's application folder.
// The config folder is one for this run, inside the test's own and gone at its end: copies of the
// program run side by side never clear or lock each other's registry.
inline void UseTestEnvironment()
{
    const auto byDefault = [](const char* name, const QByteArray& value) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, value);
    };
    byDefault("QT_QPA_PLATFORM", "offscreen");
    byDefault("QT_FONT_DPI", "96");
    if (!qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        static const QTemporaryDir run(QStringLiteral(QM_TEST_CONFIG_DIR "/run-XXXXXX"));
        const QString folder = run.isValid() ? run.path() : QStringLiteral(QM_TEST_CONFIG_DIR);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
        byDefault("XDG_CONFIG_DIRS", QFile::encodeName(folder + QStringLiteral("/machine")));
    }
    byDefault("XDG_CONFIG_DIRS", QM_TEST_CONFIG_DIR "/machine");
    byDefault("QUILLMERE_APPDIR", QM_TEST_APP_DIR);
}
#endif

#define QM_TEST_MAIN(TestObject)                         \
    int main(int argc, char** argv)                      \
    {                                                    \
        UseTestEnvironment();                            \
        QApplication app(argc, argv);                    \
        PrepareTestProcess();                            \
        TestObject tc;                                   \
        QTEST_SET_MAIN_SOURCE_PATH                       \
        return QTest::qExec(&tc, argc, argv);            \
    }
