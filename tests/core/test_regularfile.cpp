// Reading a file a user named: a regular file is read whole; anything else, or a file over the
// reader's limit, is refused at once and says why.
#include "AppError.h"
#include "NamedPipe.h"
#include "RegularFile.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// dir is one temporary folder shared by every row of the data-driven test, so each row makes its
// entry under its own name within it.
class TestRegularFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void readsRegularFilesAndRefusesTheRest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("why"); // in the description; empty when the file is read
        QTest::newRow("regular file") << "file" << 0L << "";
        QTest::newRow("empty file") << "empty" << 0L << "";
        QTest::newRow("exactly the limit") << "limit" << 0L << "";
        // limit + 1 bytes: the smallest size that must be refused, one byte past the row that is
        // read exactly at the limit.
        QTest::newRow("a byte over the limit") << "over" << ErrNo::PathFileAccess << "is larger than";
        QTest::newRow("named pipe") << "pipe" << ErrNo::PathFileAccess << "is a named pipe, not a file";
        // The link is followed and the pipe behind it is reported, so only the reason is checked,
        // not the words after it.
        QTest::newRow("link to a named pipe") << "link to pipe" << ErrNo::PathFileAccess << "is a named pipe";
        QTest::newRow("device") << "device" << ErrNo::PathFileAccess << "is a device, not a file";
        QTest::newRow("folder") << "folder" << ErrNo::PathFileAccess << "is a folder, not a file";
        QTest::newRow("missing") << "missing" << ErrNo::FileNotFound << "File not found";
        // An empty path is reported as not found, like a path to nothing.
        QTest::newRow("empty path") << "" << ErrNo::FileNotFound << "File not found";
    }
    void readsRegularFilesAndRefusesTheRest()
    {
        QFETCH(QString, kind);
        QFETCH(long, number);
        QFETCH(QString, why);
        constexpr qint64 limit = 1000;
        // An empty kind becomes an empty path; every other kind names an entry in dir.
        QString path = kind.isEmpty() ? QString() : dir.filePath(kind);
        QByteArray bytes;
        std::optional<NamedPipe> pipe;
        if (kind == "file" || kind == "limit" || kind == "empty") {
            // Only these three rows fill bytes; every refused row expects a throw, so its bytes
            // stays empty.
            bytes = kind == "file" ? QByteArray("some bytes\r\n") : QByteArray(kind == "limit" ? limit : 0, 'x');
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else if (kind == "over") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // resize sets the size without writing any data, giving a file of 1001 bytes.
            QVERIFY(f.resize(limit + 1));
        } else if (kind == "pipe" || kind == "link to pipe") {
            const QString pipePath = dir.filePath("a pipe");
            // Both pipe rows use the same name in the shared folder, so a pipe left by the
            // previous row is removed before a new one is made.
            QFile::remove(pipePath);
            // The NamedPipe is kept in the optional so that, after the read, waited() can tell
            // whether anything opened the pipe and blocked on it.
            QVERIFY(pipe.emplace(pipePath).made());
            if (kind == "link to pipe")
                QVERIFY(QFile::link(pipePath, path));
            else
                path = pipePath;
        } else if (kind == "device") {
            // /dev/zero never ends, so it has to be refused by its type before any read starts.
            path = QStringLiteral("/dev/zero");
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        }

        try {
            const QByteArray read = ReadRegularFile(path, limit, QStringLiteral("Reader"));
            // Reaching this point means the read succeeded, which only rows with an empty why
            // allow.
            QVERIFY2(why.isEmpty(), "read");
            QCOMPARE(read, bytes);
        } catch (const AppError& e) {
            QVERIFY2(!why.isEmpty(), qPrintable(e.Description));
            QCOMPARE(e.Number, number);
            QCOMPARE(e.Source, QStringLiteral("Reader"));
            // The description must name both the reason and the path that was refused.
            QVERIFY2(e.Description.contains(why) && e.Description.contains(path), qPrintable(e.Description));
        }
        // Refused at once: nothing waited for a writer (a device read on would be too large).
        QVERIFY2(!pipe || !pipe->waited(), "waited on the named pipe");
    }

    // Read by the descriptor of an open folder, an entry is never reached through a link, whatever
    // the link points to; a file is read in parts to its end.
    void readsAFolderEntryNeverThroughALink_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why"); // in the description; empty when the file is read
        QTest::newRow("file") << "file" << "";
        QTest::newRow("link to a file") << "link" << "cannot be opened";
        QTest::newRow("named pipe") << "pipe" << "is a named pipe, not a file";
        QTest::newRow("missing") << "missing" << "File not found";
    }
    void readsAFolderEntryNeverThroughALink()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir folder;
        // 100000 bytes, far more than the first 1000-byte read, so reading takes several calls
        // before it reaches the end.
        const QByteArray bytes(100000, 'q');
        {
            QFile f(folder.filePath("target"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // Rows other than file, link and pipe create no entry, which gives the missing row.
        if (kind == "file")
            QVERIFY(QFile::copy(folder.filePath("target"), folder.filePath("entry")));
        else if (kind == "link")
            QVERIFY(QFile::link(folder.filePath("target"), folder.filePath("entry")));
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath("entry")).constData(), 0600), 0);
        // The folder itself is opened, and the reader looks up entry relative to this descriptor.
        const int fd = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const FileDescriptor open(fd);
        try {
            // The limit equals the file's size exactly, so an entry holding the whole target is
            // accepted.
            RegularFileReader reader(fd, QStringLiteral("entry"), bytes.size(), QStringLiteral("Reader"));
            QVERIFY2(why.isEmpty(), "read");
            QCOMPARE(reader.size(), bytes.size());
            QByteArray read(bytes.size(), 0);
            QCOMPARE(reader.read(read.data(), 1000), 1000);
            // Asking for the full size after the first 1000 bytes returns only the 99000 that
            // remain.
            QCOMPARE(reader.read(read.data() + 1000, bytes.size()), bytes.size() - 1000);
            // At the end a read returns 0 and copies nothing.
            QCOMPARE(reader.read(read.data(), 1), 0);
            QCOMPARE(read, bytes);
        } catch (const AppError& e) {
            // The link row must be refused even though the link leads to an ordinary file of the
            // right size.
            QVERIFY2(!why.isEmpty() && e.Description.contains(why), qPrintable(e.Description));
            QCOMPARE(e.Source, QStringLiteral("Reader"));
        }
    }
};

QM_TEST_MAIN(TestRegularFile)
#include "test_regularfile.moc"
