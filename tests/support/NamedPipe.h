#pragma once
// A named pipe for the tests of readers, made at the given paths' first and removed with the
// object. A reader must never wait on the pipe for a writer: one that does is let go after the
// tests' patience, far longer than any refusal takes however busy the machine, by opening the
// pipe for writing, and waited() then says so, so that the test fails instead of hanging. A test
// that opens again and again near the pipe says so after each open (opened()), and the patience
// runs from the last.
#include "TestClock.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class NamedPipe {
public:
    // paths: where the pipe is made, then other names it may be given during the test.
    explicit NamedPipe(const QStringList& paths)
    {
        for (const QString& path : paths)
            m_paths << QFile::encodeName(path);
        m_made = ::mkfifo(m_paths.first().constData(), 0600) == 0;
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_lock);
            for (quint64 seen = m_opens;; seen = m_opens) {
                if (!m_wake.wait_for(lock, std::chrono::milliseconds(PatienceMs),
                                     [&] { return m_done || m_opens != seen; }))
                    break;
                if (m_done)
                    return;
            }
            const auto done = [this] { return m_done; };
            // Opening the pipe for writing without waiting succeeds only while someone has it open
            // to read, which a reader that refuses it does for no more than a moment. (A name may
            // hold another file meanwhile.)
            while (!m_wake.wait_for(lock, std::chrono::milliseconds(100), done))
                for (const QByteArray& path : m_paths)
                    if (const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
                        struct stat st {};
                        if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
                            m_waited = true;
                        ::close(fd);
                    }
        });
    }
    explicit NamedPipe(const QString& path) : NamedPipe(QStringList{path}) {}
    ~NamedPipe()
    {
        {
            const std::lock_guard lock(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_watchdog.join();
        ::unlink(m_paths.first().constData());
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool made() const { return m_made; }
    // An open near the pipe came back.
    void opened()
    {
        {
            const std::lock_guard lock(m_lock);
            ++m_opens;
        }
        m_wake.notify_all();
    }
    // Whether a reader waited on the pipe until it was let go.
    bool waited() const { return m_waited; }

private:
    QList<QByteArray> m_paths;
    bool m_made = false;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_done = false;
    quint64 m_opens = 0;
    std::atomic<bool> m_waited{false};
    std::thread m_watchdog;
};
