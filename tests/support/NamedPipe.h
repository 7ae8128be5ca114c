#pragma once
// A named pipe for the tests of readers, made at the given paths' first and removed with the
// object. A reader that opens it and waits for a writer is never held for ever: every two seconds
// each path is opened for writing and closed again, which ends what a reader there waits for, so
// that a faulty reader shows as a slow one instead of hanging the test.
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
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
        m_freer = std::thread([this] {
            for (int tick = 1; !m_done; ++tick) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (tick % 40 != 0)
                    continue;
                // Opening for writing without waiting succeeds only while someone reads the pipe.
                for (const QByteArray& path : m_paths)
                    if (const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                        ::close(fd);
            }
        });
    }
    explicit NamedPipe(const QString& path) : NamedPipe(QStringList{path}) {}
    ~NamedPipe()
    {
        m_done = true;
        m_freer.join();
        ::unlink(m_paths.first().constData());
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool made() const { return m_made; }

private:
    QList<QByteArray> m_paths;
    bool m_made = false;
    std::atomic<bool> m_done{false};
    std::thread m_freer;
};
