// Hiding and showing a slice's timeline after View > Timeline, and showing hidden months again.
#include "TestMain.h"
#include "TimelineTestKit.h"
#include "arrange.h"
#include "showhide.h"

using namespace kit;

namespace {
CanvasLink* TimelineLink(CanvasNode* dated) { return dated->OutLinks().at(0); }

// March and April 2004 in a top row with a node dated on each; the second node sits right of the
// first. The template is 3100 x 600.
struct Fixture {
    HeadlessWindow w;
    CanvasModel& c = *w.canvases[0];
    CanvasNode* a = Node(c, "A", 0, 3000);
    CanvasNode* b = Node(c, "B", 4000, 3000);
    Fixture(bool withTemplate = true, const QString& dateFormat = {})
    {
        if (withTemplate) {
            CanvasNode* t = Template(c, 3100, 600, "2");
            if (!dateFormat.isEmpty())
                SetTag(*t, "DATE_FORMAT", dateFormat);
        }
        Date(c, a, "05 March 2004");
        Date(c, b, "20 April 2004");
        if (withTemplate)
            UpdateTimeLineNodes(c, true);
        w.document.Dirty = false;
        w.statusTexts.clear();
    }
};

// March hidden alone, or with the whole timeline after View > Timeline is unchecked.
void HideMarch(Fixture& f, CanvasNode& march, bool wholeTimeline)
{
    if (wholeTimeline) {
        f.w.timelineChecked = false;
        f.w.ShowHideTimelineNodes(&f.c);
    } else {
        HideTimelineMonth(f.c, march);
    }
}
}

class TestShowHide : public QObject {
    Q_OBJECT
private slots:
    // Unchecked hides every month and every timeline link of a visible dated node; checked shows
    // them again with the template's width. Day nodes stay hidden; the map is not changed.
    void followsTheViewCheck_data()
    {
        QTest::addColumn<QString>("dateFormat");
        QTest::newRow("month names") << "MMMM YYYY";
        QTest::newRow("short names with hyphen") << "MMM-YY";
        QTest::newRow("month numbers") << "MM-YYYY";
    }
    void followsTheViewCheck()
    {
        QFETCH(QString, dateFormat);
        Fixture f(true, dateFormat);
        CanvasNode* march = At(f.c, "March 2004");
        CanvasNode* april = At(f.c, "April 2004");
        QVERIFY(march && april);
        f.c.ClearUndo();

        f.w.timelineChecked = false;
        f.w.ShowHideTimelineNodes(nullptr);
        QVERIFY(march->Hidden() && april->Hidden());
        QVERIFY(TimelineLink(f.a)->Hidden() && TimelineLink(f.b)->Hidden());
        QVERIFY(!f.a->Hidden() && !f.b->Hidden());
        QCOMPARE(f.c.undoStack()->count(), 1);

        april->setWidth(0); // as an arrangement while hidden leaves it
        f.w.timelineChecked = true;
        f.w.ShowHideTimelineNodes(&f.c);
        QVERIFY(!march->Hidden() && !april->Hidden());
        QVERIFY(!TimelineLink(f.a)->Hidden() && !TimelineLink(f.b)->Hidden());
        QCOMPARE(april->Width(), 3100.0);
        QVERIFY(At(f.c, "05 March 2004")->Hidden());
        QVERIFY(!f.w.document.Dirty);
        QCOMPARE(f.w.statusTexts, QStringList());
    }

    // The link of a dated node hidden by the filter stays hidden when the timeline is shown.
    void linkOfAHiddenNodeKeepsItsState()
    {
        Fixture f;
        f.w.timelineChecked = false;
        f.w.ShowHideTimelineNodes(&f.c);
        f.a->setHidden(true);
        f.w.timelineChecked = true;
        f.w.ShowHideTimelineNodes(&f.c);
        QVERIFY(TimelineLink(f.a)->Hidden());
        QVERIFY(!TimelineLink(f.b)->Hidden());
    }

    // Without a timeline template node the months are hidden and shown with their size unchanged.
    void withoutTemplateSizesStay()
    {
        Fixture f(false);
        CanvasNode* march = At(f.c, "March 2004");
        march->setBounds(QRectF(10, 20, 777, 300));
        f.w.timelineChecked = false;
        f.w.ShowHideTimelineNodes(&f.c);
        QVERIFY(march->Hidden());
        f.w.timelineChecked = true;
        f.w.ShowHideTimelineNodes(&f.c);
        QVERIFY(!march->Hidden());
        QCOMPARE(march->bounds(), QRectF(10, 20, 777, 300));
        QCOMPARE(LocateTimeLineTemplateNode(f.c, false), nullptr);
    }

    // Without a canvas the window's current slice is meant.
    void currentSliceByDefault()
    {
        Fixture f;
        CanvasModel* second = f.w.AddCanvas();
        CanvasNode* other = LocateTimelineNode(*second, "May 2004", true, nullptr);
        f.w.currentTab = 1;
        f.w.timelineChecked = false;
        f.w.ShowHideTimelineNodes(nullptr);
        QVERIFY(other->Hidden());
        QVERIFY(!At(f.c, "March 2004")->Hidden());
    }

    // A column hidden and then arranged keeps height 0 until the next restyle.
    void columnArrangedWhileHidden()
    {
        Fixture f;
        SetTag(f.c, "TM_ALIGN", "0");
        f.w.timelineChecked = false;
        f.w.ShowHideTimelineNodes(&f.c);
        ArrangeTimeLineNodes(f.c, -1);
        f.w.timelineChecked = true;
        f.w.ShowHideTimelineNodes(&f.c);
        QCOMPARE(Box(At(f.c, "March 2004")), QRectF(0, 0, 3100, 0));
        QCOMPARE(Box(At(f.c, "April 2004")), QRectF(0, 0, 3100, 0));
    }

    // "UnHide": the hidden month comes back in its place with the template's look and size.
    void unhideShowsTheMonthInItsPlace()
    {
        Fixture f;
        CanvasNode* march = At(f.c, "March 2004");
        march->setHidden(true);
        ArrangeTimeLineNodes(f.c, -1);
        QCOMPARE(Box(At(f.c, "April 2004")), QRectF(0, 0, 3100, 600));
        f.c.ClearUndo();
        f.w.document.Dirty = false;

        DoUnHideTimelineNodes(f.c);
        QVERIFY(!march->Hidden());
        QCOMPARE(Box(march), QRectF(0, 0, 3100, 600));
        QCOMPARE(Box(At(f.c, "April 2004")), QRectF(3100, 0, 3100, 600));
        QCOMPARE(f.c.undoStack()->count(), 1);
        QVERIFY(f.w.document.Dirty);
    }

    // A month hidden on its own or with the whole timeline: "UnHide" shows it with the timeline
    // links of its days, but a dated node the filter hid keeps its link hidden.
    void unhideShowsTheMonthsLinks_data()
    {
        QTest::addColumn<bool>("wholeTimeline");
        QTest::newRow("one month hidden") << false;
        QTest::newRow("View > Timeline unchecked") << true;
    }
    void unhideShowsTheMonthsLinks()
    {
        QFETCH(bool, wholeTimeline);
        Fixture f;
        CanvasNode* filtered = Node(f.c, "C", 8000, 3000);
        Date(f.c, filtered, "07 March 2004");
        CanvasNode* march = At(f.c, "March 2004");
        HideMarch(f, *march, wholeTimeline);
        filtered->setHidden(true);
        QVERIFY(march->Hidden());
        QVERIFY(TimelineLink(f.a)->Hidden() && TimelineLink(filtered)->Hidden());
        QCOMPARE(TimelineLink(f.b)->Hidden(), wholeTimeline);

        DoUnHideTimelineNodes(f.c);
        QVERIFY(!march->Hidden());
        QVERIFY(!TimelineLink(f.a)->Hidden() && !TimelineLink(f.b)->Hidden());
        QVERIFY(TimelineLink(filtered)->Hidden());
    }

    // A node dated into a hidden month gets a hidden link, shown again with the month; one dated
    // into a shown month gets a shown link.
    void datingIntoAHiddenMonth_data() { unhideShowsTheMonthsLinks_data(); }
    void datingIntoAHiddenMonth()
    {
        QFETCH(bool, wholeTimeline);
        Fixture f;
        CanvasNode* march = At(f.c, "March 2004");
        HideMarch(f, *march, wholeTimeline);
        CanvasNode* late = Node(f.c, "Late", 8000, 3000);
        CanvasLink* link = Date(f.c, late, "21 March 2004");
        QVERIFY(link->Hidden());
        CanvasNode* other = Node(f.c, "Other", 9000, 3000);
        QCOMPARE(Date(f.c, other, "22 April 2004")->Hidden(), wholeTimeline);

        DoUnHideTimelineNodes(f.c);
        QVERIFY(!march->Hidden());
        QVERIFY(!link->Hidden());
    }

    // "UnHide" shows timeline months only: the user's hidden nodes, the markers and the day nodes
    // stay hidden.
    void unhideLeavesEverythingElseHidden()
    {
        Fixture f;
        CanvasNode* filtered = Node(f.c, "Team meeting", 0, 0);
        filtered->setHidden(true);
        CanvasNode* filteredHyphen = Node(f.c, "Go-live", 0, 0);
        filteredHyphen->setHidden(true);
        CanvasNode* templ = LocateTemplateNode(f.c, true);
        CanvasNode* diagram = LocateTimelineNode(f.c, "DIAGRAM", true, nullptr);
        diagram->setHidden(true);
        At(f.c, "April 2004")->setHidden(true);

        DoUnHideTimelineNodes(f.c);
        QVERIFY(!At(f.c, "April 2004")->Hidden());
        for (CanvasNode* n : {filtered, filteredHyphen, templ, diagram, LocateTimeLineTemplateNode(f.c, false),
                              At(f.c, "05 March 2004"), At(f.c, "20 April 2004")})
            QVERIFY2(n->Hidden(), qPrintable(n->Description()));
    }
};

QM_TEST_MAIN(TestShowHide)
#include "test_showhide.moc"
