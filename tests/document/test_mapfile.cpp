// The map file: its tables, the fonts and pictures tables, the database utilities, file fields
// and compaction.
#include "AppError.h"
#include "TestMain.h"
#include "blankmap.h"
#include "dao.h"
#include "daotest.h"
#include "dbutils.h"
#include "fontspictures.h"
#include "keys.h"
#include "mapschema.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// "Arial 10 B": a face name, a size and any of B, I, U, S for the styles.
Font FontOf(const QString& text)
{
    // Splits on single spaces; the last part is taken as styles only when there are more than two
    // parts and it does not start with a digit, so "Courier New 12 BIUS" gives name "Courier New",
    // size 12 and all four styles, while "Arial 10" keeps both parts as name and size.
    QStringList parts = text.split(' ');
    Font f;
    QString styles;
    if (parts.size() > 2 && !parts.last().front().isDigit())
        styles = parts.takeLast();
    f.Size = parts.takeLast().toDouble();
    f.Name = parts.join(' ');
    f.Bold = styles.contains('B');
    f.Italic = styles.contains('I');
    f.Underline = styles.contains('U');
    f.Strikethrough = styles.contains('S');
    return f;
}

QString TextOf(const Font& f)
{
    // The inverse of FontOf for the test rows: styles go in the fixed order B, I, U, S and are
    // added after a space only when one is set, and the size is printed by QString::arg(double),
    // so 10 gives "Arial 10" and 8.25 gives "Tahoma 8.25".
    QString styles = QString(f.Bold ? "B" : "") + (f.Italic ? "I" : "") + (f.Underline ? "U" : "") + (f.Strikethrough ? "S" : "");
    return QStringLiteral("%1 %2%3").arg(f.Name).arg(f.Size).arg(styles.isEmpty() ? QString() : ' ' + styles);
}

QImage Sample()
{
    // A small RGB32 picture with a coloured block, so a lossless round trip through PNG can be
    // compared with it pixel for pixel in pictureFileBytes.
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(2, 2, 5, 3, QColor(200, 30, 40));
    return image;
}

QByteArray Encoded(const QImage& image, const char* format)
{
    // Encodes the image into memory through a QBuffer in the named Qt format, so each test row
    // gets real file bytes without touching the disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray PictureBytesOf(const QString& kind)
{
    // Turns a test row's kind into bytes: "none" is empty, "garbage" is the PNG signature followed
    // by plain text, "svg" is inline markup, and any other kind is passed to Qt as an image format
    // name for Sample().
    if (kind == "none")
        return {};
    if (kind == "garbage")
        return QByteArray("\x89PNG\r\n\x1a\n but nothing after the signature", 40);
    if (kind == "svg")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="red"/></svg>)";
    return Encoded(Sample(), kind.toLatin1().constData());
}

// A new map in the folder holding that many nodes, zOrder 0, 1, 2... in stored order.
QString MapWithNodes(const QTemporaryDir& folder, const QString& name, int nodes)
{
    const QString map = folder.filePath(name);
    CreateBlankMap(map);
    auto db = dao::OpenDatabase(map);
    // One transaction around all the inserts, committed before the handle closes at return.
    dao::Transaction tx(*db);
    // Each description holds 200 copies of one letter, cycling a to z, so the rows fill many
    // pages; zOrder equals the loop index, which the compaction tests use to pick and check the
    // survivors.
    for (int i = 0; i < nodes; ++i)
        db->Execute("INSERT INTO [Nodes] ([Key], [Description], [zOrder]) VALUES (?, ?, ?)",
                    {GetGUID(), QString(200, QChar('a' + i % 26)), i});
    tx.Commit();
    return map;
}

QStringList Entries(const QString& folder)
{
    // Every entry, hidden ones included and sorted by name, so a test sees any file left beside
    // the map or the output, such as a temporary copy.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Each test function and data row gets its own blank map: init opens a new numbered copy into db_
// and cleanup closes it, so no test sees another's rows.
class TestMapFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<dao::Database> db_;
    int n_ = 0;

    QString NewMap()
    {
        // The counter only grows, giving map1.qmm, map2.qmm and so on inside the one temporary
        // folder.
        const QString path = dir_.filePath(QStringLiteral("map%1.qmm").arg(++n_));
        CreateBlankMap(path);
        return path;
    }

private slots:
    void init() { db_ = dao::OpenDatabase(NewMap()); }
    void cleanup() { db_.reset(); }

    void blankMapHoldsTheElevenTables()
    {
        // Opens BlankMapPath directly rather than a copy; the table list must match in its stored
        // order.
        auto db = dao::OpenDatabase(BlankMapPath());
        QStringList names;
        for (dao::TableDef* def : db->TableDefs())
            names << def->Name();
        QCOMPARE(names, QStringList({"Settings", "Slices", "Nodes", "Links", "LinkPoints", "Groups", "Levels", "Hyperlinks",
                                     "Attachments", "Fonts", "Pictures"}));
        auto stamps = db->OpenRecordset(QStringLiteral("SELECT application_id AS a, user_version AS v FROM "
                                                       "pragma_application_id, pragma_user_version"));
        QCOMPARE(stamps->Fields("a").Long(), 0x514D4150LL); // "QMAP"
        QCOMPARE(stamps->Fields("v").Long(), 1LL);
        // Groups and Levels are left out of the empty check; a new map holds five Levels rows, as
        // compactionThatFailsLeavesTheMapAsItWas counts.
        for (const char* table : {"Settings", "Slices", "Nodes", "Links", "LinkPoints", "Hyperlinks", "Attachments",
                                  "Fonts", "Pictures"})
            QCOMPARE(CountRows(*db, table), 0);
    }

    void columnsInTheirOrder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        // Column names are separated by single spaces, in declared order and spelled as stored, so
        // Nodes has zOrder while Links has Zorder.
        QTest::newRow("Settings") << "Settings" << "Author CreateTime Modified ModifyTime";
        QTest::newRow("Slices") << "Slices" << "Index Text BackColor Picture GridLines Timeline IncMissing xZoom yZoom";
        QTest::newRow("Nodes") << "Nodes"
                               << "Key Top Left Height Width Shape ShapeOrientation DrawStyle DrawWidth xTextMargin "
                                  "yTextMargin TextPos Shadow PicturePos Slice Description Font BorderColor FillColor "
                                  "ForeColor Hidden Selectable Picture Tag Group Level Marked AutoSize Event Transparent "
                                  "zOrder Alignment";
        QTest::newRow("Links") << "Links"
                               << "Key KeySource KeyDest Style ArrowSource ArrowDest ArrowMiddle ArrowSizeSource "
                                  "ArrowSizeDest ArrowSizeMiddle DrawStyle DrawWidth JumpStyle Slice Text Font ForeColor "
                                  "LineColor Hidden Selectable Rigid Oriented Marked Zorder";
        QTest::newRow("LinkPoints") << "LinkPoints" << "Index Link X Y";
        QTest::newRow("Groups") << "Groups" << "Group Selected";
        QTest::newRow("Levels") << "Levels" << "Level Selected Colour";
        QTest::newRow("Hyperlinks") << "Hyperlinks" << "NodeKey Filename Slice Node";
        QTest::newRow("Attachments") << "Attachments" << "Key NodeKey Filename Embed Data";
        QTest::newRow("Fonts") << "Fonts" << "Key Name Size Bold Italic Underline Strike";
        QTest::newRow("Pictures") << "Pictures" << "Key Picture";
    }

    void columnsInTheirOrder()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        QStringList names;
        for (dao::Field& f : db_->TableDefs().Item(table).Fields())
            names << f.Name();
        QCOMPARE(names.join(' '), columns);

        // A row given nothing: texts are empty, never NULL, and compare without regard to case;
        // Yes/No columns are No.
        db_->Execute(QStringLiteral("DELETE FROM %1").arg(dao::QuoteName(table)));
        // The table was emptied just above, so this default row is its only one, each UPDATE below
        // touches only it and the COUNT must be exactly 1.
        db_->Execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(dao::QuoteName(table)));
        for (dao::Field& f : db_->TableDefs().Item(table).Fields()) {
            const QString column = dao::QuoteName(f.Name());
            auto rs = db_->OpenRecordset(QStringLiteral("SELECT %1 AS v FROM %2").arg(column, dao::QuoteName(table)));
            // Text columns: the default reads empty, and a value stored as "Mixed Case" is found
            // by "mIXED cASE"; Yes/No columns must read false; other types are not checked here.
            if (dao::IsTextType(f.Type())) {
                QCOMPARE(rs->Fields("v").Text(), QString());
                rs->Close();
                db_->Execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(dao::QuoteName(table), column), {"Mixed Case"});
                auto found = db_->OpenRecordset(
                    QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2 = ?").arg(dao::QuoteName(table), column), {"mIXED cASE"});
                QVERIFY2(found->Fields("n").Long() == 1, qPrintable(f.Name()));
            } else if (f.Type() == dao::dbBoolean) {
                QCOMPARE(rs->Fields("v").Bool(), false);
            }
        }
        // The Key column's declared size is 38; the load tests reject a node key of 39 characters.
        QCOMPARE(db_->TableDefs().Item("Nodes").Fields().Item("Key").Size(), 38);
        QCOMPARE(db_->TableDefs().Item("Attachments").Fields().Item("Data").Type(), int(dao::dbLongBinary));
    }

    void fonts_data()
    {
        // Each row lists the fonts saved in turn, the number of Fonts rows that must result and
        // the text that the first key loads back as.
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("two nodes and a link in one font share a row")
            << QStringList{"Arial 10 B", "Arial 10 B", "Arial 10 B"} << 1 << "Arial 10 B";
        QTest::newRow("not bold is another font") << QStringList{"Arial 10 B", "Arial 10"} << 2 << "Arial 10 B";
        QTest::newRow("names match without regard to case") << QStringList{"Arial 10", "ARIAL 10"} << 1 << "Arial 10";
        QTest::newRow("8.25 points stays 8.25") << QStringList{"Tahoma 8.25"} << 1 << "Tahoma 8.25";
        // 10.12344 and 10.1234 share one row and load as 10.1234, so sizes are stored and compared
        // at four decimals.
        QTest::newRow("sizes kept to four decimals") << QStringList{"Arial 10.12344", "Arial 10.1234"} << 1 << "Arial 10.1234";
        QTest::newRow("every style") << QStringList{"Courier New 12 BIUS"} << 1 << "Courier New 12 BIUS";
        QTest::newRow("underline and strikethrough differ") << QStringList{"Arial 9 U", "Arial 9 S"} << 2 << "Arial 9 U";
    }

    void fonts()
    {
        QFETCH(QStringList, saved);
        QFETCH(int, rows);
        QFETCH(QString, loaded);
        QStringList keys;
        for (const QString& text : saved) {
            Font f = FontOf(text);
            // Saving (third argument true) returns the key of an equal existing row or of a new
            // one; each key must pass CheckGUID.
            keys << LocateFont(*db_, f, true, QString());
            QVERIFY(CheckGUID(keys.last()));
        }
        QCOMPARE(CountRows(*db_, "Fonts"), rows);
        // Loading (false) fills the font from the key and returns an empty string; starting from
        // Symbol 30 with every style set proves each field is overwritten, not merely left alone.
        Font back = FontOf("Symbol 30 BIUS");
        QCOMPARE(LocateFont(*db_, back, false, keys.first()), QString());
        QCOMPARE(TextOf(back), loaded);

        // A key that names no row gives the default font.
        QCOMPARE(LocateFont(*db_, back, false, GetGUID()), QString());
        QCOMPARE(back, Font());
    }

    void pictures_data()
    {
        // kind picks the bytes, copies how often they are saved, rows the Pictures rows expected
        // afterwards, and loads whether a load gives the bytes back.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("loads");
        QTest::newRow("PNG file bytes kept") << "png" << 1 << 1 << true;
        QTest::newRow("JPEG file bytes kept") << "jpeg" << 1 << 1 << true;
        QTest::newRow("BMP file bytes kept") << "bmp" << 1 << 1 << true;
        QTest::newRow("SVG file bytes kept") << "svg" << 1 << 1 << true;
        // Unlike fonts, equal picture bytes are not shared: three saves make three rows under
        // three keys.
        QTest::newRow("one picture on three nodes: three rows") << "png" << 3 << 3 << true;
        QTest::newRow("no picture: no key, no row") << "none" << 2 << 0 << false;
        QTest::newRow("bytes no decoder reads load as no picture") << "garbage" << 1 << 1 << false;
    }

    void pictures()
    {
        QFETCH(QString, kind);
        QFETCH(int, copies);
        QFETCH(int, rows);
        QFETCH(bool, loads);
        const QByteArray bytes = PictureBytesOf(kind);
        QStringList keys;
        for (int i = 0; i < copies; ++i) {
            QByteArray picture = bytes;
            // Saving with an empty key adds a row and returns its key; the bytes passed in must
            // come back unchanged.
            keys << LocatePicture(*db_, QString(), picture, true);
            QCOMPARE(picture, bytes);
        }
        QCOMPARE(CountRows(*db_, "Pictures"), rows);
        // With no picture every save returns the empty key, so the set of keys has one member
        // although there are no rows.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), rows ? rows : 1);
        for (const QString& key : keys) {
            // A non-empty buffer shows whether a load overwrote it; an empty key must leave it as
            // it was and return the empty key.
            QByteArray picture = "left over from the previous node";
            const QString found = LocatePicture(*db_, key, picture, false);
            QCOMPARE(found, key);
            if (key.isEmpty()) {
                QCOMPARE(picture, QByteArray("left over from the previous node"));
                continue;
            }
            // Bytes no decoder reads are kept as a row but load as an empty array; readable ones
            // come back byte for byte and decode.
            QCOMPARE(picture, loads ? bytes : QByteArray());
            if (loads)
                QVERIFY(!QImage::fromData(picture).isNull());
        }
        // A key that names no row leaves the picture as it was.
        QByteArray untouched = "kept";
        QCOMPARE(LocatePicture(*db_, GetGUID(), untouched, false), QString());
        QCOMPARE(untouched, QByteArray("kept"));
    }

    void pictureFileBytes_data()
    {
        // file names the bytes taken from the picture's file, image whether a decoded image goes
        // with them, and kept the expected outcome.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a file Qt reads keeps its bytes") << "jpeg" << true << "file";
        QTest::newRow("a file no decoder reads: the image as PNG") << "garbage" << true << "png";
        QTest::newRow("an image without a file: PNG") << "none" << true << "png";
        QTest::newRow("neither: no picture") << "garbage" << false << "none";
    }

    void pictureFileBytes()
    {
        QFETCH(QString, file);
        QFETCH(bool, image);
        QFETCH(QString, kept);
        // PictureFileBytes prefers the file's bytes when Qt reads them, falls back to the image
        // encoded as PNG, and gives nothing when there is neither.
        const QByteArray bytes = PictureFileBytes(PictureBytesOf(file), image ? Sample() : QImage());
        if (kept == "file")
            QCOMPARE(bytes, PictureBytesOf(file));
        else if (kept == "none")
            QVERIFY(bytes.isEmpty());
        else {
            QVERIFY(bytes.startsWith("\x89PNG"));
            // PNG is lossless, so the decoded result converted back to RGB32 must equal Sample
            // exactly.
            QCOMPARE(QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32), Sample());
        }
    }

    void schemaProbes()
    {
        // Names match without regard to case but in full: alignment and XZOOM are found, while the
        // shorter Align and Node are not.
        dao::TableDef& nodes = db_->TableDefs().Item("Nodes");
        QVERIFY(FieldExists(nodes, "alignment"));
        QVERIFY(!FieldExists(nodes, "Align"));
        auto rs = db_->OpenRecordset("SELECT * FROM [Slices]");
        QVERIFY(FieldExists(*rs, "XZOOM"));
        QVERIFY(TableExistsDB(*db_, "nodes"));
        QVERIFY(!TableExistsDB(*db_, "Node"));

        // A null recordset counts as empty, as does one open on an empty table.
        QVERIFY(RsIsEmpty(nullptr));
        QVERIFY(RsIsEmpty(rs.get()));
        db_->Execute("INSERT INTO [Slices] ([Index], [Text]) VALUES (0, 'One')");
        rs = db_->OpenRecordset("SELECT * FROM [Slices]");
        // Still not empty after MoveNext past the only row: the check asks whether the recordset
        // has rows, not where it stands.
        QVERIFY(!RsIsEmpty(rs.get()));
        rs->MoveNext();
        QVERIFY(!RsIsEmpty(rs.get()));
    }

    void addFieldAddsWhatIsMissingOnly()
    {
        // An older file without the column, as the upgrade meets it.
        db_->Execute("ALTER TABLE [Nodes] DROP COLUMN [Alignment]");
        // A row that exists before the column comes back, so the UPDATE below has something to
        // set.
        db_->Execute("INSERT INTO [Nodes] ([Key]) VALUES ('{A}')");
        // The table and column names differ in case between the two calls; the second call finds
        // the column and adds nothing.
        AddField(*db_, "nodes", "Alignment", dao::dbLong);
        AddField(*db_, "Nodes", "ALIGNMENT", dao::dbLong);
        db_->Execute("UPDATE [Nodes] SET [Alignment]=7", dao::dbFailOnError);
        auto rs = db_->OpenRecordset("Nodes");
        QCOMPARE(rs->Fields("Alignment").Long(), 7LL);
        // 32 is the full Nodes column count listed in columnsInTheirOrder, so exactly one
        // Alignment column was added back.
        QCOMPARE(rs->Fields().Count(), 32);
        // An unknown table raises ItemNotFound, with AddField appended to the error's Source after
        // CR LF.
        const AppError e = ErrorOf([&] { AddField(*db_, "Nowhere", "X", dao::dbLong); });
        QCOMPARE(e.Number, dao::Err::ItemNotFound);
        QVERIFY(e.Source.endsWith("\r\nAddField"));
    }

    void fileFieldRoundTrip_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("0 bytes") << 0;
        QTest::newRow("3 bytes") << 3;
        // One byte over a mebibyte, for data well beyond any small buffer.
        QTest::newRow("1 MB") << 1024 * 1024 + 1;
    }

    void fileFieldRoundTrip()
    {
        QFETCH(int, size);
        QByteArray bytes(size, Qt::Uninitialized);
        // A repeating byte pattern, so misplaced or dropped bytes show in the comparison.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + 3);
        const QString in = dir_.filePath("in.bin"), out = dir_.filePath("out.bin");
        QVERIFY(WriteBytes(in, bytes));
        // The output starts 100 bytes longer than the data, so the size check below proves the
        // file is cut to the stored length and not just overwritten in place.
        QVERIFY(WriteBytes(out, QByteArray(size + 100, 'x'))); // longer than what replaces it
        auto rs = db_->OpenRecordset("Attachments");
        rs->AddNew();
        rs->Fields("Embed").setValue(true);
        ReadFileIntoField(in, rs->Fields("Data"));
        rs->Update();
        // Reopening reads back the stored value rather than the pending edit.
        rs = db_->OpenRecordset("Attachments");
        // Even 0 bytes store a non-null value.
        QVERIFY(!rs->Fields("Data").IsNull());
        WriteFileFromField(out, rs->Fields("Data"));
        QCOMPARE(ReadBytes(out), bytes);
        QCOMPARE(QFileInfo(out).size(), qint64(size));
    }

    void fileFieldErrorsNameTheirProcedure()
    {
        auto rs = db_->OpenRecordset("Attachments");
        rs->AddNew();
        // A missing source file raises FileNotFound, with the procedure's name after CR LF in
        // Source.
        AppError e = ErrorOf([&] { ReadFileIntoField(dir_.filePath("no such file"), rs->Fields("Data")); });
        QCOMPARE(e.Number, ErrNo::FileNotFound);
        QVERIFY(e.Source.endsWith("\r\nReadFileIntoField"));
        // Abandons the row AddNew opened, so the table holds only the one row inserted next.
        rs->CancelUpdate();
        db_->Execute("INSERT INTO [Attachments] ([Data]) VALUES (?)", {QByteArray("abc")});
        rs = db_->OpenRecordset("Attachments");
        // Writing into a folder that does not exist raises PathNotFound.
        e = ErrorOf([&] { WriteFileFromField(dir_.filePath("no folder/out.bin"), rs->Fields("Data")); });
        QCOMPARE(e.Number, ErrNo::PathNotFound);
        QVERIFY(e.Source.endsWith("\r\nWriteFileFromField"));
    }

    void fileFieldOnAFullDiskLeavesTheOldFile()
    {
        db_->Execute("INSERT INTO [Attachments] ([Data]) VALUES (?)", {QByteArray(64 * 1024, 'd')});
        QTemporaryDir folder;
        const QString out = folder.filePath("out.bin");
        QVERIFY(WriteBytes(out, "old"));
        auto rs = db_->OpenRecordset("Attachments");
        AppError e;
        // The file size limit is 4096 bytes while the stored data is 64 KiB, so the write fails
        // part-way.
        WithFileSizeLimit(4096, [&] { e = ErrorOf([&] { WriteFileFromField(out, rs->Fields("Data")); }); });
        QCOMPARE(e.Number, ErrNo::PathFileAccess);
        QVERIFY(e.Source.endsWith("\r\nWriteFileFromField"));
        // The old content survives and nothing else is left in the folder.
        QCOMPARE(ReadBytes(out), QByteArray("old"));
        QCOMPARE(Entries(folder.path()), QStringList{"out.bin"});
    }

    void compactionReplacesTheMap_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the map's own path") << false;
        QTest::newRow("a link to the map") << true;
    }

    void compactionReplacesTheMap()
    {
        QFETCH(bool, throughLink);
        QTemporaryDir folder;
        // 3000 nodes with long descriptions; deleting all but zOrder 7, 107, ..., 2907 leaves 30
        // rows and mostly free pages.
        const QString map = MapWithNodes(folder, "Big Map.qmm", 3000);
        // The handle from OpenDatabase lives only to the end of this statement, so the map is
        // closed again before compaction.
        dao::OpenDatabase(map)->Execute("DELETE FROM [Nodes] WHERE [zOrder] % 100 <> 7");
        // Owner read and write only; the check after compaction expects the map to keep this mode.
        QFile::setPermissions(map, QFile::ReadOwner | QFile::WriteOwner);
        QString path = map;
        if (throughLink) {
            path = folder.filePath("link.qmm");
            // Compacting through a symbolic link must rewrite its target and leave the link a
            // link.
            QVERIFY(QFile::link(map, path));
        }
        const qint64 before = QFileInfo(map).size();
        const QStringList entries = Entries(folder.path());

        CompactDb(path);

        // With 30 of 3000 rows left, the compacted file must be under a quarter of its old size.
        QVERIFY(QFileInfo(map).size() < before / 4);
        // No temporary or backup file stays behind in the folder.
        QCOMPARE(Entries(folder.path()), entries);
        QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
        QCOMPARE(QFile::permissions(map) & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        auto db = dao::OpenDatabase(map);
        QList<qint64> order, expected;
        for (auto rs = db->OpenRecordset("Nodes"); !rs->Eof(); rs->MoveNext())
            order << rs->Fields("zOrder").Long();
        // The survivors must read back in stored order: 7, 107, ..., 2907.
        for (int i = 7; i < 3000; i += 100)
            expected << i;
        QCOMPARE(order, expected);
    }

    void compactionThatFailsLeavesTheMapAsItWas_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("a damaged page stops the copy") << "damaged";
        QTest::newRow("the disk fills up during the copy") << "full";
    }

    void compactionThatFailsLeavesTheMapAsItWas()
    {
        QFETCH(QString, failure);
        QTemporaryDir folder;
        const QString map = MapWithNodes(folder, "map.qmm", 3000);
        // The map's bytes as they were, for the byte-for-byte check after the failed compaction.
        QByteArray bytes = ReadBytes(map);
        if (failure == "damaged") {
            // A page deep in the file: the file opens, and the compacted copy fails part-way.
            bytes.replace(bytes.size() - 5 * 4096, 4096, QByteArray(4096, '\x5A'));
            QVERIFY(WriteBytes(map, bytes));
        }
        const QStringList entries = Entries(folder.path());

        // The limit is a third of the map's size, so the compacted copy cannot be finished;
        // CompactDb is called without ErrorOf, so the failure must not throw out of the test.
        if (failure == "full")
            WithFileSizeLimit(rlim_t(bytes.size() / 3), [&] { CompactDb(map); });
        else
            CompactDb(map);

        // The map is untouched, no partial copy remains, and it still opens with its five Levels
        // rows.
        QCOMPARE(ReadBytes(map), bytes);
        QCOMPARE(Entries(folder.path()), entries);
        QCOMPARE(CountRows(*dao::OpenDatabase(map), "Levels"), 5);
    }
};

QM_TEST_MAIN(TestMapFile)
#include "test_mapfile.moc"
