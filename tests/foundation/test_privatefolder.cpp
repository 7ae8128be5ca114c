// Where a run makes its private temporary folder, and what a start's sweep may remove, each run a
// child process of its own, made as the program makes it: this process makes no private folder.
// A TMPDIR that cannot serve gives way to /tmp, and the sweep looks nowhere else; a folder being
// made is never seen without its lock, so a sweep at the same time never removes it.
#include "AppError.h"
#include "TestMain.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <functional>

#include <grp.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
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

// The private folder of a run, made in a child: its path, or the error it raised.
QByteArray RunsFolder()
{
    try {
        return QFile::encodeName(TempPath());
    } catch (const AppError& e) {
        return "error: " + e.Description.toUtf8();
    }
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
        QTemporaryDir scratch;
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

    // Runs start one after another while two processes sweep the same temporary folder without
    // a break: a run's folder, once made, is still there when every sweep that could have seen it
    // is over. Each run then ends without removing its folder, which a later sweep takes.
    void aSweepNeverRemovesTheFolderOfARunStartingMeanwhile()
    {
        constexpr int Runs = 300;
        constexpr int Sweepers = 2;
        QTemporaryDir temp;
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const bool tmpdirSet = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const auto restore = qScopeGuard([&] { tmpdirSet ? qputenv("TMPDIR", tmpdir) : qunsetenv("TMPDIR"); });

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
        for (int run = 0; run < Runs; ++run) {
            int made[2], end[2];
            QVERIFY(::pipe(made) == 0 && ::pipe(end) == 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(made[0]);
                ::close(end[1]);
                Tell(made[1], RunsFolder() + '\n');
                char c;
                while (::read(end[0], &c, 1) < 0 && errno == EINTR) {
                }
                ::_exit(0);
            }
            ::close(made[1]);
            ::close(end[0]);
            QByteArray path;
            char c;
            while (::read(made[0], &c, 1) == 1 && c != '\n')
                path += c;
            ::close(made[0]);
            // Every sweep that began before the folder had its name is over once each sweeper
            // has ended a pass that began after.
            long seen[Sweepers];
            for (int s = 0; s < Sweepers; ++s)
                seen[s] = shared->passes[s];
            bool sweeping = true;
            for (int s = 0; s < Sweepers && sweeping; ++s)
                while (shared->passes[s] < seen[s] + 2 && (sweeping = ::waitpid(sweepers[s], nullptr, WNOHANG) == 0))
                    ::usleep(100);
            // Looked at while the run still holds it.
            const bool there = QFileInfo(QFile::decodeName(path)).isDir();
            ::close(end[1]);
            ::waitpid(child, nullptr, 0);
            QVERIFY2(sweeping, "a sweeping process ended");
            QVERIFY2(path.startsWith('/'), path.constData());
            if (!there && removed++ == 0)
                firstRemoved = QFile::decodeName(path);
        }
        QVERIFY2(removed == 0, qPrintable(QStringLiteral("%1 of %2 live runs lost their folder, the first %3")
                                              .arg(removed)
                                              .arg(Runs)
                                              .arg(firstRemoved)));
    }
};

QM_TEST_MAIN(TestPrivateFolder)
#include "test_privatefolder.moc"
