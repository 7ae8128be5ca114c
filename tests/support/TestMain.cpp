#include "TestMain.h"

#include <QLocale>
#include <QMetaMethod>

FakeUi& TestUi()
{
    static FakeUi ui;
    return ui;
}

void PrepareTestProcess()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmere"));
    Ui::install(&TestUi());
}

QStringList TestArguments(const QObject& tests, int argc, char** argv)
{
    QStringList args;
    int part = 0, parts = 0;
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("-part") && i + 1 < argc) {
            const QStringList kn = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char('/'));
            part = kn.value(0).toInt();
            parts = kn.value(1).toInt();
            if (parts < 1 || part < 1 || part > parts)
                qFatal("-part takes k/n with k from 1 to n, not %s", argv[i]);
        } else {
            args << arg;
        }
    }
    if (parts == 0)
        return args;
    // The test functions, as QtTest finds them: private slots taking nothing, but the fixture's.
    static const QStringList fixture = {"initTestCase", "cleanupTestCase", "init", "cleanup"};
    const QMetaObject* meta = tests.metaObject();
    int index = 0;
    for (int m = 0; m < meta->methodCount(); ++m) {
        const QMetaMethod method = meta->method(m);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || fixture.contains(name) || name.endsWith(QLatin1String("_data")))
            continue;
        if (index++ % parts == part - 1)
            args << name;
    }
    if (index < parts)
        qFatal("%d parts of %d test functions", parts, index);
    return args;
}

#ifdef QM_LSAN_SUPPRESSIONS
// Run straight from a shell, the leak check leaves out the system libraries' own leaks as it does
// under CTest (whose LSAN_OPTIONS, when set, still win).
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" QM_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif
