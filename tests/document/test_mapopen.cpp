// Asking for a map file, opening one, refusing what is no map, and bringing older files up to
// the present layout.
#include "CanvasModel.h"
#include "NamedPipe.h"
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
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>

#include <fcntl.h>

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
    // otherwise wait for a writer; opened to write, it would read the pipe as a damaged file.
    void aFileSwappedInWhileOpeningIsRefusedAtOnce_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("a map") << false;
        QTest::newRow("read only, as a template") << true;
    }
    void aFileSwappedInWhileOpeningIsRefusedAtOnce()
    {
        QFETCH(bool, readOnly);
        const QString path = dir_.filePath(QStringLiteral("swapped-%1.qmm").arg(readOnly));
        const QString other = path + QStringLiteral("-pipe");
        CreateBlankMap(path);
        NamedPipe pipe({other, path});
        QVERIFY(pipe.made());
        const QByteArray a = QFile::encodeName(path), b = QFile::encodeName(other);
        std::atomic<bool> done{false};
        std::thread swapper([&] {
            while (!done)
                ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
        });
        qint64 longest = 0;
        QStringList refused;
        for (int i = 0; i < 300; ++i) {
            QElapsedTimer clock;
            clock.start();
            const AppError e = ErrorOf([&] {
                QString opened = path;
                if (readOnly)
                    dao::OpenDatabase(opened, true).reset();
                else
                    OpenMapDatabase(opened, false).reset();
            });
            longest = std::max(longest, clock.elapsed());
            // A pipe found by the check is no database; one swapped in after it is named.
            if (e.Number && !(e.Number == dao::Err::NotADatabase && readOnly)
                && !(e.Number == dao::Err::CannotOpen && e.Description.contains("replaced while it was being opened")))
                refused << e.Description;
        }
        done = true;
        swapper.join();
        if (!QFileInfo(path).isFile())
            QCOMPARE(::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE), 0);
        QVERIFY2(longest < 1000, qPrintable(QStringLiteral("%1 ms").arg(longest)));
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join('\n')));
        QString again = path;
        QVERIFY(OpenMapDatabase(again, false));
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
