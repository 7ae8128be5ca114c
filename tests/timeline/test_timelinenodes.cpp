// The timeline's nodes: finding and making the marker nodes, month and day nodes by date, the
// month nodes of a canvas, and the length of a month.
#include "FailureHelpers.h"
#include "TestMain.h"
#include "TimelineTestKit.h"

using namespace kit;

class TestTimelineNodes : public QObject {
    Q_OBJECT
private slots:
    // Two rows run the same checks on both marker kinds, the timeline template marker and the
    // default node marker, each with its own fixed text.
    void markerIsMadeOnceWhenAskedFor_data()
    {
        QTest::addColumn<bool>("timeline");
        QTest::newRow("timeline template node") << true;
        QTest::newRow("template node") << false;
    }
    void markerIsMadeOnceWhenAskedFor()
    {
        QFETCH(bool, timeline);
        // Both locators take (canvas, create) and return the marker or nullptr, so one body can
        // test either kind.
        auto locate = timeline ? LocateTimeLineTemplateNode : LocateTemplateNode;
        const QString text = timeline ? Timeline::TimelineTemplateText : Timeline::TemplateText;
        CanvasModel c;
        // On an empty canvas a lookup without create returns nullptr and adds nothing, so the
        // count of 1 below proves the creating call made exactly one node.
        QCOMPARE(locate(c, false), nullptr);
        QCOMPARE(c.nodeCount(), 0);
        CanvasNode* made = locate(c, true);
        QVERIFY(made);
        QCOMPARE(c.nodeCount(), 1);
        QCOMPARE(made->Description(), text);
        // The new marker has an empty rectangle, is hidden, unselectable and unmarked, and has an
        // empty key and tag.
        QCOMPARE(made->bounds(), QRectF(0, 0, 0, 0));
        QVERIFY(made->Hidden());
        QVERIFY(!made->Selectable());
        QVERIFY(!made->Marked());
        QVERIFY(made->Key().isEmpty());
        QVERIFY(made->Tag().isEmpty());
        // A second creating call returns the existing marker and adds nothing, so the count stays
        // at 1.
        QCOMPARE(locate(c, true), made);
        QCOMPARE(c.nodeCount(), 1);
    }

    // Only a hidden node with the exact text is a marker; the first in the canvas's order wins.
    void markerIsFoundByExactTextWhenHidden()
    {
        CanvasModel c;
        CanvasNode* visible = Node(c, Timeline::TimelineTemplateText, 0, 0);
        // This text differs from the marker text only in letter case, so a case-insensitive match
        // would pick it.
        CanvasNode* otherCase = Node(c, "Timeline Template Node", 0, 0);
        otherCase->setHidden(true);
        // Neither the visible node with the exact text nor the hidden node with the other case
        // counts as a marker.
        QCOMPARE(LocateTimeLineTemplateNode(c, false), nullptr);
        CanvasNode* made = LocateTimeLineTemplateNode(c, true);
        QVERIFY(made != visible && made != otherCase);
        // Three nodes now: visible, otherCase and the new marker.
        QCOMPARE(c.nodeCount(), 3);

        // A second hidden marker comes after made in canvas order, so the lookup still returns
        // made.
        CanvasNode* second = Node(c, Timeline::TimelineTemplateText, 0, 0);
        second->setHidden(true);
        QCOMPARE(LocateTimeLineTemplateNode(c, true), made);
        // The count is 4 both before and after this call (visible, otherCase, made, second), so
        // CreateTimelineTemplateNode adds nothing when a marker is already present.
        CreateTimelineTemplateNode(c);
        QCOMPARE(c.nodeCount(), 4);
    }

    // Dating a node on an empty canvas makes the month and the day node and one link; a second
    // call only adds a second link.
    void dayNodeIsMadeWithItsMonth()
    {
        CanvasModel c;
        CanvasNode* dated = Node(c, "Meeting", 0, 0);
        // The date is given without a leading zero, yet the day node's text and THEDATE come out
        // as "05 March 2004".
        CanvasNode* day = LocateTimelineNode(c, "5 March 2004", true, dated);
        QCOMPARE(c.nodeCount(), 3);
        // Index 0 is dated, 1 the month node and 2 the day node, so the month node is made before
        // the day node.
        CanvasNode* month = c.nodeAt(1);
        QCOMPARE(month->Description(), QString("March 2004"));
        QCOMPARE(GetTag(*month, "THEDATE"), QString("March 2004"));
        // The month node stays visible while the day node below is hidden; both are marked and
        // unselectable.
        QVERIFY(month->Marked() && !month->Selectable() && !month->Hidden());
        QCOMPARE(month->bounds(), QRectF(0, 0, 0, 0));
        QCOMPARE(day, c.nodeAt(2));
        QCOMPARE(day->Description(), QString("05 March 2004"));
        QCOMPARE(GetTag(*day, "THEDATE"), QString("05 March 2004"));
        QVERIFY(day->Marked() && !day->Selectable() && day->Hidden());
        QCOMPARE(dated->OutLinks().Count(), 1);
        const CanvasLink* link = dated->OutLinks().at(0);
        QCOMPARE(link->DestinationNode(), day);
        QVERIFY(link->Marked() && !link->Selectable());

        // Looking up the padded text finds the same day node, so no node is added, but dated gains
        // a second link to it.
        QCOMPARE(LocateTimelineNode(c, "05 March 2004", true, dated), day);
        QCOMPARE(c.nodeCount(), 3);
        QCOMPARE(dated->OutLinks().Count(), 2);
    }

    // A node counts as a timeline node only when it is marked and not selectable; each row breaks
    // one of those two flags.
    void lookupWithoutCreateFindsOnlyTimelineNodes_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<bool>("found");
        QTest::newRow("timeline node") << true << false << true;
        QTest::newRow("selectable") << true << true << false;
        QTest::newRow("unmarked") << false << false << false;
    }
    void lookupWithoutCreateFindsOnlyTimelineNodes()
    {
        QFETCH(bool, marked);
        QFETCH(bool, selectable);
        QFETCH(bool, found);
        CanvasModel c;
        CanvasNode* n = Node(c, "March 2004", 0, 0);
        SetTag(*n, "THEDATE", "March 2004");
        n->setMarked(marked);
        n->setSelectable(selectable);
        CanvasNode* origin = Node(c, "A", 0, 0);
        // A lookup without create still links origin to a node it finds (one link below), while a
        // miss adds neither a node nor a link.
        QCOMPARE(LocateTimelineNode(c, "March 2004", false, origin), found ? n : nullptr);
        QCOMPARE(LocateTimelineNode(c, "April 2004", false, origin), nullptr);
        QCOMPARE(origin->OutLinks().Count(), found ? 1 : 0);
        // No month node is made for either date.
        QCOMPARE(c.nodeCount(), 2);
    }

    // Month nodes: marked, not selectable, one "-" or one " "; hidden ones too; no day nodes, no
    // markers, no "DIAGRAM".
    void monthNodesOfACanvas()
    {
        CanvasModel c;
        // The two markers are hidden and unmarked, so they must not be listed.
        LocateTemplateNode(c, true);
        LocateTimeLineTemplateNode(c, true);
        CanvasNode* dated = Node(c, "A", 0, 0);
        // This makes the month node "March 2004" and a hidden day node; only the month node is
        // expected.
        LocateTimelineNode(c, "05 March 2004", true, dated);
        CanvasNode* april = LocateTimelineNode(c, "April 2004", true, nullptr);
        april->setHidden(true);
        // "Mar-04" has one "-", so it is listed as a month node.
        CanvasNode* hyphen = LocateTimelineNode(c, "Mar-04", true, nullptr);
        // "DIAGRAM" is made through the same path and hidden, yet it is left out.
        LocateTimelineNode(c, "DIAGRAM", true, nullptr)->setHidden(true);
        Node(c, "May 2004", 0, 0); // the user's, selectable

        QList<CanvasNode*> months;
        for (CanvasNode* n : LocateTimelineNodes(c))
            months << n;
        // The expected order is creation order: March, then the hidden April, then Mar-04.
        QCOMPARE(months, (QList<CanvasNode*>{At(c, "March 2004"), april, hyphen}));
    }

    void daysPerMonth_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("days");
        // 2000 is divisible by 400 and 2004 by 4, so both are leap years; 2003 is neither.
        QTest::newRow("February 2000") << "February 2000" << 29;
        QTest::newRow("February 2004") << "February 2004" << 29;
        QTest::newRow("February 2003") << "February 2003" << 28;
        QTest::newRow("April 2004") << "April 2004" << 30;
        QTest::newRow("December 2004") << "December 2004" << 31;
        // 9999 is accepted, while the error rows below show that 10000 is not.
        QTest::newRow("December 9999") << "December 9999" << 31;
    }
    void daysPerMonth()
    {
        QFETCH(QString, month);
        QFETCH(int, days);
        QCOMPARE(int(DaysPerMonth(month)), days);
    }

    void daysPerMonthOfNoMonthRaises_data()
    {
        QTest::addColumn<QString>("month");
        QTest::newRow("no date") << "DIAGRAM";
        QTest::newRow("year beyond 9999") << "March 10000";
    }
    void daysPerMonthOfNoMonthRaises()
    {
        QFETCH(QString, month);
        // ErrorOf runs the call and returns the AppError it raised; Source ends with the method
        // name.
        const AppError e = ErrorOf([&] { DaysPerMonth(month); });
        QCOMPARE(e.Number, ErrNo::TypeMismatch);
        QVERIFY(e.Source.endsWith("DaysPerMonth"));
    }
};

// The moc output is included after this because the Q_OBJECT class is declared in this .cpp file.
QM_TEST_MAIN(TestTimelineNodes)
#include "test_timelinenodes.moc"
