#pragma once
// Helpers for tests of failures: the error a body raised, a write that the file system refuses
// half-way through, a small file system that fills up, a damaged value in a database file and the
// private temporary folder gone.
#include "AppError.h"
#include "files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <csignal>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sys/resource.h>

// Runs body and returns the AppError it raised (Number 0 when none).
template <class F>
AppError ErrorOf(F&& body)
{
    try {
        body();
    } catch (const AppError& e) {
        return e;
    }
    return {};
}

// Runs body while no file may grow beyond limit bytes: a longer write fails part-way (EFBIG),
// as on a full disk. The limit is lifted again however body ends.
template <class F>
void WithFileSizeLimit(rlim_t limit, F&& body)
{
    struct Limit {
        rlimit saved{};
        void (*handler)(int) = SIG_DFL;
        explicit Limit(rlim_t limit)
        {
            // A write past the limit then fails with EFBIG instead of killing the process.
            handler = std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            small.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        ~Limit()
        {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, handler);
        }
        Limit(const Limit&) = delete;
        Limit& operator=(const Limit&) = delete;
    } scope(limit);
    body();
}

// While it lives the calling thread cannot override file permissions even when it runs as root,
// so that a read-only folder is read-only for it too.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride()
    {
        ok_ = syscall(SYS_capget, &header_, saved_) == 0;
        if (!ok_)
            return;
        __user_cap_data_struct less[2] = {saved_[0], saved_[1]};
        less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        syscall(SYS_capset, &header_, less);
    }
    ~WithoutPermissionOverride()
    {
        if (ok_)
            syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
};

// While it lives, a small file system of its own (tmpfs with the mount options given: "size=4k"
// fills up at once, "nr_inodes=2" holds two entries, its root and one more) is mounted over the
// folder, hiding what the folder holds. The mount is seen by the calling thread alone: the first
// one moves it into a mount namespace of its own. Mounting needs the superuser; ok() says whether
// the file system is there.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, const QString& options) : folder_(QFile::encodeName(folder))
    {
        static const bool own = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        ok_ = own && ::mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, QFile::encodeName(options).constData()) == 0;
    }
    ~SmallFileSystem()
    {
        if (ok_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool ok() const { return ok_; }

private:
    QByteArray folder_;
    bool ok_ = false;
};

// Breaks the chain of overflow pages of a database value made of the one byte filler repeated
// (longer than two pages, and the only such value): its first overflow page that the filler fills
// names a page beyond the file's end as the next. The value reads up to there and no further; the
// file opens and every other value reads as before. False when no such page was found.
inline bool BreakOverflowChain(const QString& path, char filler)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 100)
        return false;
    const int size = (uchar(bytes[16]) << 8 | uchar(bytes[17])) == 1 ? 65536 : (uchar(bytes[16]) << 8 | uchar(bytes[17]));
    const QByteArray full(size - 4, filler);
    for (qint64 page = size; page + size <= bytes.size(); page += size)
        if (bytes.mid(page + 4, size - 4) == full)
            return f.seek(page) && f.write("\xff\xff\xff\xf0", 4) == 4;
    return false;
}

// While it lives, the process's private temporary folder is gone (moved aside, and back after).
class TempFolderGone {
public:
    TempFolderGone() : folder_(TempPath().chopped(1)) { ok_ = QDir().rename(folder_, folder_ + "-aside"); }
    ~TempFolderGone()
    {
        if (ok_)
            QDir().rename(folder_ + "-aside", folder_);
    }
    TempFolderGone(const TempFolderGone&) = delete;
    TempFolderGone& operator=(const TempFolderGone&) = delete;
    bool ok() const { return ok_; }

private:
    QString folder_;
    bool ok_ = false;
};
