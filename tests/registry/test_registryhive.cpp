/*
 * Tests RegistryHive, which keeps registry keys and typed values in an INI file. Values are
 * written through one object and read back through a fresh one, so every check goes through the
 * file. The temporary directory gives each run its own hive path, and init clears the file and its
 * lock before each test function and each data row. The cases cover exact round trips of value
 * bytes for each type, names matched without case, a hand-written file, making and deleting keys,
 * a write that fails part way, lock files, special files where the hive should be, and where the
 * two standard hives live under the XDG config folders.
 */
#include "FailureHelpers.h"
#include "NamedPipe.h"
#include "ProcessIo.h"
#include "RegistryHive.h"
#include "TestMain.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <optional>

using namespace registry;

// Registers Value as a metatype so that the data tables can carry it in a column and QFETCH can
// take it out.
Q_DECLARE_METATYPE(registry::Value)

namespace {
const QString Key = QStringLiteral("Software\\Velquin\\Quillmere");

// Appends one zero byte to the text, so a string value carries its terminator. Round trips compare
// every byte, so the terminator must be part of the expected value.
Value Text(quint32 type, const QByteArray& text) { return Value{type, text + QByteArray(1, '\0')}; }
}

class TestRegistryHive : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString HivePath() const { return dir.filePath(QStringLiteral("quillmere/HKEY_CURRENT_USER.ini")); }

private slots:
    // Removing the lock file as well as the hive matters because one lock case deliberately leaves
    // a lock file behind, and without this it would block the next test's writes.
    void init()
    {
        QFile::remove(HivePath());
        QFile::remove(HivePath() + QStringLiteral(".lock"));
    }

    void everyTypeRoundTrips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<registry::Value>("value");
        QTest::newRow("string") << "Header" << Text(REG_SZ, "Page \"one\" of C:\\maps\r\nnext line\ttab");
        QTest::newRow("non-ASCII string") << "Title" << Text(REG_SZ, QStringLiteral("Übersicht – Karte").toUtf8());
        // The rows that follow keep data that does not match its type: a zero inside a string, a
        // string with no terminator, bytes that are not UTF-8, a dword of three bytes, and a type
        // with no named constant. Each must come back byte for byte.
        QTest::newRow("string with a zero inside") << "Odd" << Value{REG_SZ, QByteArray("a\0b\0", 4)};
        QTest::newRow("string without its zero") << "Short" << Value{REG_SZ, QByteArray("abc")};
        QTest::newRow("string of bytes that are no UTF-8") << "Latin" << Text(REG_SZ, QByteArray("caf\xe9"));
        QTest::newRow("expandable string") << "Path" << Text(REG_EXPAND_SZ, "%HOME%\\maps");
        QTest::newRow("binary") << "Blob" << Value{REG_BINARY, QByteArray("\x00\x01\x7f\x80\xff", 5)};
        QTest::newRow("empty binary") << "Nothing" << Value{REG_BINARY, {}};
        QTest::newRow("dword") << "Width" << Value{REG_DWORD, QByteArray("\x98\x3a\x00\x00", 4)};
        QTest::newRow("dword of three bytes") << "Cut" << Value{REG_DWORD, QByteArray("\x01\x02\x03", 3)};
        QTest::newRow("big-endian dword") << "Order" << Value{REG_DWORD_BIG_ENDIAN, QByteArray("\x00\x00\x01\x00", 4)};
        QTest::newRow("multi-string") << "Recent" << Value{REG_MULTI_SZ, QByteArray("one\0two\0\0", 9)};
        QTest::newRow("type without a name") << "Q" << Value{11, QByteArray("12345678")};
        // An empty name is the unnamed value of the key, and it must not clash with named ones.
        QTest::newRow("unnamed value") << "" << Text(REG_SZ, "default");
        QTest::newRow("name with quotes and a backslash") << "a \"b\" \\c=" << Text(REG_SZ, "x");
    }

    void everyTypeRoundTrips()
    {
        QFETCH(QString, name);
        QFETCH(registry::Value, value);
        QVERIFY(RegistryHive(HivePath()).setValue(Key, name, value));
        // Writing a second value checks that saving one value does not drop or change another
        // value in the same key.
        QVERIFY(RegistryHive(HivePath()).setValue(Key, QStringLiteral("Neighbour"), Text(REG_SZ, "stays")));
        // A fresh object reads the file again.
        QCOMPARE(RegistryHive(HivePath()).value(Key, name), std::optional<Value>(value));
        QCOMPARE(RegistryHive(HivePath()).value(Key, QStringLiteral("Neighbour")), std::optional<Value>(Text(REG_SZ, "stays")));
    }

    void keysAndNamesMatchWithoutCase()
    {
        RegistryHive hive(HivePath());
        QVERIFY(hive.setValue(Key, QStringLiteral("Left"), Text(REG_SZ, "1")));
        // The upper-case spelling and the trailing backslash name the same key, and "LEFT"
        // overwrites "Left". The listing at the next line shows the name keeps the spelling it was
        // first written with.
        QVERIFY(hive.setValue(QStringLiteral("SOFTWARE\\VELQUIN\\quillmere\\"), QStringLiteral("LEFT"), Text(REG_SZ, "2")));
        QCOMPARE(hive.valueNames(QStringLiteral("software\\velquin\\QUILLMERE")), QStringList{QStringLiteral("Left")});
        // A leading backslash is ignored as well.
        QCOMPARE(hive.value(QStringLiteral("\\SOFTWARE\\Velquin\\Quillmere"), QStringLiteral("left")),
                 std::optional<Value>(Text(REG_SZ, "2")));
        // The parent key holds no values of its own, so a name set on a child key is not found
        // there.
        QVERIFY(!hive.value(QStringLiteral("SOFTWARE\\Velquin"), QStringLiteral("Left")));
        QVERIFY(!hive.value(Key, QStringLiteral("Top")));
    }

    void aHandWrittenFileReads()
    {
        QVERIFY(QDir().mkpath(QFileInfo(HivePath()).absolutePath()));
        // The fixture is copied into place before the hive object is made, so the constructor or
        // first read sees the hand-written file.
        QVERIFY(QFile::copy(FixturePath(QStringLiteral("handwritten.ini")), HivePath()));
        RegistryHive hive(HivePath());
        QCOMPARE(hive.value(Key, QStringLiteral("DontStartup")), std::optional<Value>(Text(REG_SZ, "1")));
        QCOMPARE(hive.value(Key, QString()), std::optional<Value>(Text(REG_SZ, "the unnamed value")));
        QCOMPARE(hive.value(Key, QStringLiteral("Width")), std::optional<Value>(Value{REG_DWORD, QByteArray("\x98\x3a\0\0", 4)}));
        QCOMPARE(hive.value(Key, QStringLiteral("Order")),
                 std::optional<Value>(Value{REG_DWORD_BIG_ENDIAN, QByteArray("\0\0\x01\0", 4)}));
        QCOMPARE(hive.value(Key, QStringLiteral("Recent")), std::optional<Value>(Value{REG_MULTI_SZ, QByteArray("a\0b\0\0", 5)}));
        QCOMPARE(hive.value(Key, QStringLiteral("Blob")), std::optional<Value>(Value{REG_BINARY, QByteArray("\0\x7f\xff", 3)}));
        QCOMPARE(hive.value(Key, QStringLiteral("Home")), std::optional<Value>(Text(REG_EXPAND_SZ, "%HOME%\\maps")));
        QCOMPARE(hive.value(Key, QStringLiteral("Quote")), std::optional<Value>(Text(REG_SZ, "say \"hi\"\nbye")));
        // All eight values of the fixture key are listed. The MRU key below it counts only as a
        // subkey.
        QCOMPARE(hive.valueNames(Key).size(), 8);
        QCOMPARE(hive.subKeys(Key), QStringList{QStringLiteral("MRU")});

        // A change keeps every other value of the file.
        QVERIFY(hive.setValue(Key + QStringLiteral("\\MRU"), QStringLiteral("b"), Text(REG_SZ, "/maps/two.qmap")));
        QCOMPARE(RegistryHive(HivePath()).value(Key, QStringLiteral("Order")),
                 std::optional<Value>(Value{REG_DWORD_BIG_ENDIAN, QByteArray("\0\0\x01\0", 4)}));
        // The listing keeps "a" from the hand-written file next to the new "b", and the lower-case
        // "mru" finds the same key.
        QCOMPARE(RegistryHive(HivePath()).valueNames(Key + QStringLiteral("\\mru")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void keysAreMadeListedAndDeleted()
    {
        RegistryHive hive(HivePath());
        QVERIFY(!hive.keyExists(Key));
        // Making a key two levels down also makes every key above it, as the next checks show down
        // to "software".
        QVERIFY(hive.createKey(Key + QStringLiteral("\\MRU")));
        QVERIFY(hive.keyExists(Key));
        QVERIFY(hive.keyExists(QStringLiteral("software")));
        QCOMPARE(hive.subKeys(QStringLiteral("Software\\Velquin")), QStringList{QStringLiteral("Quillmere")});
        // An empty path stands for the hive's root, whose only child here is "Software".
        QCOMPARE(hive.subKeys(QString()), QStringList{QStringLiteral("Software")});

        // deleteKey refuses a key that still has keys below it, so only leaf keys can go.
        QVERIFY(!hive.deleteKey(Key)); // it has a key below it
        QVERIFY(hive.deleteKey(Key + QStringLiteral("\\mru")));
        QVERIFY(!hive.keyExists(Key + QStringLiteral("\\MRU")));
        QVERIFY(hive.keyExists(Key)); // the key above stays
        QVERIFY(!hive.deleteKey(Key + QStringLiteral("\\MRU")));

        QVERIFY(hive.setValue(Key, QStringLiteral("x"), Text(REG_SZ, "1")));
        // Value names match without case when deleting too. Deleting the same value a second time
        // reports false because nothing is left to delete.
        QVERIFY(hive.deleteValue(Key, QStringLiteral("X")));
        QVERIFY(!hive.deleteValue(Key, QStringLiteral("X")));
        QVERIFY(!hive.value(Key, QStringLiteral("x")));
        // A key name with a line break is refused.
        QVERIFY(!hive.createKey(QStringLiteral("Bad\nName")));
        // Square brackets inside a key name must survive being written to and read back from the
        // file.
        const QString bracketed = QStringLiteral("SOFTWARE\\Quillmere [beta] ]x[");
        QVERIFY(hive.setValue(bracketed, QStringLiteral("v"), Text(REG_SZ, "1")));
        QCOMPARE(RegistryHive(HivePath()).value(bracketed, QStringLiteral("v")), std::optional<Value>(Text(REG_SZ, "1")));
    }

    void aFailedWriteKeepsTheOldFile()
    {
        RegistryHive hive(HivePath());
        QVERIFY(hive.setValue(Key, QStringLiteral("Keep"), Text(REG_SZ, "old")));
        QFile before(HivePath());
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray old = before.readAll();

        bool written = true;
        // The process's file size limit is cut to 64 KiB while a 100 KiB value is written, so the
        // write must fail part way.
        WithFileSizeLimit(64 * 1024, [&] {
            written = hive.setValue(Key, QStringLiteral("Big"), Value{REG_BINARY, QByteArray(100 * 1024, 'x')});
        });

        QVERIFY(!written);
        QFile after(HivePath());
        QVERIFY(after.open(QIODevice::ReadOnly));
        // After the failed write the file holds exactly its earlier bytes.
        QCOMPARE(after.readAll(), old);
        // The only file left in the folder is the hive itself, so the failed write leaves no
        // partial file and no lock behind.
        QCOMPARE(QDir(QFileInfo(HivePath()).absolutePath()).entryList(QDir::Files),
                 QStringList{QStringLiteral("HKEY_CURRENT_USER.ini")});
    }

    // The lock file a copy killed as it took the lock leaves empty, which no process holds,
    // keeps no change out; a lock a running copy holds does, and stays.
    void onlyALiveLockKeepsAChangeOut_data()
    {
        QTest::addColumn<bool>("held");
        QTest::newRow("left empty by a killed copy") << false;
        QTest::newRow("held by a running copy") << true;
    }
    void onlyALiveLockKeepsAChangeOut()
    {
        QFETCH(bool, held);
        RegistryHive hive(HivePath());
        QVERIFY(hive.setValue(Key, QStringLiteral("Before"), Text(REG_SZ, "old")));
        const QString lockPath = HivePath() + QStringLiteral(".lock");
        // The optional keeps the QLockFile alive until the end of the test, so the lock is still
        // held while setValue runs.
        std::optional<QLockFile> running;
        if (held) {
            QVERIFY(running.emplace(lockPath).tryLock(0));
        } else {
            QFile left(lockPath);
            QVERIFY(left.open(QIODevice::WriteOnly));
        }
        // A held lock makes setValue return false and leaves the value unwritten. An empty lock
        // file with no holder is taken over, and it is gone after the write.
        QCOMPARE(hive.setValue(Key, QStringLiteral("After"), Text(REG_SZ, "new")), !held);
        QCOMPARE(hive.value(Key, QStringLiteral("After")).has_value(), !held);
        QCOMPARE(QFile::exists(lockPath), held);
    }

    // A named pipe or a device where the hive's file is cannot be read: at once, a read finds
    // nothing and a write is refused, leaving it there. The pipe is never waited on, the device
    // never read on.
    void aSpecialFileIsNoHive_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "named pipe";
        QTest::newRow("device") << "device";
    }
    void aSpecialFileIsNoHive()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(QFileInfo(HivePath()).absolutePath()));
        std::optional<NamedPipe> pipe;
        // A symbolic link to /dev/zero stands where the hive should be. Reading it would never
        // reach an end, so BytesRead shows whether the hive tried to read it.
        if (kind == "device")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), HivePath()));
        else
            QVERIFY(pipe.emplace(HivePath()).made());
        RegistryHive hive(HivePath());
        // BytesRead is taken before and after the calls, and only the difference is checked
        // against the 1 MiB bound.
        const qint64 before = BytesRead();
        QVERIFY(!hive.value(Key, QStringLiteral("Any")));
        QVERIFY(!hive.setValue(Key, QStringLiteral("Any"), Text(REG_SZ, "new")));
        // A reader of the device would have read a megabyte long before the hive's limit stopped it.
        const qint64 read = BytesRead() - before;
        QVERIFY2(before >= 0 && read < (1 << 20), qPrintable(QStringLiteral("%1 bytes read").arg(read)));
        QVERIFY2(!pipe || !pipe->waited(), "waited on the named pipe");
        // The special file is still in place after the refused write: it is either the link or
        // something that is not a regular file.
        QVERIFY(QFileInfo(HivePath()).isSymLink() || !QFileInfo(HivePath()).isFile());
    }

    void hivesLiveInTheConfigFolders()
    {
        // Both variables are saved here and put back at the end, so later tests see the
        // environment as it was.
        const QByteArray home = qgetenv("XDG_CONFIG_HOME"), dirs = qgetenv("XDG_CONFIG_DIRS");
        qputenv("XDG_CONFIG_HOME", "/tmp/user-config");
        // The relative entry in XDG_CONFIG_DIRS is skipped, and the machine hive goes under the
        // first absolute folder, /etc/site.
        qputenv("XDG_CONFIG_DIRS", "relative/ignored:/etc/site:/etc/xdg");
        QCOMPARE(RegistryHive::CurrentUser().fileName(), QStringLiteral("/tmp/user-config/quillmere/HKEY_CURRENT_USER.ini"));
        QCOMPARE(RegistryHive::LocalMachine().fileName(), QStringLiteral("/etc/site/quillmere/HKEY_LOCAL_MACHINE.ini"));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
        // With both variables unset, the hives fall back to the XDG defaults: ~/.config for the
        // user and /etc/xdg for the machine.
        QCOMPARE(RegistryHive::CurrentUser().fileName(), QDir::homePath() + QStringLiteral("/.config/quillmere/HKEY_CURRENT_USER.ini"));
        QCOMPARE(RegistryHive::LocalMachine().fileName(), QStringLiteral("/etc/xdg/quillmere/HKEY_LOCAL_MACHINE.ini"));
        qputenv("XDG_CONFIG_HOME", home);
        qputenv("XDG_CONFIG_DIRS", dirs);
    }
};

QM_TEST_MAIN(TestRegistryHive)
#include "test_registryhive.moc"
