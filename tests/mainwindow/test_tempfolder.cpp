// The program's private temporary folder on the real program: at start it removes the folders
// that killed runs left, never one of a live process; SIGTERM, SIGINT and SIGHUP remove its own
// folder, with the attachments extracted there, and end it.
#include "AppFolder.h"
#include "MainWindowTestKit.h"
#include "files.h"
#include "keys.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

namespace {

// The entries of the folder whose names begin "quillmere-".
QStringList TempFolders(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("quillmere-*")}, QDir::AllEntries | QDir::System | QDir::Hidden,
                                  QDir::Name);
}

// A map whose one node carries an embedded attachment, so that opening it extracts a file.
void MakeMapWithAttachment(const QString& path, const QString& attachment)
{
    WriteFile(attachment, QByteArray("kept private\r\n"));
    auto* w = new frmMain;
    CanvasNode* node = w->CurrentCanvas()->Nodes().Add(500, 500, 1200, 600);
    node->setKey(GetGUID());
    auto a = w->clsSettings().Attachments().add();
    a->Node = node->Key();
    a->Filename = attachment;
    a->Embed = true;
    w->clsSettings().setDatabase(path);
    QVERIFY(DoSave(*w));
    delete w;
}

} // namespace

class TestTempFolder : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QTemporaryDir temp; // the temporary folder of this process and of the program it starts
    QString own;        // this process's private folder: a live process's

private slots:
    void initTestCase()
    {
        LoadApplicationSettings();
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        own = TempPath();
        QVERIFY2(own.startsWith(temp.path() + '/'), qPrintable(own));
        WriteFile(own + "in use.txt", QByteArray("mine"));
        MakeMapWithAttachment(dir.filePath("Attached.qmap"), dir.filePath("notes.txt"));
    }

    void aSignalRemovesTheFolderAndEndsTheProgram_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP (a logout)") << SIGHUP;
    }
    void aSignalRemovesTheFolderAndEndsTheProgram()
    {
        QFETCH(int, signal);
        // Left by runs that are gone: one whose process has ended, one whose number another
        // process has now (this one, started at another time); a link named like one.
        qint64 gone = 0;
        {
            QProcess ended;
            ended.start(QStringLiteral("true"), {});
            QVERIFY(ended.waitForStarted());
            gone = ended.processId();
            QVERIFY(ended.waitForFinished());
        }
        const QString start = QRegularExpression("^quillmere-[0-9]+-([0-9]+)-").match(QDir(own).dirName()).captured(1);
        QVERIFY(!start.isEmpty());
        const QStringList left = {QStringLiteral("quillmere-%1-%2-aBc123").arg(gone).arg(start),
                                  QStringLiteral("quillmere-%1-%2-dEf456").arg(QCoreApplication::applicationPid()).arg(start.toLongLong() + 1)};
        for (const QString& name : left) {
            QVERIFY(QDir(temp.path()).mkpath(name + "/attachment-XyZ789"));
            WriteFile(temp.filePath(name + "/attachment-XyZ789/old.txt"), QByteArray("left"));
        }
        QVERIFY(QDir(dir.path()).mkpath("victim"));
        WriteFile(dir.filePath("victim/precious.txt"), QByteArray("precious"));
        const QString link = temp.filePath(QStringLiteral("quillmere-%1-1-gHi789").arg(gone));
        QFile::remove(link);
        QVERIFY(QFile::link(dir.filePath("victim"), link));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(AppFile(QStringLiteral("quillmere")), {dir.filePath("Attached.qmap")});
        QVERIFY(program.waitForStarted());
        const QString prefix = QStringLiteral("quillmere-%1-").arg(program.processId());
        // The map's attachment extracted into the program's own folder: it is at work.
        QString folder;
        for (int i = 0; i < 2400 && folder.isEmpty() && program.state() == QProcess::Running; ++i) {
            for (const QString& name : TempFolders(temp.path()))
                if (name.startsWith(prefix)) {
                    QDirIterator it(temp.filePath(name), {QStringLiteral("notes.txt")}, QDir::Files,
                                    QDirIterator::Subdirectories);
                    if (it.hasNext())
                        folder = temp.filePath(name);
                }
            QThread::msleep(50);
        }
        QVERIFY2(!folder.isEmpty(), "the program extracted no attachment");
        // The start removed what the gone runs left, and nothing of a live one's.
        QStringList kept{QFileInfo(folder).fileName(), QFileInfo(link).fileName(), QDir(own).dirName()};
        kept.sort();
        QCOMPARE(TempFolders(temp.path()), kept);
        QVERIFY(QFile::exists(own + "in use.txt"));
        QVERIFY(QFile::exists(dir.filePath("victim/precious.txt")));

        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(120000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QCOMPARE(program.exitCode(), signal);
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
        QVERIFY(QFile::exists(own + "in use.txt"));
        QFile::remove(link);
    }
};

QM_TEST_MAIN(TestTempFolder)
#include "test_tempfolder.moc"
