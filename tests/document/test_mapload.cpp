// Loading a map file into a window: slices, nodes, links and their points, the drawing order,
// groups, levels and hyperlinks, the canvas-file branch, the resource guard and bad input.
#include "CanvasModel.h"
#include "HeadlessWindow.h"
#include "MapTestKit.h"
#include "ScopedAppDir.h"
#include "TestMain.h"
#include "daotest.h"
#include "defaultnodes.h"
#include "maperrors.h"
#include "mapload.h"
#include "tags.h"
#include "vocabulary.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Node descriptions in creation order, by index; DrawnTexts gives the drawing order with links
// included, which drawingOrderAsStored shows can differ.
QStringList NodeTexts(CanvasModel& c)
{
    QStringList out;
    for (int i = 0; i < c.nodeCount(); ++i)
        out << c.nodeAt(i)->Description();
    return out;
}

QList<QPointF> Points(std::initializer_list<int> positions)
{
    // Position i stands for the point (10(i + 1), 10(i + 1)), the same values linkPoints stores;
    // position 2 gives (30, 30).
    QList<QPointF> out;
    for (int i : positions)
        out << QPointF(10 * (i + 1), 10 * (i + 1));
    return out;
}

} // namespace

// dir_ holds every map a test makes; n_ numbers both the hand-made maps and the files of
// whatIsNoMapIsReported, so no name repeats.
class TestMapLoad : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    int n_ = 0;

    QString HandMade()
    {
        // The tests below expect this map to hold two slices: One with nodes A and B joined by
        // link AB, and Two with node C.
        const QString path = dir_.filePath(QStringLiteral("hand%1.qmm").arg(++n_));
        MakeHandMadeMap(path);
        return path;
    }

    // Loads path into the window; the error it raised (Number 0 when none) and its result.
    AppError Load(HeadlessWindow& w, const QString& path, bool* result = nullptr)
    {
        // DoLoad takes only the window, so the path goes on the document first; when DoLoad
        // throws, *result is left as the caller set it.
        w.document.setDatabase(path);
        return ErrorOf([&] {
            const bool r = DoLoad(w);
            if (result)
                *result = r;
        });
    }

private slots:
    void initTestCase()
    {
        // Fixed vocabulary words, so captions and messages can be compared with literal text such
        // as "Quillmere - name".
        sTitle = QStringLiteral("Quillmere");
        sMapWord = QStringLiteral("Map");
        sFlatWord = QStringLiteral("Canvas");
        sMemoryText = QStringLiteral("Not enough memory to go on.");
    }
    void init()
    {
        // Clears the recorded prompts and answers and sets the memory probe to 35, below the
        // guard's 80.
        TestUi().clear();
        TestUi().memoryLoad = 35;
    }

    void loadsEverySliceIntoItsCanvasAndTab()
    {
        HeadlessWindow w;
        const QString path = HandMade();
        QList<bool> busy;
        // Records the busy flag at every status text, so the test can show the window stays busy
        // for the whole load.
        w.onStatus = [&](const QString&) { busy << w.busy; };
        bool result = false;
        QCOMPARE(Load(w, path, &result).Number, 0L);
        QVERIFY(result);

        QCOMPARE(w.canvases.size(), 2);
        QCOMPARE(w.tabs.captions, QStringList({"One", "Two"}));
        QCOMPARE(w.currentTab, 0);
        QCOMPARE(w.caption, QString("Quillmere - " + QFileInfo(path).fileName()));
        QCOMPARE(w.document.Database(), path);
        QVERIFY(!w.document.Dirty);
        QCOMPARE(w.recentFiles, QStringList({path}));
        // value() defaults to true here, so only an explicitly unchecked snap grid passes.
        QCOMPARE(w.menuChecks.value("mnuViewSnapGrid", true), false);
        // Levels and Groups load once for the map, then Nodes and Links once per slice, then
        // Hyperlinks and Attachments; an empty text clears the status at the end.
        QCOMPARE(w.statusTexts.mid(0, 6), QStringList({"Loading Levels...", "Loading Groups...", "Loading Nodes...",
                                                       "Loading Links...", "Loading Nodes...", "Loading Links..."}));
        QCOMPARE(w.statusTexts.mid(6), QStringList({"Loading Hyperlinks...", "Loading Attachments...", ""}));
        QCOMPARE(w.progressValues.last(), 0);
        QVERIFY(!busy.contains(false));
        QVERIFY(!w.busy);

        CanvasModel& one = *w.canvases[0];
        QCOMPARE(DrawnTexts(one), QStringList({"A", "AB", "B"}));
        QCOMPARE(DrawnTexts(*w.canvases[1]), QStringList({"C"}));
        CanvasNode* a = one.Nodes().Item("A");
        QCOMPARE(a->bounds(), QRectF(200, 100, 800, 500));
        QCOMPARE(a->Font().Name, QString("Arial"));
        QCOMPARE(a->Font().Size, 10.0);
        QVERIFY(a->Font().Bold);
        QCOMPARE(one.Nodes().Item("B")->Font(), Font());
        CanvasLink* ab = one.linkAt(0);
        // The stored link key is not kept on the canvas link, which comes back with an empty key
        // and neither end locked.
        QCOMPARE(ab->Key(), QString());
        QVERIFY(!ab->PointLockA() && !ab->PointLockB());
        QCOMPARE(ab->Points(), Points({0, 1, 2, 3}));
        QVERIFY(ab->Font().Bold);
        // The slice's Timeline and IncMissing columns come back in the canvas tag as TM_ALIGN and
        // MISSING, as slicesCarryTheirSettingsAndHyperlinksTheirTabs shows with other values.
        QCOMPARE(one.Tag(), QString("|TM_ALIGN=0|MISSING=False"));
        QCOMPARE(one.xZoom(), 100);
        // A load leaves no undo history and no selection on any canvas.
        for (CanvasModel* c : w.canvases) {
            QCOMPARE(c->undoStack()->count(), 0);
            QVERIFY(c->SelNodes().list().isEmpty() && c->SelLinks().list().isEmpty());
        }
        // The combos are filled once for the whole map, not once per slice.
        QCOMPARE(w.loadCombos, 1);
        QVERIFY(w.refreshes >= 1);
        QVERIFY(w.menuBarDraws >= 1);
    }

    // Every slice's canvas takes the look for new nodes of the default node file and the grid
    // look, as a canvas set up on its own does, without the files' marker nodes; the files are
    // read once for the whole map.
    void everySliceTakesTheDefaultNodeLook()
    {
        ScopedAppDir app({"template.tpl"});
        {
            // Builds the default node file: one hidden marker node whose shape, fill and font are
            // the look to apply.
            CanvasModel file;
            CanvasNode* n = file.Nodes().Add(0, 0, 1200, 800);
            n->setDescription(QStringLiteral("TEMPLATE NODE"));
            n->setHidden(true);
            n->setShape(3);
            n->setFillColor(RGB(1, 2, 3));
            Font font;
            font.Name = QStringLiteral("Courier New");
            font.setSize(14);
            n->setFont(font);
            file.SaveFile(app.path(QStringLiteral("Template.nd")));
        }
        CanvasModel setUp;
        // The reference is a canvas set up on its own through LoadDefaults; each loaded canvas
        // must match it.
        LoadDefaults(setUp);
        QCOMPARE(setUp.DefaultFillColor(), RGB(1, 2, 3));
        HeadlessWindow w;
        QCOMPARE(Load(w, HandMade()).Number, 0L);
        QCOMPARE(w.canvases.size(), 2);
        for (CanvasModel* c : w.canvases) {
            QCOMPARE(c->DefaultShape(), 3);
            QCOMPARE(c->DefaultFillColor(), RGB(1, 2, 3));
            QCOMPARE(c->DefaultFont(), setUp.DefaultFont());
            QCOMPARE(c->StyleOption(), setUp.StyleOption());
            QCOMPARE(c->ColorOption(), setUp.ColorOption());
            QVERIFY(!NodeTexts(*c).contains(QStringLiteral("TEMPLATE NODE")));
            // A node made now takes that look, and so does its link.
            CanvasNode* a = c->Nodes().Add(0, 0, 10, 10);
            QCOMPARE(a->FillColor(), RGB(1, 2, 3));
            QCOMPARE(c->AddLink(a, c->Nodes().Add(20, 20, 10, 10))->Font(), setUp.DefaultFont());
        }
        // The default files are read once for the whole map, not once per slice.
        QCOMPARE(w.loadDefaults, 1);
    }

    // Nothing of the map the window showed before stays behind to be saved into this one.
    void loadingReplacesWhatTheWindowShowed()
    {
        HeadlessWindow w;
        // Five canvases and tabs, counting the one a new window already has, each with an old node
        // and tag, plus an old hyperlink and attachment.
        for (int i = 0; i < 4; ++i)
            w.AddCanvas();
        w.tabs.setTabCount(5);
        for (CanvasModel* c : w.canvases) {
            c->Nodes().Add(0, 0, 10, 10)->setDescription("old");
            c->setTag("|TM_ALIGN=3|OLD=1");
        }
        w.document.Hyperlinks().add("old");
        w.document.Attachments().add()->Filename = "old.txt";
        QCOMPARE(Load(w, HandMade()).Number, 0L);
        // Only the map's two slices remain, with the map's own nodes and tag and no hyperlinks or
        // attachments.
        QCOMPARE(w.canvases.size(), 2);
        QCOMPARE(w.tabs.TabCount(), 2);
        QCOMPARE(NodeTexts(*w.canvases[0]), QStringList({"A", "B"}));
        QCOMPARE(w.canvases[0]->Tag(), QString("|TM_ALIGN=0|MISSING=False"));
        QCOMPARE(w.document.Hyperlinks().count(), 0);
        QCOMPARE(w.document.Attachments().count(), 0);
    }

    void drawingOrderAsStored_data()
    {
        QTest::addColumn<QString>("statements");
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<QStringList>("drawn");
        // statements run on the file before loading; created is the order nodes are made in, drawn
        // the drawing order that places the link among the nodes.
        QTest::newRow("as made") << "" << QStringList({"A", "B"}) << QStringList({"A", "AB", "B"});
        // Nodes are made in order of their zOrder, and the link, whose column is spelled Zorder,
        // takes its place among them by its own value.
        QTest::newRow("link at the back") << "UPDATE Links SET Zorder=0; UPDATE Nodes SET zOrder=1 WHERE Key='A'"
                                          << QStringList({"A", "B"}) << QStringList({"AB", "A", "B"});
        QTest::newRow("nodes swapped, link in front")
            << "UPDATE Nodes SET zOrder=1 WHERE Key='A'; UPDATE Nodes SET zOrder=0 WHERE Key='B'; UPDATE Links SET Zorder=2"
            << QStringList({"B", "A"}) << QStringList({"B", "A", "AB"});
    }
    void drawingOrderAsStored()
    {
        QFETCH(QString, statements);
        QFETCH(QStringList, created);
        QFETCH(QStringList, drawn);
        const QString path = HandMade();
        // An empty statement list leaves the map as made.
        ExecuteOn(path, statements);
        HeadlessWindow w;
        QCOMPARE(Load(w, path).Number, 0L);
        QCOMPARE(NodeTexts(*w.canvases[0]), created);
        QCOMPARE(DrawnTexts(*w.canvases[0]), drawn);
    }

    // The stored points of a link are written into the points a new link has (its two ends) by
    // position; a stored position beyond them is appended until every stored position exists.
    void linkPoints_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<QList<QPointF>>("expected"); // QPointF() stands for the new link's own end
        QTest::newRow("ends and two bends") << QList<int>{0, 1, 2, 3} << Points({0, 1, 2, 3});
        QTest::newRow("three points") << QList<int>{0, 1, 2} << Points({0, 1, 2});
        QTest::newRow("ends only") << QList<int>{0, 1} << Points({0, 1});
        QTest::newRow("stored out of order") << QList<int>{3, 1, 0, 2} << Points({0, 1, 2, 3});
        // Position 2 is appended after the two ends, so position 1 keeps the new link's second
        // end.
        QTest::newRow("gap: the end stays between") << QList<int>{0, 2} << QList<QPointF>{Points({0})[0], QPointF(), Points({2})[0]};
        // Positions 3 and 4 are appended on the way to position 5 and, as expected here, hold
        // position 5's point (60, 60).
        QTest::newRow("gap beyond the ends") << QList<int>{0, 1, 2, 5} << Points({0, 1, 2, 5, 5, 5});
        // With no stored points both of the new link's own ends stay.
        QTest::newRow("no points") << QList<int>{} << QList<QPointF>{QPointF(-1, -1), QPointF()};
    }
    void linkPoints()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QList<QPointF>, expected);
        const QString path = HandMade();
        {
            auto db = dao::OpenDatabase(path);
            db->Execute("DELETE FROM LinkPoints");
            // Each stored point at position i has X and Y of 10(i + 1), matching Points().
            for (int i : stored)
                InsertRow(*db, "LinkPoints", {{"Index", i}, {"Link", "AB"}, {"X", 10 * (i + 1)}, {"Y", 10 * (i + 1)}});
        }
        // The points a new link between the two nodes has.
        CanvasModel c;
        // A throwaway canvas yields the ends a new link has; the markers in expected are replaced
        // by them, QPointF() by the second end and (-1, -1) by the first.
        CanvasNode* a = c.Nodes().Add(200, 100, 800, 500);
        CanvasNode* b = c.Nodes().Add(200, 100, 800, 500);
        const QList<QPointF> own = a->OutLinks().Add(b)->Points();
        for (int i = 0; i < expected.size(); ++i)
            if (expected[i] == QPointF())
                expected[i] = own[1];
            else if (expected[i] == QPointF(-1, -1))
                expected[i] = own[0];

        HeadlessWindow w;
        QCOMPARE(Load(w, path).Number, 0L);
        QCOMPARE(w.canvases[0]->linkAt(0)->Points(), expected);
    }

    void groupsAndLevelsFromNames_data()
    {
        QTest::addColumn<QString>("statements");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("level");
        // Group names are separated by commas; names the map does not know are dropped, and one
        // differing only in case is not matched; a level matches by its exact name, even one that
        // looks like a number.
        QTest::newRow("two groups") << "UPDATE Nodes SET [Group]='Tasks,General' WHERE Key='A'" << "Tasks,General" << "";
        QTest::newRow("one of two known") << "UPDATE Nodes SET [Group]='Gone,Ideas' WHERE Key='A'" << "Ideas" << "";
        QTest::newRow("no group") << "UPDATE Nodes SET [Group]=NULL WHERE Key='A'" << "" << "";
        QTest::newRow("name with another case") << "UPDATE Nodes SET [Group]='tasks' WHERE Key='A'" << "" << "";
        QTest::newRow("level by name") << "UPDATE Nodes SET [Level]='Urgent' WHERE Key='A'" << "" << "Urgent";
        QTest::newRow("level that is a number")
            << "INSERT INTO Levels (Level, Selected, Colour) VALUES ('2', 0, 255); UPDATE Nodes SET [Level]='2' WHERE Key='A'"
            << "" << "2";
        QTest::newRow("unknown level") << "UPDATE Nodes SET [Level]='Someday' WHERE Key='A'" << "" << "";
    }
    void groupsAndLevelsFromNames()
    {
        QFETCH(QString, statements);
        QFETCH(QString, groups);
        QFETCH(QString, level);
        const QString path = HandMade();
        // The stored entries hold the keys of the run that saved the map; the others stay.
        ExecuteOn(path, "UPDATE Nodes SET [Tag]='|GROUP={OLD}|HYPER=Yes|LEVEL={OLD}' WHERE Key='A';" + statements);
        HeadlessWindow w;
        QCOMPARE(Load(w, path).Number, 0L);
        CanvasNode* a = w.canvases[0]->Nodes().Item("A");
        // The GROUP key must resolve to names this run knows, so a key left from the earlier run
        // would give no name.
        QCOMPARE(w.document.Groups().GroupNameForKey(GetTag(*a, "GROUP")), groups);
        // No group leaves an empty GROUP entry rather than a key with no names behind it.
        QCOMPARE(GetTag(*a, "GROUP").isEmpty(), groups.isEmpty());
        QCOMPARE(w.document.Levels().LevelNameForKey(GetTag(*a, "LEVEL")), level);
        QCOMPARE(GetTag(*a, "HYPER"), QString("Yes"));
        // The GROUP entry stays first in the tag.
        QVERIFY(a->Tag().startsWith("|GROUP="));
    }

    void slicesCarryTheirSettingsAndHyperlinksTheirTabs()
    {
        const QString path = HandMade();
        // Slice Index 1 is the second tab; Hyperlinks number slices from 1, so Slice 2 in this map
        // points at the second tab, while Slice 7 is beyond the two slices.
        ExecuteOn(path, "UPDATE Slices SET Timeline=2, IncMissing=0, xZoom=150, yZoom=150, GridLines=1, BackColor=255 "
                        "WHERE [Index]=1;"
                        "INSERT INTO Hyperlinks (NodeKey, Filename, Slice, Node) VALUES ('A', '', 2, 'C');"
                        "INSERT INTO Hyperlinks (NodeKey, Filename, Slice, Node) VALUES ('B', '/maps/other.qmm', 0, '');"
                        "INSERT INTO Hyperlinks (NodeKey, Filename, Slice, Node) VALUES ('C', '', 7, '')");
        HeadlessWindow w;
        QCOMPARE(Load(w, path).Number, 0L);
        CanvasModel& two = *w.canvases[1];
        QCOMPARE(two.Tag(), QString("|TM_ALIGN=2|MISSING=False"));
        QCOMPARE(two.xZoom(), 150);
        QCOMPARE(two.yZoom(), 150);
        QVERIFY(two.GridLines());
        // BackColor 255 comes back as OleColor(255).
        QCOMPARE(two.BackColor(), OleColor(255));
        auto& links = w.document.Hyperlinks();
        QCOMPARE(links.count(), 3);
        // A link within this map gets the key of its target tab; a link to another file keeps its
        // raw Slice and gets no key, as does one to a slice out of range.
        QCOMPARE(links["A"]->SliceKey, w.tabs.TabKey(1));
        QCOMPARE(links["A"]->DestNode, QString("C"));
        QCOMPARE(links["B"]->Slice, short(0));
        QCOMPARE(links["B"]->Map, QString("/maps/other.qmm"));
        QCOMPARE(links["B"]->SliceKey, QString());
        QCOMPARE(links["C"]->SliceKey, QString());
    }

    void aRecoveryFileIsOffered_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("slice1");
        // The answer to the single prompt decides which content the second slice keeps.
        QTest::newRow("no: the recovery file") << int(MsgBoxResult::No) << QStringList({"Recovered"});
        QTest::newRow("yes: as stored") << int(MsgBoxResult::Yes) << QStringList({"C"});
    }
    void aRecoveryFileIsOffered()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, slice1);
        const QString path = HandMade();
        CanvasModel recovered;
        recovered.Nodes().Add(0, 0, 10, 10)->setDescription("Recovered");
        // A recovery canvas beside the map, named after it with 1.qmr added; the second slice is
        // the one it offers to replace.
        recovered.SaveFile(path + "1.qmr");
        int tabAtPrompt = -1;
        TestUi().msgBoxAnswers << answer;
        HeadlessWindow w;
        // Notes the current tab when hyperlinks start loading, provided exactly one prompt has
        // been shown by then; otherwise -2.
        w.onStatus = [&](const QString& s) {
            if (s == "Loading Hyperlinks..." && tabAtPrompt < 0)
                tabAtPrompt = TestUi().promptsOf("MsgBox").size() == 1 ? w.currentTab : -2;
        };
        QCOMPARE(Load(w, path).Number, 0L);
        const auto asked = TestUi().promptsOf("MsgBox");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].text, QString("Does this look right?"));
        QCOMPARE(asked[0].title, QString("Quillmere"));
        QCOMPARE(asked[0].style, MsgBoxStyle::YesNo);
        QCOMPARE(tabAtPrompt, 1);
        QCOMPARE(NodeTexts(*w.canvases[1]), slice1);
        QCOMPARE(NodeTexts(*w.canvases[0]), QStringList({"A", "B"}));
        // The recovery file is kept whatever the answer.
        QVERIFY(QFile::exists(path + "1.qmr"));
    }

    void aCanvasFileLoadsIntoAnUntitledWindow()
    {
        HeadlessWindow w;
        // Three canvases and tabs with an old node, caption and dirty flag, to show what a canvas
        // file replaces and what it leaves.
        w.AddCanvas();
        w.AddCanvas();
        w.tabs.setTabCount(3);
        w.canvases[0]->Nodes().Add(0, 0, 10, 10)->setDescription("old");
        w.caption = "Quillmere - old.qmm";
        w.document.Dirty = true;
        CanvasModel file;
        file.Nodes().Add(0, 0, 10, 10)->setDescription("from the file");
        const QString path = dir_.filePath("slice.qmc");
        file.SaveFile(path);
        bool result = true;
        QCOMPARE(Load(w, path, &result).Number, 0L);
        // Loading a canvas file returns false although it raises no error.
        QVERIFY(!result);
        QCOMPARE(w.canvases.size(), 1);
        QCOMPARE(w.tabs.TabCount(), 1);
        QCOMPARE(NodeTexts(*w.canvases[0]), QStringList({"from the file"}));
        QCOMPARE(w.canvases[0]->undoStack()->count(), 0);
        // No database path is set; the caption and Dirty stay as they were.
        QCOMPARE(w.document.Database(), QString());
        QCOMPARE(w.caption, QString("Quillmere - old.qmm"));
        QVERIFY(w.document.Dirty);
    }

    // A file that is neither is reported, naming it; another program's database is refused.
    void whatIsNoMapIsReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<long>("error");
        QTest::newRow("text") << QByteArray("some words\r\n") << MapErr::NotAMapOrCanvas;
        QTest::newRow("empty") << QByteArray() << MapErr::NotAMapOrCanvas;
        QTest::newRow("another program's database") << QByteArray("sqlite") << MapErr::NotAMapDatabase;
    }
    void whatIsNoMapIsReported()
    {
        QFETCH(QByteArray, content);
        QFETCH(long, error);
        // The "sqlite" row builds a real database with an unrelated table instead of writing the
        // bytes.
        const QString path = dir_.filePath(QStringLiteral("other%1.qmm").arg(++n_));
        if (content == "sqlite")
            dao::CreateDatabase(path)->Execute("CREATE TABLE T (A INTEGER)");
        else
            QVERIFY(WriteBytes(path, content));
        // The hash before and after shows the load writes nothing to the file.
        const QByteArray before = FileHash(path);
        HeadlessWindow w;
        w.canvases[0]->Nodes().Add(0, 0, 10, 10);
        const AppError e = Load(w, path);
        QCOMPARE(e.Number, error);
        QVERIFY2(e.Description.contains(path), qPrintable(e.Description));
        QVERIFY(e.Source.endsWith("DoLoad"));
        QCOMPARE(w.document.Database(), QString());
        // The window's existing node stays: nothing is cleared for a file that is refused.
        QCOMPARE(w.canvases[0]->nodeCount(), 1);
        QCOMPARE(FileHash(path), before);
    }

    // The guard reads the probe at the first check of the load and at the first check after each
    // beat of the clock (before a slice or a node): at 80 or more the load stops, says so, and
    // leaves what it read in an untitled window.
    void resourceGuard_data()
    {
        QTest::addColumn<int>("load");
        QTest::addColumn<QString>("risesAt"); // the status text after which the probe reads 80
        QTest::addColumn<int>("slices");
        QTest::addColumn<QStringList>("first"); // the nodes of the first canvas afterwards
        QTest::newRow("79") << 79 << "" << 2 << QStringList({"A", "B"});
        QTest::newRow("80 before the first slice") << 80 << "" << 1 << QStringList({"old"});
        QTest::newRow("81") << 81 << "" << 1 << QStringList({"old"});
        // Rises once the first slice starts loading nodes: that canvas stays, but empty.
        QTest::newRow("80 before the first node") << 35 << "Loading Nodes..." << 1 << QStringList();
        // Rises once the first slice's links start loading: the second slice is never made.
        QTest::newRow("80 after the first slice") << 35 << "Loading Links..." << 1 << QStringList({"A", "B"});
    }
    void resourceGuard()
    {
        QFETCH(int, load);
        QFETCH(QString, risesAt);
        QFETCH(int, slices);
        QFETCH(QStringList, first);
        TestUi().memoryLoad = load;
        HeadlessWindow w;
        w.canvases[0]->Nodes().Add(0, 0, 10, 10)->setDescription("old");
        // When risesAt appears, the probe goes to 80 and the clock moves 1000 ahead, so the next
        // check reads it.
        w.onStatus = [&](const QString& s) {
            if (s == risesAt) {
                TestUi().memoryLoad = 80;
                TestUi().tickCount += 1000;
            }
        };
        const QString path = HandMade();
        bool result = false;
        QCOMPARE(Load(w, path, &result).Number, 0L);
        QCOMPARE(w.canvases.size(), slices);
        // The load stops when the probe starts at 80 or more or rises during the load.
        const bool stopped = load >= 80 || !risesAt.isEmpty();
        QCOMPARE(result, !stopped);
        QCOMPARE(w.document.Database(), stopped ? QString() : path);
        const auto boxes = TestUi().promptsOf("MsgBox");
        QCOMPARE(boxes.size(), stopped ? 1 : 0);
        // A stop shows the memory message in an OK box, clears progress and status, redraws the
        // menu bar and leaves the window untitled.
        if (stopped) {
            QCOMPARE(boxes[0].text, sMemoryText);
            QCOMPARE(boxes[0].style, MsgBoxStyle::OKOnly);
            QCOMPARE(w.progressValues.last(), 0);
            QCOMPARE(w.statusTexts.last(), QString());
            QVERIFY(w.menuBarDraws >= 1);
            QVERIFY(w.caption.isEmpty());
        }
        QCOMPARE(NodeTexts(*w.canvases[0]), first);
    }

    void aNullInARequiredColumnEndsTheLoad()
    {
        const QString path = HandMade();
        // Index 1 is the second slice, stored as row 2, which the description must name along with
        // the file, table and column.
        ExecuteOn(path, "UPDATE Slices SET Text=NULL WHERE [Index]=1");
        HeadlessWindow w;
        const AppError e = Load(w, path);
        QCOMPARE(e.Number, ErrNo::InvalidUseOfNull);
        QVERIFY2(e.Source.endsWith("\r\nDoLoad"), qPrintable(e.Source));
        for (const QString& part : {path, QString("table Slices"), QString("row 2"), QString("Text")})
            QVERIFY2(e.Description.contains(part), qPrintable(e.Description));
        QCOMPARE(w.document.Database(), QString());
        QVERIFY(w.menuBarDraws >= 1);
        // Even after the error, the window is untitled, its menu bar redrawn, and it is no longer
        // busy.
        QVERIFY(!w.busy);
    }

    // Rows that break the format load as the format says where it says so; otherwise one clear
    // error names the file, table and row, and the window is left untitled with nothing written.
    void badInput_data()
    {
        QTest::addColumn<QString>("statements");
        QTest::addColumn<long>("error"); // 0: loads
        QTest::addColumn<QString>("says");
        const long bad = MapErr::BadRow;
        QTest::newRow("link to a missing node") << "UPDATE Links SET KeyDest='Z'" << bad << "table Links, row 1";
        QTest::newRow("link from a node of another slice") << "UPDATE Links SET KeySource='C'" << bad << "origin node 'C'";
        // A negative width loads; aNegativeSizeComesBackPositive shows the result.
        QTest::newRow("negative size") << "UPDATE Nodes SET Width=-300 WHERE Key='A'" << 0L << "";
        QTest::newRow("enormous position") << "UPDATE Nodes SET [Left]=1e12 WHERE Key='B'" << bad << "table Nodes, row 2";
        QTest::newRow("infinite point") << "UPDATE LinkPoints SET X=9e999 WHERE [Index]=1" << bad << "table LinkPoints, row 2";
        QTest::newRow("negative point position") << "UPDATE LinkPoints SET [Index]=-1 WHERE [Index]=3" << bad << "LinkPoints";
        QTest::newRow("enormous point position") << "UPDATE LinkPoints SET [Index]=2000000000 WHERE [Index]=3" << bad << "LinkPoints";
        QTest::newRow("enormous line width") << "UPDATE Links SET DrawWidth=1e300" << bad << "DrawWidth";
        QTest::newRow("enormous font size") << "UPDATE Fonts SET Size=1e9" << bad << "table Fonts, row 1";
        QTest::newRow("number beyond 32 bits") << "UPDATE Nodes SET Shape=5000000000 WHERE Key='A'" << bad << "Shape";
        QTest::newRow("number beyond 16 bits") << "UPDATE Nodes SET ShapeOrientation=70000 WHERE Key='A'" << bad << "ShapeOrientation";
        // A picture key with no row loads, and node A then has no picture.
        QTest::newRow("picture not in its table") << "UPDATE Nodes SET Picture='{NONE}' WHERE Key='A'" << 0L << "";
        QTest::newRow("font not in its table") << "UPDATE Nodes SET Font='{NONE}' WHERE Key='A'" << 0L << "";
        QTest::newRow("slice numbers with a gap") << "UPDATE Slices SET [Index]=2 WHERE [Index]=1" << bad << "without a gap";
        QTest::newRow("negative slice number") << "UPDATE Slices SET [Index]=-1 WHERE [Index]=1" << bad << "table Slices";
        QTest::newRow("two slices of one number") << "UPDATE Slices SET [Index]=0" << bad << "table Slices, row 2";
        QTest::newRow("no slice") << "DELETE FROM Slices" << bad << "no slice";
        // A hyperlink to slice 9 loads without error.
        QTest::newRow("hyperlink to a slice out of range")
            << "INSERT INTO Hyperlinks (NodeKey, Filename, Slice, Node) VALUES ('A', '', 9, '')" << 0L << "";
        // Two hyperlinks for one node raise DuplicateKey, naming the second row.
        QTest::newRow("two hyperlinks on one node")
            << "INSERT INTO Hyperlinks (NodeKey, Filename, Slice, Node) VALUES ('A', '', 1, '');"
               "INSERT INTO Hyperlinks (NodeKey, Filename, Slice, Node) VALUES ('A', '', 2, '')"
            << long(ErrNo::DuplicateKey) << "table Hyperlinks, row 2";
        QTest::newRow("two nodes of one key") << "UPDATE Nodes SET Key='A' WHERE Key='B'" << long(ErrNo::DuplicateKey)
                                              << "table Nodes";
        QTest::newRow("caption over its length") << "UPDATE Slices SET Text=printf('%.300c', 'x') WHERE [Index]=1" << bad
                                                 << "more than its 255";
        QTest::newRow("key over its length") << "UPDATE Nodes SET Key=printf('%.39c', 'k') WHERE Key='C'" << bad << "Key";
        QTest::newRow("negative zoom") << "UPDATE Slices SET xZoom=-5" << bad << "xZoom";
        // A null Event or Group loads as empty, while a null Level, key, size or flag raises
        // InvalidUseOfNull.
        QTest::newRow("null second text and group") << "UPDATE Nodes SET Event=NULL, [Group]=NULL" << 0L << "";
        QTest::newRow("null level") << "UPDATE Nodes SET Level=NULL WHERE Key='B'" << long(ErrNo::InvalidUseOfNull) << "Level";
        QTest::newRow("null link key") << "UPDATE Links SET Key=NULL" << long(ErrNo::InvalidUseOfNull) << "table Links, row 1";
        QTest::newRow("null size") << "UPDATE Nodes SET Height=NULL WHERE Key='C'" << long(ErrNo::InvalidUseOfNull) << "Height";
        QTest::newRow("null flag") << "UPDATE Nodes SET Hidden=NULL WHERE Key='C'" << long(ErrNo::InvalidUseOfNull) << "Hidden";
        QTest::newRow("null in an embedded attachment's name")
            << "INSERT INTO Attachments (Key, NodeKey, Filename, Embed) VALUES ('K', 'A', NULL, 1)"
            << long(ErrNo::InvalidUseOfNull) << "table Attachments, row 1";
    }
    void badInput()
    {
        QFETCH(QString, statements);
        QFETCH(long, error);
        QFETCH(QString, says);
        const QString path = HandMade();
        ExecuteOn(path, statements);
        // The hash is taken after the statements, so any write made by the load shows.
        const QByteArray before = FileHash(path);
        HeadlessWindow w;
        const AppError e = Load(w, path);
        QCOMPARE(e.Number, error);
        QCOMPARE(FileHash(path), before);
        // For rows that load, node A has no picture, a positive width and an empty Event.
        if (!error) {
            QCOMPARE(w.document.Database(), path);
            CanvasNode* a = w.canvases[0]->Nodes().Item("A");
            QVERIFY(a->Picture().isNull());
            QVERIFY(a->Width() > 0);
            QVERIFY(a->Event().isEmpty());
            return;
        }
        // A failed load names what broke and the file, comes from DoLoad, and leaves the window
        // untitled.
        QVERIFY2(e.Description.contains(says), qPrintable(e.Description));
        QVERIFY2(e.Description.contains(path), qPrintable(e.Description));
        QVERIFY(e.Source.endsWith("DoLoad"));
        QCOMPARE(w.document.Database(), QString());
        QVERIFY(w.caption.isEmpty());
    }

    void aNegativeSizeComesBackPositive()
    {
        const QString path = HandMade();
        // Left -300 and Width -800 load as x 300 and width 800; y and height keep A's stored 100
        // and 500.
        ExecuteOn(path, "UPDATE Nodes SET [Left]=-300, Width=-800 WHERE Key='A'");
        HeadlessWindow w;
        QCOMPARE(Load(w, path).Number, 0L);
        QCOMPARE(w.canvases[0]->Nodes().Item("A")->bounds(), QRectF(300, 100, 800, 500));
    }
};

QM_TEST_MAIN(TestMapLoad)
#include "test_mapload.moc"
