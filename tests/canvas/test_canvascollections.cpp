/*
 * Checks each walkable collection of a canvas on one small fixture of three nodes and four links,
 * all selected. withView picks a collection by the row's name, and expectedOf gives the items that
 * collection must yield, in order. checkWalks runs the standard-algorithm and nested-loop walks,
 * and a second test walks while removing. Two further tests cover sharedNode and sharedLink on
 * items off the canvas, and a collection object whose walk keeps its items while Count and at
 * follow additions.
 */
#include "CanvasModel.h"
#include "TestMain.h"

#include <algorithm>
#include <iterator>
#include <ranges>

// Every collection of a canvas that can be walked, walked the ways callers walk them: standard
// algorithms over one object's begin() and end() (in either order of asking), nested loops over one
// object, and a walk that removes what it meets.
class TestCanvasCollections : public QObject {
    Q_OBJECT

    // a -> b, b -> a, a -> a, a -> c; everything selected.
    struct Fixture {
        CanvasModel c;
        CanvasNode *a, *b, *d;
        CanvasLink *ab, *ba, *aa, *ad;
        Fixture()
        {
            // The third node is d. Every link leaves or enters a, and aa is a self-link that
            // counts as both an out-link and an in-link of a.
            a = c.Nodes().Add(0, 0, 100, 100);
            b = c.Nodes().Add(500, 0, 100, 100);
            d = c.Nodes().Add(0, 500, 100, 100);
            ab = c.AddLink(a, b);
            ba = c.AddLink(b, a);
            aa = c.AddLink(a, a);
            ad = c.AddLink(a, d);
            // Selecting everything makes SelNodes and SelLinks yield the same items as Nodes and
            // links.
            c.SelectAll();
        }
    };

    template <class Collection>
    static void checkWalks(const Collection& items, const QList<CanvasItem*>& expected)
    {
        const int n = int(expected.size());
        // The end first, as a compiler may evaluate count_if(c.begin(), c.end(), ...).
        auto last = items.end();
        auto first = items.begin();
        // An always-true predicate makes count_if a plain count of the walk.
        QCOMPARE(int(std::count_if(first, last, [](auto*) { return true; })), n);
        QCOMPARE(int(std::distance(items.begin(), items.end())), n);
        // The range form also checks that each yielded item still belongs to a canvas.
        QCOMPARE(int(std::ranges::count_if(items, [](auto* item) { return item->model() != nullptr; })), n);
        QList<CanvasItem*> seen;
        std::copy(items.begin(), items.end(), std::back_inserter(seen));
        QCOMPARE(seen, expected);
        // Searches for the last expected item, so the walk must reach its end.
        QVERIFY(std::find(items.begin(), items.end(), expected.last()) != items.end());

        int pairs = 0;
        // Each inner walk starts afresh while the outer one is under way, so n walks inside n give
        // n * n pairs, for example 16 for the four links.
        for (auto* outer : items)
            for (auto* inner : items)
                pairs += outer && inner ? 1 : 0;
        QCOMPARE(pairs, n * n);
    }

    template <class F>
    static void withView(Fixture& f, const QString& view, F&& check)
    {
        if (view == "Nodes")
            check(f.c.Nodes());
        else if (view == "Nodes items")
            check(f.c.Nodes().items());
        else if (view == "links")
            check(f.c.links());
        else if (view == "OutLinks")
            check(f.a->OutLinks());
        else if (view == "InLinks")
            check(f.a->InLinks());
        else if (view == "AllLinks")
            check(f.a->AllLinks());
        else if (view == "SelNodes")
            check(f.c.SelNodes().items());
        else if (view == "SelLinks")
            check(f.c.SelLinks().items());
        else
            QFAIL("unknown view");
    }

    static QList<CanvasItem*> expectedOf(Fixture& f, const QString& view)
    {
        // Nodes come in creation order, and SelNodes yields the same three because all are
        // selected.
        if (view == "Nodes" || view == "Nodes items" || view == "SelNodes")
            return {f.a, f.b, f.d};
        if (view == "OutLinks")
            return {f.ab, f.aa, f.ad};
        // a's in-links are ba and aa. AllLinks lists aa only once, even though it is both in and
        // out.
        if (view == "InLinks")
            return {f.ba, f.aa};
        if (view == "AllLinks")
            return {f.ab, f.ba, f.aa, f.ad};
        // links and SelLinks both give every link in creation order.
        return {f.ab, f.ba, f.aa, f.ad};
    }

private slots:
    void standardAlgorithmsAndNestedLoops_data()
    {
        QTest::addColumn<QString>("view");
        for (const char* view : {"Nodes", "Nodes items", "links", "OutLinks", "InLinks", "AllLinks", "SelNodes", "SelLinks"})
            QTest::newRow(view) << QString(view);
    }

    void standardAlgorithmsAndNestedLoops()
    {
        QFETCH(QString, view);
        Fixture f;
        const QList<CanvasItem*> expected = expectedOf(f, view);
        withView(f, view, [&](const auto& items) { checkWalks(items, expected); });
    }

    void aWalkMayRemoveWhatItMeets_data() { standardAlgorithmsAndNestedLoops_data(); }

    void aWalkMayRemoveWhatItMeets()
    {
        QFETCH(QString, view);
        Fixture f;
        const QList<CanvasItem*> expected = expectedOf(f, view);
        withView(f, view, [&](const auto& items) {
            QList<CanvasItem*> seen;
            // An item already off the canvas has a null model(), so it is not removed twice; a
            // link can go earlier along with its node.
            for (auto* item : items) {
                seen << item;
                if (item->model())
                    item->isNode() ? f.c.removeItems({item->asNode()}, {}) : f.c.removeItems({}, {item->asLink()});
                // An inner walk of the same object, after the removal, sees the same list.
                QCOMPARE(int(std::distance(items.begin(), items.end())), int(expected.size()));
            }
            // The walk still yields every item that was there when it began, whatever was removed
            // during it.
            QCOMPARE(seen, expected);
        });
    }

    void sharingAnItemOffTheCanvasGivesNothing_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("on the canvas") << "here";
        QTest::newRow("removed") << "removed";
        QTest::newRow("removed with its node") << "node removed";
        QTest::newRow("on another canvas") << "elsewhere";
        QTest::newRow("none") << "none";
    }

    void sharingAnItemOffTheCanvasGivesNothing()
    {
        QFETCH(QString, where);
        Fixture f, other;
        CanvasNode* node = f.b;
        CanvasLink* link = f.ba;
        // The "node removed" row removes only b, yet expects its link ba to be off the canvas as
        // well.
        if (where == "removed")
            f.c.removeItems({node}, {link});
        else if (where == "node removed")
            f.c.removeItems({node}, {});
        else if (where == "elsewhere")
            node = other.b, link = other.ba;
        else if (where == "none")
            node = nullptr, link = nullptr;
        const bool here = where == "here";
        // Only an item of this canvas gives a shared handle. Removed items, items of the other
        // fixture and nullptr all give an empty one.
        QCOMPARE(f.c.sharedNode(node).get(), here ? node : nullptr);
        QCOMPARE(f.c.sharedLink(link).get(), here ? link : nullptr);
    }

    void aCollectionObjectKeepsItsWalkWhileCountIsLive()
    {
        Fixture f;
        NodeCollection nodes = f.c.Nodes();
        QCOMPARE(int(std::distance(nodes.begin(), nodes.end())), 3);
        CanvasNode* added = nodes.Add(0, 0, 1, 1);
        QCOMPARE(nodes.Count(), 4);
        QCOMPARE(nodes.at(3), added);
        // Count and at see the added node, but this object's walk still yields the three nodes it
        // had. A new collection object walks all four.
        QCOMPARE(int(std::distance(nodes.begin(), nodes.end())), 3);
        const NodeCollection fresh = f.c.Nodes();
        QCOMPARE(int(std::distance(fresh.begin(), fresh.end())), 4);
    }
};

QM_TEST_MAIN(TestCanvasCollections)
#include "test_canvascollections.moc"
