#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <sys/resource.h>

// Prompts and outside effects are reached only through the Ui service: a dialog shown from
// anywhere else would block a headless test and escape the scripted answers.
class TestUiBoundary : public QObject {
    Q_OBJECT
private slots:
    void onlyTheUiServiceShowsSystemDialogs()
    {
        const QDir src(QStringLiteral(QM_TEST_SOURCE_DIR "/../../src"));
        QVERIFY(src.exists());
        static const QRegularExpression forbidden(
            QStringLiteral("\\bQ(MessageBox|FileDialog|ColorDialog|FontDialog|PrintDialog|InputDialog|DesktopServices)\\b"));
        QStringList offenders;
        QDirIterator it(src.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).baseName() == QLatin1String("QtUi"))
                continue;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            if (forbidden.match(QString::fromUtf8(f.readAll())).hasMatch())
                offenders << src.relativeFilePath(path);
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QStringLiteral(", "))));
    }

    // A process that never installed a service must not fall back to real dialogs (a test
    // would hang on them): it ends, saying why.
    void askingBeforeAServiceIsInstalledEndsTheProcess()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(AskWithoutService)});
        QVERIFY(child.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(err.contains(QStringLiteral("no Ui service is installed")), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("answered")), qPrintable(err));
    }

public:
    static constexpr char AskWithoutService[] = "--ask-without-service";
};

int main(int argc, char** argv)
{
    UseTestEnvironment();
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], TestUiBoundary::AskWithoutService) == 0) {
        // The process is meant to end by abort: no core file.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const QDateTime now = Ui::get().Now();
        std::fprintf(stderr, "answered %s\n", qPrintable(now.toString()));
        return 0;
    }
    PrepareTestProcess();
    TestUiBoundary tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "test_uiboundary.moc"
