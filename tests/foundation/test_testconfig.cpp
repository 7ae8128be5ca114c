// A test program's config folder is its own, whatever the environment it starts in names: run from
// a shell, it never reads or writes the user's settings; two copies run at once, from CTest or a
// shell, never share one.
#include "AppError.h"
#include "TestMain.h"
#include "regsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Started with this argument, the program writes a setting, prints its config folder and waits
// for its input to end.
constexpr char WriteSetting[] = "--write-setting";

int WriteSettingAndWait()
{
    try {
        SaveSet(QStringLiteral("Probe"), QStringLiteral("written"));
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Description));
        return 1;
    }
    std::printf("%s\n", qgetenv("XDG_CONFIG_HOME").constData());
    std::fflush(stdout);
    for (int c; (c = std::getchar()) != EOF;) {
    }
    return 0;
}
} // namespace

class TestTestConfig : public QObject {
    Q_OBJECT

private slots:
    void twoRunsOfATestEachHaveAConfigFolderOfTheirOwn_data()
    {
        QTest::addColumn<QString>("given"); // XDG_CONFIG_HOME as the program finds it
        QTest::newRow("from a shell, the user's") << "home/.config";
        QTest::newRow("from a shell, unset") << "";
        QTest::newRow("from CTest") << QStringLiteral(QM_TEST_CONFIG_DIR);
    }
    void twoRunsOfATestEachHaveAConfigFolderOfTheirOwn()
    {
        QFETCH(QString, given);
        QTemporaryDir scratch;
        const QString home = scratch.filePath("home");
        const QString user = home + "/.config";
        QVERIFY(QDir().mkpath(user));
        if (!given.isEmpty() && QDir::isRelativePath(given))
            given = scratch.filePath(given);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_DIRS", scratch.filePath("etc/xdg"));
        if (given.isEmpty())
            env.remove("XDG_CONFIG_HOME");
        else
            env.insert("XDG_CONFIG_HOME", given);

        QProcess runs[2];
        QString folders[2];
        for (QProcess& run : runs) {
            run.setProcessEnvironment(env);
            run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(WriteSetting)});
            QVERIFY(run.waitForStarted(PatienceMs));
        }
        // Both are running, each has written its setting.
        for (int i = 0; i < 2; ++i) {
            while (!runs[i].canReadLine() && runs[i].state() == QProcess::Running)
                runs[i].waitForReadyRead(-1);
            folders[i] = QString::fromLocal8Bit(runs[i].readLine()).trimmed();
            QVERIFY2(!folders[i].isEmpty(), "the run wrote no setting");
        }
        for (const QString& folder : folders) {
            QVERIFY2(QFileInfo::exists(folder + "/quillmere/HKEY_CURRENT_USER.ini"), qPrintable(folder));
            QVERIFY2(QDir::cleanPath(folder) != QDir::cleanPath(given), qPrintable(folder));
        }
        QVERIFY2(folders[0] != folders[1], qPrintable(folders[0]));
        QVERIFY(!QFileInfo::exists(user + "/quillmere"));
        for (QProcess& run : runs) {
            run.closeWriteChannel();
            QVERIFY(run.waitForFinished(-1));
            QCOMPARE(run.exitCode(), 0);
        }
    }
};

QM_TEST_MAIN_WITH_ROLE(TestTestConfig, WriteSetting, WriteSettingAndWait)

#include "test_testconfig.moc"
