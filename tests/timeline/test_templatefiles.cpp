// Template databases: writing them from a canvas file and an icon, reading their fields back,
// and telling a flat template from everything else.
#include "FailureHelpers.h"
#include "TemplateTestKit.h"
#include "TestMain.h"
#include "AppFolder.h"
#include "CanvasPictures.h"
#include "dbutils.h"
#include "vocabulary.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

// Each test writes its files into one QTemporaryDir that lives as long as the test object, so file
// names differ from test to test.
class TestTemplateFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    // Recorded prompts are cleared before each test, so the empty-prompt check in the
    // flat-template test sees only its own row.
    void init() { TestUi().clear(); }

    // Each field holds its file byte for byte, and reads back into an identical file.
    void fieldsHoldTheFilesAsTheyStand()
    {
        kit::CanvasFile(path("slice.canvas"), QStringLiteral("Kick-off"));
        kit::IconFile(path("slice.ico"), Qt::darkGreen);
        const QByteArray canvas = kit::Bytes(path("slice.canvas"));
        const QByteArray icon = kit::Bytes(path("slice.ico"));
        // CreateTemplate takes the canvas file, the icon file and the target database, in that
        // order.
        CreateTemplate(path("slice.canvas"), path("slice.ico"), path("Plan.qmt"));

        {
            auto db = dao::OpenDatabase(path("Plan.qmt"), true);
            // The database must hold exactly one table, Template, with exactly two long-binary
            // fields: MAP first, then IMAGE.
            QCOMPARE(db->TableDefs().Count(), 1);
            dao::TableDef& table = db->TableDefs().Item(QStringLiteral("Template"));
            QCOMPARE(table.Fields().Count(), 2);
            QCOMPARE(table.Fields().Item(0).Name(), QStringLiteral("MAP"));
            QCOMPARE(table.Fields().Item(0).Type(), int(dao::dbLongBinary));
            QCOMPARE(table.Fields().Item(1).Name(), QStringLiteral("IMAGE"));
            QCOMPARE(table.Fields().Item(1).Type(), int(dao::dbLongBinary));
            auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM [Template]"));
            // Field sizes equal the source file sizes. MoveNext then Eof proves there is a single
            // row.
            QCOMPARE(rs->Fields("MAP").FieldSize(), canvas.size());
            QCOMPARE(rs->Fields("IMAGE").FieldSize(), icon.size());
            rs->MoveNext();
            QVERIFY(rs->Eof());
        }
        // ReadTemplateBlob writes one named field out to a file, which must match its source byte
        // for byte.
        ReadTemplateBlob(path("Plan.qmt"), QStringLiteral("MAP"), path("map.out"));
        ReadTemplateBlob(path("Plan.qmt"), QStringLiteral("IMAGE"), path("image.out"));
        QCOMPARE(kit::Bytes(path("map.out")), canvas);
        QCOMPARE(kit::Bytes(path("image.out")), icon);
    }

    // A template written over another leaves nothing of the old row; one that fails part-way
    // (a source file gone) leaves the old template as it was, and no file of its own beside it.
    void writingOverATemplateReplacesItWhole()
    {
        // Two writes go to the same path, and reading back yields only the second slice's text.
        kit::TemplateDB(path("Over.qmt"), QStringLiteral("Old"));
        kit::TemplateDB(path("Over.qmt"), QStringLiteral("New"));
        ReadTemplateBlob(path("Over.qmt"), QStringLiteral("MAP"), path("over.out"));
        QCOMPARE(kit::NodeTexts(path("over.out")), QStringList{"New"});
        // The file is snapshotted before a write that is meant to fail.
        const QByteArray before = kit::Bytes(path("Over.qmt"));

        kit::CanvasFile(path("other.canvas"), QStringLiteral("Other"));
        // ErrorOf captures the AppError thrown. The missing icon gives FileNotFound, the
        // description names the path, and Source ends with CRLF then the function name.
        const AppError e = ErrorOf([&] { CreateTemplate(path("other.canvas"), path("gone.ico"), path("Over.qmt")); });
        QCOMPARE(e.Number, ErrNo::FileNotFound);
        QVERIFY(e.Description.contains(path("gone.ico")));
        QVERIFY(e.Source.endsWith(QStringLiteral("\r\nCreateTemplate")));
        QCOMPARE(kit::Bytes(path("Over.qmt")), before);
        // The pattern, with hidden files included, must find only the template itself, so no side
        // file is left behind.
        QCOMPARE(QDir(dir_.path()).entryList({"*Over.qmt*"}, QDir::Files | QDir::Hidden), QStringList{"Over.qmt"});
    }

    void writingIntoAMissingFolderFails()
    {
        kit::CanvasFile(path("a.canvas"), QStringLiteral("A"));
        kit::IconFile(path("a.ico"), Qt::blue);
        // A target in a folder that does not exist fails with PathNotFound, and the folder is not
        // created.
        const AppError e = ErrorOf([&] { CreateTemplate(path("a.canvas"), path("a.ico"), path("nowhere/A.qmt")); });
        QCOMPARE(e.Number, ErrNo::PathNotFound);
        QVERIFY(!QFileInfo::exists(path("nowhere")));
    }

    // An empty path makes the database in the application folder and hands its path back.
    void emptyPathMakesTheDefaultDatabase()
    {
        kit::ScopedAppDir app;
        QString target;
        // target starts empty, so CreateTemplateDB fills it with QmTemplate.mdb in the scoped
        // application folder. The database it makes has a Template table and no rows.
        CreateTemplateDB(target);
        QCOMPARE(target, app.path(QStringLiteral("QmTemplate.mdb")));
        auto db = dao::OpenDatabase(target, true);
        QVERIFY(TableExistsDB(*db, QStringLiteral("Template")));
        QVERIFY(db->OpenRecordset(QStringLiteral("SELECT * FROM [Template]"))->Eof());
    }

    // Readers take the first row alone, leave the file as it was, and a table without a row
    // fails with the error of a missing current record.
    void readersTakeTheFirstRow()
    {
        kit::TemplateDB(path("Rows.qmt"), QStringLiteral("First"));
        {
            auto db = dao::OpenDatabase(path("Rows.qmt"));
            // A second row is inserted directly, so the reader must return the first row's map,
            // "First", and leave the file's bytes unchanged.
            db->Execute(QStringLiteral("INSERT INTO [Template] (MAP, IMAGE) VALUES (?, ?)"),
                        {QByteArray("second map"), QByteArray("second image")});
        }
        const QByteArray before = kit::Bytes(path("Rows.qmt"));
        ReadTemplateBlob(path("Rows.qmt"), QStringLiteral("MAP"), path("rows.out"));
        QCOMPARE(kit::NodeTexts(path("rows.out")), QStringList{"First"});
        QCOMPARE(kit::Bytes(path("Rows.qmt")), before);

        QString empty = path("Empty.qmt");
        // A database made by CreateTemplateDB has no row, so reading from it must throw with
        // Source ending in ReadTemplateBlob.
        CreateTemplateDB(empty);
        const AppError e = ErrorOf([&] { ReadTemplateBlob(empty, QStringLiteral("MAP"), path("empty.out")); });
        QCOMPARE(e.Number, 3021L);
        QVERIFY(e.Source.endsWith(QStringLiteral("\r\nReadTemplateBlob")));
    }

    void onlyCanvasFilesAreFlatTemplates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("flat");
        QTest::newRow("canvas file") << "canvas" << true;
        // Every kind is named with the .qmt extension, so only the file's content, or the lack of
        // a file, decides. Only a canvas file counts as flat.
        QTest::newRow("template database") << "database" << false;
        QTest::newRow("text file") << "text" << false;
        QTest::newRow("empty file") << "empty" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("missing") << "missing" << false;
    }

    void onlyCanvasFilesAreFlatTemplates()
    {
        QFETCH(QString, kind);
        QFETCH(bool, flat);
        const QString file = path(kind + QStringLiteral(".qmt"));
        if (kind == QLatin1String("canvas"))
            kit::CanvasFile(file, QStringLiteral("Flat"));
        else if (kind == QLatin1String("database"))
            kit::TemplateDB(file, QStringLiteral("Database"));
        else if (kind == QLatin1String("text"))
            kit::WriteBytes(file, "Just some words.\r\n");
        else if (kind == QLatin1String("empty"))
            kit::WriteBytes(file, {});
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir(dir_.path()).mkdir(kind + QStringLiteral(".qmt")));
        // No kind may raise a prompt while being tested.
        QCOMPARE(TestTemplateFile(file), flat);
        QVERIFY(TestUi().prompts.isEmpty());
    }

    void templateExtensionIgnoresCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isTemplate");
        // The extension matches in any case but needs its dot: "Planqmt" and "Plan" fail.
        QTest::newRow("lower case") << "Plan.qmt" << true;
        QTest::newRow("upper case") << "PLAN.QMT" << true;
        QTest::newRow("mixed case") << "Plan.QmT" << true;
        QTest::newRow("other extension") << "Plan.qmc" << false;
        QTest::newRow("extension in the name only") << "Planqmt" << false;
        QTest::newRow("no extension") << "Plan" << false;
    }

    void templateExtensionIgnoresCase()
    {
        QFETCH(QString, name);
        QFETCH(bool, isTemplate);
        QCOMPARE(HasTemplateExtension(name), isTemplate);
    }

    // The templates that ship: each a template database whose slice loads and whose picture is an
    // icon, or a flat template; a picture of each slice is left in the build folder to be looked at.
    void shippedTemplatesLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("flat");
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("links");
        // Each row gives the path under Templates, whether the file is flat, and the node and link
        // counts its slice must load with.
        QTest::newRow("flowchart") << "Flowchart.qmt" << false << 5 << 5;
        QTest::newRow("mind map") << "Mind Map.qmt" << false << 7 << 6;
        QTest::newRow("brainstorm") << "Brainstorm.qmt" << true << 6 << 0;
        QTest::newRow("organisation chart") << "Business/Organisation Chart.qmt" << false << 10 << 9;
        QTest::newRow("SWOT analysis") << "Business/SWOT Analysis.qmt" << false << 4 << 0;
    }

    void shippedTemplatesLoad()
    {
        QFETCH(QString, name);
        QFETCH(bool, flat);
        QFETCH(int, nodes);
        QFETCH(int, links);
        const QString file = AppFile(QStringLiteral("Templates")) + QLatin1Char('/') + name;
        QCOMPARE(TestTemplateFile(file), flat);
        QString slice = file;
        // A database template has its MAP extracted to a .canvas file and its IMAGE to
        // shipped.ico, which QImageReader must detect as "ico". A flat template is loaded as it
        // stands.
        if (!flat) {
            // baseName stops at the first dot and drops the folder, so "Business/Organisation
            // Chart.qmt" gives "Organisation Chart.canvas".
            slice = path(QFileInfo(name).baseName() + QStringLiteral(".canvas"));
            ReadTemplateBlob(file, QStringLiteral("MAP"), slice);
            ReadTemplateBlob(file, QStringLiteral("IMAGE"), path(QStringLiteral("shipped.ico")));
            QCOMPARE(QImageReader(path(QStringLiteral("shipped.ico"))).format(), QByteArray("ico"));
        }
        CanvasModel canvas;
        canvas.LoadFile(slice);
        QCOMPARE(canvas.nodeCount(), nodes);
        QCOMPARE(canvas.linkCount(), links);
        // The picture is saved as, for example, "shipped-Flowchart.png" in the test build folder.
        QVERIFY(CanvasPictureImage(canvas).save(QStringLiteral(QM_TEST_BINARY_DIR "/shipped-") + QFileInfo(name).baseName()
                                                + QStringLiteral(".png")));
    }

    // Qt Test runs initTestCase before every test wherever it is declared. It sets the extension
    // that the file names and HasTemplateExtension checks here depend on.
    void initTestCase() { sTemplateExt = QStringLiteral("qmt"); }
};

QM_TEST_MAIN(TestTemplateFiles)
#include "test_templatefiles.moc"
