/*
 * Exercises the canvas model through its public calls: canvas defaults copied into new items, key
 * uniqueness, the live selection, link lists, drawing order, link ends that follow moving nodes,
 * the extent, change signals, and copy and paste. Each slot builds a fresh CanvasModel, so no
 * state passes between tests, and data-driven slots take their rows from the matching _data slot.
 * Many steps are followed by Undo and Redo to show that a change and its record stay consistent.
 * Errors are caught with ErrorOf and compared by their Number.
 */
#include "AppError.h"
#include "CanvasModel.h"
#include "CanvasTestKit.h"
#include "FailureHelpers.h"
#include "TestMain.h"
#include "UndoGroup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>
#include <QSignalSpy>

#include <optional>

class TestCanvasModel : public QObject {
    Q_OBJECT
private slots:
    // Defaults set on the canvas are copied into each node when Add runs: shape, fill colour, font
    // and draw width. A new node is visible, selectable and unmarked, and has an empty key.
    void newNodesTakeTheCanvasDefaults()
    {
        CanvasModel c;
        c.setDefaultShape(0);
        c.setDefaultFillColor(RGB(1, 2, 3));
        ::Font f;
        f.Name = "Verdana";
        f.Size = 12.75;
        c.setDefaultFont(f);
        c.setDefaultDrawWidth(2);
        CanvasNode* n = c.Nodes().Add(10, 20, 30, 40);
        QCOMPARE(n->bounds(), QRectF(10, 20, 30, 40));
        QCOMPARE(n->Shape(), 0);
        QCOMPARE(n->FillColor(), RGB(1, 2, 3));
        QCOMPARE(n->Font().Name, QString("Verdana"));
        QCOMPARE(n->DrawWidth(), 2.0);
        QVERIFY(!n->Hidden() && n->Selectable() && !n->Marked());
        QCOMPARE(n->Key(), QString());
        // New links take the default font too; later defaults leave existing nodes alone.
        QCOMPARE(c.AddLink(n, n)->Font().Size, 12.75);
        // Changing a default after creation leaves n's shape at 0, so defaults are copied at
        // creation rather than read live.
        c.setDefaultShape(5);
        QCOMPARE(n->Shape(), 0);
    }

    // Keys must be unique across nodes and links together, except the empty key, which any number
    // of items may share.
    void keysAreUniqueWhenNotEmpty()
    {
        CanvasModel c;
        CanvasNode* a = c.Nodes().Add(0, 0, 1, 1);
        CanvasNode* b = c.Nodes().Add(0, 0, 1, 1);
        CanvasLink* l = a->OutLinks().Add(b);
        a->setKey("K1");
        b->setKey(""); // several items may have no key
        l->setKey("");
        for (CanvasItem* other : {static_cast<CanvasItem*>(b), static_cast<CanvasItem*>(l)}) {
            // Both a node and a link are refused the taken key with DuplicateKey, so nodes and
            // links share one key space.
            QCOMPARE(ErrorOf([&] { other->setKey("K1"); }).Number, ErrNo::DuplicateKey);
        }
        QCOMPARE(c.Nodes().Item("K1"), a);
        // Renaming a frees K1 at once, so b can take it on the next line.
        a->setKey("K2");
        b->setKey("K1"); // free again
        QCOMPARE(c.Nodes().Item("K1"), b);
        // Looking up a key nobody holds raises an error rather than returning null; the test pins
        // the error number.
        QCOMPARE(ErrorOf([&] { c.Nodes().Item("K3"); }).Number, 35601L);
        c.Nodes().Remove("K1");
        // Remove("K1") took b out of the canvas, so a can take K1 without a duplicate error, and
        // itemByKey finds it among all items.
        a->setKey("K1"); // a removed item's key is free
        QCOMPARE(c.itemByKey("K1"), static_cast<CanvasItem*>(a));
    }

    // SelNodes is a live view: it is taken before anything is selected and still reports later
    // changes.
    void selectionIsLiveAndCountedFromOne()
    {
        CanvasModel c;
        CanvasNode* a = c.Nodes().Add(0, 0, 1, 1);
        CanvasNode* b = c.Nodes().Add(0, 0, 1, 1);
        CanvasNode* hidden = c.Nodes().Add(0, 0, 1, 1);
        hidden->setHidden(true);
        auto sel = c.SelNodes();
        b->setIsSelected(true);
        // A hidden node can still be selected from code, and it counts in the selection.
        hidden->setIsSelected(true); // code may select what the user cannot
        a->setIsSelected(true);
        QCOMPARE(sel.Count(), 3);
        // Item is 1-based and follows the order of selection, not of creation: b was selected
        // first.
        QCOMPARE(sel.Item(1), b);
        // SelectedNode gives the most recently selected node, here a.
        QCOMPARE(c.SelectedNode(), a);
        hidden->setIsSelected(false);
        QCOMPARE(sel.Count(), 2);
        // With hidden dropped, the two left are b then a, so index 2 is a.
        QCOMPARE(sel.Item(2), a);
        // With Count at 2, indexes 0 and 3 fall outside 1..2 and raise SubscriptOutOfRange.
        for (int bad : {0, 3})
            QCOMPARE(ErrorOf([&] { sel.Item(bad); }).Number, ErrNo::SubscriptOutOfRange);
        // Removing a selected node takes it out of the selection, and SelectedNode falls back to
        // b, the one selected before it.
        c.Nodes().Remove(a);
        QCOMPARE(sel.Count(), 1);
        QCOMPARE(c.SelectedNode(), b);
        QCOMPARE(c.SelectedLink(), nullptr);
    }

    // Clearing tells each item that was selected, once, that it left the selection, and no other.
    void clearingTheSelectionTellsEachItemOnce_data()
    {
        // Indexes into the six nodes the test below builds.
        QTest::addColumn<QList<int>>("nodes"); // selected in this order
        // Indexes into the five links of the chain n0 -> n1 -> ... -> n5.
        QTest::addColumn<QList<int>>("links");
        QTest::addColumn<QList<int>>("dropped"); // nodes deselected again before the clearing
        QTest::newRow("everything") << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 1, 2, 3, 4} << QList<int>{};
        QTest::newRow("out of order") << QList<int>{4, 1, 3} << QList<int>{2, 0} << QList<int>{};
        // Nodes 2, 0 and 5 are deselected first, so only nodes 1, 3, 4 and link 1 should hear of
        // the clearing.
        QTest::newRow("some dropped before") << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{1} << QList<int>{2, 0, 5};
        QTest::newRow("links only") << QList<int>{} << QList<int>{3, 4} << QList<int>{};
        // With an empty selection, clearing emits nothing at all.
        QTest::newRow("nothing") << QList<int>{} << QList<int>{} << QList<int>{};
    }

    void clearingTheSelectionTellsEachItemOnce()
    {
        QFETCH(QList<int>, nodes);
        QFETCH(QList<int>, links);
        QFETCH(QList<int>, dropped);
        CanvasModel c;
        QList<CanvasNode*> n;
        QList<CanvasLink*> l;
        // Six nodes spaced 500 apart, each linked from the one before, giving five links.
        for (int i = 0; i < 6; ++i) {
            n << c.Nodes().Add(i * 500, 0, 100, 100);
            if (i > 0)
                l << n[i - 1]->OutLinks().Add(n[i]);
        }
        for (int i : nodes)
            n[i]->setIsSelected(true);
        for (int i : links)
            l[i]->setIsSelected(true);
        for (int i : dropped)
            n[i]->setIsSelected(false);
        // The spies start after the selecting, so they record only what clearSelection emits.
        QSignalSpy nodeTold(&c, &CanvasModel::nodeChanged), linkTold(&c, &CanvasModel::linkChanged);
        QSignalSpy selection(&c, &CanvasModel::selectionChanged);
        c.clearSelection();

        // Counts the Selection-aspect notices per item; a second notice to the same item would
        // show as 2 and fail the compare.
        QMap<CanvasItem*, int> told;
        for (const QList<QVariant>& call : nodeTold) {
            QCOMPARE(call.at(1).value<CanvasAspect>(), CanvasAspect::Selection);
            ++told[call.at(0).value<CanvasNode*>()];
        }
        for (const QList<QVariant>& call : linkTold) {
            QCOMPARE(call.at(1).value<CanvasAspect>(), CanvasAspect::Selection);
            ++told[call.at(0).value<CanvasLink*>()];
        }
        // Expected is each item that was still selected before the clearing, once. For "some
        // dropped before" that is nodes 1, 3, 4 and link 1.
        QMap<CanvasItem*, int> expected;
        for (int i : nodes)
            if (!dropped.contains(i))
                expected[n[i]] = 1;
        for (int i : links)
            expected[l[i]] = 1;
        QCOMPARE(told, expected);
        // selectionChanged fires once per item that left the selection, not once for the whole
        // clearing.
        QCOMPARE(selection.count(), expected.size());
        QCOMPARE(c.SelNodes().Count(), 0);
        QCOMPARE(c.SelLinks().Count(), 0);
        QCOMPARE(c.SelectedNode(), nullptr);
        QCOMPARE(c.SelectedLink(), nullptr);
        for (CanvasItem* item : n)
            QVERIFY(!item->IsSelected());
        for (CanvasItem* item : l)
            QVERIFY(!item->IsSelected());
    }

    void nodeLinkLists()
    {
        CanvasModel c;
        CanvasNode* a = c.Nodes().Add(0, 0, 100, 100);
        CanvasNode* b = c.Nodes().Add(500, 0, 100, 100);
        CanvasLink* ab = a->OutLinks().Add(b);
        CanvasLink* ba = b->OutLinks().Add(a);
        CanvasLink* aa = a->OutLinks().Add(a);
        auto list = [](const LinkCollection& links) {
            QList<CanvasLink*> out;
            for (CanvasLink* l : links)
                out << l;
            return out;
        };
        // OutLinks and NodeLinks both list the links leaving a, in the order they were added.
        QCOMPARE(list(a->OutLinks()), QList<CanvasLink*>({ab, aa}));
        QCOMPARE(list(a->NodeLinks()), QList<CanvasLink*>({ab, aa}));
        // InLinks lists the links arriving at a; the self-link aa appears in both the out and in
        // lists.
        QCOMPARE(list(a->InLinks()), QList<CanvasLink*>({ba, aa}));
        // AllLinks holds the self-link once, so a has three links, not four.
        QCOMPARE(list(a->AllLinks()), QList<CanvasLink*>({ab, ba, aa}));
        QCOMPARE(ab->OriginNode(), a);
        QCOMPARE(ab->DestinationNode(), b);
        // Removing ab through a's OutLinks also takes it out of b's lists.
        a->OutLinks().Remove(ab);
        QCOMPARE(list(b->AllLinks()), QList<CanvasLink*>({ba}));
    }

    void removingNodesNeverLeavesALinkWithoutItsEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("one node") << "remove";
        QTest::newRow("by key") << "key";
        QTest::newRow("delete selection") << "deletesel";
        QTest::newRow("clear") << "clear";
        QTest::newRow("while walking") << "walk";
    }

    void removingNodesNeverLeavesALinkWithoutItsEnds()
    {
        QFETCH(QString, how);
        CanvasModel c;
        QList<CanvasNode*> n;
        // Five nodes. The hub n[1] links to every node, itself included, every node links to n[3],
        // and n[0] links to n[2], so removing any node leaves links whose ends must be dealt with.
        for (int i = 0; i < 5; ++i)
            n << c.Nodes().Add(i * 1000, 0, 500, 500);
        n[1]->setKey("hub");
        for (int i = 0; i < 5; ++i) {
            n[1]->OutLinks().Add(n[i]);
            n[i]->OutLinks().Add(n[3]);
        }
        n[0]->OutLinks().Add(n[2]);
        // The "walk" case removes odd-indexed nodes while iterating c.Nodes(), so iteration must
        // survive the removal of the current node.
        if (how == "remove")
            c.Nodes().Remove(n[1]);
        else if (how == "key")
            c.Nodes().Remove("hub");
        else if (how == "deletesel") {
            n[1]->setIsSelected(true);
            n[3]->setIsSelected(true);
            // linkAt(0) is the first link added, from the hub to n[0].
            c.linkAt(0)->setIsSelected(true);
            c.DeleteSel();
            // DeleteSel also empties both selection views.
            QCOMPARE(c.SelNodes().Count(), 0);
            QCOMPARE(c.SelLinks().Count(), 0);
        } else if (how == "clear")
            c.Nodes().Clear();
        else
            for (CanvasNode* node : c.Nodes())
                if (node->ItemIndex() % 2 == 1)
                    c.Nodes().Remove(node);
        // The kit's check is run after the removal, after its undo and after its redo, so removed
        // links must come back and go again along with their nodes.
        QVERIFY(kit::LinksIntact(c));
        c.Undo();
        QVERIFY(kit::LinksIntact(c));
        c.Redo();
        QVERIFY(kit::LinksIntact(c));
    }

    void drawingOrder()
    {
        // Drawing order starts as creation order, links included, and runs from back to front, so
        // the last item is drawn on top.
        CanvasModel c;
        CanvasNode* a = c.Nodes().Add(0, 0, 1, 1);
        CanvasNode* b = c.Nodes().Add(0, 0, 1, 1);
        CanvasLink* l = a->OutLinks().Add(b);
        CanvasNode* d = c.Nodes().Add(0, 0, 1, 1);
        auto order = [&] {
            QList<CanvasItem*> out;
            for (CanvasItem* item : c.drawingOrder())
                out << item;
            return out;
        };
        QCOMPARE(order(), QList<CanvasItem*>({a, b, l, d}));
        // ZOrderPos 0 moves a to the end of the list, which is the front.
        a->setZOrderPos(0); // front
        QCOMPARE(order(), QList<CanvasItem*>({b, l, d, a}));
        // ZOrderPos 1 moves d to the start, which is the back.
        d->setZOrderPos(1); // back
        QCOMPARE(order(), QList<CanvasItem*>({d, b, l, a}));
        // setzOrder places by index in the back-to-front list. From d, b, l, a, putting l at 0
        // gives l, d, b, a, which leaves a at 3.
        l->setzOrder(0);
        QCOMPARE(l->zOrder(), 0);
        QCOMPARE(a->zOrder(), 3);
        // 99 is past the last index, 3, so b goes to index 3, the front.
        b->setzOrder(99); // clamped to the front
        QCOMPARE(order(), QList<CanvasItem*>({l, d, a, b}));
        // Two undos take back b's move and then l's, leaving the order as it was after d's move.
        c.Undo();
        c.Undo();
        QCOMPARE(order(), QList<CanvasItem*>({d, b, l, a}));
        // Removing d drops it from the order; undo puts it back at index 0, its old place.
        c.Nodes().Remove(d);
        QCOMPARE(order(), QList<CanvasItem*>({b, l, a}));
        c.Undo();
        QCOMPARE(order(), QList<CanvasItem*>({d, b, l, a}));
    }

    // A whole drawing order set at once, as a loaded slice's: the items named come first in the
    // order named, the rest after them as they were; each item whose place changed is told.
    void drawingOrderSetAtOnce_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QList<int>>("named"); // a, b, l, d = 0, 1, 2, 3
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QList<int>>("told");
        // Each row runs twice, once inside UndoSuspend and once recorded.
        for (bool recorded : {false, true}) {
            const char* how = recorded ? "recorded" : "unrecorded";
            QTest::addRow("%s, every item", how) << recorded << QList<int>{3, 2, 0, 1} << QList<int>{3, 2, 0, 1}
                                                 << QList<int>{0, 1, 2, 3};
            // Naming only l gives l first, then a, b and d as they were. a and b shift and are
            // told, while d keeps index 3 and is not told.
            QTest::addRow("%s, some items", how) << recorded << QList<int>{2} << QList<int>{2, 0, 1, 3} << QList<int>{0, 1, 2};
            // Naming the current order changes no item's place, so no item is told.
            QTest::addRow("%s, as it is", how) << recorded << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 2, 3} << QList<int>{};
        }
    }

    void drawingOrderSetAtOnce()
    {
        QFETCH(bool, recorded);
        QFETCH(QList<int>, named);
        QFETCH(QList<int>, expected);
        QFETCH(QList<int>, told);
        CanvasModel c;
        CanvasNode* a = c.Nodes().Add(0, 0, 1, 1);
        CanvasNode* b = c.Nodes().Add(0, 0, 1, 1);
        CanvasLink* l = a->OutLinks().Add(b);
        CanvasNode* d = c.Nodes().Add(0, 0, 1, 1);
        const QList<CanvasItem*> items{a, b, l, d};
        auto order = [&] {
            QList<CanvasItem*> out;
            for (CanvasItem* item : c.drawingOrder())
                out << item;
            return out;
        };
        auto pick = [&](const QList<int>& which) {
            QList<CanvasItem*> out;
            for (int i : which)
                out << items[i];
            return out;
        };
        // ClearUndo empties the history, so the undo loop below stops at the state before
        // setDrawingOrder.
        c.ClearUndo();
        QSignalSpy nodeTold(&c, &CanvasModel::nodeChanged), linkTold(&c, &CanvasModel::linkChanged);
        std::vector<CanvasItem*> list;
        for (CanvasItem* item : pick(named))
            list.push_back(item);
        {
            // The optional lets the UndoSuspend exist only in the unrecorded rows and end at the
            // closing brace.
            std::optional<UndoSuspend> quiet;
            if (!recorded)
                quiet.emplace(c);
            c.setDrawingOrder(list);
        }
        QCOMPARE(order(), pick(expected));
        for (CanvasItem* item : items)
            QCOMPARE(item->zOrder(), int(order().indexOf(item)));
        if (!recorded) {
            QSet<CanvasItem*> changed;
            for (const QList<QVariant>& call : nodeTold) {
                // Order changes are reported with the Order aspect.
                QCOMPARE(call.at(1).value<CanvasAspect>(), CanvasAspect::Order);
                changed << call.at(0).value<CanvasNode*>();
            }
            for (const QList<QVariant>& call : linkTold)
                changed << call.at(0).value<CanvasLink*>();
            const QList<CanvasItem*> toldItems = pick(told);
            QCOMPARE(changed, QSet<CanvasItem*>(toldItems.begin(), toldItems.end()));
            // Comparing the total count with told's size shows that no item was told twice.
            QCOMPARE(nodeTold.size() + linkTold.size(), told.size());
        } else {
            // Recorded, the moves are undone as the moves of single items are.
            while (c.undoStack()->canUndo())
                c.Undo();
            QCOMPARE(order(), items);
        }
    }

    void linkEndsWhenNodesMove_data()
    {
        QTest::addColumn<bool>("lockA");
        QTest::addColumn<bool>("lockB");
        QTest::addColumn<bool>("destEndFixed");
        QTest::addColumn<QRectF>("moveOrigin");  // the origin node's new box
        QTest::addColumn<QRectF>("moveDest");    // the destination node's new box
        QTest::addColumn<QPointF>("firstPoint"); // where the ends are afterwards
        QTest::addColumn<QPointF>("lastPoint");
        // Origin 0,0 100x100; destination 1000,0 100x100; ends placed by hand at (50,0) and
        // (1050,100) before the move.
        QTest::newRow("free ends face each other") << false << false << false << QRectF(0, 500, 100, 100)
                                                   << QRectF(1000, 0, 100, 100) << QPointF(100, 525)
                                                   << QPointF(1000, 75);
        // A locked origin keeps its place relative to its box. (50,0) is the middle of the top of
        // (0,0,100,100), so the box at (0,500) puts it at (50,500). The free destination end then
        // faces that point: from (50,500) to the destination centre (1050,50) the slope is -0.45,
        // which meets x=1000 at 72.5.
        QTest::newRow("locked origin follows its node") << true << false << false << QRectF(0, 500, 100, 100)
                                                        << QRectF(1000, 0, 100, 100) << QPointF(50, 500)
                                                        << QPointF(1000, 72.5);
        // The locked end scales with the box. The middle of the top of the 200 x 300 box is
        // (100,0); from there to (1050,50) the line meets x=1000 at 900*50/950, about 47.37.
        QTest::newRow("locked origin scales with its node") << true << false << false << QRectF(0, 0, 200, 300)
                                                            << QRectF(1000, 0, 100, 100) << QPointF(100, 0)
                                                            << QPointF(1000, 47.368421052631582);
        // The locked destination end stays at (1050,100) because its node did not move. The origin
        // end faces it: from the centre (50,550) the slope is -0.45, giving y=527.5 at x=100.
        QTest::newRow("lock B keeps the destination end") << false << true << false << QRectF(0, 500, 100, 100)
                                                          << QRectF(1000, 0, 100, 100) << QPointF(100, 527.5)
                                                          << QPointF(1050, 100);
        // The fixed end is carried by the destination's move of (200,300), landing at (1250,400).
        // The origin end faces it: from (50,50) the slope is 350/1200, giving about 64.58 at
        // x=100.
        QTest::newRow("fixed destination end moves with its node")
            << false << false << true << QRectF(0, 0, 100, 100) << QRectF(1200, 300, 100, 100)
            << QPointF(100, 64.583333333333329) << QPointF(1250, 400);
    }

    void linkEndsWhenNodesMove()
    {
        QFETCH(bool, lockA);
        QFETCH(bool, lockB);
        QFETCH(bool, destEndFixed);
        QFETCH(QRectF, moveOrigin);
        QFETCH(QRectF, moveDest);
        QFETCH(QPointF, firstPoint);
        QFETCH(QPointF, lastPoint);
        CanvasModel c;
        CanvasNode* o = c.Nodes().Add(0, 0, 100, 100);
        CanvasNode* d = c.Nodes().Add(1000, 0, 100, 100);
        CanvasLink* l = o->OutLinks().Add(d);
        // A new link joins the middles of the facing edges: (100,50) on the origin's right edge
        // and (1000,50) on the destination's left edge.
        QCOMPARE(l->Points(), QList<QPointF>({QPointF(100, 50), QPointF(1000, 50)})); // a new link's ends
        l->setPointLockA(lockA);
        l->setPointLockB(lockB);
        l->setDestEndFixed(destEndFixed);
        l->setPoints({QPointF(50, 0), QPointF(1050, 100)}); // moves nothing by itself
        QCOMPARE(l->Points(), QList<QPointF>({QPointF(50, 0), QPointF(1050, 100)}));
        o->setBounds(moveOrigin);
        d->setBounds(moveDest);
        // A free end lies where the line toward the other end or anchor leaves its box. In the
        // first row the centres are (50,550) and (1050,50), the slope is -0.5, and the line
        // crosses x=100 at 525 and x=1000 at 75.
        QCOMPARE(l->Points().first(), firstPoint);
        QCOMPARE(l->Points().last(), lastPoint);
    }

    void timelineEndStaysOnItsDayNode()
    {
        // A row timeline: the day node at 1000,500 (100 x 600), the dated node above it. The
        // timeline fixes the link's end on the middle of the day node's top edge.
        CanvasModel c;
        CanvasNode* dated = c.Nodes().Add(700, -2000, 800, 400);
        CanvasNode* day = c.Nodes().Add(1000, 500, 100, 600);
        day->setHidden(true);
        CanvasLink* l = dated->OutLinks().Add(day);
        l->setDestEndFixed(true);
        QList<QPointF> points = l->Points();
        points.last() = QPointF(1050, 500);
        l->setPoints(points);
        // Moving the dated node leaves the fixed end where it is on the day node.
        dated->setLeft(3000); // the user drags the dated node aside
        dated->setTop(-2500);
        QCOMPARE(l->Points().last(), QPointF(1050, 500));
        // Moving the day node 400 to the right carries the fixed end by the same 400.
        day->setLeft(1400); // the timeline places the day elsewhere
        QCOMPARE(l->Points().last(), QPointF(1450, 500));
        // A bend between the ends: the free end faces the bend.
        l->setPoints({l->Points().first(), QPointF(3400, 0), l->Points().last()});
        // The dated box is now (3000,-3000,800,400), with centre (3400,-2800). The line to the
        // bend at (3400,0) is vertical and leaves through the bottom edge at y=-2600.
        dated->setTop(-3000);
        QCOMPARE(l->Points().first(), QPointF(3400, -2600));
        QCOMPARE(l->Points()[1], QPointF(3400, 0));
    }

    void extentCoversVisibleItems()
    {
        // The extent runs from 0 to the farthest right and bottom edges of visible items; far's
        // right edge is 9000+10.
        CanvasModel c;
        QCOMPARE(c.ExtentWidth(), 0.0);
        CanvasNode* a = c.Nodes().Add(100, 200, 300, 400);
        CanvasNode* far = c.Nodes().Add(9000, 9000, 10, 10);
        QCOMPARE(c.ExtentWidth(), 9010.0);
        // Hidden items do not count. Only a is left, with its right edge at 100+300 and its bottom
        // at 200+400.
        far->setHidden(true);
        QCOMPARE(c.ExtentWidth(), 400.0);
        QCOMPARE(c.ExtentHeight(), 600.0);
        // Widening a to 1000 moves its right edge to 1100.
        a->setWidth(1000);
        QCOMPARE(c.ExtentWidth(), 1100.0);
    }

    void viewsHearWhatChanged()
    {
        CanvasModel c;
        CanvasNode* a = c.Nodes().Add(0, 0, 100, 100);
        CanvasNode* b = c.Nodes().Add(500, 0, 100, 100);
        // Each change signal carries the item and a CanvasAspect as its first two arguments.
        QSignalSpy added(&c, &CanvasModel::linkAdded);
        CanvasLink* l = a->OutLinks().Add(b);
        QCOMPARE(added.count(), 1);
        QSignalSpy nodes(&c, &CanvasModel::nodeChanged);
        QSignalSpy links(&c, &CanvasModel::linkChanged);
        // Moving a gives one Geometry notice for a and one for its link, whose ends follow the
        // node.
        a->setTop(300);
        QCOMPARE(nodes.count(), 1);
        QCOMPARE(nodes.at(0).at(1).value<CanvasAspect>(), CanvasAspect::Geometry);
        QCOMPARE(links.count(), 1); // the link's ends followed
        QCOMPARE(links.at(0).at(1).value<CanvasAspect>(), CanvasAspect::Geometry);
        // A fill colour change is reported with the Look aspect.
        b->setFillColor(RGB(9, 9, 9));
        QCOMPARE(nodes.last().at(1).value<CanvasAspect>(), CanvasAspect::Look);
        b->setFillColor(RGB(9, 9, 9)); // the same value is no change
        QCOMPARE(nodes.count(), 2);
        QSignalSpy removed(&c, &CanvasModel::linkRemoved);
        QSignalSpy nodeRemoved(&c, &CanvasModel::nodeRemoved);
        // Removing b also removes l, which ended on it, so there is one linkRemoved and one
        // nodeRemoved.
        c.Nodes().Remove(b);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).value<CanvasLink*>(), l);
        QCOMPARE(nodeRemoved.count(), 1);
        // A removed link is cut from its model, and setting any of its properties then raises
        // ObjectNotSet.
        QVERIFY(!l->model());
        QCOMPARE(ErrorOf([&] { l->setText("gone"); }).Number, ErrNo::ObjectNotSet);
    }

    void copyAndPaste()
    {
        CanvasModel c;
        kit::BuildEveryProperty(c);
        // The copy is made from nodes 3 and 4 of the kit's canvas; a, at index 2, stays
        // unselected.
        CanvasNode* b = c.Nodes().at(3);
        CanvasNode* d = c.Nodes().at(4);
        CanvasNode* a = c.Nodes().at(2);
        for (CanvasNode* n : {b, d})
            n->setIsSelected(true);
        // The bytes are the caller's to put on the clipboard; the canvas leaves it alone.
        QGuiApplication::clipboard()->setText("kept");
        // Copy returns bytes, and the clipboard text set above is still there afterwards.
        const QByteArray copied = c.Copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));

        CanvasModel target;
        CanvasNode* mine = target.Nodes().Add(0, 0, 10, 10);
        // mine is selected before the paste to show that pasting replaces the selection.
        mine->setIsSelected(true);
        QVERIFY(target.Paste(copied));
        // B and C with the link between them; not the link from C to the unselected A.
        QCOMPARE(target.nodeCount(), 3);
        QCOMPARE(target.linkCount(), 1);
        // The pasted items, links included, become the selection, and the earlier selection is
        // cleared.
        QCOMPARE(target.SelNodes().Count(), 2);
        QCOMPARE(target.SelLinks().Count(), 1);
        QVERIFY(!mine->IsSelected());
        // In a canvas with no clashing keys, pasted items keep their keys. nodeAt(1) is the first
        // pasted node, after mine.
        QCOMPARE(target.nodeAt(1)->Key(), b->Key());
        QCOMPARE(target.linkAt(0)->Key(), QString(kit::EveryKeyL));
        QCOMPARE(target.linkAt(0)->Points(), c.linkAt(0)->Points());

        // Pasting into the canvas it came from: colliding keys are cleared; one undo step.
        const int steps = c.undoStack()->count();
        QVERIFY(c.Paste(copied));
        QCOMPARE(c.undoStack()->count(), steps + 1);
        // The 5 nodes plus 2 pasted give 7. nodeAt(5) is the first pasted node, whose key clashed
        // with b's and was cleared.
        QCOMPARE(c.nodeCount(), 7);
        QCOMPARE(c.nodeAt(5)->Key(), QString());
        QVERIFY(!a->IsSelected() && c.nodeAt(5)->IsSelected());
        c.Undo();
        // One undo removes the whole paste, links included.
        QCOMPARE(c.nodeCount(), 5);
        QVERIFY(kit::LinksIntact(c));

        // Nothing to paste, or a damaged copy.
        QVERIFY(!c.Paste(QByteArray()));
        // A truncated copy raises instead of returning false, and adds no nodes.
        QCOMPARE(ErrorOf([&] { c.Paste("{\"format\":\"quillmere-canvas\""); }).Number, 321L);
        QCOMPARE(c.nodeCount(), 5);
    }
};

QM_TEST_MAIN(TestCanvasModel)
#include "test_canvasmodel.moc"
