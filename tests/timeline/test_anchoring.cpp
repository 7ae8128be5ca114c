// The end of a timeline link on the edge of its day node that faces the dated node.
#include "TestMain.h"
#include "TimelineTestKit.h"
#include "anchoring.h"

using namespace kit;

namespace {
// A hidden, unselectable, marked day node in the given box, with a link from a dated node.
struct Fixture {
    CanvasModel c;
    CanvasNode* day;
    CanvasNode* dated;
    CanvasLink* link;
    Fixture(const QRectF& dayBox, const QPointF& datedAt)
    {
        day = c.Nodes().Add(dayBox.left(), dayBox.top(), dayBox.width(), dayBox.height());
        day->setMarked(true);
        day->setSelectable(false);
        day->setHidden(true);
        dated = Node(c, "dated", datedAt.x(), datedAt.y(), 400, 200);
        link = dated->OutLinks().Add(day);
    }
};
}

class TestAnchoring : public QObject {
    Q_OBJECT
private slots:
    void endOnTheFacingEdge_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<QRectF>("day");
        QTest::addColumn<QPointF>("dated");
        QTest::addColumn<QPointF>("end");
        const QRectF rowDay(1000, 500, 100, 600), columnDay(1000, 500, 1500, 20);
        QTest::newRow("row, dated node above") << true << rowDay << QPointF(0, 0) << QPointF(1050, 500);
        QTest::newRow("row, dated node below") << true << rowDay << QPointF(0, 3000) << QPointF(1050, 1100);
        QTest::newRow("row, tops equal") << true << rowDay << QPointF(0, 500) << QPointF(1050, 1100);
        QTest::newRow("column, dated node right") << false << columnDay << QPointF(4000, 0) << QPointF(2500, 510);
        QTest::newRow("column, dated node left") << false << columnDay << QPointF(0, 0) << QPointF(1000, 510);
        QTest::newRow("column, lefts equal") << false << columnDay << QPointF(1000, 0) << QPointF(1000, 510);
    }
    void endOnTheFacingEdge()
    {
        QFETCH(bool, horizontal);
        QFETCH(QRectF, day);
        QFETCH(QPointF, dated);
        QFETCH(QPointF, end);
        Fixture f(day, dated);
        AdjustLinks(*f.day, horizontal);
        QVERIFY(f.link->DestEndFixed());
        QCOMPARE(f.link->Points().last(), end);
        // The dated node's own walk finds the same link.
        f.link->setDestEndFixed(false);
        f.link->ExtraPoints().Replace(f.link->ExtraPoints().Count() - 1, QPointF(0, 0));
        AdjustLinks(*f.dated, horizontal);
        QCOMPARE(f.link->Points().last(), end);
    }

    // When the user moves the dated node across the row, the window re-anchors its link to the
    // other edge; when the day node moves, the fixed end moves with it.
    void afterAMoveOfEitherNode()
    {
        Fixture f(QRectF(1000, 500, 100, 600), QPointF(0, 0));
        AdjustLinks(*f.dated, true);
        QCOMPARE(f.link->Points().last(), QPointF(1050, 500));

        f.dated->setTop(3000);
        AdjustLinks(*f.dated, true);
        QCOMPARE(f.link->Points().last(), QPointF(1050, 1100));
        // The origin end turns to face it: it lies on the dated node's top edge.
        QCOMPARE(f.link->Points().first().y(), 3000.0);

        f.day->setLeft(1200);
        QCOMPARE(f.link->Points().last(), QPointF(1250, 1100));
        f.day->setTop(700);
        QCOMPARE(f.link->Points().last(), QPointF(1250, 1300));
    }

    // A link starting at a timeline anchor has its first point moved, measured on its destination.
    void linkFromAnAnchorMovesItsFirstPoint()
    {
        Fixture f(QRectF(1000, 500, 100, 600), QPointF(0, 3000));
        f.c.removeItems({}, {f.link});
        CanvasLink* back = f.day->OutLinks().Add(f.dated);
        const QPointF last = back->Points().last();
        AdjustLinks(*f.day, true);
        // The dated node (the destination, at 0, 3000, 400 x 200) is the reference.
        QCOMPARE(back->Points().first(), QPointF(200, 3000));
        QCOMPARE(back->Points().last(), last);
        QVERIFY(back->DestEndFixed());
    }

    void ordinaryLinksAreLeftAlone()
    {
        CanvasModel c;
        CanvasNode* a = Node(c, "A", 0, 0);
        CanvasNode* b = Node(c, "B", 3000, 3000);
        CanvasLink* l = a->OutLinks().Add(b);
        const QList<QPointF> before = l->Points();
        c.ClearUndo();
        AdjustLinks(*a, true);
        AdjustLinks(*b, false);
        QCOMPARE(l->Points(), before);
        QVERIFY(!l->DestEndFixed());
        QCOMPARE(c.undoStack()->count(), 0);
    }

    void nodeComparisons()
    {
        CanvasModel c;
        CanvasNode* high = Node(c, "high", 500, 100);
        CanvasNode* low = Node(c, "low", 100, 900);
        QVERIFY(NodeIsAboveNode(*low, *high));
        QVERIFY(!NodeIsAboveNode(*high, *low));
        QVERIFY(!NodeIsAboveNode(*high, *high));
        QVERIFY(NodeIsLeftNode(*low, *high));
        QVERIFY(!NodeIsLeftNode(*high, *low));
        QVERIFY(!NodeIsLeftNode(*low, *low));
    }
};

QM_TEST_MAIN(TestAnchoring)
#include "test_anchoring.moc"
