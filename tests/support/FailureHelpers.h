#pragma once
// Helpers for tests of failures: the error a body raised, and a write that the file system
// refuses half-way through.
#include "AppError.h"

#include <csignal>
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
