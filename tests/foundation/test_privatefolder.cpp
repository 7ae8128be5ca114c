// Where a run makes its private temporary folder, and what a start's sweep may remove, each run a
// child process of its own, made as the program makes it: this process makes no private folder.
// A TMPDIR that cannot serve gives way to /tmp, and the sweep looks nowhere else; where no folder
// can be made, the error names where. A folder being made is never seen without its lock, so a
// sweep at the same time never removes it, also where the file system cannot rename without
// replacing. A run ended by a signal, or by two, leaves nothing behind.
#include "AppError.h"
#include "FolderOthersReach.h"
#include "TestMain.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The user a child runs as: this one, or, for root (who may write anywhere), nobody.
struct RunAs {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    RunAs()
    {
        if (uid != 0)
            return;
        if (const passwd* nobody = ::getpwnam("nobody")) {
            uid = nobody->pw_uid;
            gid = nobody->pw_gid;
        }
    }
    // In the child.
    bool become() const
    {
        if (uid == ::geteuid())
            return true;
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            return false;
        // Its own /proc entries stay its own.
        ::prctl(PR_SET_DUMPABLE, 1);
        return true;
    }
    bool own(const QString& path) const { return ::lchown(QFile::encodeName(path).constData(), uid, gid) == 0; }
};

// Runs body in a child process and gives back what it wrote to the descriptor it was handed
// (its exit status, when not 0, is told instead).
QByteArray InChild(const std::function<void(int)>& body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        body(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray said;
    char chunk[512];
    for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) != 0;)
        if (n > 0)
            said.append(chunk, n);
        else if (errno != EINTR)
            break;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed: " + QByteArray::number(status) + ' ' + said;
    return said;
}

void Tell(int fd, const QByteArray& text)
{
    for (qsizetype done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n <= 0)
            ::_exit(3);
        done += n;
    }
}

// The first line a child tells through the pipe (without its "\n"); the pipe is closed after.
QByteArray LineFrom(int fd)
{
    QByteArray line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    ::close(fd);
    return line;
}

// The lines told through the pipe until every writer closed it (each without its "\n").
QList<QByteArray> LinesFrom(int fd)
{
    QByteArray all;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;)
        if (n > 0)
            all.append(chunk, n);
        else if (errno != EINTR)
            break;
    ::close(fd);
    QList<QByteArray> lines = all.split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// The private folder of a run, made in a child: its path, or the error it raised.
QByteArray RunsFolder()
{
    try {
        return QFile::encodeName(TempPath());
    } catch (const AppError& e) {
        return "error: " + e.Description.toUtf8();
    }
}

// TMPDIR names the folder while the object lives.
class TmpdirAs {
public:
    explicit TmpdirAs(const QString& folder)
        : m_was(qgetenv("TMPDIR")), m_wasSet(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TmpdirAs() { m_wasSet ? qputenv("TMPDIR", m_was) : qunsetenv("TMPDIR"); }
    TmpdirAs(const TmpdirAs&) = delete;
    TmpdirAs& operator=(const TmpdirAs&) = delete;

private:
    QByteArray m_was;
    bool m_wasSet;
};

// From now on, in this process, the system refuses to rename without replacing (renameat2 with
// RENAME_NOREPLACE), as some file systems do.
bool RefuseRenamingWithoutReplacing()
{
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_NOREPLACE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{sizeof code / sizeof code[0], code};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Everything the folder holds, hidden entries too.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestPrivateFolder : public QObject {
    Q_OBJECT

private slots:
    // Whatever TMPDIR holds, a run's folder is made in a folder it can use, and a start sweeps
    // that folder alone: a folder named like a gone run's in the working folder stays.
    void theFolderIsMadeWhereTheRunMayWrite_data()
    {
        QTest::addColumn<QString>("tmpdir");
        QTest::addColumn<bool>("used"); // else /tmp
        QTest::newRow("unset") << "" << false;
        QTest::newRow("a folder that does not exist") << "missing" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("a folder the user may not write") << "unwritable" << false;
        QTest::newRow("a link to a folder") << "link" << true;
    }
    void theFolderIsMadeWhereTheRunMayWrite()
    {
        QFETCH(QString, tmpdir);
        QFETCH(bool, used);
        const RunAs user;
        const FolderOthersReach scratch;
        if (!scratch.why().isEmpty())
            QSKIP(qPrintable(scratch.why()));
        QVERIFY(::chmod(QFile::encodeName(scratch.path()).constData(), 0755) == 0);
        const QString work = scratch.filePath("work");
        const QString decoy = work + "/quillmere-1-1-aBc123";
        const QString folder = scratch.filePath("folder");
        QVERIFY(QDir().mkpath(decoy) && QDir().mkpath(folder));
        QVERIFY(user.own(work) && user.own(decoy) && user.own(folder));
        QString temp = scratch.filePath(tmpdir);
        if (tmpdir == "file") {
            QFile file(temp);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (tmpdir == "unwritable") {
            QVERIFY(QDir().mkpath(temp));
            QVERIFY(user.own(temp) && ::chmod(QFile::encodeName(temp).constData(), 0555) == 0);
        } else if (tmpdir == "link") {
            QVERIFY(QFile::link(folder, temp) && user.own(temp));
        } else if (tmpdir.isEmpty()) {
            temp.clear();
        }

        const QByteArray made = InChild([&](int out) {
            if (!user.become() || ::chdir(QFile::encodeName(work).constData()) != 0)
                ::_exit(2);
            if (temp.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", QFile::encodeName(temp));
            InstallTempFolderCleanup();
            Tell(out, RunsFolder());
        });
        const QString path = QFile::decodeName(made);
        const auto tidy = qScopeGuard([&] {
            if (path.startsWith('/'))
                QDir(path).removeRecursively();
        });
        QVERIFY2(QFileInfo(decoy).isDir(), "the sweep looked in the working folder");
        const QString expected = used ? QFileInfo(folder).canonicalFilePath() : QDir("/tmp").canonicalPath();
        QVERIFY2(path.startsWith('/') && QFileInfo(QDir::cleanPath(path)).path() == expected, made.constData());
        QVERIFY(QFileInfo(path).isDir());
    }

    // TMPDIR missing and /tmp read-only (in a mount namespace of the child's own): the error says
    // which folder no private folder could be made in, and why.
    void theErrorNamesWhereNoFolderCouldBeMade()
    {
        QTemporaryDir scratch;
        const QByteArray said = InChild([&](int out) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || ::mount("/tmp", "/tmp", nullptr, MS_BIND, nullptr) != 0
                || ::mount(nullptr, "/tmp", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
                Tell(out, QByteArray("no mount namespace: ") + std::strerror(errno));
                return;
            }
            qputenv("TMPDIR", QFile::encodeName(scratch.filePath("missing")));
            Tell(out, RunsFolder());
        });
        if (said.startsWith("no mount namespace"))
            QSKIP(said.constData());
        QCOMPARE(said, QByteArray("error: Path/File access error: no private temporary folder could be made in '/tmp' "
                                  "(Read-only file system)"));
    }

    // Runs start, a batch at a time, while two processes sweep the same temporary folder without a
    // break: a run's folder, once made, is still there when every sweep that could have seen it is
    // over. Each run then ends without removing its folder, which a later sweep takes: nothing is
    // left. So too where the system refuses to rename without replacing. A sweep meets a folder
    // being made in few runs of a hundred: the runs of a batch start together, so that a busy
    // machine's wait for each process to be scheduled is waited once a batch, not once a run.
    void aSweepNeverRemovesTheFolderOfARunStartingMeanwhile_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("renamed without replacing") << false;
        QTest::newRow("renaming without replacing refused") << true;
    }
    void aSweepNeverRemovesTheFolderOfARunStartingMeanwhile()
    {
        QFETCH(bool, refused);
        constexpr int Batches = 15;
        constexpr int Batch = 20;
        constexpr int Sweepers = 2;
        QTemporaryDir temp;
        const TmpdirAs tmpdir(temp.path());

        struct Shared {
            std::atomic<bool> stop;
            std::atomic<long> passes[Sweepers];
        };
        void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        QVERIFY(memory != MAP_FAILED);
        auto* shared = new (memory) Shared{};
        pid_t sweepers[Sweepers] = {};
        const auto stopSweeping = qScopeGuard([&] {
            shared->stop = true;
            for (pid_t s : sweepers)
                if (s > 0)
                    ::waitpid(s, nullptr, 0);
            ::munmap(memory, sizeof(Shared));
        });
        for (int s = 0; s < Sweepers; ++s) {
            sweepers[s] = ::fork();
            if (sweepers[s] == 0) {
                while (!shared->stop) {
                    InstallTempFolderCleanup();
                    ++shared->passes[s];
                }
                ::_exit(0);
            }
            QVERIFY(sweepers[s] > 0);
        }

        int removed = 0;
        QString firstRemoved;
        for (int batch = 0; batch < Batches; ++batch) {
            // Each run of the batch tells its folder, one line, and then waits for the end of the
            // batch, the end of the pipe it waits on.
            int made[2], end[2];
            QVERIFY(::pipe(made) == 0 && ::pipe(end) == 0);
            pid_t runs[Batch] = {};
            for (pid_t& child : runs) {
                child = ::fork();
                if (child == 0) {
                    ::close(made[0]);
                    ::close(end[1]);
                    Tell(made[1], (refused && !RefuseRenamingWithoutReplacing() ? "no seccomp filter" : RunsFolder()) + '\n');
                    ::close(made[1]);
                    char c;
                    while (::read(end[0], &c, 1) < 0 && errno == EINTR) {
                    }
                    ::_exit(0);
                }
            }
            ::close(made[1]);
            ::close(end[0]);
            const QList<QByteArray> paths = LinesFrom(made[0]);
            // Every sweep that began before the folders had their names is over once each sweeper
            // has ended a pass that began after.
            long seen[Sweepers];
            for (int s = 0; s < Sweepers; ++s)
                seen[s] = shared->passes[s];
            bool sweeping = true;
            for (int s = 0; s < Sweepers && sweeping; ++s)
                while (shared->passes[s] < seen[s] + 2 && (sweeping = ::waitpid(sweepers[s], nullptr, WNOHANG) == 0))
                    ::usleep(100);
            // Looked at while the runs still hold them.
            QStringList gone;
            for (const QByteArray& path : paths)
                if (!QFileInfo(QFile::decodeName(path)).isDir())
                    gone << QFile::decodeName(path);
            ::close(end[1]);
            for (pid_t child : runs)
                if (child > 0)
                    ::waitpid(child, nullptr, 0);
            QVERIFY2(sweeping, "a sweeping process ended");
            QVERIFY(std::all_of(std::begin(runs), std::end(runs), [](pid_t child) { return child > 0; }));
            QCOMPARE(paths.size(), Batch);
            for (const QByteArray& path : paths)
                QVERIFY2(path.startsWith('/'), path.constData());
            if (!gone.isEmpty() && removed == 0)
                firstRemoved = gone.first();
            removed += int(gone.size());
        }
        QVERIFY2(removed == 0, qPrintable(QStringLiteral("%1 of %2 live runs lost their folder, the first %3")
                                              .arg(removed)
                                              .arg(Batches * Batch)
                                              .arg(firstRemoved)));
        QCOMPARE(InChild([](int) { InstallTempFolderCleanup(); }), QByteArray());
        const QStringList left = Entries(temp.path());
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("%1 left, the first %2").arg(left.size()).arg(left.value(0))));
    }

    // A second signal while the first one's clean-up runs (Ctrl+C twice, or timeout, which
    // signals the run and then its group): it waits for the clean-up, and the folder goes with all
    // it holds. Each run has a second thread, as the program has, free to take the second signal,
    // which comes once the first has begun removing files.
    void aSecondSignalWaitsForTheFolderToGo_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM twice (timeout)") << SIGTERM << SIGTERM;
        QTest::newRow("SIGINT twice (Ctrl+C twice)") << SIGINT << SIGINT;
        QTest::newRow("SIGHUP, then SIGTERM") << SIGHUP << SIGTERM;
    }
    void aSecondSignalWaitsForTheFolderToGo()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        constexpr int Runs = 16;
        constexpr int Files = 2000;
        QTemporaryDir temp;
        const TmpdirAs tmpdir(temp.path());
        QStringList left;
        for (int run = 0; run < Runs; ++run) {
            int made[2];
            QVERIFY(::pipe(made) == 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(made[0]);
                InstallTempFolderCleanup();
                const QByteArray path = RunsFolder();
                for (int i = 0; i < Files && path.startsWith('/'); ++i)
                    ::close(::open((path + "file-" + QByteArray::number(i)).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
                std::thread([] {
                    for (;;)
                        ::pause();
                }).detach();
                Tell(made[1], path + '\n');
                for (;;)
                    ::pause();
            }
            QVERIFY(child > 0);
            ::close(made[1]);
            const QByteArray path = LineFrom(made[0]);
            const int watch = ::inotify_init1(IN_CLOEXEC);
            const int process = int(::syscall(SYS_pidfd_open, child, 0));
            const bool watched = watch >= 0 && process >= 0 && ::inotify_add_watch(watch, path.constData(), IN_DELETE) >= 0;
            ::kill(child, first);
            // The clean-up has begun once a file is gone (or the run is over).
            pollfd begun[2] = {{watch, POLLIN, 0}, {process, POLLIN, 0}};
            while (watched && ::poll(begun, 2, -1) < 0 && errno == EINTR) {
            }
            ::kill(child, second);
            int status = 0;
            ::waitpid(child, &status, 0);
            ::close(watch);
            ::close(process);
            QVERIFY2(path.startsWith('/'), path.constData());
            QVERIFY(watched);
            QVERIFY2(WIFSIGNALED(status) && (WTERMSIG(status) == first || WTERMSIG(status) == second),
                     qPrintable(QString::number(status)));
            if (QFileInfo::exists(QFile::decodeName(path)))
                left << QStringLiteral("%1 (%2 entries)").arg(QFile::decodeName(path)).arg(Entries(QFile::decodeName(path)).size());
        }
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("%1 of %2 runs left their folder: %3")
                                                .arg(left.size())
                                                .arg(Runs)
                                                .arg(left.join(QStringLiteral(", ")))));
    }
};

QM_TEST_MAIN(TestPrivateFolder)
#include "test_privatefolder.moc"
