// Importing another map: every source slice becomes a new slice at the end, under new keys,
// without a question; the source stays as it was; a failure keeps what was imported before it.
#include "AppError.h"
#include "MapImport.h"
#include "MapTestKit.h"
#include "TestMain.h"
#include "files.h"
#include "mapload.h"
#include "mapsave.h"
#include "test_csvexchange_kit.h"
#include "timelinenodes.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

namespace {

QStringList TempFiles() { return QDir(TempPath()).entryList({"*.TMP"}, QDir::Files); }

QSet<QString> Keys(const QList<CanvasModel*>& canvases)
{
    QSet<QString> keys;
    for (CanvasModel* c : canvases) {
        for (CanvasNode* n : c->Nodes())
            keys.insert(n->Key());
        for (CanvasLink* l : c->links())
            keys.insert(l->Key());
    }
    keys.remove(QString());
    return keys;
}

} // namespace

class TestMapImport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString source;

private slots:
    // The source: an empty slice, a slice with a shown month node and a dated node, and a slice
    // with a node in two groups and on a level and a node with a hyperlink.
    void initTestCase()
    {
        SetExchangeWords();
        QVERIFY(dir.isValid());
        HeadlessWindow w;
        w.AddCanvas();
        w.AddCanvas();
        w.tabs.setTabCount(3);
        w.tabs.captions = QStringList{"Empty", "Timeline", QString::fromUtf8("Grouped, \"Ü\"")};
        CanvasModel& timeline = *w.canvases[1];
        QVERIFY(LocateTimelineNode(timeline, "January 2026", true, nullptr));
        CanvasNode* dated = AddExchangeNode(timeline, "dated", 500, 2500);
        SetTag(*dated, "THEDATE", "15 January 2026");
        QVERIFY(LocateTimelineNode(timeline, "15 January 2026", true, dated));
        CanvasModel& grouped = *w.canvases[2];
        CanvasNode* g = AddExchangeNode(grouped, "two groups", 100, 100);
        SetTag(*g, "GROUP", w.document.Groups().KeyForGroupName("Ideas,Tasks"));
        SetTag(*g, "LEVEL", w.document.Levels().KeyForLevelName("Important"));
        CanvasNode* linked = AddExchangeNode(grouped, "linked", 2000, 100);
        g->OutLinks().Add(linked)->setKey(GetGUID());
        auto hyperlink = w.document.Hyperlinks().add(linked->Key());
        hyperlink->Node = linked->Key();
        hyperlink->Slice = 2;
        SetTag(*linked, "HYPER", "Yes");
        source = dir.filePath("source.qmap");
        w.document.setDatabase(source);
        QVERIFY(DoSave(w));
    }
    void init() { TestUi().clear(); }

    // The source's slices come at the end, in order, under their captions, the last one current;
    // run into a fresh window, into the window that shows the source (a second copy), and twice.
    void slicesComeAtTheEnd_data()
    {
        QTest::addColumn<bool>("showsSource");
        QTest::addColumn<int>("times");
        QTest::newRow("into another window") << false << 1;
        QTest::newRow("into the window that shows it") << true << 1;
        QTest::newRow("twice") << false << 2;
    }
    void slicesComeAtTheEnd()
    {
        QFETCH(bool, showsSource);
        QFETCH(int, times);
        HeadlessWindow w;
        const QString own = dir.filePath("own.qmap");
        if (showsSource) {
            w.document.setDatabase(source);
            QVERIFY(DoLoad(w));
        } else {
            AddExchangeNode(*w.canvases[0], "own", 0, 0);
            w.document.setDatabase(own);
            QVERIFY(DoSave(w));
        }
        const QString path = w.document.Database();
        w.caption = "Own caption";
        // The window has just selected the new, empty tab: its timeline view is off then.
        w.timelineChecked = false;
        const QByteArray sourceHash = FileHash(source);
        const int before = w.CanvasCount();
        const int hyperlinks = int(w.document.Hyperlinks().count());
        QSet<QString> keysBefore = Keys(w.canvases);
        bool busyMeanwhile = true;
        w.onStatus = [&](const QString& text) {
            if (text.startsWith("Importing "))
                busyMeanwhile = busyMeanwhile && w.busy;
        };
        for (int i = 0; i < times; ++i) {
            DoImportMap(w, source);
            const QList<CanvasModel*> added = w.canvases.mid(before + 3 * i, 3);
            const QSet<QString> keys = Keys(added);
            QVERIFY(!keys.isEmpty());
            QVERIFY(!keys.intersects(keysBefore));
            keysBefore += keys;
        }

        QVERIFY(TestUi().prompts.isEmpty());
        QVERIFY(busyMeanwhile);
        QVERIFY(!w.busy);
        QCOMPARE(w.CanvasCount(), before + 3 * times);
        QCOMPARE(w.tabs.TabCount(), w.CanvasCount());
        const QStringList imported{"Empty", "Timeline", QString::fromUtf8("Grouped, \"Ü\"")};
        QCOMPARE(w.tabs.captions.mid(before), times == 1 ? imported : imported + imported);
        QCOMPARE(w.currentTab, w.CanvasCount() - 1);
        QCOMPARE(w.canvases[before]->Nodes().Count(), 0);

        CanvasModel& timeline = *w.canvases[before + 1];
        const ItemList<CanvasNode> months = LocateTimelineNodes(timeline);
        QCOMPARE(months.Count(), 1);
        QVERIFY(months.at(0)->Hidden());

        CanvasModel& grouped = *w.canvases[before + 2];
        CanvasNode* g = grouped.Nodes().at(0);
        QCOMPARE(g->Description(), QString("two groups"));
        QCOMPARE(GetTag(*g, "GROUP"), w.document.Groups().Item(1)->Key);
        QCOMPARE(GetTag(*g, "LEVEL"), w.document.Levels().Item(1)->Key);
        QCOMPARE(GetTag(*grouped.Nodes().at(1), "GROUP"), QString());
        QCOMPARE(grouped.links().Count(), 1);
        // Hyperlinks stay with the source's document.
        QCOMPARE(int(w.document.Hyperlinks().count()), hyperlinks);

        QVERIFY(w.document.Dirty);
        QCOMPARE(w.document.Database(), path);
        QCOMPARE(w.caption, QString("Own caption"));
        QCOMPARE(w.recentFiles.value(0), source);
        QCOMPARE(FileHash(source), sourceHash);
        QCOMPARE(TempFiles(), QStringList());
        QCOMPARE(w.statusTexts.last(), QString());
        QVERIFY(w.statusTexts.contains("Preparing for import..."));
        QVERIFY(w.statusTexts.contains(QString::fromUtf8("Importing Grouped, \"Ü\"...")));
    }

    // An error at the second slice keeps the first slice's import, and leaves no temporary file
    // and no busy window.
    void failureKeepsWhatCameBefore()
    {
        HeadlessWindow w;
        w.onStatus = [](const QString& text) {
            if (text == "Importing Timeline...")
                throw AppError{7, "Canvas", "Out of memory"};
        };
        try {
            DoImportMap(w, source);
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY2(e.Source.endsWith("DoImportMap"), qPrintable(e.Source));
        }
        QCOMPARE(w.CanvasCount(), 2);
        QCOMPARE(w.tabs.captions, QStringList({"Map 1", "Empty"}));
        // The slice that came in is a change to the map.
        QVERIFY(w.document.Dirty);
        QVERIFY(!w.busy);
        QCOMPARE(TempFiles(), QStringList());
    }

    // A file that is no map of this program is refused before anything is added, and left as it was.
    void refusedSourceAddsNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("sql");
        QTest::newRow("another program's database") << "foreign.db" << QByteArray("CREATE TABLE t (a);");
        QTest::newRow("a newer map") << "newer.qmap" << QByteArray("PRAGMA user_version = 99;");
        QTest::newRow("no file") << "missing.qmap" << QByteArray();
    }
    void refusedSourceAddsNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, sql);
        const QString path = dir.filePath(name);
        if (name == "foreign.db") {
            auto db = dao::CreateDatabase(path);
            db->Execute(QString::fromUtf8(sql));
            db->Close();
        } else if (!sql.isEmpty()) {
            QFile::remove(path);
            QVERIFY(QFile::copy(source, path));
            ExecuteOn(path, QString::fromUtf8(sql));
        }
        const QByteArray hash = FileHash(path);
        HeadlessWindow w;
        QVERIFY_THROWS_EXCEPTION(AppError, DoImportMap(w, path));
        QCOMPARE(w.CanvasCount(), 1);
        QCOMPARE(w.tabs.TabCount(), 1);
        QVERIFY(!w.document.Dirty);
        QCOMPARE(FileHash(path), hash);
        QCOMPARE(TempFiles(), QStringList());
    }
};

QM_TEST_MAIN(TestMapImport)
#include "test_mapimport.moc"
