// Asking for a map file, opening one, refusing what is no map, and bringing older files up to
// the present layout.
#include "CanvasModel.h"
#include "FolderOthersReach.h"
#include "NamedPipe.h"
#include "ScopedAppDir.h"
#include "TestMain.h"
#include "blankmap.h"
#include "dao.h"
#include "daotest.h"
#include "dbutils.h"
#include "files.h"
#include "maperrors.h"
#include "mapopen.h"
#include "mapschema.h"
#include "vocabulary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray HashOf(const QString& path)
{
    return QCryptographicHash::hash(ReadBytes(path), QCryptographicHash::Sha256);
}

// A map as an older version wrote it: the tables without the columns added since, with rows.
QString OlderMap(const QString& path, bool withoutAlignment, bool withoutZoom)
{
    QString script = MapSchemaScript();
    if (withoutAlignment)
        script.replace(QStringLiteral(",\n  \"Alignment\"        INTEGER"), QString());
    if (withoutZoom)
        script.replace(QStringLiteral(",\n  \"xZoom\"      INTEGER,\n  \"yZoom\"      INTEGER"), QString());
    auto db = dao::CreateDatabase(path);
    db->ExecuteScript(script);
    db->Execute("INSERT INTO [Slices] ([Index], [Text]) VALUES (0, 'One')");
    db->Execute("INSERT INTO [Slices] ([Index], [Text]) VALUES (1, 'Two')");
    for (int i = 0; i < 3; ++i)
        db->Execute("INSERT INTO [Nodes] ([Key], [Slice]) VALUES (?, 0)", {QStringLiteral("K%1").arg(i)});
    db->Close();
    return path;
}

QStringList Values(dao::Database& db, const QString& sql)
{
    QStringList out;
    auto rs = db.OpenRecordset(sql);
    for (; !rs->Eof(); rs->MoveNext())
        out << rs->Fields("v").TextOrEmpty();
    return out;
}

// While it lives, the files at two names change places again and again: each name always names
// one of the two.
class Swapping {
public:
    Swapping(const QString& a, const QString& b) : m_a(QFile::encodeName(a)), m_b(QFile::encodeName(b))
    {
        m_swapper = std::thread([this] {
            while (!m_done)
                ::renameat2(AT_FDCWD, m_a.constData(), AT_FDCWD, m_b.constData(), RENAME_EXCHANGE);
        });
    }
    ~Swapping()
    {
        m_done = true;
        m_swapper.join();
    }
    Swapping(const Swapping&) = delete;
    Swapping& operator=(const Swapping&) = delete;

private:
    QByteArray m_a, m_b;
    std::atomic<bool> m_done{false};
    std::thread m_swapper;
};

// A Unix socket bound to a name, open while it lives.
class UnixSocket {
public:
    explicit UnixSocket(const QString& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (size_t(name.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_made = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~UnixSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UnixSocket(const UnixSocket&) = delete;
    UnixSocket& operator=(const UnixSocket&) = delete;
    bool made() const { return m_made; }

private:
    int m_fd = -1;
    bool m_made = false;
};

// The change a crash cuts short in the tests of journals: the file holds it, the journal beside
// the file undoes it.
const QString CutShortChange = QStringLiteral("UPDATE [Levels] SET [Level] = 'Finished' WHERE [Level] = 'Done'");

} // namespace

class TestMapOpen : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        sMapWord = QStringLiteral("Map");
        sMapExt = QStringLiteral("qmm");
        sTitle = QStringLiteral("Quillmere");
    }
    void init() { TestUi().clear(); }

    // Runs first: the folder chosen last is process-wide and starts empty.
    void askingForFilesStartsInTheDocumentsFolderThenWhereTheUserWent()
    {
        QCOMPARE(LastPath(), QString());
        // A cancelled first dialog still leaves the documents folder.
        QCOMPARE(GetMapFile(false), QString());
        QCOMPARE(LastPath(), GetMyDocuments());

        const QString chosen = dir_.filePath("sub/plan.qmm");
        TestUi().fileAnswers << chosen;
        QCOMPARE(GetMapFile(true), chosen);
        QCOMPARE(LastPath(), dir_.filePath("sub/"));
        TestUi().fileAnswers << QString();
        GetMapFile(false);

        const auto prompts = TestUi().prompts;
        QCOMPARE(prompts.size(), 3);
        QCOMPARE(prompts[0].kind, QString("Open"));
        QCOMPARE(prompts[0].text, GetMyDocuments());
        QCOMPARE(prompts[0].extra, QString("Map Files|*.qmm|All Files|*.*"));
        QCOMPARE(prompts[0].title, QString("qmm")); // the default extension
        QCOMPARE(prompts[0].style, 0x81004);
        QCOMPARE(prompts[1].kind, QString("Save"));
        QCOMPARE(prompts[1].style, 0x80806);
        QCOMPARE(prompts[2].text, dir_.filePath("sub/"));
    }

    void openingWithoutANameAsksForOne()
    {
        QString path;
        QVERIFY(!OpenMapDatabase(path, false));
        QVERIFY(path.isEmpty());

        const QString map = dir_.filePath("asked.qmm");
        CreateBlankMap(map);
        TestUi().fileAnswers << map;
        auto db = OpenMapDatabase(path, false);
        QVERIFY(db);
        QCOMPARE(path, map);
        QCOMPARE(TestUi().prompts.last().kind, QString("Open"));
    }

    // Files that are no database at all give nothing (the loader then tries them as canvas
    // files); a database of another program and a newer map are refused and left as they were.
    void whatIsNoMap_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<long>("error");
        QTest::addColumn<QString>("says");
        QTest::newRow("canvas file") << "canvas" << 0L << "";
        QTest::newRow("empty file") << "empty" << 0L << "";
        QTest::newRow("text") << "text" << 0L << "";
        QTest::newRow("another program's database") << "foreign" << MapErr::NotAMapDatabase << "not a Map file";
        QTest::newRow("map of a newer version") << "newer" << MapErr::NewerVersion << "made by a newer version";
    }
    void whatIsNoMap()
    {
        QFETCH(QString, kind);
        QFETCH(long, error);
        QFETCH(QString, says);
        QString path = dir_.filePath(kind + ".qmm");
        if (kind == "canvas") {
            CanvasModel c;
            c.Nodes().Add(0, 0, 100, 100);
            c.SaveFile(path);
        } else if (kind == "empty") {
            QVERIFY(WriteBytes(path, {}));
        } else if (kind == "text") {
            QVERIFY(WriteBytes(path, "just some text\r\n"));
        } else if (kind == "foreign") {
            // Tables a map has, but no stamp: still another program's file.
            auto db = dao::CreateDatabase(path);
            db->ExecuteScript(MapSchemaScript().replace("PRAGMA application_id = 1364017488;", ""));
        } else {
            CreateBlankMap(path);
            auto db = dao::OpenDatabase(path);
            db->Execute("PRAGMA user_version = 2");
            // Its layout lacks columns, which an upgrade would add if it ran.
            db->Execute("ALTER TABLE [Nodes] DROP COLUMN [Alignment]");
        }
        const QByteArray before = HashOf(path);
        const AppError e = ErrorOf([&] { QVERIFY(!OpenMapDatabase(path, false)); });
        QCOMPARE(e.Number, error);
        QVERIFY2(e.Description.contains(says), qPrintable(e.Description));
        if (error)
            QVERIFY2(e.Description.contains(path), qPrintable(e.Description));
        QCOMPARE(HashOf(path), before);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Hidden | QDir::Files).filter(".qm-tmp-"), QStringList());
    }

    // SQLite opens the file the open checked, never one put at the path meanwhile: with a named
    // pipe swapped in and out of the map's name again and again, every open is done or refused at
    // once, and the pipe is never waited on. Opened to read only, as templates are, SQLite would
    // otherwise wait for a writer; opened to write, as maps are, it would read the pipe as a
    // damaged file. The opens go on until swaps have met several of them between the check and
    // SQLite's own open.
    void aFileSwappedInWhileOpeningIsRefusedAtOnce_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("to write, as a map") << false;
        QTest::newRow("read only, as a template") << true;
    }
    void aFileSwappedInWhileOpeningIsRefusedAtOnce()
    {
        QFETCH(bool, readOnly);
        const QString path = dir_.filePath(QStringLiteral("swapped-%1.qmm").arg(readOnly));
        const QString other = path + QStringLiteral("-pipe");
        CreateBlankMap(path);
        NamedPipe watchdog({other, path});
        QVERIFY(watchdog.made());
        int met = 0;
        QStringList refused;
        {
            const Swapping swapping(path, other);
            for (int i = 0; met < 5 && refused.isEmpty() && !watchdog.waited() && i < 200000; ++i) {
                const AppError e = ErrorOf([&] { dao::OpenDatabase(path, readOnly).reset(); });
                watchdog.opened();
                if (e.Number == dao::Err::CannotOpen && e.Description.contains("replaced while it was being opened"))
                    ++met;
                // A pipe found by the check is no database.
                else if (e.Number && e.Number != dao::Err::NotADatabase)
                    refused << e.Description;
            }
        }
        const QByteArray a = QFile::encodeName(path), b = QFile::encodeName(other);
        if (!QFileInfo(path).isFile())
            QCOMPARE(::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE), 0);
        QVERIFY2(!watchdog.waited(), "an open waited on the named pipe");
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join('\n')));
        QVERIFY2(met >= 5, qPrintable(QStringLiteral("swaps met %1 opens").arg(met)));
        QString again = path;
        QVERIFY(OpenMapDatabase(again, false));
    }

    // SQLite reads a journal it finds beside a file back into the file, at the opening or at any
    // later read. It is given only a regular file of the file's owner or of the user, with no
    // other name, which it rolls back as after a crash; a named pipe (it would wait on it for
    // ever), a socket, a link, another file's journal linked there, another user's journal (put
    // in a shared folder, it would rewrite the file) or any write-ahead log (the file is never
    // kept in that mode, so one there is another file's) is refused, named, and left as it is,
    // and the file keeps its bytes.
    void aJournalIsRolledBackOnlyWhenItIsTheOwnersOrTheUsers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("says");
        for (const char* file : {"map", "blank map"}) {
            QTest::addRow("%s, named pipe", file) << file << "named pipe" << "is a named pipe, not a file";
            QTest::addRow("%s, socket", file) << file << "socket" << "is a socket, not a file";
            QTest::addRow("%s, link", file) << file << "link" << "is a link";
            QTest::addRow("%s, another file's journal linked there", file)
                << file << "hard link" << "has more than one link";
            QTest::addRow("%s, another user's journal", file) << file << "another user's" << "belongs to another user";
            QTest::addRow("%s, write-ahead log", file) << file << "write-ahead log" << "is not its own";
            QTest::addRow("%s, own journal of a crash", file) << file << "own" << "";
            QTest::addRow("%s, own journal of a crash beside another user's file", file)
                << file << "own, file another user's" << "";
        }
    }
    void aJournalIsRolledBackOnlyWhenItIsTheOwnersOrTheUsers()
    {
        QFETCH(QString, file);
        QFETCH(QString, journal);
        QFETCH(QString, says);
        std::optional<ScopedAppDir> app;
        QString path = dir_.filePath(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".qmm"));
        if (file == "map") {
            CreateBlankMap(path);
        } else {
            app.emplace(std::initializer_list<const char*>{"template.tpl"});
            path = BlankMapPath();
        }
        const QString other = path + QStringLiteral("-other");
        QVERIFY(QFile::copy(path, other));
        QVERIFY(ChangeCutShort(path, CutShortChange));
        QString beside = path + QStringLiteral("-journal");
        std::optional<NamedPipe> pipe;
        std::optional<UnixSocket> socket;
        if (journal == "named pipe") {
            QVERIFY(QFile::remove(beside));
            QVERIFY(pipe.emplace(beside).made());
        } else if (journal == "socket") {
            QVERIFY(QFile::remove(beside));
            QVERIFY(socket.emplace(beside).made());
        } else if (journal == "link") {
            QVERIFY(QFile::rename(beside, path + QStringLiteral("-kept")));
            QVERIFY(QFile::link(path + QStringLiteral("-kept"), beside));
        } else if (journal == "hard link") {
            QVERIFY(ChangeCutShort(other, CutShortChange));
            QVERIFY(QFile::remove(beside));
            const QByteArray journalOfOther = QFile::encodeName(other + QStringLiteral("-journal"));
            QCOMPARE(::link(journalOfOther.constData(), QFile::encodeName(beside).constData()), 0);
        } else if (journal == "write-ahead log") {
            QVERIFY(QFile::remove(beside));
            beside = path + QStringLiteral("-wal");
            QVERIFY(LeaveWriteAheadLog(path, QStringLiteral("UPDATE [Levels] SET [Level] = 'Logged'")));
        } else if (journal == "another user's" && !GiveToAnotherUser(beside)) {
            QSKIP("Only the superuser can give a file to another user.");
        } else if (journal == "own, file another user's" && !GiveToAnotherUser(path)) {
            QSKIP("Only the superuser can give a file to another user.");
        }
        const QByteArray before = HashOf(path);

        QStringList levels;
        const AppError e = ErrorOf([&] {
            if (file == "map") {
                auto db = OpenMapDatabase(path, false);
                QVERIFY(db);
                levels = Values(*db, "SELECT [Level] AS v FROM [Levels]");
            } else {
                ForEachBlankMapRow("Levels", [&](dao::Recordset& rs) { levels << rs.Fields("Level").Text(); });
            }
        });
        if (says.isEmpty()) {
            QCOMPARE(e.Number, 0L);
            QVERIFY2(levels.contains("Done") && !levels.contains("Finished"), qPrintable(levels.join(',')));
            QVERIFY(!QFileInfo::exists(beside));
            return;
        }
        QCOMPARE(e.Number, dao::Err::CannotOpen);
        QVERIFY2(e.Description.contains(path) && e.Description.contains(QStringLiteral("'%1' %2").arg(beside, says)),
                 qPrintable(e.Description));
        QVERIFY(levels.isEmpty());
        QCOMPARE(HashOf(path), before);
        QVERIFY(QFileInfo(beside).isSymLink() || QFileInfo::exists(beside));
    }

    // A journal that names another file, as a change committed across several files leaves one,
    // is never this program's: it is refused by name before SQLite reads it, so that the file it
    // names is neither opened (a named pipe would hold the open for ever), nor read, nor removed,
    // whoever's the journal is; the file keeps its bytes.
    void aJournalThatNamesAnotherFileIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("ownersJournal");
        for (const char* file : {"map", "blank map"})
            for (const char* named : {"regular file", "named pipe"})
                for (const bool owners : {false, true})
                    QTest::addRow("%s, names a %s, %s", file, named,
                                  owners ? "the journal of the file's owner" : "the user's own journal")
                        << file << named << owners;
    }
    void aJournalThatNamesAnotherFileIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, named);
        QFETCH(bool, ownersJournal);
        const QString tag = QString::fromUtf8(QTest::currentDataTag());
        std::optional<ScopedAppDir> app;
        QString path = dir_.filePath(tag + QStringLiteral(".qmm"));
        if (file == "map") {
            CreateBlankMap(path);
        } else {
            app.emplace(std::initializer_list<const char*>{"template.tpl"});
            path = BlankMapPath();
        }
        QVERIFY(ChangeCutShort(path, CutShortChange));
        const QString beside = path + QStringLiteral("-journal");
        // The user's other map, or a named pipe.
        const QString other = dir_.filePath(tag + QStringLiteral(" named"));
        std::optional<NamedPipe> pipe;
        if (named == "regular file")
            CreateBlankMap(other);
        else
            QVERIFY(pipe.emplace(other).made());
        QVERIFY(NameInJournal(beside, other));
        if (ownersJournal && (!GiveToAnotherUser(path) || !GiveToAnotherUser(beside)))
            QSKIP("Only the superuser can give a file to another user.");
        const QByteArray before = HashOf(path);
        const QByteArray otherBefore = pipe ? QByteArray() : HashOf(other);

        const AppError e = ErrorOf([&] {
            if (file == "map")
                OpenMapDatabase(path, false).reset();
            else
                ForEachBlankMapRow("Levels", [](dao::Recordset&) {});
        });
        QVERIFY2(!pipe || !pipe->waited(), "the open waited on the named pipe");
        struct stat st {};
        QVERIFY2(::lstat(QFile::encodeName(other).constData(), &st) == 0, "the file the journal names is gone");
        QVERIFY(pipe ? S_ISFIFO(st.st_mode) : HashOf(other) == otherBefore);
        QCOMPARE(e.Number, dao::Err::CannotOpen);
        QVERIFY2(e.Description.contains(path) && e.Description.contains(QStringLiteral("'%1' names another file").arg(beside)),
                 qPrintable(e.Description));
        QCOMPARE(HashOf(path), before);
        QVERIFY(QFileInfo::exists(beside));
    }

    // The crash journal of another file put beside a map (a folder renamed, a crashed map renamed
    // away and another file given its name) is refused by name where its header or its copy of
    // the first page shows that it cannot be the map's: until its journal is finalized a file is
    // never smaller than it was before the change, and its first page is written only whole, with
    // the change counter the change found or one more. Neither file changes. The journal of the
    // map's own crash is rolled back, whatever its change did to the map's size or page size.
    void aJournalThatCannotBeTheFilesIsRefused_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("says"); // empty where it is rolled back
        QTest::newRow("of a larger map") << "larger" << "it was made for a file of";
        QTest::newRow("of a map of smaller pages") << "smaller pages"
                                                   << "it holds pages of 1024 bytes, and the file's are of 4096";
        QTest::newRow("of a map written more often") << "written more" << "its copy of the file's first page is another file's";
        QTest::newRow("control: own, of a change that grew the map") << "own grown" << "";
        QTest::newRow("control: own, of a change to smaller pages") << "own smaller pages" << "";
    }
    void aJournalThatCannotBeTheFilesIsRefused()
    {
        QFETCH(QString, journal);
        QFETCH(QString, says);
        const QString path = dir_.filePath(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".qmm"));
        CreateBlankMap(path);
        const QByteArray blank = HashOf(path);
        const QString beside = path + QStringLiteral("-journal");
        // Two hundred nodes with long texts: the map grows from 19 pages to about 120.
        const QString grow = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                            "INSERT INTO [Nodes] ([Key], [Description]) SELECT 'K' || i, "
                                            "hex(zeroblob(1000)) FROM n");
        if (journal.startsWith("own")) {
            QVERIFY(ChangeCutShort(path, journal == "own grown" ? grow : QStringLiteral("PRAGMA page_size = 1024; VACUUM")));
        } else {
            const QString other = path + QStringLiteral("-other");
            CreateBlankMap(other);
            const QString before = journal == "larger"          ? grow
                                   : journal == "smaller pages" ? QStringLiteral("PRAGMA page_size = 1024; VACUUM")
                                                                : QStringLiteral("UPDATE [Levels] SET [Level] = 'Later' "
                                                                                 "WHERE [Level] = 'Done'; UPDATE [Levels] "
                                                                                 "SET [Level] = 'Done' WHERE [Level] = 'Later'");
            QVERIFY(RunAsAnotherProgram(other, before));
            QVERIFY(ChangeCutShort(other, CutShortChange));
            QVERIFY(QFile::rename(other + QStringLiteral("-journal"), beside));
        }
        const QByteArray before = HashOf(path);
        const QByteArray held = ReadBytes(beside);

        QString opened = path;
        QStringList levels;
        const AppError e = ErrorOf([&] {
            auto db = OpenMapDatabase(opened, false);
            QVERIFY(db);
            levels = Values(*db, "SELECT [Level] AS v FROM [Levels] WHERE [Level] IN ('Done', 'Finished')");
        });
        if (says.isEmpty()) {
            QVERIFY2(e.Number == 0, qPrintable(e.Description));
            QCOMPARE(levels, QStringList({"Done"}));
            QCOMPARE(HashOf(path), blank);
            QVERIFY(!QFileInfo::exists(beside));
            return;
        }
        QCOMPARE(e.Number, dao::Err::CannotOpen);
        QVERIFY2(e.Description.contains(path)
                     && e.Description.contains(QStringLiteral("'%1' cannot be this file's: %2").arg(beside, says)),
                 qPrintable(e.Description));
        QCOMPARE(HashOf(path), before);
        QCOMPARE(ReadBytes(beside), held);
    }

    // A map put in write-ahead-log mode (by another program) opens: the log SQLite makes for it
    // is its own, and so is the empty log an opening to read leaves beside it; with nothing
    // beside it, it keeps its bytes and nothing is left beside it once closed. A second opening
    // while it is open (as its attachments are read) finds the log empty, its upgrade folded
    // back into the file. Only a log found holding changes is refused, and an index of the log
    // that is no file's own, by name, and what they are kept.
    void aMapInWriteAheadLogModeOpens_data()
    {
        QTest::addColumn<QString>("beside");
        QTest::addColumn<bool>("older");
        QTest::addColumn<QString>("says"); // empty where it opens
        QTest::newRow("nothing beside it") << "nothing" << false << "";
        QTest::newRow("nothing beside it, opened again to read while open") << "again" << false << "";
        QTest::newRow("nothing beside it, older, opened again to read while open") << "again" << true << "";
        QTest::newRow("what an opening to read left beside it") << "read" << false << "";
        QTest::newRow("control: a log holding changes") << "log" << false << "its write-ahead log '%1-wal' is not its own";
        QTest::newRow("control: an index linked to another file") << "linked index" << false
                                                                   << "its write-ahead log's index '%1-shm' has more than one link";
    }
    void aMapInWriteAheadLogModeOpens()
    {
        QFETCH(QString, beside);
        QFETCH(bool, older);
        QFETCH(QString, says);
        QString path = dir_.filePath(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".qmm"));
        if (older)
            OlderMap(path, true, true);
        else
            CreateBlankMap(path);
        QVERIFY(PutInWriteAheadLogMode(path));
        const QString other = path + QStringLiteral("-other");
        if (beside == "read") {
            QCOMPARE(ErrorNumber([&] { dao::OpenDatabase(path, true)->Close(); }), 0L);
            QVERIFY(QFileInfo::exists(path + QStringLiteral("-wal")));
        } else if (beside == "log") {
            QVERIFY(LeaveWriteAheadLog(path, QStringLiteral("UPDATE [Levels] SET [Level] = 'Logged'")));
        } else if (beside == "linked index") {
            QVERIFY(WriteBytes(other, "the user's other file"));
            QCOMPARE(::link(QFile::encodeName(other).constData(), QFile::encodeName(path + QStringLiteral("-shm")).constData()), 0);
        }
        const QByteArray before = HashOf(path);

        QStringList levels, again;
        const AppError e = ErrorOf([&] {
            auto db = OpenMapDatabase(path, false);
            QVERIFY(db);
            levels = Values(*db, "SELECT [Level] AS v FROM [Levels] WHERE [Level] IN ('Done', 'Logged')");
            if (beside == "again") {
                auto second = dao::OpenDatabase(path, true);
                again = Values(*second, "SELECT [Level] AS v FROM [Levels] WHERE [Level] IN ('Done', 'Logged')");
            }
        });
        if (!says.isEmpty()) {
            QCOMPARE(e.Number, dao::Err::CannotOpen);
            QVERIFY2(e.Description.contains(path) && e.Description.contains(says.arg(path)), qPrintable(e.Description));
            QCOMPARE(HashOf(path), before);
            if (beside == "linked index")
                QCOMPARE(ReadBytes(other), QByteArray("the user's other file"));
            return;
        }
        QVERIFY2(e.Number == 0, qPrintable(e.Description));
        QCOMPARE(levels, QStringList({"Done"}));
        if (beside == "again")
            QCOMPARE(again, QStringList({"Done"}));
        if (!older)
            QCOMPARE(HashOf(path), before);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")) && !QFileInfo::exists(path + QStringLiteral("-shm")));
    }

    // A journal that can be trusted but not rolled back here (the file or the journal may not be
    // written, or the journal not removed from its folder, as where another user left it) is
    // named with what rolling it back needs, and neither it nor the file is changed: a file
    // rolled back whose journal stays would be rolled back again over later changes. What it
    // names is an act that works: once it is done, the open rolls the journal back. A journal
    // is the file owner's to roll back only when it is the owner's, since the owner's open
    // refuses any other user's journal.
    void aJournalThatCannotBeRolledBackSaysWhatItNeeds_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("needs");
        QTest::newRow("own journal in a folder the user cannot write") << "folder" << "folder";
        QTest::newRow("own journal beside an own file that may not be written") << "read-only" << "file";
        QTest::newRow("own journal that may not be written") << "read-only journal" << "journal";
        QTest::newRow("own journal beside a colleague's file the user may no longer write") << "colleague's file"
                                                                                            << "file";
        QTest::newRow("a colleague's journal beside their file") << "colleague's" << "owner";
        QTest::newRow("a colleague's journal in a shared folder") << "shared folder" << "owner";
    }
    void aJournalThatCannotBeRolledBackSaysWhatItNeeds()
    {
        QFETCH(QString, journal);
        QFETCH(QString, needs);
        // A folder that the other user may pass through, to one of the row's own.
        const FolderOthersReach shared;
        if (!shared.why().isEmpty())
            QSKIP(qPrintable(shared.why()));
        const QString folder = shared.filePath(QStringLiteral("folder"));
        QString path = folder + QStringLiteral("/map.qmm");
        QVERIFY(QDir().mkpath(folder));
        CreateBlankMap(path);
        QVERIFY(ChangeCutShort(path, CutShortChange));
        const QString beside = path + QStringLiteral("-journal");
        const auto mode = [](const QString& name, mode_t bits) {
            return ::chmod(QFile::encodeName(name).constData(), bits) == 0;
        };
        // The user is the other one; the colleague, this one.
        if (journal == "folder") {
            QVERIFY(mode(folder, 0755));
            if (!GiveToAnotherUser(path) || !GiveToAnotherUser(beside))
                QSKIP("Only the superuser can give a file to another user.");
        } else if (journal.startsWith("read-only")) {
            QVERIFY(mode(journal == "read-only" ? path : beside, 0444));
            if (!GiveToAnotherUser(folder) || !GiveToAnotherUser(path) || !GiveToAnotherUser(beside))
                QSKIP("Only the superuser can give a file to another user.");
        } else if (journal == "colleague's file") {
            // The user wrote it once (a crash left the user's journal); now it is the colleague's alone.
            QVERIFY(mode(folder, 0777) && mode(path, 0644) && mode(beside, 0644));
            if (!GiveToAnotherUser(beside))
                QSKIP("Only the superuser can give a file to another user.");
        } else if (journal == "colleague's") {
            QVERIFY(mode(folder, 0777) && mode(path, 0644) && mode(beside, 0644));
        } else {
            QVERIFY(mode(folder, 01777) && mode(path, 0666) && mode(beside, 0666));
        }
        const QByteArray before = HashOf(path);
        const auto openAsTheUser = [&] {
            const ActingAsAnotherUser other;
            if (!other.acting())
                return AppError{-1, {}, QStringLiteral("Only the superuser can act as another user.")};
            return ErrorOf([&] { QString opened = path; OpenMapDatabase(opened, false).reset(); });
        };

        const AppError e = openAsTheUser();
        if (e.Number == -1)
            QSKIP(qPrintable(e.Description));
        QCOMPARE(e.Number, dao::Err::CannotOpen);
        const QString needed = needs == "folder" ? QStringLiteral("write access to its folder '%1'").arg(folder)
                               : needs == "file"    ? QStringLiteral("write access to '%1'").arg(path)
                               : needs == "journal" ? QStringLiteral("read and write access to '%1'").arg(beside)
                                                    : QStringLiteral("the file's owner to open it");
        const QString says = QStringLiteral("'%1' holds a change cut short that must first be rolled back into the "
                                            "file, which needs %2.")
                                 .arg(beside, needed);
        QVERIFY2(e.Description.contains(path) && e.Description.contains(says), qPrintable(e.Description));
        QCOMPARE(HashOf(path), before);
        QVERIFY(QFileInfo::exists(beside));

        // What it named, done, lets the open roll the journal back.
        AppError after;
        if (needs == "owner") {
            after = ErrorOf([&] { QString opened = path; OpenMapDatabase(opened, false).reset(); });
        } else {
            QVERIFY(needs == "folder" ? mode(folder, 0777) : mode(needs == "file" ? path : beside, 0666));
            after = openAsTheUser();
        }
        QVERIFY2(after.Number == 0, qPrintable(after.Description));
        QVERIFY(!QFileInfo::exists(beside));
        auto db = dao::OpenDatabase(path, true);
        QCOMPARE(Values(*db, "SELECT [Level] AS v FROM [Levels] WHERE [Level] IN ('Done', 'Finished')"),
                 QStringList({"Done"}));
    }

    // SQLite looks for a journal at every read, not only at the opening: one put beside the file
    // while it is open is refused all the same.
    void aJournalPutThereWhileTheFileIsOpenIsRefused()
    {
        const QString path = dir_.filePath(QStringLiteral("journal-while-open.qmm"));
        CreateBlankMap(path);
        QVERIFY(ChangeCutShort(path, CutShortChange));
        const QString beside = path + QStringLiteral("-journal");
        const QString aside = path + QStringLiteral("-aside");
        QVERIFY(QFile::rename(beside, aside));
        if (!GiveToAnotherUser(aside))
            QSKIP("Only the superuser can give a file to another user.");
        const QByteArray before = HashOf(path);
        QString opened = path;
        auto db = OpenMapDatabase(opened, false);
        QVERIFY(db);
        QVERIFY(QFile::rename(aside, beside));
        const AppError e = ErrorOf([&] { Values(*db, "SELECT [Level] AS v FROM [Levels]"); });
        db->Close();
        QCOMPARE(e.Number, dao::Err::CannotOpen);
        QVERIFY2(e.Description.contains(path) && e.Description.contains(QStringLiteral("'%1' belongs to another user").arg(beside)),
                 qPrintable(e.Description));
        QCOMPARE(HashOf(path), before);
    }

    // The journal is checked on the very descriptor SQLite reads, not before: with a named pipe
    // and another user's journal swapped at its name again and again, every open is refused by
    // name, none waits on the pipe, and the map keeps its bytes.
    void aJournalSwappedInWhileOpeningIsRefused()
    {
        const QString path = dir_.filePath(QStringLiteral("swapped-journal.qmm"));
        CreateBlankMap(path);
        QVERIFY(ChangeCutShort(path, CutShortChange));
        const QString journal = path + QStringLiteral("-journal");
        const QString other = path + QStringLiteral("-pipe");
        if (!GiveToAnotherUser(journal))
            QSKIP("Only the superuser can give a file to another user.");
        NamedPipe watchdog({other, journal});
        QVERIFY(watchdog.made());
        const QByteArray before = HashOf(path);
        int pipes = 0, foreign = 0;
        QStringList otherwise;
        {
            const Swapping swapping(journal, other);
            for (int i = 0; (pipes < 5 || foreign < 5) && otherwise.isEmpty() && !watchdog.waited() && i < 200000; ++i) {
                const AppError e = ErrorOf([&] {
                    QString opened = path;
                    OpenMapDatabase(opened, false).reset();
                });
                watchdog.opened();
                if (e.Number == dao::Err::CannotOpen && e.Description.contains(QStringLiteral("'%1' is a named pipe").arg(journal)))
                    ++pipes;
                else if (e.Number == dao::Err::CannotOpen
                         && e.Description.contains(QStringLiteral("'%1' belongs to another user").arg(journal)))
                    ++foreign;
                else
                    otherwise << (e.Number ? e.Description : QStringLiteral("opened"));
            }
        }
        QVERIFY2(!watchdog.waited(), "an open waited on the named pipe");
        QVERIFY2(otherwise.isEmpty(), qPrintable(otherwise.join('\n')));
        QVERIFY2(pipes >= 5 && foreign >= 5, qPrintable(QStringLiteral("%1 pipes, %2 journals").arg(pipes).arg(foreign)));
        QCOMPARE(HashOf(path), before);
    }

    void olderFilesGetTheNewColumns_data()
    {
        QTest::addColumn<bool>("withoutAlignment");
        QTest::addColumn<bool>("withoutZoom");
        QTest::newRow("no alignment") << true << false;
        QTest::newRow("no zoom") << false << true;
        QTest::newRow("neither") << true << true;
    }
    void olderFilesGetTheNewColumns()
    {
        QFETCH(bool, withoutAlignment);
        QFETCH(bool, withoutZoom);
        QString path = OlderMap(dir_.filePath(QStringLiteral("older-%1%2.qmm").arg(withoutAlignment).arg(withoutZoom)),
                                withoutAlignment, withoutZoom);
        {
            auto db = OpenMapDatabase(path, false);
            QVERIFY(db);
            QVERIFY(FieldExists(db->TableDefs().Item("Nodes"), "Alignment"));
            QVERIFY(FieldExists(db->TableDefs().Item("Slices"), "xZoom"));
            QVERIFY(FieldExists(db->TableDefs().Item("Slices"), "yZoom"));
            if (withoutAlignment)
                QCOMPARE(Values(*db, "SELECT [Alignment] AS v FROM [Nodes]"), QStringList({"7", "7", "7"}));
            if (withoutZoom) {
                QCOMPARE(Values(*db, "SELECT [xZoom] AS v FROM [Slices]"), QStringList({"0", "0"}));
                QCOMPARE(Values(*db, "SELECT [yZoom] AS v FROM [Slices]"), QStringList({"0", "0"}));
            }
        }
        // A second open finds nothing to do and writes nothing.
        const QByteArray upgraded = HashOf(path);
        OpenMapDatabase(path, false).reset();
        QCOMPARE(HashOf(path), upgraded);
    }

    void aNewFileIsTheBlankMapWhateverWasThere()
    {
        QString path = OlderMap(dir_.filePath("replaced.qmm"), true, true);
        {
            auto db = OpenMapDatabase(path, true);
            QVERIFY(db);
            QCOMPARE(CountRows(*db, "Nodes"), 0);
            QCOMPARE(CountRows(*db, "Slices"), 0);
            QCOMPARE(CountRows(*db, "Groups"), 4);
        }
        QString fresh = dir_.filePath("fresh.qmm");
        QVERIFY(OpenMapDatabase(fresh, true));
        QCOMPARE(HashOf(fresh), HashOf(BlankMapPath()));
    }

    // The blank map is copied beside the file first: when that fails the file is as it was.
    void aNewFileThatCannotBeMadeLeavesTheOldOne()
    {
        QString path = OlderMap(dir_.filePath("kept.qmm"), false, false);
        const QByteArray before = HashOf(path);
        const QString app = qEnvironmentVariable("QUILLMERE_APPDIR");
        QTemporaryDir emptyApp;
        qputenv("QUILLMERE_APPDIR", emptyApp.path().toUtf8());
        const AppError e = ErrorOf([&] { OpenMapDatabase(path, true); });
        qputenv("QUILLMERE_APPDIR", app.toUtf8());
        QCOMPARE(e.Number, ErrNo::FileNotFound);
        QCOMPARE(HashOf(path), before);
    }
};

QM_TEST_MAIN(TestMapOpen)
#include "test_mapopen.moc"
