// Opening, creating and compacting database files.
#include "TestMain.h"
#include "dao.h"
#include "daotest.h"

#include <QTemporaryDir>

namespace {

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
    for (auto rs = db.OpenRecordset(QStringLiteral("T")); !rs->Eof(); rs->MoveNext())
        names << rs->Fields("Name").Text();
    return names;
}

} // namespace

class TestDaoFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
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
        const QByteArray before = ReadBytes(path);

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
            db->Close();
            QCOMPARE(ReadBytes(path), before);
        }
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
        const QString path = dir_.filePath(QStringLiteral("blob%1.db").arg(QTest::currentDataTag()));
        auto db = dao::CreateDatabase(path);
        db->Execute(QStringLiteral("CREATE TABLE B (Data BLOB)"));
        db->Execute(QStringLiteral("INSERT INTO B (Data) VALUES (?)"), {value});
        const qint64 row = db->LastInsertedRow();
        const AppError e = ErrorOf([&] {
            std::unique_ptr<dao::Blob> blob = db->OpenBlob(QStringLiteral("B"), QStringLiteral("Data"), row, false);
            QCOMPARE(bool(blob), !bytes.isNull());
            if (!blob)
                return;
            QCOMPARE(blob->Size(), bytes.size());
            QByteArray read(bytes.size(), '?');
            blob->Read(read.data() + 3, int(bytes.size()) - 3, 3);
            blob->Read(read.data(), 3, 0);
            QCOMPARE(read, bytes);
        });
        QCOMPARE(e.Number, error);

        db->Execute(QStringLiteral("INSERT INTO B (Data) VALUES (zeroblob(?))"), QVariantList{6});
        std::unique_ptr<dao::Blob> written = db->OpenBlob(QStringLiteral("B"), QStringLiteral("Data"), db->LastInsertedRow(), true);
        written->Write("def", 3, 3);
        written->Write("abc", 3, 0);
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
            db->Execute(QStringLiteral("DELETE FROM T WHERE N % 10 <> 3"));
        }
        const QByteArray before = ReadBytes(source);
        dao::CompactDatabase(source, target);
        QCOMPARE(ReadBytes(source), before);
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
        QCOMPARE(ReadBytes(source), bytes);
    }
};

QM_TEST_MAIN(TestDaoFiles)
#include "test_dao_files.moc"
