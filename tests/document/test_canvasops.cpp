// Selecting everything, new keys, and preparing a canvas file for import into a document.
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "FailureHelpers.h"
#include "HeadlessWindow.h"
#include "TestMain.h"
#include "canvasops.h"
#include "clsfrmMain.h"
#include "tags.h"

#include <QTemporaryDir>

namespace {

// The headless window, telling which canvases it was asked to show or hide the timeline of.
class FakeWindow : public HeadlessWindow {
public:
    // Holds each canvas passed to ShowHideTimelineNodes, in call order. The import rows expect
    // exactly one entry, the scratch canvas, and the failing import expects none.
    QList<CanvasModel*> timelineAsked;
    void ShowHideTimelineNodes(CanvasModel* canvas) override { timelineAsked << canvas; }
};

// Items are told apart by their visible text. BuildSelectionCanvas gives each item the key "k"
// plus this text, which NewKeys relies on to spot a replaced key.
QString Name(CanvasItem* item)
{
    return item->isNode() ? item->asNode()->Description() : item->asLink()->Text();
}

// Items named by their texts. "marker" and "H" are hidden, "month" cannot be selected; "AH"
// is hidden and "Bx" cannot be selected; "HA" and "monthA" start at nodes the user cannot select.
void BuildSelectionCanvas(CanvasModel& c)
{
    // Every node is a 100 by 100 box at the origin. Its key is derived from its name, so two nodes
    // never share a key here.
    auto node = [&](const QString& name, bool hidden, bool selectable) {
        CanvasNode* n = c.Nodes().Add(0, 0, 100, 100);
        n->setDescription(name);
        n->setKey("k" + name);
        n->setHidden(hidden);
        n->setSelectable(selectable);
        return n;
    };
    CanvasNode* marker = node("marker", true, false);
    CanvasNode* month = node("month", false, false);
    CanvasNode* a = node("A", false, true);
    CanvasNode* b = node("B", false, true);
    CanvasNode* h = node("H", true, true);
    // Only A carries a hyperlink claim. The guids rows read it back through Nodes().at(2), which
    // is A because marker and month are added before it.
    SetTag(*a, "HYPER", "Yes");
    // Each link is created from its origin node's OutLinks. This makes the origin's hidden or
    // selectable state the one DoSelectAll consults for links such as HA and monthA.
    auto link = [&](CanvasNode* from, CanvasNode* to, const QString& name, bool hidden, bool selectable) {
        CanvasLink* l = from->OutLinks().Add(to);
        l->setText(name);
        l->setKey("k" + name);
        l->setHidden(hidden);
        l->setSelectable(selectable);
    };
    link(a, b, "AB", false, true);
    link(a, h, "AH", true, true);
    link(b, a, "BA", false, true);
    link(h, a, "HA", false, true);
    link(month, a, "monthA", false, true);
    // A second link from B to A. Only its own selectable flag is off, which separates a link the
    // user cannot select from one whose origin is unreachable.
    link(b, a, "Bx", false, false);
    (void)marker;
}

// Collects nodes first and then links, each in creation order. The expected lists therefore give
// node names before link names.
QStringList Selected(CanvasModel& c)
{
    QStringList names;
    for (int i = 0; i < c.nodeCount(); ++i)
        if (c.nodeAt(i)->IsSelected())
            names << Name(c.nodeAt(i));
    for (int i = 0; i < c.linkCount(); ++i)
        if (c.linkAt(i)->IsSelected())
            names << Name(c.linkAt(i));
    return names;
}

// An item counts as rekeyed once its key no longer equals "k" plus its text. Every such key must
// also pass CheckGUID. Names come back nodes first, then links.
QStringList NewKeys(CanvasModel& c)
{
    QStringList names;
    auto check = [&](CanvasItem* item) {
        if (item->Key() != "k" + Name(item)) {
            QVERIFY2(CheckGUID(item->Key()), qPrintable(item->Key()));
            names << Name(item);
        }
    };
    for (int i = 0; i < c.nodeCount(); ++i)
        check(c.nodeAt(i));
    for (int i = 0; i < c.linkCount(); ++i)
        check(c.linkAt(i));
    return names;
}

// Each node's tag list with the group and level keys written as the names of the receiving
// document's groups and levels ("?" for a key it does not know).
QStringList Tags(CanvasModel& c, clsfrmMain& doc, const QStringList& foreign)
{
    // Keys are swapped for names by plain text replacement: groups first, then levels, then the
    // foreign keys become "?". A foreign key that survived preparation therefore shows up as "?"
    // in the line.
    QStringList lines;
    for (int i = 0; i < c.nodeCount(); ++i) {
        QString tag = c.nodeAt(i)->Tag();
        for (const auto& g : doc.Groups())
            tag.replace(g->Key, g->GroupName);
        for (const auto& l : doc.Levels())
            tag.replace(l->Key, l->LevelName);
        for (const QString& key : foreign)
            tag.replace(key, "?");
        lines << c.nodeAt(i)->Description() + ":" + tag;
    }
    return lines;
}

} // namespace

class TestCanvasOps : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void wholeCanvasOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("before"); // what is selected first ("*": everything)
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        // Expected tags when the document has g2, g3 and l2 selected. "known" keeps its keys and
        // "mixed" drops only its foreign group. "foreign" and the hidden "marker" fall back to g2
        // and l2. "hyper" loses its claim because every key is new.
        const QStringList prepared = {
            "plain:", "known:|GROUP=g1|LEVEL=l2", "foreign:|GROUP=g2|LEVEL=l2",
            "mixed:|GROUP=g2,g1|LEVEL=l1", "hyper:|HYPER=No", "marker:|GROUP=g2"};

        // DoSelectAll: only what the user can see and select, links through their origin node.
        QTest::newRow("select all") << "select" << none << QStringList{"A", "B", "AB", "BA"};
        // Everything starts selected, and unselecting clears only what select-all would have
        // selected. Hidden or unselectable items, and links from such nodes, stay selected.
        QTest::newRow("unselect all keeps what the user cannot reach")
            << "unselect" << QStringList{"*"}
            << QStringList{"marker", "month", "H", "AH", "HA", "monthA", "Bx"};
        QTest::newRow("select all on an empty canvas") << "select-empty" << none << none;
        // ChangeGUIDs: new keys, and a node with a new key loses its hyperlink claim.
        QTest::newRow("new keys for everything")
            << "guids" << none
            << QStringList{"marker", "month", "A", "B", "H", "AB", "AH", "BA", "HA", "monthA", "Bx", "A:HYPER=No"};
        // BA's origin B is not selected, yet BA is rekeyed. A link's own selection decides, and AB
        // keeps its key although A is selected.
        QTest::newRow("new keys for the selected: a link from an unselected node too")
            << "guids-selected" << QStringList{"A", "BA"} << QStringList{"A", "BA", "A:HYPER=No"};
        // With only B selected, A keeps its key, so its HYPER tag stays "Yes".
        QTest::newRow("an unselected node keeps its key and its hyperlink")
            << "guids-selected" << QStringList{"B"} << QStringList{"B", "A:HYPER=Yes"};
        // PrepFileForImport: keys the document knows stay; the rest fall back to its first
        // selected group and level; every key is new; the file is saved back.
        QTest::newRow("prepare a file for import") << "prep" << none << prepared;
        // With nothing selected in the document there is no fallback group or level. The foreign
        // keys are emptied rather than replaced, so only the rows for "foreign" and "marker"
        // change.
        QStringList unselected = prepared;
        unselected[2] = "foreign:|GROUP=|LEVEL=";
        unselected[5] = "marker:|GROUP=";
        QTest::newRow("prepare, the document has nothing selected") << "prep-none-selected" << none << unselected;
    }

    void wholeCanvasOperations()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, before);
        QFETCH(QStringList, expected);

        if (operation.startsWith("prep")) {
            FakeWindow window;
            clsfrmMain& doc = window.document;
            // Under "prep", g2, g3 and l2 are created selected. Under "prep-none-selected", none
            // are.
            const bool selected = operation == "prep";
            // Clearing first makes positions 1, 2, 3 the groups g1, g2, g3 and positions 1, 2 the
            // levels l1, l2, which the Item lookups below rely on.
            doc.Groups().Clear();
            doc.Groups().Create("g1", false);
            doc.Groups().Create("g2", selected);
            doc.Groups().Create("g3", selected);
            doc.Levels().Clear();
            doc.Levels().Create("l1", false, 0);
            doc.Levels().Create("l2", selected, 0);
            auto key = [](const auto& item) { return item->Key; };
            const QString g1 = key(doc.Groups().Item(1)), g2 = key(doc.Groups().Item(2));
            const QString l1 = key(doc.Levels().Item(1)), l2 = key(doc.Levels().Item(2));
            // Two well-formed keys that match no group or level of the document.
            const QStringList foreign = {"{F0000000-0000-4000-8000-000000000001}",
                                         "{F0000000-0000-4000-8000-000000000002}"};

            // The file, as another window wrote it.
            CanvasModel source;
            // Fresh GUID keys let the test prove afterwards that each prepared key differs from
            // the one in the file.
            auto node = [&](const QString& name, const QString& tag) {
                CanvasNode* n = source.Nodes().Add(0, 0, 100, 100);
                n->setDescription(name);
                n->setKey(GetGUID());
                n->setTag(tag);
                return n;
            };
            CanvasNode* plain = node("plain", "");
            node("known", "|GROUP=" + g1 + "|LEVEL=" + l2);
            node("foreign", "|GROUP=" + foreign[0] + "|LEVEL=" + foreign[1]);
            node("mixed", "|GROUP=" + g2 + "," + foreign[0] + "," + g1 + "|LEVEL=" + l1);
            CanvasNode* hyper = node("hyper", "|HYPER=Yes");
            CanvasNode* marker = node("marker", "|GROUP=" + foreign[1]);
            marker->setHidden(true);
            // A single link from plain to hyper, so scratch.linkAt(0) below is this link after the
            // import.
            plain->OutLinks().Add(hyper)->setKey(GetGUID());
            const QString path = dir.filePath("import.qmcanvas");
            source.SaveFile(path);

            // The receiving canvas belongs to the fake window. The timeline request for the
            // scratch canvas is expected to reach that window.
            CanvasModel receiving(&window);
            CanvasModel scratch;
            // The node count check below shows that this leftover node is discarded rather than
            // kept beside the imported ones.
            scratch.Nodes().Add(0, 0, 1, 1); // whatever the scratch canvas held before goes
            PrepFileForImport(scratch, path, receiving);

            QCOMPARE(Tags(scratch, doc, foreign), expected);
            QCOMPARE(window.timelineAsked, QList<CanvasModel*>({&scratch}));
            // Keys are compared position by position. This relies on the prepared canvas keeping
            // the file's node order.
            QCOMPARE(scratch.nodeCount(), source.nodeCount());
            for (int i = 0; i < scratch.nodeCount(); ++i) {
                QVERIFY(CheckGUID(scratch.nodeAt(i)->Key()));
                QVERIFY(scratch.nodeAt(i)->Key() != source.nodeAt(i)->Key());
            }
            QVERIFY(CheckGUID(scratch.linkAt(0)->Key()));
            QVERIFY(scratch.linkAt(0)->Key() != source.linkAt(0)->Key());
            // Reloading the file and comparing its bytes with the scratch canvas shows the
            // prepared state was written back over the file.
            CanvasModel saved;
            saved.LoadFile(path);
            QCOMPARE(saved.saveToBytes(), scratch.saveToBytes());
            // Neither loading nor preparing may leave an undo step on the scratch canvas.
            QCOMPARE(scratch.undoStack()->count(), 0);
            return;
        }

        CanvasModel c;
        if (operation != "select-empty")
            BuildSelectionCanvas(c);
        // Selection is applied to nodes, then to links. "*" selects every item of either kind.
        for (const QString& name : before)
            for (int i = 0; i < c.nodeCount(); ++i)
                if (name == "*" || Name(c.nodeAt(i)) == name)
                    c.nodeAt(i)->setIsSelected(true);
        for (const QString& name : before)
            for (int i = 0; i < c.linkCount(); ++i)
                if (name == "*" || Name(c.linkAt(i)) == name)
                    c.linkAt(i)->setIsSelected(true);

        // "select" and "select-empty" both select all; only "unselect" passes false.
        if (operation.startsWith("select") || operation == "unselect") {
            DoSelectAll(c, operation != "unselect");
            QCOMPARE(Selected(c), expected);
            return;
        }
        // The step count is taken before ChangeGUIDs so the last comparison shows no undo step was
        // added.
        const int steps = c.undoStack()->count();
        ChangeGUIDs(c, operation == "guids-selected");
        QStringList result = NewKeys(c);
        result << "A:HYPER=" + GetTag(*c.Nodes().at(2), "HYPER");
        QCOMPARE(result, expected);
        QCOMPARE(c.undoStack()->count(), steps); // identity is not an undo step
    }

    // A file holding only these fifteen bytes cannot be read as a canvas. The import must raise
    // error 321 from PrepFileForImport, ask the window nothing and leave the file untouched.
    void prepareRaisesForAFileItCannotRead()
    {
        FakeWindow window;
        CanvasModel receiving(&window);
        CanvasModel scratch;
        const QString path = dir.filePath("bad.qmcanvas");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
        f.close();
        const AppError e = ErrorOf([&] { PrepFileForImport(scratch, path, receiving); });
        QCOMPARE(e.Number, 321L);
        QVERIFY(e.Source.endsWith("PrepFileForImport"));
        QVERIFY(window.timelineAsked.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("SQLite format 3")); // not written back
    }
};

QM_TEST_MAIN(TestCanvasOps)
#include "test_canvasops.moc"
