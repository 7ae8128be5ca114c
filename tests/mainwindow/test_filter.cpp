// The group and level filter: which nodes a set of ticks hides, how links follow their nodes,
// the filter lists' rows and texts, and the check lists in the window (a click ticks and keeps
// the list open, closing it runs the filter over every slice, recording nothing).
#include "CanvasModel.h"
#include "CanvasView.h"
#include "CheckListCombo.h"
#include "MainWindowTestKit.h"
#include "NodeCollection.h"
#include "UndoGroup.h"
#include "cGroups.h"
#include "cLevels.h"
#include "filter.h"
#include "tags.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {
QString NameOf(const cGroup& g) { return g.GroupName; }
QString NameOf(const cLevel& l) { return l.LevelName; }

template <class Collection>
QString KeyOf(const Collection& members, const QString& name)
{
    for (const auto& m : members)
        if (NameOf(*m) == name)
            return m->Key;
    return name;
}

// A node's entry made of names joined by "/": each one's key, "?" a key of no member, "g1" the
// key of G1 in lower case, "," a bare comma; "-" no entry at all.
template <class Collection>
QString Entry(const Collection& members, const QString& names)
{
    QStringList keys;
    for (const QString& n : names.split(QLatin1Char('/'))) {
        if (n == QLatin1String("?"))
            keys << QStringLiteral("{11111111-2222-3333-4444-555555555555}");
        else if (n == QLatin1String("g1"))
            keys << KeyOf(members, QStringLiteral("G1")).toLower();
        else
            keys << KeyOf(members, n);
    }
    return keys.join(QLatin1Char(','));
}

// Groups G1, G2 and "Smith, Jones", levels L1 and L2, ticked as the "/" lists say.
struct Document {
    cGroups groups;
    cLevels levels;
    Document(const QString& tickedGroups, const QString& tickedLevels)
    {
        groups.Clear();
        levels.Clear();
        const QStringList g = tickedGroups.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QStringList l = tickedLevels.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString& name : {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("Smith, Jones")})
            groups.Create(name, g.contains(name));
        for (const QString& name : {QStringLiteral("L1"), QStringLiteral("L2")})
            levels.Create(name, l.contains(name), RGB(1, 2, 3));
    }
    // A visible, selected node in the groups and on the level named ("-": no entry).
    CanvasNode* node(CanvasModel& canvas, const QString& group, const QString& level) const
    {
        CanvasNode* n = canvas.Nodes().Add(100, 100, 500, 300);
        if (group != QLatin1String("-"))
            SetTag(*n, QStringLiteral("GROUP"), Entry(groups, group));
        if (level != QLatin1String("-"))
            SetTag(*n, QStringLiteral("LEVEL"), Entry(levels, level));
        n->setIsSelected(true);
        return n;
    }
};

// A hidden day node of the timeline and a month node, shown or hidden.
CanvasNode* DayNode(CanvasModel& canvas)
{
    CanvasNode* day = canvas.Nodes().Add(0, 0, 0, 0);
    day->setMarked(true);
    day->setSelectable(false);
    day->setHidden(true);
    SetTag(*day, QStringLiteral("THEDATE"), QStringLiteral("01 March 2004"));
    return day;
}

CanvasNode* MonthNode(CanvasModel& canvas, bool hidden)
{
    CanvasNode* month = canvas.Nodes().Add(0, 0, 1000, 400);
    month->setDescription(QStringLiteral("March 2004"));
    month->setMarked(true);
    month->setSelectable(false);
    month->setHidden(hidden);
    return month;
}

// The text and ticks of filter rows: "name*" for a checked row, "name" otherwise.
QString Rows(const QStandardItemModel& rows)
{
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i)
        out << rows.item(i)->text() + (rows.item(i)->checkState() == Qt::Checked ? QStringLiteral("*") : QString());
    return out.join(QLatin1Char('|'));
}
}

class TestFilter : public MainWindowTest {
    Q_OBJECT
private slots:

    void nodeInGroup_data()
    {
        QTest::addColumn<QString>("nodeGroups");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<bool>("in");
        QTest::newRow("the one group ticked") << ",K1," << ",,K1," << true;
        QTest::newRow("only the second of two") << ",K1,K2," << ",,K2," << true;
        QTest::newRow("none of them") << ",K1,K2," << ",,K3,K4," << false;
        QTest::newRow("nothing ticked") << ",K1," << ",," << false;
        QTest::newRow("letter case") << ",k1," << ",,K1," << true;
        QTest::newRow("a key inside another") << ",K1," << ",,K12," << false;
        QTest::newRow("no keys at all") << ",,," << ",,K1," << false;
        QTest::newRow("without the commas around") << "K2" << "K1,K2" << true;
    }
    void nodeInGroup()
    {
        QFETCH(QString, nodeGroups);
        QFETCH(QString, ticked);
        QFETCH(bool, in);
        QCOMPARE(NodeInGroup(nodeGroups, ticked), in);
    }

    // Which node the ticks hide. Every node starts shown and selected, except where "before" says
    // hidden; a node that is left alone keeps its state.
    void ticksToHidden_data()
    {
        QTest::addColumn<QString>("tickedGroups");
        QTest::addColumn<QString>("tickedLevels");
        QTest::addColumn<QString>("group"); // the node's entries
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("group and level ticked") << "G1" << "L1" << "G1" << "L1" << true << false;
        QTest::newRow("group unticked") << "G2" << "L1" << "G1" << "L1" << false << true;
        QTest::newRow("level unticked") << "G1" << "L2" << "G1" << "L1" << false << true;
        QTest::newRow("no group ticked") << "" << "L1/L2" << "G1" << "L1" << false << true;
        QTest::newRow("no level ticked") << "G1/G2" << "" << "G1" << "L1" << false << true;
        QTest::newRow("in two groups, the second ticked") << "G2" << "L1" << "G1/G2" << "L1" << true << false;
        QTest::newRow("a name with a comma") << "Smith, Jones" << "L1" << "Smith, Jones" << "L1" << true << false;
        QTest::newRow("keys in another letter case") << "G1" << "L1" << "g1" << "L1" << true << false;
        QTest::newRow("a group of no member") << "" << "L1" << "?" << "L1" << true << false;
        QTest::newRow("a level of no member") << "G1" << "" << "G1" << "?" << true << false;
        QTest::newRow("an unknown and an unticked group") << "" << "L1" << "G1/?" << "L1" << true << false;
        QTest::newRow("no group entry, left alone") << "" << "" << "-" << "L1" << false << false;
        QTest::newRow("no level entry, left alone") << "" << "" << "G1" << "-" << true << true;
        QTest::newRow("empty group entry, left alone") << "" << "" << "" << "L1" << false << false;
        QTest::newRow("a group entry of commas") << "G1/G2" << "L1" << "," << "L1" << false << true;
    }
    void ticksToHidden()
    {
        QFETCH(QString, tickedGroups);
        QFETCH(QString, tickedLevels);
        QFETCH(QString, group);
        QFETCH(QString, level);
        QFETCH(bool, before);
        QFETCH(bool, hidden);
        Document doc(tickedGroups, tickedLevels);
        CanvasModel canvas;
        CanvasNode* node = doc.node(canvas, group, level);
        node->setHidden(before);
        const int steps = canvas.undoStack()->count();
        {
            UndoSuspend asTheWindowRunsIt(canvas);
            FilterCanvas(canvas, doc.groups, doc.levels);
        }
        QCOMPARE(node->Hidden(), hidden);
        // What the filter hides is no longer selected.
        QCOMPARE(node->IsSelected(), !hidden || before == hidden);
        QCOMPARE(canvas.undoStack()->count(), steps);
    }

    // Links follow the nodes at their ends. "shown" and "hidden" are nodes the filter decides;
    // "day" a timeline day node; "plain" a node without entries; "hidden plain" one already hidden.
    // The nodes are made in the order given, so a link may point to a node made after its origin.
    void linksFollowTheirNodes_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("monthShown");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("shown to shown") << "shown" << "shown" << true << false;
        QTest::newRow("shown to hidden, made later") << "shown" << "hidden" << true << true;
        QTest::newRow("hidden to shown") << "hidden" << "shown" << true << true;
        QTest::newRow("shown to a day") << "shown" << "day" << true << false;
        QTest::newRow("shown to a day, timeline hidden") << "shown" << "day" << false << true;
        QTest::newRow("hidden to a day") << "hidden" << "day" << true << true;
        QTest::newRow("a day to shown") << "day" << "shown" << true << false;
        QTest::newRow("a day to hidden") << "day" << "hidden" << true << true;
        QTest::newRow("plain to hidden") << "plain" << "hidden" << true << true;
        QTest::newRow("hidden plain to shown") << "hidden plain" << "shown" << true << true;
    }
    void linksFollowTheirNodes()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, monthShown);
        QFETCH(bool, hidden);
        Document doc(QStringLiteral("G1"), QStringLiteral("L1"));
        CanvasModel canvas;
        MonthNode(canvas, !monthShown);
        const auto make = [&](const QString& kind) {
            if (kind == QLatin1String("day"))
                return DayNode(canvas);
            if (kind.endsWith(QLatin1String("plain"))) {
                CanvasNode* n = canvas.Nodes().Add(0, 0, 100, 100);
                n->setHidden(kind.startsWith(QLatin1String("hidden")));
                return n;
            }
            return doc.node(canvas, kind == QLatin1String("shown") ? QStringLiteral("G1") : QStringLiteral("G2"),
                            QStringLiteral("L1"));
        };
        CanvasNode* origin = make(from);
        CanvasNode* destination = make(to);
        CanvasLink* link = canvas.AddLink(origin, destination);
        link->setHidden(!hidden);
        link->setIsSelected(true);
        FilterCanvas(canvas, doc.groups, doc.levels);
        QCOMPARE(link->Hidden(), hidden);
        QCOMPARE(link->IsSelected(), !hidden);
    }

    // A link between two nodes the filter leaves alone is not touched.
    void linksOfUndecidedNodesStay()
    {
        const Document doc{QString(), QString()};
        CanvasModel canvas;
        CanvasNode* a = canvas.Nodes().Add(0, 0, 100, 100);
        CanvasNode* b = canvas.Nodes().Add(200, 0, 100, 100);
        CanvasLink* link = canvas.AddLink(a, b);
        link->setHidden(true);
        FilterCanvas(canvas, doc.groups, doc.levels);
        QVERIFY(link->Hidden());
    }

    // The rows carry name, tick and key; the text lists the ticked names in collection order,
    // whatever the order of the clicks; a second click puts a tick back.
    void listRowsAndClicks()
    {
        Document doc(QStringLiteral("G2"), QStringLiteral("L1"));
        QStandardItemModel rows;
        QCOMPARE(LoadCombo(rows, doc.groups), QStringLiteral("G2"));
        QCOMPARE(Rows(rows), QStringLiteral("G1|G2*|Smith, Jones"));
        QCOMPARE(rows.item(2)->data(FilterKeyRole).toString(), KeyOf(doc.groups, QStringLiteral("Smith, Jones")));
        QCOMPARE(ClickRow(rows, 2, doc.groups), QStringLiteral("G2,Smith, Jones"));
        QCOMPARE(ClickRow(rows, 0, doc.groups), QStringLiteral("G1,G2,Smith, Jones"));
        QCOMPARE(ClickRow(rows, 2, doc.groups), QStringLiteral("G1,G2"));
        QCOMPARE(Rows(rows), QStringLiteral("G1*|G2*|Smith, Jones"));
        QVERIFY(doc.groups.Item(1)->Selected && !doc.groups.Item(3)->Selected);
        // Two members of one name are told apart by their keys.
        doc.levels.Create(QStringLiteral("L1"), false, 0);
        QCOMPARE(LoadCombo(rows, doc.levels), QStringLiteral("L1"));
        QCOMPARE(ClickRow(rows, 2, doc.levels), QStringLiteral("L1,L1"));
        QCOMPARE(Rows(rows), QStringLiteral("L1*|L2|L1*"));
        QCOMPARE(ComboText(doc.levels), QStringLiteral("L1,L1"));
        QCOMPARE(ClickRow(rows, 9, doc.levels), QStringLiteral("L1,L1"));
    }

    // In the window: a click on a row ticks it and the list stays open; closing it hides what the
    // ticks leave out on every slice, the current slice's timeline follows View > Timeline, and
    // nothing is marked changed or recorded.
    void theWindowsCheckLists()
    {
        frmMain* w = NewWindow();
        clsfrmMain& doc = w->clsSettings();
        doc.Groups().Clear();
        doc.Levels().Clear();
        doc.Groups().Create(QStringLiteral("People"), true);
        doc.Groups().Create(QStringLiteral("Places"), true);
        doc.Levels().Create(QStringLiteral("Normal"), true, RGB(255, 255, 255));
        w->LoadCombos();
        QCOMPARE(w->ssDBGroups->text(), QStringLiteral("People,Places"));

        const QString places = doc.Groups().Item(2)->Key;
        const QString normal = doc.Levels().Item(1)->Key;
        const auto tagged = [&](CanvasModel& canvas) {
            CanvasNode* n = canvas.Nodes().Add(100, 100, 500, 300);
            SetTag(*n, QStringLiteral("GROUP"), places);
            SetTag(*n, QStringLiteral("LEVEL"), normal);
            return n;
        };
        w->SSTab().setTabCount(2);
        CanvasNode* onFirst = tagged(*w->AddFlow1(0));
        CanvasModel& second = w->LoadCanvas();
        CanvasNode* onSecond = tagged(second);
        CanvasNode* month = MonthNode(*w->AddFlow1(0), false);
        CanvasLink* toDay = w->AddFlow1(0)->AddLink(onFirst, DayNode(*w->AddFlow1(0)));
        w->setMenuChecked(QStringLiteral("mnuViewTimeline"), false);
        const int steps = w->AddFlow1(0)->undoStack()->count();

        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        CheckListCombo* list = w->ssDBGroups;
        QSignalSpy closed(list, &CheckListCombo::CloseUp);
        list->showPopup();
        QAbstractItemView* view = list->view();
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), PatienceMs);
        const QPoint row = view->visualRect(list->model()->index(1, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row);
        QVERIFY(view->isVisible());
        QCOMPARE(list->text(), QStringLiteral("People"));
        QVERIFY(!doc.Groups().Item(2)->Selected);
        QCOMPARE(closed.size(), 0);
        // Nothing is filtered while the list is open.
        QVERIFY(!onSecond->Hidden());

        list->hidePopup();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, PatienceMs);
        QVERIFY(onFirst->Hidden());
        QVERIFY(onSecond->Hidden());
        QVERIFY(toDay->Hidden());
        QVERIFY(month->Hidden()); // as View > Timeline says
        QVERIFY(!doc.Dirty);
        QCOMPARE(w->AddFlow1(0)->undoStack()->count(), steps);

        // Space ticks the current row again; closing shows the nodes again.
        list->showPopup();
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), PatienceMs);
        view->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(view->isVisible());
        QCOMPARE(list->text(), QStringLiteral("People,Places"));
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 2, PatienceMs);
        QVERIFY(!onFirst->Hidden());
        QVERIFY(!onSecond->Hidden());

        // The slice behind catches up with the filter when it is shown.
        list->showPopup();
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), PatienceMs);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row);
        list->hidePopup();
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 3, PatienceMs);
        w->SSTab().setTheTab(1);
        QCOMPARE(w->AddFlow1View(1)->NodeAtPoint(300, 300), nullptr);
        onSecond->setHidden(false);
        QTRY_COMPARE_WITH_TIMEOUT(w->AddFlow1View(1)->NodeAtPoint(300, 300), onSecond, PatienceMs);
    }
};

QM_TEST_MAIN(TestFilter)
#include "test_filter.moc"
