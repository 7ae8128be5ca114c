// The program's private temporary folder on the real program: a live program holds a lock on its
// folder, and a start sweeps only the folders of runs that are gone (a killed run's), also across
// process-id namespaces; a swept folder keeps the extracted files the user changed and the files
// the user added, and the sweep never follows a link. SIGTERM, SIGINT and SIGHUP remove the
// program's own folder, with the attachments extracted there, and end it. Where no private folder
// can be made, start-up says so in one box that names where.
#include "AppFolder.h"
#include "MainWindowTestKit.h"
#include "TestClock.h"
#include "files.h"
#include "keys.h"
#include "startup.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

// The entries of the folder whose names begin "quillmere-".
QStringList TempFolders(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("quillmere-*")}, QDir::AllEntries | QDir::System | QDir::Hidden,
                                  QDir::Name);
}

// The bytes the map's attachment holds.
const QByteArray Attached("kept private\r\n");

// A map whose one node carries an embedded attachment, so that opening it extracts a file.
void MakeMapWithAttachment(const QString& path, const QString& attachment)
{
    WriteFile(attachment, Attached);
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

// Copies the folder's files, hidden ones too, each with the time it was last written: a copy of
// a run's folder is that folder to a sweep.
void CopyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + '/' + QDir(from).relativeFilePath(source);
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(QFile::copy(source, target));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(source).constData(), &st), 0);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0), 0);
    }
}

QByteArray BytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The attachment extracted into a private folder of the temporary folder ("" for none yet).
QString ExtractedCopy(const QString& folder)
{
    QDirIterator it(folder, {QStringLiteral("notes.txt")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// True once the run has noted its extracted copy of the attachment as its own: a run killed
// between writing the copy and noting it leaves the copy as a file of the user's.
bool CopyNoted(const QString& folder)
{
    const QByteArray notes = BytesOf(folder + "/.extracted");
    return notes.endsWith('\n') && notes.contains("notes.txt");
}

// The environment of a program the test starts: a killed one reports no leaks.
QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    return env;
}

// Writes the bytes over the file's own, in place.
void Overwrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QCOMPARE(f.write(bytes), bytes.size());
}

constexpr char StartAndTell[] = "--start-and-tell-the-boxes";

// Starts as the program does, with the tests' dialog service, until the templates bar is filled,
// and prints each box shown, one line "title|text" each (its line breaks written "\r" and "\n").
int StartAndTellTheBoxes()
{
    StartupClock = [now = 0.0]() mutable { return now += 0.25; };
    Main();
    if (frmMain* first = FirstMainWindow())
        FireTimer(*first->tmrBar);
    QCoreApplication::processEvents();
    for (const FakeUi::Prompt& box : TestUi().promptsOf(QStringLiteral("MsgBox")))
        std::printf("%s|%s\n", qPrintable(box.title), qPrintable(QString(box.text).replace('\r', QStringLiteral("\\r")).replace('\n', QStringLiteral("\\n"))));
    std::fflush(stdout);
    DeleteAllWindows();
    return 0;
}

} // namespace

class TestTempFolder : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QTemporaryDir temp; // the temporary folder of this process and of the programs it starts
    QString own;        // this process's private folder: a live process's
    QString map;
    QString killed;     // the private folder of a run killed after it extracted the attachment,
    QString killedName; // kept out of the temporary folder, and its name there

    // Starts the program on the map; folder receives its private folder once the attachment is
    // extracted and noted there, which tells that its start-up is over.
    void StartProgram(QProcess& program, const QString& command, const QStringList& arguments, QString& folder)
    {
        const QStringList before = TempFolders(temp.path());
        program.setProcessEnvironment(ProgramEnvironment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(command, arguments);
        QVERIFY(program.waitForStarted(PatienceMs));
        for (int i = 0; i < 2400 && folder.isEmpty() && program.state() == QProcess::Running; ++i) {
            for (const QString& name : TempFolders(temp.path()))
                if (!before.contains(name) && !ExtractedCopy(temp.filePath(name)).isEmpty() && CopyNoted(temp.filePath(name)))
                    folder = temp.filePath(name);
            QThread::msleep(50);
        }
        QVERIFY2(!folder.isEmpty(), "the program extracted no attachment");
    }

    // The private folder of a run killed after it extracted the map's attachment.
    QString KilledRunsFolder()
    {
        QProcess program;
        QString folder;
        StartProgram(program, AppFile(QStringLiteral("quillmere")), {map}, folder);
        program.kill();
        program.waitForFinished(120000);
        return folder;
    }

    // The killed run's folder, back in the temporary folder as the run left it.
    QString GoneRunsFolder()
    {
        const QString folder = temp.filePath(killedName);
        CopyFolder(killed, folder);
        return folder;
    }

private slots:
    void initTestCase()
    {
        LoadApplicationSettings();
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        own = TempPath();
        QVERIFY2(own.startsWith(temp.path() + '/'), qPrintable(own));
        WriteFile(own + "in use.txt", QByteArray("mine"));
        map = dir.filePath("Attached.qmap");
        MakeMapWithAttachment(map, dir.filePath("notes.txt"));
        // One killed run serves every test that needs a gone run's folder: each takes a copy.
        const QString folder = KilledRunsFolder();
        QVERIFY(!folder.isEmpty());
        killedName = QFileInfo(folder).fileName();
        killed = dir.filePath("killed run");
        QVERIFY(QDir().rename(folder, killed));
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
        // Left by a run that is gone, and a link named like such a folder.
        const QString gone = GoneRunsFolder();
        QVERIFY(QFileInfo::exists(gone));
        QVERIFY(QDir(dir.path()).mkpath("victim"));
        WriteFile(dir.filePath("victim/precious.txt"), QByteArray("precious"));
        const QString link = temp.filePath(QStringLiteral("quillmere-1-1-gHi789"));
        QFile::remove(link);
        QVERIFY(QFile::link(dir.filePath("victim"), link));

        QProcess program;
        QString folder;
        StartProgram(program, AppFile(QStringLiteral("quillmere")), {map}, folder);
        // The start removed what the gone run left, and nothing of a live one's.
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

    // TMPDIR missing and /tmp read-only (in a mount namespace of the start's own): no private
    // folder can be made, and start-up says so once, in one box that names the folder.
    void noPrivateFolderIsToldOnceNamingWhere()
    {
        QProcess start;
        QProcessEnvironment env = ProgramEnvironment();
        env.insert("TMPDIR", dir.filePath("missing"));
        // Qt's runtime folder, which it would otherwise make at the root of the file system.
        QVERIFY(QDir(dir.path()).mkpath("runtime") && QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        start.setProcessEnvironment(env);
        start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The user's config folder stays writable, as on a desktop, also where the build (and so
        // the test's config folder) lies under /tmp: a registry write that fails is a box too.
        start.start(QStringLiteral("unshare"),
                    {"-Urm", "sh", "-c",
                     "mount --bind -o ro /tmp /tmp || exit 97; mount --bind \"$XDG_CONFIG_HOME\" \"$XDG_CONFIG_HOME\" "
                     "&& mount -o remount,bind,rw \"$XDG_CONFIG_HOME\" || exit 97; exec \"$0\" \"$1\"",
                     QCoreApplication::applicationFilePath(), QString::fromLatin1(StartAndTell)});
        QVERIFY(start.waitForFinished(PatienceMs));
        if (start.exitCode() == 97 || (start.exitCode() != 0 && QProcess::execute("unshare", {"-Urm", "true"}) != 0))
            QSKIP("This system lets no user make a mount namespace (unshare -Urm).");
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 0);
        const QStringList boxes = QString::fromUtf8(start.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        const QStringList expected{QStringLiteral("Error in frmMain: Sub tmrBar_Timer|Path/File access error: no private "
                                                  "temporary folder could be made in '/tmp' (Read-only file system)\\r\\r(Error #75)")};
        QVERIFY2(boxes == expected, qPrintable(QStringLiteral("%1 boxes:\n  %2").arg(boxes.size()).arg(boxes.join("\n  "))));
    }

    // A program in a process-id namespace of its own, as a sandboxed launch runs, over the same
    // temporary folder: numbers and start times mean nothing across, the lock does. Neither start
    // sweeps the other's folder while both run; once the sandboxed one is killed, its folder goes.
    void aLiveRunInAnotherPidNamespaceKeepsItsFolder()
    {
        if (QProcess::execute(QStringLiteral("unshare"), {"-Urpf", "--mount-proc", "true"}) != 0)
            QSKIP("This system lets no user make a process-id namespace (unshare -Urpf).");
        QProcess sandboxed;
        QString folder;
        StartProgram(sandboxed, QStringLiteral("unshare"),
                     {"-Urpf", "--mount-proc", "--kill-child", AppFile(QStringLiteral("quillmere")), map}, folder);
        const QString extracted = ExtractedCopy(folder);
        // Its start did not take this process's folder for a gone run's.
        QVERIFY(QFile::exists(own + "in use.txt"));
        // A start here does not take its folder for one either.
        InstallTempFolderCleanup();
        QCOMPARE(BytesOf(extracted), Attached);

        sandboxed.kill();
        QVERIFY(sandboxed.waitForFinished(120000));
        // The program, killed with its namespace, lets its lock go as it ends.
        QTRY_VERIFY2_WITH_TIMEOUT((InstallTempFolderCleanup(), !QFileInfo::exists(folder)), qPrintable(folder),
                                  PatienceMs);
        QVERIFY(QFile::exists(own + "in use.txt"));
    }

    // The extracted copy of a run that was killed may hold the only copy of the user's edits: a
    // start removes it only while it is as it was extracted. A folder that holds a changed or
    // added file stays with it; the rest goes.
    void aKilledRunsFolderKeepsWhatTheUserChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("folderKept");
        QTest::newRow("unchanged") << "none" << false;
        QTest::newRow("unchanged, noted by an earlier version") << "earlier notes" << false;
        QTest::newRow("edited in place, noted by an earlier version") << "earlier notes, same size" << true;
        QTest::newRow("edited in place, same size") << "same size" << true;
        QTest::newRow("edited, longer") << "longer" << true;
        QTest::newRow("edited, its time set back") << "time set back" << true;
        QTest::newRow("saved by an editor over it") << "replaced" << true;
        QTest::newRow("a file added beside it") << "added" << true;
        QTest::newRow("removed by the user") << "removed" << false;
    }
    void aKilledRunsFolderKeepsWhatTheUserChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, folderKept);
        const QString folder = GoneRunsFolder();
        const QString copy = ExtractedCopy(folder);
        QVERIFY(!copy.isEmpty());
        const QString added = QFileInfo(copy).path() + "/notes (edited).txt";
        QByteArray edited = "KEPT PRIVATE\r\n";
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &before), 0);
        if (change.startsWith("earlier notes")) {
            // Notes without the time each file was written: its bytes tell.
            const QString notes = folder + "/.extracted";
            QByteArray earlier;
            for (const QByteArray& line : BytesOf(notes).split('\n'))
                if (!line.isEmpty())
                    earlier += line.split(' ').mid(0, 3).join(' ') + '\n';
            QVERIFY(earlier.count(' ') == 2);
            WriteFile(notes, earlier);
            if (change.endsWith("same size"))
                Overwrite(copy, edited);
        }
        if (change == "same size" || change == "time set back") {
            Overwrite(copy, edited);
            if (change == "time set back") {
                const struct utimbuf times {before.st_atime, before.st_mtime};
                QCOMPARE(::utime(QFile::encodeName(copy).constData(), &times), 0);
            }
        } else if (change == "longer") {
            edited = "kept private, and more\r\n";
            Overwrite(copy, edited);
        } else if (change == "replaced") {
            WriteFile(copy + ".new", edited);
            QVERIFY(::rename(QFile::encodeName(copy + ".new").constData(), QFile::encodeName(copy).constData()) == 0);
        } else if (change == "added") {
            WriteFile(added, edited);
        } else if (change == "removed") {
            QVERIFY(QFile::remove(copy));
        }

        InstallTempFolderCleanup();
        QCOMPARE(QFileInfo::exists(folder), folderKept);
        if (change == "added") {
            QCOMPARE(BytesOf(added), edited);
            QVERIFY(!QFileInfo::exists(copy));
        } else if (folderKept) {
            QCOMPARE(BytesOf(copy), edited);
        }
        QVERIFY(QFile::exists(own + "in use.txt"));
        QDir(folder).removeRecursively();
    }

    // A folder swapped with a link again and again while a start sweeps it: the sweep works on the
    // folder it opened and never reaches, through the link, a folder of the user's that holds the
    // same files.
    void aLinkSwappedInForAFolderIsNeverFollowed()
    {
        // A killed run's folder, copied: each copy is one a start sweeps.
        QStringList files; // below the folder
        QDirIterator it(killed, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(killed).relativeFilePath(it.next());
        QVERIFY(!files.isEmpty());
        const QString victim = dir.filePath("same files");
        CopyFolder(killed, victim);

        for (int round = 0; round < 40; ++round) {
            const QString folder = temp.filePath(QStringLiteral("quillmere-1-1-rAce%1").arg(round, 2, 10, QLatin1Char('0')));
            const QString link = temp.filePath(QStringLiteral(".race-link"));
            CopyFolder(victim, folder);
            QVERIFY(QFile::link(victim, link));
            std::atomic<bool> done{false};
            std::thread swapper([&] {
                const QByteArray a = QFile::encodeName(folder), b = QFile::encodeName(link);
                while (!done)
                    ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
            });
            QThread::msleep(1);
            InstallTempFolderCleanup();
            done = true;
            swapper.join();
            for (const QString& file : files)
                QVERIFY2(QFileInfo::exists(victim + '/' + file), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(file)));
            // Whichever name the folder has now, it goes.
            for (const QString& name : {folder, link})
                if (QFileInfo(name).isSymLink())
                    QFile::remove(name);
                else
                    QDir(name).removeRecursively();
        }
        QVERIFY(QFile::exists(own + "in use.txt"));
    }
};

QM_TEST_MAIN_WITH_ROLE(TestTempFolder, StartAndTell, StartAndTellTheBoxes)
#include "test_tempfolder.moc"
