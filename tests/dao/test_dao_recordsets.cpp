// Rows, values, table definitions and transactions.
#include "TestMain.h"
#include "dao.h"
#include "daotest.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstring>

using dao::Err::InvalidUseOfNull;

namespace {

// A table made through table definitions, as the program makes its own tables.
void MakePeople(dao::Database& db)
{
    // The fields are appended in the column order that walkingARecordset and tableDefinitions
    // later expect: Name, Age, Member, Notes, Photo. Name is the only field given an explicit
    // size.
    auto td = db.CreateTableDef(QStringLiteral("People"));
    td->Fields().Append(td->CreateField(QStringLiteral("Name"), dao::dbText, 50));
    td->Fields().Append(td->CreateField(QStringLiteral("Age"), dao::dbLong));
    td->Fields().Append(td->CreateField(QStringLiteral("Member"), dao::dbBoolean));
    td->Fields().Append(td->CreateField(QStringLiteral("Notes"), dao::dbMemo));
    td->Fields().Append(td->CreateField(QStringLiteral("Photo"), dao::dbLongBinary));
    // The definition is moved into the collection, so td is a moved-from handle after this line
    // and must not be used again.
    db.TableDefs().Append(std::move(td));
}

// Reads from the current position up to Eof and leaves the recordset at Eof. A caller that wants
// the rows again must call MoveFirst first, as walkWhileRowsChange does. TextOrEmpty turns Null
// cells into "", which is why editingRows expects {"", "", "edited"} for the Notes column.
QStringList Column(dao::Recordset& rs, const char* field)
{
    QStringList values;
    for (; !rs.Eof(); rs.MoveNext())
        values << rs.Fields(field).TextOrEmpty();
    return values;
}

} // namespace

// Each test slot runs against a database file of its own, created by init and released by cleanup.
class TestDaoRecordsets : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Held by unique_ptr so init can replace it and cleanup or a test can close it by resetting.
    std::unique_ptr<dao::Database> db_;
    // Counts the tests run so far so that every init names a new file. dir_ lives as long as the
    // object, so an earlier file is never reused.
    int n_ = 0;

private slots:
    void init()
    {
        // The first test gets t1.db, the second t2.db, and so on, each inside the temporary
        // directory. Every test then starts from a People table with no rows.
        db_ = dao::CreateDatabase(dir_.filePath(QStringLiteral("t%1.db").arg(++n_)));
        MakePeople(*db_);
    }
    // Releasing the database here closes it before the next init opens a new file.
    void cleanup() { db_.reset(); }

    void tableRowsComeInStoredOrderWhenAnIndexExists()
    {
        // An index on Name would let an engine answer in name order. The plain table recordset
        // must still follow insertion order.
        db_->Execute(QStringLiteral("CREATE INDEX ByName ON People (Name)"));
        for (const char* name : {"Kim", "Abe", "Zoe", "Bea", "Abe"})
            db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES (?)"), {QString::fromUtf8(name)});
        // Deleting Zoe and then adding Al places Al after the second Abe, not in Zoe's old place,
        // so the stored order becomes Kim, Abe, Bea, Abe, Al.
        db_->Execute(QStringLiteral("DELETE FROM People WHERE Name = 'Zoe'"));
        db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('Al')"));
        const QStringList stored = {"Kim", "Abe", "Bea", "Abe", "Al"};

        auto table = db_->OpenRecordset(QStringLiteral("People"));
        QCOMPARE(Column(*table, "Name"), stored);
        // A condition the index answers still gives stored order with rowid as the last key.
        auto select = db_->OpenRecordset(QStringLiteral("SELECT * FROM People WHERE Name >= ? ORDER BY rowid"), {"A"});
        QCOMPARE(Column(*select, "Name"), stored);
        // Bracketed names are accepted. The two Abe rows keep their relative order through the
        // rowid tiebreak.
        auto byName = db_->OpenRecordset(QStringLiteral("SELECT * FROM [People] ORDER BY [Name], rowid"));
        QCOMPARE(Column(*byName, "Name"), QStringList({"Abe", "Abe", "Al", "Bea", "Kim"}));
    }

    // Each row gives a statement, its parameters and the names expected in rowid order. They run
    // against the three rows inserted by textConditionsIgnoreCase: Arial, Times (with Notes
    // 'Long'), and arial.
    void textConditionsIgnoreCase_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("found");
        // 'ARIAL' matches both spellings, Arial and arial, so equality on text ignores case.
        QTest::newRow("equal") << "SELECT * FROM People WHERE Name = ? ORDER BY rowid" << QVariantList{"ARIAL"}
                               << QStringList{"Arial", "arial"};
        QTest::newRow("text in the statement") << "SELECT * FROM [People] WHERE [Name]='aRiAl' ORDER BY rowid"
                                               << QVariantList{} << QStringList{"Arial", "arial"};
        // TIMES matches Times. The parameter 'none' matches nothing and adds no row.
        QTest::newRow("in a list") << "SELECT * FROM People WHERE Name IN (?, ?) ORDER BY rowid"
                                   << QVariantList{"TIMES", "none"} << QStringList{"Times"};
        // 'arial' excludes both Arial spellings, leaving only Times.
        QTest::newRow("not equal") << "SELECT * FROM People WHERE Name <> ? ORDER BY rowid" << QVariantList{"arial"}
                                   << QStringList{"Times"};
        // The memo field Notes compares case-insensitively too: 'LONG' finds the row holding
        // 'Long'.
        QTest::newRow("long text") << "SELECT * FROM People WHERE Notes = ? ORDER BY rowid" << QVariantList{"LONG"}
                                   << QStringList{"Times"};
    }

    void textConditionsIgnoreCase()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, found);
        // The rows are inserted in the same order in every data row, so the rowid order behind
        // each expected list is fixed.
        db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('Arial')"));
        db_->Execute(QStringLiteral("INSERT INTO People (Name, Notes) VALUES ('Times', 'Long')"));
        db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('arial')"));
        auto rs = db_->OpenRecordset(sql, params);
        QCOMPARE(Column(*rs, "Name"), found);
    }

    // read names the accessor to call, error is the expected error number (0 for none), and value
    // is the expected result.
    void nullReads_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<long>("error");
        QTest::addColumn<QVariant>("value");
        // The strict accessors Text, Long, Double and Bool all raise InvalidUseOfNull on a Null
        // cell.
        QTest::newRow("as text") << "Text" << InvalidUseOfNull << QVariant();
        QTest::newRow("as a number") << "Long" << InvalidUseOfNull << QVariant();
        QTest::newRow("as a real number") << "Double" << InvalidUseOfNull << QVariant();
        QTest::newRow("as Yes/No") << "Bool" << InvalidUseOfNull << QVariant();
        // The lenient accessors give a result instead: TextOrEmpty gives "", Value gives an
        // invalid QVariant, and Bytes gives an empty QByteArray.
        QTest::newRow("joined with empty text") << "TextOrEmpty" << 0L << QVariant(QString(""));
        QTest::newRow("as a value") << "Value" << 0L << QVariant();
        QTest::newRow("as bytes") << "Bytes" << 0L << QVariant(QByteArray());
    }

    void nullReads()
    {
        QFETCH(QString, read);
        QFETCH(long, error);
        QFETCH(QVariant, value);
        // The Loose table has no declared column types, and B is never set. That makes B Null in
        // the only row.
        db_->Execute(QStringLiteral("CREATE TABLE Loose (A, B)"));
        db_->Execute(QStringLiteral("INSERT INTO Loose (A) VALUES (1)"));
        auto rs = db_->OpenRecordset(QStringLiteral("Loose"));
        dao::Field& b = rs->Fields("B");
        QVariant got;
        // The data rows expecting no error rely on ErrorOf reporting Number 0 when the lambda
        // finishes without raising.
        const AppError e = ErrorOf([&] {
            if (read == "Text")
                got = b.Text();
            else if (read == "Long")
                got = b.Long();
            else if (read == "Double")
                got = b.Double();
            else if (read == "Bool")
                got = b.Bool();
            else if (read == "TextOrEmpty")
                got = b.TextOrEmpty();
            else if (read == "Bytes")
                got = b.Bytes();
            else
                got = b.Value();
        });
        // For the error rows the value is not checked, because got was never assigned.
        QCOMPARE(e.Number, error);
        if (error) {
            QCOMPARE(e.Description, QStringLiteral("Invalid use of Null"));
            return;
        }
        // Nullness is compared on its own as well as by value, so a Null result cannot pass for an
        // empty one or the reverse.
        QCOMPARE(got.isNull(), value.isNull());
        QCOMPARE(got, value);
        // Reading through any lenient accessor leaves the field itself still Null.
        QVERIFY(b.IsNull());
    }

    // Each row is one way a null QString, a null QVariant or no value at all can reach the Name
    // column.
    void nullStringsAreWrittenAsEmptyText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("field of a new row") << "AddNew";
        QTest::newRow("field of an edited row") << "Edit";
        QTest::newRow("value of a statement") << "Execute";
        QTest::newRow("null value of a text field") << "Variant";
        QTest::newRow("field left unset") << "Unset";
    }

    void nullStringsAreWrittenAsEmptyText()
    {
        QFETCH(QString, how);
        // A null QString bound as a statement parameter must also be stored as text.
        if (how == "Execute") {
            db_->Execute(QStringLiteral("INSERT INTO People (Name, Age) VALUES (?, 1)"), {QString()});
        } else {
            auto rs = db_->OpenRecordset(QStringLiteral("People"));
            if (how == "Edit") {
                // The row is inserted first and the recordset reopened, so Edit has a current row.
                // The recordset opened above was on an empty table and sits at Eof.
                db_->Execute(QStringLiteral("INSERT INTO People (Name, Age) VALUES ('x', 1)"));
                rs = db_->OpenRecordset(QStringLiteral("People"));
                rs->Edit();
            } else {
                // AddNew starts a new row. In the Unset case Name is never assigned before Update.
                rs->AddNew();
                rs->Fields("Age").setValue(1);
            }
            if (how == "Variant")
                rs->Fields("Name").setValue(QVariant());
            else if (how != "Unset")
                rs->Fields("Name").setValue(QString());
            rs->Update();
        }
        // typeof reports SQLite's storage class, so 'text' rules out a stored NULL. Each case
        // leaves exactly one row, so the first row is the one just written.
        auto check = db_->OpenRecordset(QStringLiteral("SELECT typeof(Name) AS t, Name FROM People"));
        QCOMPARE(check->Fields("t").Text(), QStringLiteral("text"));
        // Text raises InvalidUseOfNull on Null, so getting an empty string here shows the stored
        // value is empty text.
        QCOMPARE(check->Fields("Name").Text(), QString());
    }

    void valuesReadBackAsWritten()
    {
        auto rs = db_->OpenRecordset(QStringLiteral("People"));
        rs->AddNew();
        // The field names "name" and "AGE" differ in case from the definition and still resolve.
        // The text mixes quotes, a CR LF pair and SQL fragments that must arrive unchanged.
        rs->Fields("name").setValue("O'Brien, \"Pat\"\r\nline two; DROP TABLE People; --");
        // -2147483647 lies near the low end of a 32-bit Long.
        rs->Fields("AGE").setValue(-2147483647L);
        rs->Fields("Member").setValue(true);
        rs->Update();
        // The row is found by binding the same text as a parameter. If any character had been
        // altered or dropped, Eof would be true.
        rs = db_->OpenRecordset(QStringLiteral("SELECT * FROM [People] WHERE [Name] = ?"),
                                {"O'Brien, \"Pat\"\r\nline two; DROP TABLE People; --"});
        QVERIFY(!rs->Eof());
        QCOMPARE(rs->Fields("Age").Long(), -2147483647LL);
        QCOMPARE(rs->Fields("Member").Bool(), true);
        // A Yes/No field reads as the text "True" and as a bool QVariant.
        QCOMPARE(rs->Fields("Member").Text(), QStringLiteral("True"));
        QCOMPARE(rs->Fields("Member").Value(), QVariant(true));
        // Adding 0 exposes the stored value, which is the integer 1.
        auto raw = db_->OpenRecordset(QStringLiteral("SELECT Member + 0 AS m FROM People"));
        QCOMPARE(raw->Fields("m").Long(), 1LL);
    }

    void longBinaryValues_data()
    {
        QTest::addColumn<int>("size");
        // The sizes cover an empty value, a value smaller than the split, and a large value.
        QTest::newRow("0 bytes") << 0;
        QTest::newRow("3 bytes") << 3;
        QTest::newRow("5 MB") << 5 * 1024 * 1024;
    }

    void longBinaryValues()
    {
        QFETCH(int, size);
        // The bytes start uninitialized and every one is then overwritten by the loop.
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(QRandomGenerator::global()->bounded(256));
        {
            auto rs = db_->OpenRecordset(QStringLiteral("SELECT * FROM People"));
            rs->AddNew();
            rs->Fields("Name").setValue("blob");
            // The value arrives in two chunks split at size/2. For 3 bytes that is 1 then 2; for 0
            // bytes both chunks are empty.
            rs->Fields("Photo").AppendChunk(bytes.left(size / 2));
            rs->Fields("Photo").AppendChunk(bytes.mid(size / 2));
            // The inner block ends the recordset's life before the database is reset below.
            rs->Update();
        }
        const QString path = db_->Name();
        // Closing and reopening makes the read come from the file rather than from anything held
        // by the first connection.
        db_.reset();
        db_ = dao::OpenDatabase(path);
        auto rs = db_->OpenRecordset(QStringLiteral("People"));
        dao::Field& photo = rs->Fields("Photo");
        // Even 0 bytes are stored as an empty value, not as Null.
        QVERIFY(!photo.IsNull());
        QCOMPARE(photo.FieldSize(), qint64(size));
        QCOMPARE(photo.GetChunk(0, photo.FieldSize()), bytes);
        // GetChunk takes an offset and a length: (1, 2) gives bytes 1 and 2. For the 0-byte row
        // both sides are empty.
        QCOMPARE(photo.GetChunk(1, 2), bytes.mid(1, 2));
        QCOMPARE(photo.Type(), int(dao::dbLongBinary));
    }

    void nestedTransactions_data()
    {
        QTest::addColumn<bool>("commitInner");
        QTest::addColumn<bool>("commitOuter");
        QTest::addColumn<QStringList>("left");
        // Rolling back the outer level also discards an inner level that was already committed.
        QTest::newRow("inner committed, outer rolled back") << true << false << QStringList{};
        // A rolled-back inner level loses only 'inner'; 'outer' survives the outer commit.
        QTest::newRow("inner rolled back, outer committed") << false << true << QStringList{"outer"};
        QTest::newRow("both committed") << true << true << QStringList{"outer", "inner"};
    }

    void nestedTransactions()
    {
        QFETCH(bool, commitInner);
        QFETCH(bool, commitOuter);
        QFETCH(QStringList, left);
        // Two BeginTrans calls nest, as the level of 2 checked below shows.
        db_->BeginTrans();
        db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('outer')"));
        db_->BeginTrans();
        db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('inner')"));
        QCOMPARE(db_->TransactionLevel(), 2);
        // The ternary is used as a statement, ending the inner level one way or the other.
        commitInner ? db_->CommitTrans() : db_->Rollback();
        // The outer commit passes dbForceOSFlush. A rollback takes no flag.
        commitOuter ? db_->CommitTrans(dao::dbForceOSFlush) : db_->Rollback();
        QCOMPARE(db_->TransactionLevel(), 0);
        auto rs = db_->OpenRecordset(QStringLiteral("People"));
        QCOMPARE(Column(*rs, "Name"), left);
    }

    void transactionErrors()
    {
        // Ending a transaction when none is open reports NoTransaction, both for commit and for
        // rollback.
        QCOMPARE(ErrorNumber([&] { db_->CommitTrans(); }), dao::Err::NoTransaction);
        QCOMPARE(ErrorNumber([&] { db_->Rollback(); }), dao::Err::NoTransaction);
        // A scope that ends by an error rolls its transaction back.
        ErrorNumber([&] {
            dao::Transaction tx(*db_);
            db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('lost')"));
            db_->Execute(QStringLiteral("INSERT INTO Nowhere VALUES (1)"));
            tx.Commit();
        });
        QCOMPARE(CountRows(*db_, "People"), 0);
        // Closing with a transaction open keeps nothing of it.
        db_->BeginTrans();
        db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('lost too')"));
        const QString path = db_->Name();
        // Close is called while the level opened above is still open.
        db_->Close();
        db_ = dao::OpenDatabase(path);
        // The reopened file shows no trace of 'lost too'.
        QCOMPARE(CountRows(*db_, "People"), 0);
    }

    void transactionsAfterTheDiskFills_data()
    {
        // depth is how many levels are open when the disk fills. wholeTransactionLost says whether
        // the failure ends every level.
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("wholeTransactionLost");
        // One statement inserting a single 1,000,000-byte blob.
        const QString oneRow = QStringLiteral("INSERT INTO People (Photo) VALUES (randomblob(1000000))");
        // One statement inserting 100 rows, counted by the recursive CTE, each with a 20,000-byte
        // blob.
        const QString manyRows = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                                                "INSERT INTO People (Name, Photo) SELECT 'many', randomblob(20000) FROM n");
        // SQLite undoes the whole transaction when the failing statement keeps no journal of its own.
        QTest::newRow("one row, one level") << 1 << oneRow << true;
        QTest::newRow("one row, three levels") << 3 << oneRow << true;
        QTest::newRow("many rows, one level") << 1 << manyRows << false;
        QTest::newRow("many rows, two levels") << 2 << manyRows << false;
    }

    void transactionsAfterTheDiskFills()
    {
        QFETCH(int, depth);
        QFETCH(QString, statement);
        QFETCH(bool, wholeTransactionLost);
        // 'kept' is committed before any transaction begins, so it is the one row every case must
        // still hold.
        db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('kept')"));
        // The current page count is read and its recordset closed before the limit is changed.
        auto pages = db_->OpenRecordset(QStringLiteral("PRAGMA page_count"));
        const qint64 used = pages->Fields().Item(0).Long();
        pages->Close();
        // Capping the file at 4 pages past its current size makes either large statement fail with
        // DiskFull.
        db_->Execute(QStringLiteral("PRAGMA max_page_count = %1").arg(used + 4));

        // Each level opens a transaction and inserts "level 0", "level 1" and so on, so every
        // level holds a row of its own.
        for (int level = 0; level < depth; ++level) {
            db_->BeginTrans();
            db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES (?)"), {QStringLiteral("level %1").arg(level)});
        }
        QCOMPARE(ErrorNumber([&] { db_->Execute(statement); }), dao::Err::DiskFull);
        // The failure does not change the level count the database reports.
        QCOMPARE(db_->TransactionLevel(), depth);
        if (wholeTransactionLost) {
            // Nothing of it can be committed, and saying so is no success; what would have been
            // part of it is not kept on its own either, until the levels are rolled back.
            QCOMPARE(ErrorNumber([&] { db_->CommitTrans(); }), dao::Err::NoTransaction);
            // A plain statement is also refused rather than being kept outside a transaction.
            QCOMPARE(ErrorNumber([&] { db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('stray')")); }),
                     dao::Err::NoTransaction);
            // Adding a row through a recordset is refused the same way.
            QCOMPARE(ErrorNumber([&] {
                         auto rs = db_->OpenRecordset(QStringLiteral("People"));
                         rs->AddNew();
                         rs->Update();
                     }),
                     dao::Err::NoTransaction);
            // Even a new level cannot be opened until every level has been rolled back.
            QCOMPARE(ErrorNumber([&] { db_->BeginTrans(); }), dao::Err::NoTransaction);
            // Only 'kept' remains, and the level count still equals depth.
            QCOMPARE(CountRows(*db_, "People"), 1);
            QCOMPARE(db_->TransactionLevel(), depth);
        }
        // Each level is rolled back without an error, whether SQLite undid it already or not.
        for (int level = 0; level < depth; ++level)
            QCOMPARE(ErrorNumber([&] { db_->Rollback(); }), 0L);
        QCOMPARE(db_->TransactionLevel(), 0);
        // One more rollback than there were levels reports NoTransaction.
        QCOMPARE(ErrorNumber([&] { db_->Rollback(); }), dao::Err::NoTransaction);

        // Later transactions nest as before and are kept.
        db_->Execute(QStringLiteral("PRAGMA max_page_count = 1000000"));
        db_->BeginTrans();
        db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('after')"));
        {
            // inner is never committed, so when its scope ends 'undone' is rolled back while the
            // outer level stays open.
            dao::Transaction inner(*db_);
            db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('undone')"));
            QCOMPARE(db_->TransactionLevel(), 2);
        }
        // Committing the outer level keeps 'after'. The rows from before the failure are absent in
        // every case.
        db_->CommitTrans();
        QCOMPARE(db_->TransactionLevel(), 0);
        const QString path = db_->Name();
        db_->Close();
        // Reopening proves that what was committed reached the file.
        db_ = dao::OpenDatabase(path);
        auto rs = db_->OpenRecordset(QStringLiteral("People"));
        QCOMPARE(Column(*rs, "Name"), QStringList({"kept", "after"}));
    }

    void walkingARecordset()
    {
        auto empty = db_->OpenRecordset(QStringLiteral("People"));
        // A recordset with no rows is at both Bof and Eof and reports 0 percent.
        QVERIFY(empty->Eof() && empty->Bof());
        QCOMPARE(empty->PercentPosition(), 0.0);
        // Moving or reading a field without a current row reports NoCurrentRecord.
        QCOMPARE(ErrorNumber([&] { empty->MoveFirst(); }), dao::Err::NoCurrentRecord);
        QCOMPARE(ErrorNumber([&] { empty->Fields("Name").Text(); }), dao::Err::NoCurrentRecord);

        // Four rows with names "0" to "3" and Age 0 to 3.
        for (int i = 0; i < 4; ++i)
            db_->Execute(QStringLiteral("INSERT INTO People (Name, Age) VALUES (?, ?)"), {QString::number(i), i});
        // Age < 10 holds for every row, so all four rows are walked.
        auto rs = db_->OpenRecordset(QStringLiteral("SELECT * FROM People WHERE Age < ? ORDER BY rowid"), {10});
        QVERIFY(!rs->Bof() && !rs->Eof());
        QList<double> percents;
        for (; !rs->Eof(); rs->MoveNext())
            percents << rs->PercentPosition();
        // Each row's percent is its 1-based position over the count, times 100: 1/4 gives 25, up
        // to 4/4 giving 100.
        QCOMPARE(percents, QList<double>({25.0, 50.0, 75.0, 100.0}));
        // Moving past Eof reports NoCurrentRecord.
        QCOMPARE(ErrorNumber([&] { rs->MoveNext(); }), dao::Err::NoCurrentRecord);
        rs->MoveFirst();
        // Field names resolve regardless of case.
        QCOMPARE(rs->Fields("NAME").Text(), QStringLiteral("0"));
        QVERIFY(!rs->Bof());
        QCOMPARE(ErrorNumber([&] { rs->Fields("Nothing"); }), dao::Err::ItemNotFound);
        QStringList names;
        // Iterating Fields() gives the columns in definition order.
        for (dao::Field& f : rs->Fields())
            names << f.Name();
        QCOMPARE(names, QStringList({"Name", "Age", "Member", "Notes", "Photo"}));
        rs->Close();
        // A closed recordset reports ObjectInvalid on any move.
        QCOMPARE(ErrorNumber([&] { rs->MoveNext(); }), dao::Err::ObjectInvalid);
    }

    void walkWhileRowsChange_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<QStringList>("after");
        // The names that every walk visits when nothing removes a row.
        const QStringList three{"a", "b", "c"};
        QTest::newRow("a row added through the walk") << "People" << "add new" << three
                                                      << QStringList{"a", "a+", "b", "b+", "c", "c+"};
        // The same as the row above, but the rows are added by a separate statement instead of
        // through the recordset.
        QTest::newRow("a row added by a statement") << "People" << "insert" << three
                                                    << QStringList{"a", "a+", "b", "b+", "c", "c+"};
        // Numbered uses ID INTEGER PRIMARY KEY, so the new IDs 15, 25 and 35 fall between the
        // existing keys 10, 20 and 30.
        QTest::newRow("a row added into a gap of the keys") << "Numbered" << "insert into a gap" << three
                                                            << QStringList{"a", "a+", "b", "b+", "c", "c+"};
        // Deleting 'b' while on 'a' means the walk reaches 'c' next. Later deletes find nothing to
        // remove.
        QTest::newRow("the next row deleted") << "People" << "delete next" << QStringList{"a", "c"}
                                              << QStringList{"a", "c"};
    }

    // Adding a row for each row read ends, as the walk sees the rows the table held when it was opened.
    void walkWhileRowsChange()
    {
        QFETCH(QString, table);
        QFETCH(QString, change);
        QFETCH(QStringList, seen);
        QFETCH(QStringList, after);
        // Numbered is created in every case, even when the rows go into People.
        db_->Execute(QStringLiteral("CREATE TABLE Numbered (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE)"));
        int id = 0;
        for (const char* name : {"a", "b", "c"}) {
            id += 10;
            // The rowids 10, 20 and 30 are set explicitly, leaving gaps the gap case can insert
            // into.
            db_->Execute(QStringLiteral("INSERT INTO %1 (rowid, Name) VALUES (?, ?)").arg(table), {id, QString::fromUtf8(name)});
        }

        auto rs = db_->OpenRecordset(table);
        QStringList visited;
        // The limit of 10 visits stops a walk that keeps reaching new rows, so the comparison then
        // fails instead of looping forever.
        for (; !rs->Eof() && visited.size() < 10; rs->MoveNext()) {
            const QString name = rs->Fields("Name").Text();
            visited << name;
            if (change == "add new") {
                rs->AddNew();
                rs->Fields("Name").setValue(name + "+");
                rs->Update();
            } else if (change == "insert") {
                db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES (?)"), {name + "+"});
            } else if (change == "insert into a gap") {
                // visited.size() is 1, 2 and 3 at each step, giving IDs 15, 25 and 35. Each lands
                // just after the row being read, and the walk must still not visit it.
                db_->Execute(QStringLiteral("INSERT INTO Numbered (ID, Name) VALUES (?, ?)"), {visited.size() * 10 + 5, name + "+"});
            } else if (change == "delete next") {
                db_->Execute(QStringLiteral("DELETE FROM People WHERE Name = 'b'"));
            }
        }
        QCOMPARE(visited, seen);
        // At Eof after the walk the recordset reports 100 percent.
        QCOMPARE(rs->PercentPosition(), 100.0);
        // The sorted query shows that the added rows were really stored, even though the walk did
        // not visit them.
        auto sorted = db_->OpenRecordset(QStringLiteral("SELECT Name FROM %1 ORDER BY Name").arg(table));
        QCOMPARE(Column(*sorted, "Name"), after);
        // Going back to the first row walks the same rows again.
        rs->MoveFirst();
        // Even in the cases that added rows, the second walk gives only the original rows.
        QCOMPARE(Column(*rs, "Name"), seen);
    }

    void tablesWithAKeyOfTheirOwn_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("fields");
        // numbered makes ID the rowid; plain keeps the rowid separate from ID.
        const QString numbered = QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE)");
        const QString plain = QStringLiteral("CREATE TABLE T (ID INTEGER, Name TEXT NOT NULL DEFAULT '' COLLATE NOCASE)");
        QTest::newRow("INTEGER PRIMARY KEY, table") << numbered << "T" << QStringList{"ID", "Name"};
        // The statement selects the rowid under an alias. The expected field list still holds only
        // ID and Name.
        QTest::newRow("INTEGER PRIMARY KEY, statement") << numbered << "SELECT rowid AS qm_rowid, * FROM T WHERE ID > ?"
                                                        << QStringList{"ID", "Name"};
        QTest::newRow("no key of its own, table") << plain << "T" << QStringList{"ID", "Name"};
        // The rowid selected by name is left out of Fields() as well.
        QTest::newRow("no key of its own, statement") << plain << "SELECT rowid, * FROM T WHERE ID > ?" << QStringList{"ID", "Name"};
    }

    void tablesWithAKeyOfTheirOwn()
    {
        QFETCH(QString, definition);
        QFETCH(QString, source);
        QFETCH(QStringList, fields);
        db_->Execute(definition);
        db_->Execute(QStringLiteral("INSERT INTO T (ID, Name) VALUES (7, 'seven'), (9, 'nine')"));

        // Only statements containing '?' get the parameter 0. ID > 0 selects both rows.
        auto rs = db_->OpenRecordset(source, source.contains('?') ? QVariantList{0} : QVariantList{});
        QStringList names;
        for (dao::Field& f : rs->Fields())
            names << f.Name();
        QCOMPARE(names, fields);
        QCOMPARE(rs->Fields("ID").Long(), 7LL);
        // The second row, nine, is edited, and its new value is visible on the current row right
        // after Update.
        rs->MoveNext();
        rs->Edit();
        rs->Fields("Name").setValue("NINE");
        rs->Update();
        QCOMPARE(rs->Fields("Name").Text(), QStringLiteral("NINE"));
        rs->AddNew();
        // A new row can set ID itself when ID is the rowid.
        rs->Fields("ID").setValue(11);
        rs->Fields("Name").setValue("eleven");
        rs->Update();

        auto all = db_->OpenRecordset(QStringLiteral("T"));
        // The table order afterwards is seven, the edited NINE, then the added eleven.
        QCOMPARE(Column(*all, "Name"), QStringList({"seven", "NINE", "eleven"}));
    }

    void percentPositionOfStatementsEndingInAComment_data()
    {
        QTest::addColumn<QString>("statement");
        // Each statement ends in a trailing comment, a line break or extra semicolons after the
        // query.
        QTest::newRow("line comment") << "SELECT * FROM People ORDER BY rowid -- stored order";
        QTest::newRow("line comment and semicolon") << "SELECT * FROM People ORDER BY rowid; -- stored order";
        QTest::newRow("line comment then line break") << "SELECT * FROM People -- all\n";
        QTest::newRow("block comment") << "SELECT * FROM People /* all */";
        QTest::newRow("semicolons") << "SELECT * FROM People;;";
    }

    void percentPositionOfStatementsEndingInAComment()
    {
        QFETCH(QString, statement);
        // Two rows give expected percents of 50 and 100.
        db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('a'), ('b')"));
        QList<double> percents;
        // The whole open-and-walk sits inside ErrorOf, so a failure at open or on any move is
        // caught. Its description then appears in the comparison below.
        const AppError e = ErrorOf([&] {
            for (auto rs = db_->OpenRecordset(statement); !rs->Eof(); rs->MoveNext())
                percents << rs->PercentPosition();
        });
        // An empty description means no error was raised.
        QCOMPARE(e.Description, QString());
        QCOMPARE(percents, QList<double>({50.0, 100.0}));
    }

    void fieldsFoundByName_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        // how picks the kind of string passed to Find. expected is the name found, or "" when
        // nothing matches.
        QTest::newRow("literal") << "literal" << "Age";
        QTest::newRow("other case, UTF-16") << "utf16" << "Age";
        QTest::newRow("other case, Latin-1") << "latin1" << "Age";
        // Finding Größe from "GRÖßE" needs case folding beyond ASCII, since Ö must match ö.
        QTest::newRow("non-ASCII, other case, UTF-8") << "utf8" << "Größe";
        QTest::newRow("non-ASCII, other case, UTF-16") << "utf16 non-ascii" << "Größe";
        QTest::newRow("a name that is not there") << "missing" << "";
    }

    void fieldsFoundByName()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        // The non-ASCII column is added so the lookups can be checked outside ASCII.
        db_->Execute(QStringLiteral("ALTER TABLE People ADD COLUMN [Größe] INTEGER"));
        auto rs = db_->OpenRecordset(QStringLiteral("People"));
        // The same text at one address, asked for again after it changed, finds the new name.
        char buffer[8] = "AGE";
        dao::Field* f = nullptr;
        if (how == "literal")
            f = rs->Fields().Find("Age");
        else if (how == "utf16")
            f = rs->Fields().Find(QStringLiteral("aGe"));
        else if (how == "latin1")
            f = rs->Fields().Find(QLatin1StringView(buffer));
        else if (how == "utf8")
            f = rs->Fields().Find(QUtf8StringView("GRÖßE"));
        else if (how == "utf16 non-ascii")
            f = rs->Fields().Find(QStringLiteral("größE"));
        else
            f = rs->Fields().Find("Ages");
        // Find returns a null pointer when no field matches, as "Ages" shows, so the name compared
        // is then "".
        QCOMPARE(f ? f->Name() : QString(), expected);
        // The new text overwrites the buffer in place, and the lookup below is made with the same
        // pointer.
        std::strcpy(buffer, "NOTES");
        QCOMPARE(rs->Fields(QLatin1StringView(buffer)).Name(), QStringLiteral("Notes"));
    }

    void fieldTakenOnceFollowsTheCurrentRow()
    {
        for (const char* name : {"a", "b"})
            db_->Execute(QStringLiteral("INSERT INTO People (Name, Age) VALUES (?, 1)"), {QString::fromUtf8(name)});
        auto rs = db_->OpenRecordset(QStringLiteral("People"));
        // These references are taken once, before the walk, and reused on every row.
        dao::Field& name = rs->Fields("Name");
        dao::Field& age = rs->Fields("Age");
        QStringList seen;
        for (; !rs->Eof(); rs->MoveNext()) {
            rs->Edit();
            // Each row's Age goes from 1 to 2, and the new value is read back through the same
            // reference after Update.
            age.setValue(age.Long() + 1);
            rs->Update();
            seen << name.Text() + age.Text();
        }
        QCOMPARE(seen, QStringList({"a2", "b2"}));
        rs->AddNew();
        // On a new row the held Age reference reads Null.
        QVERIFY(age.IsNull());
        name.setValue("c");
        QCOMPARE(name.Text(), QStringLiteral("c"));
        rs->Update();
        rs->MoveFirst();
        // After MoveFirst the held Name reference reads the first row again.
        QCOMPARE(name.Text(), QStringLiteral("a"));
        rs->Close();
        // Once the recordset is closed, the held reference reports ObjectInvalid.
        QCOMPARE(ErrorNumber([&] { name.Text(); }), dao::Err::ObjectInvalid);
        auto all = db_->OpenRecordset(QStringLiteral("People"));
        // The row added through the references is stored after a and b.
        QCOMPARE(Column(*all, "Name"), QStringList({"a", "b", "c"}));
    }

    void editingRows()
    {
        for (const char* name : {"a", "b", "c"})
            db_->Execute(QStringLiteral("INSERT INTO People (Name, Age) VALUES (?, 1)"), {QString::fromUtf8(name)});
        auto table = db_->OpenRecordset(QStringLiteral("People"));
        // The edit goes to the second row, b. Its new Age is visible on the current row after
        // Update.
        table->MoveNext();
        table->Edit();
        table->Fields("Age").setValue(2);
        table->Update();
        QCOMPARE(table->Fields("Age").Long(), 2LL);

        // 'C' finds the row stored as 'c'. Selecting rowid is what lets this statement's row be
        // edited.
        auto one = db_->OpenRecordset(QStringLiteral("SELECT rowid, * FROM People WHERE Name = ?"), {"C"});
        // The count of 5 shows the selected rowid is not counted among the fields.
        QCOMPARE(one->Fields().Count(), 5);
        one->Edit();
        one->Fields("Notes").setValue("edited");
        one->Update();
        auto all = db_->OpenRecordset(QStringLiteral("People"));
        // Only row c has Notes set; the Null Notes of a and b read as "" through Column.
        QCOMPARE(Column(*all, "Notes"), QStringList({"", "", "edited"}));
        // The recordset is reopened because Column left the previous one at Eof.
        all = db_->OpenRecordset(QStringLiteral("People"));
        QCOMPARE(Column(*all, "Age"), QStringList({"1", "2", "1"}));

        // Without the rowid a statement can add rows but not edit them; an expression can do neither.
        auto noRowid = db_->OpenRecordset(QStringLiteral("SELECT * FROM People"));
        // Without the rowid, Edit reports ReadOnly, but AddNew still works and brings the count to
        // 4.
        QCOMPARE(ErrorNumber([&] { noRowid->Edit(); }), dao::Err::ReadOnly);
        noRowid->AddNew();
        noRowid->Fields("Name").setValue("d");
        noRowid->Update();
        QCOMPARE(CountRows(*db_, "People"), 4);
        auto expression = db_->OpenRecordset(QStringLiteral("SELECT 'Node' AS [Type], * FROM People"));
        // A computed column makes the whole recordset read-only, even for AddNew.
        QCOMPARE(ErrorNumber([&] { expression->AddNew(); }), dao::Err::ReadOnly);
        // table's last Update ended its edit, so another Update or setValue without a new Edit
        // reports UpdateWithoutEdit.
        QCOMPARE(ErrorNumber([&] { table->Update(); }), dao::Err::UpdateWithoutEdit);
        QCOMPARE(ErrorNumber([&] { table->Fields("Age").setValue(3); }), dao::Err::UpdateWithoutEdit);
    }

    void oneStatementPerCall()
    {
        QCOMPARE(ErrorNumber([&] {
                     // Two statements in one call are refused with TextAfterStatement.
                     db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('a'); DELETE FROM People"));
                 }),
                 dao::Err::TextAfterStatement);
        // The count of 0 shows the first statement did not run either.
        QCOMPARE(CountRows(*db_, "People"), 0);
        QCOMPARE(ErrorNumber([&] { db_->Execute(QStringLiteral("SELECT * FROM Nowhere")); }), dao::Err::NoSuchTable);
        // A '?' with no values bound reports TooFewParameters.
        QCOMPARE(ErrorNumber([&] { db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES (?)")); }),
                 dao::Err::TooFewParameters);
    }

    void tableDefinitions()
    {
        dao::TableDefs& defs = db_->TableDefs();
        // Only People, made by init, exists at this point.
        QCOMPARE(defs.Count(), 1);
        // The lookup ignores case but returns the name as it was defined.
        dao::TableDef& people = defs.Item(QStringLiteral("PEOPLE"));
        QCOMPARE(people.Name(), QStringLiteral("People"));
        QCOMPARE(ErrorNumber([&] { defs.Item(QStringLiteral("Nobody")); }), dao::Err::ItemNotFound);

        struct Expect {
            const char* name;
            int type;
            int size;
        };
        // Sizes: Name has the 50 given to it, Long is 4, Yes/No is 1, and Memo and Long Binary
        // report 0.
        const Expect expected[] = {{"Name", dao::dbText, 50}, {"Age", dao::dbLong, 4}, {"Member", dao::dbBoolean, 1},
                                   {"Notes", dao::dbMemo, 0}, {"Photo", dao::dbLongBinary, 0}};
        QCOMPARE(people.Fields().Count(), 5);
        for (const Expect& e : expected) {
            // The fields are looked up by their lower-case names to show that case is ignored.
            dao::Field& f = people.Fields().Item(QString::fromUtf8(e.name).toLower());
            QCOMPARE(f.Name(), QString::fromUtf8(e.name));
            QCOMPARE(f.Type(), e.type);
            QCOMPARE(f.Size(), e.size);
        }

        // A field appended to a table that exists becomes a column of every row.
        db_->Execute(QStringLiteral("INSERT INTO People (Name) VALUES ('x')"));
        // Appending to the definition of an existing table adds the column to that table.
        people.Fields().Append(people.CreateField(QStringLiteral("Alignment"), dao::dbLong));
        people.Fields().Append(people.CreateField(QStringLiteral("Label"), dao::dbText));
        // A field created with a name only, and differing from Label only in case, reports
        // FieldDefinedTwice.
        QCOMPARE(ErrorNumber([&] { people.Fields().Append(people.CreateField(QStringLiteral("label"))); }),
                 dao::Err::FieldDefinedTwice);
        auto rs = db_->OpenRecordset(QStringLiteral("People"));
        // The existing row reads Null in the new Long column.
        QVERIFY(rs->Fields("Alignment").IsNull());
        // Text would raise InvalidUseOfNull on Null, so the new text column holds empty text on
        // the existing row.
        QCOMPARE(rs->Fields("Label").Text(), QString());
        // The recordset is closed before the table definitions change.
        rs->Close();

        auto other = db_->CreateTableDef(QStringLiteral("Template"));
        other->Fields().Append(other->CreateField(QStringLiteral("MAP"), dao::dbLongBinary));
        defs.Append(std::move(other));
        QStringList names;
        // Iterating the collection gives the definitions in the order they were appended.
        for (dao::TableDef* def : defs)
            names << def->Name();
        QCOMPARE(names, QStringList({"People", "Template"}));
        auto none = db_->CreateTableDef(QStringLiteral("Empty"));
        // A definition without any fields is refused with NoFieldDefined.
        QCOMPARE(ErrorNumber([&] { defs.Append(std::move(none)); }), dao::Err::NoFieldDefined);
        // Delete ignores case, and afterwards Find returns a null pointer for the deleted name.
        defs.Delete(QStringLiteral("template"));
        QCOMPARE(defs.Count(), 1);
        QVERIFY(!defs.Find(QStringLiteral("Template")));
    }
};

QM_TEST_MAIN(TestDaoRecordsets)
#include "test_dao_recordsets.moc"
