// The one replacing write: what it leaves on disk when it succeeds, fails or is killed.
#include "FailureHelpers.h"
#include "ReplaceFile.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as <missing>, so a missing file is told apart from an empty
// one.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Lists only files, including those whose names begin with a dot, sorted by name, so temporary
// leftovers show up and folders do not.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// lstat looks at a link itself rather than its target; masking with 07777 keeps the permission,
// set-id and sticky bits.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// A child process that starts a replacing write of target, reports the new file's name through
// a pipe and then waits to be killed.
struct Writer {
    // -1 means no child is running, either because none was started or because it was already
    // killed.
    pid_t pid = -1;
    QString temp;

    explicit Writer(const QString& target)
    {
        int fds[2];
        // With an empty target nothing is forked and pid stays -1, which the test uses to choose
        // its other setups.
        if (target.isEmpty() || ::pipe(fds) != 0)
            return;
        pid = ::fork();
        // In the child: start the replacing write, report the temporary file's path, then stay
        // alive holding it open.
        if (pid == 0) {
            ::close(fds[0]);
            ReplacingFile file(target);
            file.write(QByteArray(1000, 'n'));
            const QByteArray name = QFile::encodeName(file.fileName()) + '\n';
            // _exit ends the child without running the destructors and exit handlers it copied
            // from the test process.
            if (::write(fds[1], name.constData(), size_t(name.size())) < 0)
                ::_exit(1);
            // The child waits here until the parent kills it, so it never finishes or abandons the
            // write on its own.
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        QByteArray name;
        char c;
        // Reads one byte at a time up to the newline; if the child dies before writing, read
        // returns 0 and temp stays empty.
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            name += c;
        ::close(fds[0]);
        temp = QFile::decodeName(name);
    }
    // SIGKILL gives the child no chance to remove its temporary file; waitpid reaps it, and
    // resetting pid keeps the destructor from killing it a second time.
    void kill()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~Writer() { kill(); }
};

} // namespace

class TestReplaceFile : public QObject {
    Q_OBJECT

private slots:
    void leftoversOfKilledWrites_data()
    {
        QTest::addColumn<QString>("leftover");
        QTest::addColumn<bool>("byNextWrite"); // else by the opener's call
        QTest::addColumn<bool>("removed");
        QTest::newRow("killed writer, next write") << "killed" << true << true;
        QTest::newRow("killed writer, opening") << "killed" << false << true;
        QTest::newRow("writer in another process, alive") << "alive elsewhere" << true << false;
        QTest::newRow("writer in this process, alive") << "alive here" << true << false;
        // A file that only matches the name pattern counts as stale, because no writer holds it.
        QTest::newRow("unlocked file of the pattern") << ".map.qmm.qm-tmp-Ab3xYz" << false << true;
        // These rows differ from the pattern in the target's name, a longer random part, the
        // leading dot or the suffix, so each one must be left alone.
        QTest::newRow("another file's leftover") << ".other.qmm.qm-tmp-Ab3xYz" << true << false;
        QTest::newRow("a longer name") << ".map.qmm.qm-tmp-Ab3xYz7" << true << false;
        QTest::newRow("a name without the dot") << "map.qmm.qm-tmp-Ab3xYz" << true << false;
        QTest::newRow("a temporary name of other programs") << "map.qmm.Ab3xYz" << true << false;
    }

    void leftoversOfKilledWrites()
    {
        QFETCH(QString, leftover);
        QFETCH(bool, byNextWrite);
        QFETCH(bool, removed);
        QTemporaryDir folder;
        const QString target = folder.filePath("map.qmm");
        // A first write makes the target exist and hold old before any leftover is set up.
        QVERIFY(WriteReplacing(target, "old"));

        // Only the two rows with another process get a target; the others pass an empty path, so
        // no child is forked.
        Writer other(leftover == "killed" || leftover == "alive elsewhere" ? target : QString());
        std::unique_ptr<ReplacingFile> here;
        QString name;
        if (other.pid > 0) {
            name = other.temp;
            // The child's temporary file already holds its 1000 bytes before the parent acts on
            // it.
            QCOMPARE(ReadAll(name), QByteArray(1000, 'n'));
            if (leftover == "killed")
                other.kill();
        } else if (leftover == "alive here") {
            // An open ReplacingFile in this process marks a write still in progress, which must
            // survive the cleanup.
            here = std::make_unique<ReplacingFile>(target);
            QVERIFY(here->isOpen());
            name = here->fileName();
        } else {
            // In the remaining rows the leftover is an empty file made under the row's name.
            name = folder.filePath(leftover);
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::exists(name));

        // Either a fresh write clears stale leftovers as it goes, or RemoveStaleLeftovers is
        // called directly and must report exactly one removal.
        if (byNextWrite)
            QVERIFY(WriteReplacing(target, "new"));
        else
            QCOMPARE(RemoveStaleLeftovers(target), 1);

        QCOMPARE(QFile::exists(name), !removed);
        // Only the rows that wrote again replace old with new.
        QCOMPARE(ReadAll(target), QByteArray(byNextWrite ? "new" : "old"));
        QStringList expected{"map.qmm"};
        if (!removed)
            expected << QFileInfo(name).fileName();
        expected.sort();
        // Besides the target, the folder holds the leftover only when it was kept; nothing else
        // may remain.
        QCOMPARE(Entries(folder.path()), expected);
    }

    void newFileKeepsTheOldOnesModeAndLink_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("new file") << false << false;
        QTest::newRow("file that exists") << true << false;
        QTest::newRow("link to a file") << true << true;
    }

    void newFileKeepsTheOldOnesModeAndLink()
    {
        QFETCH(bool, exists);
        QFETCH(bool, throughLink);
        QTemporaryDir folder;
        const QString file = folder.filePath("file.txt");
        const QString link = folder.filePath("link.txt");
        if (exists) {
            QVERIFY(WriteReplacing(file, "old"));
            // A file that already exists is given 0640, so the replacement can be seen to keep its
            // mode.
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
        }
        if (throughLink)
            QVERIFY(QFile::link(file, link));

        // Writing through the link must replace the file it points to and leave the link in place.
        QVERIFY(WriteReplacing(throughLink ? link : file, "new"));

        QCOMPARE(ReadAll(file), QByteArray("new"));
        // umask can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // An old file keeps its 0640; a new one gets 0666 less the umask, for example 0644 under a
        // umask of 022.
        QCOMPARE(ModeOf(file), exists ? mode_t(0640) : mode_t(0666 & ~mask));
        QCOMPARE(QFileInfo(link).isSymLink(), throughLink);
        // Two entries with the link, one without; no temporary file is left behind.
        QCOMPARE(Entries(folder.path()).size(), throughLink ? 2 : 1);
    }

    // Replacing the link itself: the new file takes the link's place in the link's folder, and
    // what it pointed to (a file one may write, one one may not, a folder, nothing) stays as it was.
    void aLinkToBeReplacedIsNeverWrittenThrough_data()
    {
        QTest::addColumn<QString>("pointsTo");
        QTest::newRow("a file elsewhere") << "file";
        QTest::newRow("a read-only file") << "read-only";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("nothing") << "missing";
    }
    void aLinkToBeReplacedIsNeverWrittenThrough()
    {
        QFETCH(QString, pointsTo);
        QTemporaryDir elsewhere, shared;
        const QString victim = elsewhere.filePath("victim");
        if (pointsTo == "folder") {
            QVERIFY(QDir().mkpath(victim));
        } else if (pointsTo != "missing") {
            QVERIFY(WriteReplacing(victim, "precious"));
            if (pointsTo == "read-only")
                QVERIFY(::chmod(QFile::encodeName(victim).constData(), 0444) == 0);
        }
        // The link sits where the report is to be written and points into another folder.
        const QString planted = shared.filePath("report_0.htm");
        QVERIFY(QFile::link(victim, planted));

        // AtLink::Replace makes the link's own entry the one that is replaced.
        QVERIFY(WriteReplacing(planted, "page", nullptr, AtLink::Replace));

        QVERIFY(!QFileInfo(planted).isSymLink());
        QCOMPARE(ReadAll(planted), QByteArray("page"));
        QCOMPARE(Entries(shared.path()), QStringList{"report_0.htm"});
        if (pointsTo == "folder")
            QVERIFY(QFileInfo(victim).isDir());
        else
            QCOMPARE(ReadAll(victim), pointsTo == "missing" ? QByteArray("<missing>") : QByteArray("precious"));
        // Entries lists files only, so a folder victim or a missing one shows an empty list;
        // otherwise the one victim file is still there.
        QCOMPARE(Entries(elsewhere.path()), pointsTo == "missing" || pointsTo == "folder" ? QStringList() : QStringList{"victim"});
    }

    void failedWritesLeaveTheOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("error");
        QTest::newRow("disk full") << "full" << int(QFileDevice::WriteError);
        QTest::newRow("target is a folder") << "folder" << int(QFileDevice::WriteError);
        QTest::newRow("read-only target") << "read-only" << int(QFileDevice::WriteError);
        QTest::newRow("no such folder") << "no folder" << int(QFileDevice::OpenError);
    }

    void failedWritesLeaveTheOldFile()
    {
        QFETCH(QString, failure);
        QFETCH(int, error);
        // The superuser ignores permission bits, so the read-only row could not fail there.
        if (failure == "read-only" && ::geteuid() == 0)
            QSKIP("the superuser may write any file");
        QTemporaryDir folder;
        QString target = folder.filePath("file.txt");
        QVERIFY(WriteReplacing(target, "old"));
        // The target is switched to the folder itself or to a path whose folder does not exist,
        // while the check below still looks at the original file.txt.
        if (failure == "folder")
            target = folder.path();
        else if (failure == "no folder")
            target = folder.filePath("nowhere/file.txt");
        else if (failure == "read-only")
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0444) == 0);

        QFileDevice::FileError why = QFileDevice::NoError;
        bool ok = true;
        // The 4096-byte file size limit stops the 64 KiB write partway through.
        if (failure == "full")
            WithFileSizeLimit(4096, [&] { ok = WriteReplacing(target, QByteArray(64 * 1024, 'x'), &why); });
        else
            ok = WriteReplacing(target, "new", &why);

        QVERIFY(!ok);
        QCOMPARE(int(why), error);
        // The original path still holds old, even in the rows where the target was switched.
        QCOMPARE(ReadAll(folder.filePath("file.txt")), QByteArray("old"));
        // A failed write leaves no temporary file behind.
        QCOMPARE(Entries(folder.path()), QStringList{"file.txt"});
    }

    void fileSizeLimitIsLiftedWhenTheBodyThrows()
    {
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        // The body throws while the 100-byte limit is in force; ErrorOf catches the error so the
        // limit can be checked afterwards.
        const AppError e = ErrorOf([] { WithFileSizeLimit(100, [] { Raise(ErrNo::InternalError, "stop"); }); });
        QCOMPARE(e.Number, ErrNo::InternalError);
        rlimit after{};
        getrlimit(RLIMIT_FSIZE, &after);
        // The soft limit is back to the value it had before the call, even though the body ended
        // by throwing.
        QCOMPARE(after.rlim_cur, before.rlim_cur);
    }
};

QM_TEST_MAIN(TestReplaceFile)
#include "test_replacefile.moc"
