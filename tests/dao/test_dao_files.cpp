// Opening, creating and compacting database files.
#include "TestMain.h"
#include "dao.h"
#include "daotest.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

// Creates a file with one table T whose Name column compares case-insensitively. It inserts "row
// 0", "row 1", … in a single transaction.
void MakeDatabase(const QString& path, int rows)
{
    auto db = dao::CreateDatabase(path);
    db->Execute(QStringLiteral("CREATE TABLE T (Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE, N INTEGER)"));
    db->BeginTrans();
    for (int i = 0; i < rows; ++i)
        db->Execute(QStringLiteral("INSERT INTO T (Name, N) VALUES (?, ?)"), {QStringLiteral("row %1").arg(i), i});
    db->CommitTrans();
}

QStringList Names(dao::Database& db)
{
    QStringList names;
    // Opening a recordset on the bare table name reads every row of T.
    for (auto rs = db.OpenRecordset(QStringLiteral("T")); !rs->Eof(); rs->MoveNext())
        names << rs->Fields("Name").Text();
    return names;
}

// While it lives, the database engine writes no database file (each write fails as on a full
// disk) and cannot read a rollback journal back (as on a failing device): the rollback after the
// failed write cannot finish, and SQLite keeps the journal beside its file for a later one.
class RollbackCannotFinish {
public:
    // The second argument of sqlite3_vfs_register makes this file system the default, so every
    // connection opened while the object lives goes through Open.
    RollbackCannotFinish() : base_(sqlite3_vfs_find(nullptr)), vfs_(*base_)
    {
        vfs_.zName = "rollback-cannot-finish";
        // Open is static, so pAppData is how it finds this object again.
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~RollbackCannotFinish()
    {
        sqlite3_vfs_unregister(&vfs_);
        // Registering the base file system again makes it the default once more.
        sqlite3_vfs_register(base_, 1);
    }
    RollbackCannotFinish(const RollbackCannotFinish&) = delete;
    RollbackCannotFinish& operator=(const RollbackCannotFinish&) = delete;

private:
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out)
    {
        auto* self = static_cast<RollbackCannotFinish*>(vfs->pAppData);
        const int rc = self->base_->xOpen(self->base_, name, file, flags, out);
        // A null pMethods after a failed open leaves nothing to wrap.
        if (rc != SQLITE_OK || !file->pMethods)
            return rc;
        if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
            // The base methods are copied, and only one entry of the copy is replaced. Lambdas
            // without captures convert to the C function pointers the struct holds.
            self->journal_ = *file->pMethods;
            self->journal_.xRead = [](sqlite3_file*, void*, int, sqlite3_int64) { return SQLITE_IOERR_READ; };
            file->pMethods = &self->journal_;
        } else if (flags & SQLITE_OPEN_MAIN_DB) {
            self->database_ = *file->pMethods;
            self->database_.xWrite = [](sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_FULL; };
            file->pMethods = &self->database_;
        }
        return rc;
    }

    sqlite3_vfs* base_;
    sqlite3_vfs vfs_;
    sqlite3_io_methods journal_{};
    sqlite3_io_methods database_{};
};

} // namespace

class TestDaoFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // The error numbers are the ones OpenDatabase is expected to raise. Every file that is not a
    // database shares 3343, and a missing file gets 3024.
    void openDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<long>("error");
        QTest::newRow("missing file") << "missing" << 3024L;
        QTest::newRow("empty file") << "empty" << 3343L;
        QTest::newRow("text file") << "text" << 3343L;
        QTest::newRow("canvas file") << "canvas" << 3343L;
        QTest::newRow("bytes that begin like a database") << "header" << 3343L;
        QTest::newRow("database") << "database" << 0L;
    }

    void openDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(long, error);
        const QString path = dir_.filePath(kind + QStringLiteral(".map"));
        if (kind == QLatin1String("empty"))
            WriteBytes(path, {});
        else if (kind == QLatin1String("text"))
            WriteBytes(path, "Groups, Levels\r\nNot a map\r\n");
        else if (kind == QLatin1String("canvas"))
            WriteBytes(path, R"({"format": "quillmere-canvas", "version": 1, "nodes": [], "links": []})");
        else if (kind == QLatin1String("header"))
            WriteBytes(path, QByteArray("SQLite format 3") + QByteArray(200, '\x7f'));
        else if (kind == QLatin1String("database"))
            MakeDatabase(path, 2);
        // Taken before opening, so the slot can prove that a failed or successful open leaves the
        // bytes as they were. A missing file reads as empty.
        const QByteArray before = ReadBytes(path);

        // For the error rows OpenDatabase throws first, so the comparisons inside run only for the
        // database row.
        const AppError e = ErrorOf([&] {
            auto db = dao::OpenDatabase(path);
            QCOMPARE(db->Name(), path);
            QCOMPARE(Names(*db), QStringList({"row 0", "row 1"}));
        });
        QCOMPARE(e.Number, error);
        if (error)
            QVERIFY(e.Description.contains(path));
        // Opening never makes or changes a file.
        QCOMPARE(QFile::exists(path), kind != QLatin1String("missing"));
        QCOMPARE(ReadBytes(path), before);
    }

    // Read-only: the rows read as ever, every write raises and the file keeps its bytes, also
    // when the file itself may not be written.
    void openDatabaseReadOnly()
    {
        const QString path = dir_.filePath(QStringLiteral("readonly.db"));
        MakeDatabase(path, 2);
        const QByteArray before = ReadBytes(path);
        for (bool writable : {true, false}) {
            // With the owner's write bit off, the open must still succeed and read.
            QFile::setPermissions(path, writable ? QFile::ReadOwner | QFile::WriteOwner : QFile::ReadOwner);
            auto db = dao::OpenDatabase(path, true);
            QCOMPARE(Names(*db), QStringList({"row 0", "row 1"}));
            QVERIFY(ErrorNumber([&] { db->Execute(QStringLiteral("DELETE FROM T")); }) != 0);
            QVERIFY(ErrorNumber([&] {
                        auto rs = db->OpenRecordset(QStringLiteral("T"));
                        rs->AddNew();
                        rs->Fields("Name").setValue(QStringLiteral("row 2"));
                        rs->Update();
                    })
                    != 0);
            // Closed before the bytes are compared, so nothing pending on close can be missed.
            db->Close();
            QCOMPARE(ReadBytes(path), before);
        }
        // A read-only open of a missing file must raise FileNotFound and not create the file.
        QCOMPARE(ErrorNumber([&] { dao::OpenDatabase(dir_.filePath(QStringLiteral("none.db")), true); }),
                 dao::Err::FileNotFound);
    }

    // A value is read and written in place a part at a time; NULL is no value, a number none
    // to open.
    void blobsAreReadAndWrittenInParts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("bytes"); // null: no value
        QTest::addColumn<long>("error");
        QTest::newRow("bytes") << QVariant(QByteArray("0123456789")) << QByteArray("0123456789") << 0L;
        QTest::newRow("text") << QVariant(QStringLiteral("Caf\u00e9")) << QByteArray("Caf\xc3\xa9") << 0L;
        QTest::newRow("null") << QVariant() << QByteArray() << 0L;
        QTest::newRow("number") << QVariant(42) << QByteArray() << long(dao::Err::TypeMismatch);
    }
    void blobsAreReadAndWrittenInParts()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, bytes);
        QFETCH(long, error);
        // Naming the file after the data tag gives each row its own database.
        const QString path = dir_.filePath(QStringLiteral("blob%1.db").arg(QTest::currentDataTag()));
        auto db = dao::CreateDatabase(path);
        db->Execute(QStringLiteral("CREATE TABLE B (Data BLOB)"));
        db->Execute(QStringLiteral("INSERT INTO B (Data) VALUES (?)"), {value});
        const qint64 row = db->LastInsertedRow();
        const AppError e = ErrorOf([&] {
            std::unique_ptr<dao::Blob> blob = db->OpenBlob(QStringLiteral("B"), QStringLiteral("Data"), row, false);
            // A NULL value gives no blob object, while a number raises TypeMismatch instead.
            QCOMPARE(bool(blob), !bytes.isNull());
            if (!blob)
                return;
            QCOMPARE(blob->Size(), bytes.size());
            QByteArray read(bytes.size(), '?');
            // The tail is read first at offset 3, then the head at 0. The buffer starts filled
            // with '?', so any byte left unread would show.
            blob->Read(read.data() + 3, int(bytes.size()) - 3, 3);
            blob->Read(read.data(), 3, 0);
            QCOMPARE(read, bytes);
        });
        QCOMPARE(e.Number, error);

        // zeroblob(6) reserves six bytes for the two out-of-order writes of three bytes each to
        // fill.
        db->Execute(QStringLiteral("INSERT INTO B (Data) VALUES (zeroblob(?))"), QVariantList{6});
        std::unique_ptr<dao::Blob> written = db->OpenBlob(QStringLiteral("B"), QStringLiteral("Data"), db->LastInsertedRow(), true);
        written->Write("def", 3, 3);
        written->Write("abc", 3, 0);
        // The blob is released before the row is read back through a recordset.
        written.reset();
        auto rs = db->OpenRecordset(QStringLiteral("SELECT Data FROM B WHERE rowid=?"), {db->LastInsertedRow()});
        QCOMPARE(rs->Fields("Data").Bytes(), QByteArray("abcdef"));
    }

    void createDatabaseMakesAFileThatOpensAgain()
    {
        const QString path = dir_.filePath(QStringLiteral("new.db"));
        dao::CreateDatabase(path)->Close();
        auto db = dao::OpenDatabase(path);
        QCOMPARE(db->TableDefs().Count(), 0);
    }

    void createDatabaseRefusesAFileThatExists()
    {
        const QString path = dir_.filePath(QStringLiteral("exists.txt"));
        WriteBytes(path, "keep me");
        QCOMPARE(ErrorNumber([&] { dao::CreateDatabase(path); }), dao::Err::DatabaseExists);
        QCOMPARE(ReadBytes(path), QByteArray("keep me"));
    }

    void compactDatabaseWritesTheSameRowsSmaller()
    {
        const QString source = dir_.filePath(QStringLiteral("big.db"));
        const QString target = dir_.filePath(QStringLiteral("small.db"));
        MakeDatabase(source, 2000);
        {
            auto db = dao::OpenDatabase(source);
            // Rows with N % 10 == 3 stay: 3, 13, …, 1993, which is 200 of the 2000. The scope
            // closes the connection before the source's bytes are taken.
            db->Execute(QStringLiteral("DELETE FROM T WHERE N % 10 <> 3"));
        }
        const QByteArray before = ReadBytes(source);
        dao::CompactDatabase(source, target);
        QCOMPARE(ReadBytes(source), before);
        // The deleted rows' space is not carried over, so the target must be smaller than the
        // source.
        QVERIFY(QFileInfo(target).size() < before.size());
        auto a = dao::OpenDatabase(source);
        auto b = dao::OpenDatabase(target);
        QCOMPARE(Names(*b), Names(*a));
        QCOMPARE(Names(*b).size(), 200);
    }

    void compactDatabaseRefusesATargetThatHoldsSomething()
    {
        const QString source = dir_.filePath(QStringLiteral("src.db"));
        const QString target = dir_.filePath(QStringLiteral("taken.db"));
        MakeDatabase(source, 3);
        WriteBytes(target, "mine");
        QCOMPARE(ErrorNumber([&] { dao::CompactDatabase(source, target); }), dao::Err::DatabaseExists);
        QCOMPARE(ReadBytes(target), QByteArray("mine"));
    }

    // A file opened only to be read cannot have its crash journal rolled back into it: the
    // opening names the journal and what it needs, and an opening to write then rolls it back.
    void aJournalIsRolledBackOnlyByAnOpeningToWrite()
    {
        const QString path = dir_.filePath(QStringLiteral("journal read only.db"));
        MakeDatabase(path, 2);
        // Leaves the file holding the update, with the journal that undoes it beside it.
        QVERIFY(ChangeCutShort(path, QStringLiteral("UPDATE T SET Name = 'changed'")));
        const QString journal = path + QStringLiteral("-journal");
        const QByteArray before = ReadBytes(path);
        // A read-only open cannot roll the journal back, so reading the names must raise.
        const AppError e = ErrorOf([&] { Names(*dao::OpenDatabase(path, true)); });
        QCOMPARE(e.Number, dao::Err::CannotOpen);
        const QString says = QStringLiteral("'%1': its journal '%2' holds a change cut short that must first be rolled "
                                            "back into the file, which needs the file opened for writing, as File > "
                                            "Open opens it.")
                                 .arg(path, journal);
        QVERIFY2(e.Description.contains(says), qPrintable(e.Description));
        QCOMPARE(ReadBytes(path), before);
        // An open for writing rolls the journal back, so the original names return and the journal
        // is removed.
        QCOMPARE(Names(*dao::OpenDatabase(path)), QStringList({"row 0", "row 1"}));
        QVERIFY(!QFileInfo::exists(journal));
    }

    void compactDatabaseOfADamagedFileLeavesNothingBehind()
    {
        const QString source = dir_.filePath(QStringLiteral("damaged.db"));
        const QString target = dir_.filePath(QStringLiteral("damaged-out.db"));
        MakeDatabase(source, 3000);
        QByteArray bytes = ReadBytes(source);
        // Wreck a page well past the first, so the file opens and the copy fails part-way.
        bytes.replace(bytes.size() - 3 * 4096, 4096, QByteArray(4096, '\xA5'));
        WriteBytes(source, bytes);
        QVERIFY(ErrorNumber([&] { dao::CompactDatabase(source, target); }) != 0);
        QVERIFY(!QFile::exists(target));
        // The failed compaction must leave the damaged source exactly as written.
        QCOMPARE(ReadBytes(source), bytes);
    }

    // A compaction that fails part-way leaves nothing beside its target: neither the target nor
    // the journal SQLite keeps beside it for a rollback it could not finish.
    void compactDatabaseThatFailsLeavesNothingBeside_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("the rollback cannot finish") << "rollback";
        QTest::newRow("the disk is full") << "disk";
        QTest::newRow("the file may not grow") << "size";
    }
    void compactDatabaseThatFailsLeavesNothingBeside()
    {
        QFETCH(QString, cause);
        const QString source = dir_.filePath(QStringLiteral("source %1.db").arg(cause));
        MakeDatabase(source, 3000);
        const QByteArray before = ReadBytes(source);
        const QString folder = dir_.filePath(QStringLiteral("out %1").arg(cause));
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/compacted.db");
        const auto compact = [&] { return ErrorNumber([&] { dao::CompactDatabase(source, target); }); };
        long error = 0;
        if (cause == "rollback") {
            // The file system is swapped in only for the compaction and is restored before the
            // checks below run.
            RollbackCannotFinish failing;
            error = compact();
        } else if (cause == "disk") {
            // A mounted file system at the target folder, sized at half the source's bytes.
            SmallFileSystem small(folder, QStringLiteral("size=%1").arg(before.size() / 2));
            if (!small.ok())
                QSKIP("mounting a small file system needs the superuser");
            error = compact();
            // Checked while the small file system is still in place, and again below after it is
            // gone.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        } else {
            // The compaction runs under a file-size limit of half the source's bytes.
            WithFileSizeLimit(rlim_t(before.size() / 2), [&] { error = compact(); });
        }
        QVERIFY(error != 0);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(ReadBytes(source), before);
    }
};

QM_TEST_MAIN(TestDaoFiles)
#include "test_dao_files.moc"
