#pragma once
// Helpers for tests of failures: the error a body raised, and a write that the file system
// refuses half-way through.
#include "AppError.h"

#include <csignal>
#include <linux/capability.h>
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
