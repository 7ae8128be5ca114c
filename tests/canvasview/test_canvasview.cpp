#include "AppError.h"
#include "CanvasPictures.h"
#include "CanvasView.h"
#include "FailureHelpers.h"
#include "LinkGeometry.h"
#include "NodeTextEditor.h"
#include "NodeTexts.h"
#include "RenderMetrics.h"
#include "TestClock.h"
#include "TestMain.h"
#include "TextBoxPieces.h"
#include "ViewTestKit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextBlock>

namespace {

// A shown view over a canvas of its own, and the spies on every event it raises.
struct Fixture {
    CanvasView view;
    CanvasModel& c;
    QSignalSpy click{&view, &CanvasView::Click};
    QSignalSpy dblClick{&view, &CanvasView::DblClick};
    QSignalSpy mouseDown{&view, &CanvasView::MouseDown};
    QSignalSpy keyDown{&view, &CanvasView::KeyDown};
    QSignalSpy keyUp{&view, &CanvasView::KeyUp};
    QSignalSpy addNode{&view, &CanvasView::AfterAddNode};
    QSignalSpy addLink{&view, &CanvasView::AfterAddLink};
    QSignalSpy edit{&view, &CanvasView::AfterEdit};
    QSignalSpy move{&view, &CanvasView::AfterMove};
    QSignalSpy resize{&view, &CanvasView::AfterResize};
    QSignalSpy stretch{&view, &CanvasView::AfterStretch};
    QSignalSpy select{&view, &CanvasView::AfterSelect};
    QSignalSpy error{&view, &CanvasView::Error};

    explicit Fixture(int zoom = 100) : c(*view.model())
    {
        view.setIndex(3);
        c.setxZoom(zoom);
        c.setyZoom(zoom);
        view.resize(800, 600);
        view.show();
        view.activateWindow();
        if (!QTest::qWaitForWindowExposed(&view) || !QTest::qWaitForWindowActive(&view))
            qFatal("the view was not shown");
    }
    QWidget* port() { return view.viewport(); }
    QPoint at(const QPointF& diagram) { return view.toViewport(diagram).toPoint(); }
    QPoint centreOf(const CanvasNode* n) { return at(n->bounds().center()); }

    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(port(), Qt::LeftButton, mods, from);
        QTest::mouseMove(port(), from + (to - from) / 4);
        QTest::mouseMove(port(), to);
        QTest::mouseRelease(port(), Qt::LeftButton, mods, to);
    }
    void clickAt(QPoint p, Qt::KeyboardModifiers mods = {}) { QTest::mouseClick(port(), Qt::LeftButton, mods, p); }
    int afterEvents() const
    {
        return addNode.count() + addLink.count() + edit.count() + move.count() + resize.count() + stretch.count();
    }
    NodeTextEditor* editor() { return view.findChild<NodeTextEditor*>(); }
    // F2 on the node, selected with the text, nothing left to undo: the editor it opens.
    NodeTextEditor* pressF2(CanvasNode* n, const QString& text)
    {
        n->setDescription(text);
        n->setIsSelected(true);
        c.ClearUndo();
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_F2);
        return editor();
    }
};

// How many pixels of two images of one size differ by more than tolerance in a colour channel.
int PixelsApart(const QImage& a, const QImage& b, int tolerance)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return -1;
    int apart = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            apart += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                     || std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return apart;
}

QList<CanvasItem*> Selected(CanvasModel& c)
{
    QList<CanvasItem*> items;
    for (CanvasNode* n : c.SelNodes().list())
        items << n;
    for (CanvasLink* l : c.SelLinks().list())
        items << l;
    return items;
}

// Whether the in-place editor's line that holds the cursor lies whole in the editor and in the
// view, as far as the editor's width goes; else where it lies.
QString CaretLineFault(QWidget* view, NodeTextEditor* editor)
{
    const QRect caret = editor->cursorRect();
    const QRect line(0, caret.top(), editor->viewport()->width(), caret.height());
    const QRect inView(editor->viewport()->mapTo(view, line.topLeft()), line.size());
    if (editor->viewport()->rect().contains(line) && view->rect().contains(inView))
        return QString();
    return QStringLiteral("the cursor's line lies at %1,%2 %3x%4 in a view of %5x%6")
        .arg(inView.x()).arg(inView.y()).arg(inView.width()).arg(inView.height()).arg(view->width()).arg(view->height());
}

// The middle of a part of a scroll bar (an arrow, the groove beyond the handle, the handle) as its
// style places it.
QPoint MiddleOf(QScrollBar* bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
}
}

class TestCanvasView : public QObject {
    Q_OBJECT
private slots:
    void aDragMovesTheNodeByItsDistance_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPointF>("moved");
        // 40 by 30 pixels: 15 twips a pixel at zoom 100.
        QTest::newRow("zoom 100") << 100 << QPointF(600, 450);
        QTest::newRow("zoom 150") << 150 << QPointF(400, 300);
        QTest::newRow("zoom 75") << 75 << QPointF(800, 600);
    }
    void aDragMovesTheNodeByItsDistance()
    {
        QFETCH(int, zoom);
        QFETCH(QPointF, moved);
        Fixture f(zoom);
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        CanvasNode* b = kit::Box(f.c, 6000, 1500, 1500, 900);
        CanvasLink* l = f.c.AddLink(a, b);
        f.c.ClearUndo();
        const QList<QPointF> linkBefore = l->Points();
        const QPoint from = f.centreOf(a);
        f.drag(from, from + QPoint(40, 30));
        QCOMPARE(a->bounds(), QRectF(QPointF(1500, 1500) + moved, QSizeF(1500, 900)));
        QCOMPARE(b->bounds(), QRectF(6000, 1500, 1500, 900));
        QVERIFY(l->Points() != linkBefore); // the link followed
        QCOMPARE(f.move.count(), 1);
        QCOMPARE(f.move.first().at(0).toInt(), 3);
        QCOMPARE(f.afterEvents(), 1);
        QCOMPARE(f.c.undoStack()->count(), 1);
        f.c.Undo();
        QCOMPARE(a->bounds(), QRectF(1500, 1500, 1500, 900));
        QCOMPARE(l->Points(), linkBefore);
    }

    void theSelectedNodesMoveTogether()
    {
        Fixture f;
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        CanvasNode* b = kit::Box(f.c, 6000, 1500, 1500, 900);
        CanvasNode* still = kit::Box(f.c, 1500, 4500, 1500, 900);
        CanvasLink* between = f.c.AddLink(a, b);
        between->setPoints({between->Points().first(), QPointF(4500, 600), between->Points().last()});
        a->setIsSelected(true);
        b->setIsSelected(true);
        f.c.ClearUndo();
        f.drag(f.centreOf(b), f.centreOf(b) + QPoint(20, 40));
        QCOMPARE(a->bounds().topLeft(), QPointF(1800, 2100));
        QCOMPARE(b->bounds().topLeft(), QPointF(6300, 2100));
        QCOMPARE(still->bounds().topLeft(), QPointF(1500, 4500));
        // The bend of a link between two moving nodes moves along.
        QCOMPARE(between->Points().at(1), QPointF(4800, 1200));
        QCOMPARE(f.c.undoStack()->count(), 1);
    }

    void movesSnapToTheGrid()
    {
        Fixture f;
        f.c.setSnapToGrid(true);
        CanvasNode* a = kit::Box(f.c, 1510, 1500, 1500, 900);
        const QPoint from = f.centreOf(a);
        f.drag(from, from + QPoint(23, 17));
        QCOMPARE(a->bounds().topLeft(), QPointF(1800, 1800));
    }

    void draggingPastTheEdgeScrolls()
    {
        Fixture f;
        kit::Box(f.c, 45000, 30000, 1500, 900); // room to scroll into
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        f.c.ClearUndo();
        const QPoint from = f.centreOf(a);
        const QPoint beyond(f.port()->width() + 30, from.y());
        QTest::mousePress(f.port(), Qt::LeftButton, {}, from);
        QTest::mouseMove(f.port(), from + QPoint(20, 0));
        QTest::mouseMove(f.port(), beyond);
        // The view scrolls a step at each tick of its timer, however slow the ticks come.
        QTRY_VERIFY_WITH_TIMEOUT(f.view.ScrollX() > 3000, PatienceMs);
        QTest::mouseRelease(f.port(), Qt::LeftButton, {}, beyond);
        // The node went as far as the mouse went over the diagram, scrolling included.
        QCOMPARE(a->bounds().left(), 1500 + (beyond.x() - from.x()) * 15.0 + f.view.ScrollX());
        QCOMPARE(f.move.count(), 1);
        QCOMPARE(f.c.undoStack()->count(), 1);
    }

    void escapeCancelsADrag()
    {
        Fixture f;
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        f.c.ClearUndo();
        const QPoint from = f.centreOf(a);
        QTest::mousePress(f.port(), Qt::LeftButton, {}, from);
        QTest::mouseMove(f.port(), from + QPoint(20, 0));
        QTest::mouseMove(f.port(), from + QPoint(60, 20));
        QVERIFY(a->bounds().left() > 1500); // shown moving
        QTest::keyClick(&f.view, Qt::Key_Escape);
        QTest::mouseRelease(f.port(), Qt::LeftButton, {}, from + QPoint(60, 20));
        QCOMPARE(a->bounds(), QRectF(1500, 1500, 1500, 900));
        QCOMPARE(f.c.undoStack()->count(), 0);
        QCOMPARE(f.afterEvents(), 0);
    }

    void aDragFromTheBorderDrawsALink()
    {
        Fixture f;
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        CanvasNode* b = kit::Box(f.c, 6000, 3000, 1500, 900);
        f.c.ClearUndo();
        const QPoint band = f.at(QPointF(1500, 1950)) + QPoint(2, 0);
        f.drag(band, f.centreOf(b));
        QCOMPARE(f.c.linkCount(), 1);
        CanvasLink* l = f.c.linkAt(0);
        QVERIFY(l->OriginNode() == a && l->DestinationNode() == b);
        QCOMPARE(a->bounds(), QRectF(1500, 1500, 1500, 900)); // not moved
        QCOMPARE(f.addLink.count(), 1);
        QCOMPARE(f.addLink.first().at(1).value<CanvasLink*>(), l);
        QCOMPARE(Selected(f.c), QList<CanvasItem*>{l});
        QCOMPARE(f.c.undoStack()->count(), 1);
        f.c.Undo();
        QCOMPARE(f.c.linkCount(), 0);
        // Released on empty canvas, or on the node it started from, it adds nothing.
        f.drag(band, f.at(QPointF(4500, 7500)));
        f.drag(band, f.centreOf(a));
        QCOMPARE(f.c.linkCount(), 0);
        QCOMPARE(f.addLink.count(), 1);
    }

    void aGestureEndsWhenAnItemItHoldsGoes_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("history");
        QTest::addColumn<bool>("aborts");
        struct Row {
            const char* gesture;
            const char* removed;
            bool aborts;
        };
        const Row rows[] = {
            {"move", "a", true},        // the pressed node
            {"move", "b", true},        // another selected node
            {"move", "ac", true},       // a link of a moved node
            {"resize", "a", true},      // the resized node
            {"resize", "ab", true},     // a link of the resized node
            {"stretch", "ab", true},    // the stretched link
            {"stretch", "a", true},     // its origin, which takes it along
            {"draw link", "a", true},   // the node it starts from
            {"draw link", "c", true},   // the node under the mouse
            {"rubber band", "b", false}, // holds nothing: it selects what is left
        };
        for (const Row& r : rows)
            for (bool history : {false, true})
                QTest::addRow("%s, %s removed, %s history", r.gesture, r.removed, history ? "with" : "without")
                    << r.gesture << r.removed << history << r.aborts;
    }
    void aGestureEndsWhenAnItemItHoldsGoes()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, removed);
        QFETCH(bool, history);
        QFETCH(bool, aborts);
        Fixture f;
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        CanvasNode* b = kit::Box(f.c, 6000, 1500, 1500, 900);
        CanvasNode* c = kit::Box(f.c, 6000, 4500, 1500, 900);
        CanvasLink* ab = f.c.AddLink(a, b);
        CanvasLink* ac = f.c.AddLink(a, c);
        const QHash<QString, CanvasItem*> items{{"a", a}, {"b", b}, {"c", c}, {"ab", ab}, {"ac", ac}};
        f.c.ClearUndo();
        if (history)
            c->setFillColor(RGB(1, 2, 3));
        const int steps = f.c.undoStack()->count();

        QPoint from, to;
        if (gesture == "move") {
            a->setIsSelected(true);
            b->setIsSelected(true);
            from = f.centreOf(a);
            to = from + QPoint(40, 60);
        } else if (gesture == "resize") {
            a->setIsSelected(true);
            from = f.at(a->bounds().bottomRight()) + QPoint(2, 2);
            to = from + QPoint(40, 30);
        } else if (gesture == "stretch") {
            ab->setIsSelected(true);
            from = f.at(QPointF(4500, 1950));
            to = from + QPoint(0, 60);
        } else if (gesture == "draw link") {
            from = f.at(QPointF(1500, 1950)) + QPoint(2, 0);
            to = f.centreOf(c);
        } else {
            f.view.setShiftMode(true);
            from = f.at(QPointF(750, 750));
            to = f.at(QPointF(9000, 6000));
        }
        QHash<CanvasNode*, QRectF> boxes;
        for (CanvasNode* n : f.c.Nodes())
            boxes.insert(n, n->bounds());
        QHash<CanvasLink*, QList<QPointF>> routes;
        for (CanvasLink* l : f.c.links())
            routes.insert(l, l->Points());
        f.select.clear();

        // A handler of the third mouse move takes the item away, while the drag is under way.
        int moves = 0;
        connect(&f.view, &CanvasView::MouseMove, &f.view, [&] {
            if (++moves != 3)
                return;
            CanvasItem* item = items.value(removed);
            if (item->isNode())
                f.c.removeItems({item->asNode()}, {});
            else
                f.c.removeItems({}, {item->asLink()});
            f.select.clear();
        });
        QTest::mousePress(f.port(), Qt::LeftButton, {}, from);
        QTest::mouseMove(f.port(), from + (to - from) / 4);
        QTest::mouseMove(f.port(), to);
        QTest::mouseMove(f.port(), to + QPoint(3, 3));
        QTest::mouseMove(f.port(), to + QPoint(6, 6));
        QTest::mouseRelease(f.port(), Qt::LeftButton, {}, to + QPoint(6, 6));
        QCOMPARE(moves, 4);

        QCOMPARE(f.error.count(), 0);
        QCOMPARE(f.afterEvents(), 0);
        // What is left is where it was; the removal is the only new step.
        for (CanvasNode* n : f.c.Nodes())
            QCOMPARE(n->bounds(), boxes.value(n));
        for (CanvasLink* l : f.c.links())
            QCOMPARE(l->Points(), routes.value(l));
        QCOMPARE(f.c.undoStack()->count(), steps + 1);
        QVERIFY(!f.c.undoGroupOpen());
        if (aborts) {
            QCOMPARE(f.select.count(), 0);
        } else {
            QCOMPARE(f.select.count(), 1);
            QCOMPARE(Selected(f.c), (QList<CanvasItem*>{a, c, ac}));
        }

        // Undo brings the item back, and older steps still undo.
        f.c.Undo();
        QCOMPARE(f.c.nodeCount(), 3);
        QCOMPARE(f.c.linkCount(), 2);
        if (history) {
            f.c.Undo();
            QCOMPARE(c->FillColor(), RGB(255, 255, 255));
        }
        // The view records again: the next drag is a step of its own.
        f.c.clearSelection();
        const int before = f.c.undoStack()->index();
        f.drag(f.centreOf(c), f.centreOf(c) + QPoint(20, 0));
        QCOMPARE(f.move.count(), 1);
        QCOMPARE(f.c.undoStack()->index(), before + 1);
    }

    void clicksSelect_data()
    {
        QTest::addColumn<Qt::KeyboardModifier>("adding");
        QTest::newRow("shift") << Qt::ShiftModifier;
        QTest::newRow("ctrl") << Qt::ControlModifier;
    }
    void clicksSelect()
    {
        QFETCH(Qt::KeyboardModifier, adding);
        Fixture f;
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        CanvasNode* b = kit::Box(f.c, 6000, 1500, 1500, 900);
        CanvasLink* l = f.c.AddLink(a, b);
        f.clickAt(f.centreOf(a));
        QCOMPARE(Selected(f.c), QList<CanvasItem*>{a});
        QCOMPARE(f.select.count(), 1);
        QCOMPARE(f.click.count(), 1);
        f.clickAt(f.centreOf(b), adding);
        QCOMPARE(Selected(f.c), (QList<CanvasItem*>{a, b}));
        f.clickAt(f.centreOf(a), adding);
        QCOMPARE(Selected(f.c), QList<CanvasItem*>{b});
        // A click on a node already selected with others leaves it alone selected.
        f.clickAt(f.at(l->Points().at(0) + QPointF(1500, 0)), adding);
        QCOMPARE(Selected(f.c), (QList<CanvasItem*>{b, l}));
        f.clickAt(f.centreOf(b));
        QCOMPARE(Selected(f.c), QList<CanvasItem*>{b});
        f.clickAt(f.at(QPointF(4500, 9000)));
        QCOMPARE(Selected(f.c), QList<CanvasItem*>{});
        QCOMPARE(f.select.count(), 6);
        QCOMPARE(f.afterEvents(), 0);
    }

    void theUserCannotSelectWhatIsNotSelectable()
    {
        Fixture f;
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        a->setSelectable(false);
        f.clickAt(f.centreOf(a));
        QVERIFY(!a->IsSelected());
        const QPoint from = f.centreOf(a);
        f.view.setShiftMode(true);
        f.drag(from, from + QPoint(50, 50));
        QCOMPARE(a->bounds().topLeft(), QPointF(1500, 1500));
    }

    void aRubberBandSelectsWhatItEncloses_data()
    {
        QTest::addColumn<bool>("shiftMode");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::newRow("in shift mode") << true << Qt::KeyboardModifiers();
        QTest::newRow("with shift held") << false << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
    void aRubberBandSelectsWhatItEncloses()
    {
        QFETCH(bool, shiftMode);
        QFETCH(Qt::KeyboardModifiers, mods);
        Fixture f;
        f.view.setShiftMode(shiftMode);
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        CanvasNode* b = kit::Box(f.c, 4500, 1500, 1500, 900);
        CanvasNode* partly = kit::Box(f.c, 7200, 3000, 3000, 900);
        CanvasNode* hidden = kit::Box(f.c, 3000, 3000, 300, 300);
        hidden->setHidden(true);
        CanvasLink* ab = f.c.AddLink(a, b);
        CanvasLink* toPartly = f.c.AddLink(b, partly);
        f.drag(f.at(QPointF(750, 750)), f.at(QPointF(7500, 4500)), mods);
        QCOMPARE(Selected(f.c), (QList<CanvasItem*>{a, b, ab}));
        QVERIFY(!toPartly->IsSelected());
        QCOMPARE(f.select.count(), 1);
        QCOMPARE(f.c.nodeCount(), 4); // no node drawn
    }

    void aDragOnEmptyCanvasDrawsANode()
    {
        Fixture f;
        f.c.setDefaultShape(3);
        f.c.setDefaultFillColor(RGB(1, 2, 3));
        f.drag(f.at(QPointF(1500, 1500)), f.at(QPointF(4500, 3000)));
        QCOMPARE(f.c.nodeCount(), 1);
        CanvasNode* n = f.c.nodeAt(0);
        QCOMPARE(n->bounds(), QRectF(1500, 1500, 3000, 1500));
        QCOMPARE(n->Shape(), 3);
        QCOMPARE(n->FillColor(), RGB(1, 2, 3));
        QCOMPARE(f.addNode.count(), 1);
        QCOMPARE(f.addNode.first().at(1).value<CanvasNode*>(), n);
        QCOMPARE(Selected(f.c), QList<CanvasItem*>{n});
        f.c.Undo();
        QCOMPARE(f.c.nodeCount(), 0);
        // A click, or a drag too small to be meant, draws nothing.
        f.clickAt(f.at(QPointF(1500, 1500)));
        QCOMPARE(f.c.nodeCount(), 0);
    }

    void aHandleResizesTheNode_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QRectF>("resized");
        // The node is 1500 by 900 at (3000, 3000); the drag is 20 by 10 pixels.
        QTest::newRow("bottom right") << 4 << QRectF(3000, 3000, 1800, 1050);
        QTest::newRow("top left") << 0 << QRectF(3300, 3150, 1200, 750);
        QTest::newRow("right edge") << 3 << QRectF(3000, 3000, 1800, 900);
        QTest::newRow("top edge") << 1 << QRectF(3000, 3150, 1500, 750);
    }
    void aHandleResizesTheNode()
    {
        QFETCH(int, handle);
        QFETCH(QRectF, resized);
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 3000, 3000, 1500, 900);
        n->setIsSelected(true);
        f.c.ClearUndo();
        const QRectF box(f.view.toViewport(n->bounds().topLeft()), f.view.toViewport(n->bounds().bottomRight()));
        const QPointF grip = NodeHandlePoints(box.adjusted(-2, -2, 2, 2))[size_t(handle)];
        f.drag(grip.toPoint(), grip.toPoint() + QPoint(20, 10));
        QCOMPARE(n->bounds(), resized);
        QCOMPARE(f.resize.count(), 1);
        QCOMPARE(f.resize.first().at(1).value<CanvasNode*>(), n);
        QCOMPARE(f.afterEvents(), 1);
        f.c.Undo();
        QCOMPARE(n->bounds(), QRectF(3000, 3000, 1500, 900));
    }

    void stretchingALink()
    {
        Fixture f;
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 900, 900);
        CanvasNode* b = kit::Box(f.c, 7500, 1500, 900, 900);
        CanvasLink* l = f.c.AddLink(a, b);
        l->setIsSelected(true);
        f.c.ClearUndo();
        // Pulled at its line, a selected link gets a bend there.
        const QPoint onLine = f.at(QPointF(4500, 1950));
        f.drag(onLine, onLine + QPoint(0, 60));
        QCOMPARE(l->Points().size(), 3);
        QCOMPARE(l->Points().at(1), QPointF(4500, 1950 + 900));
        QCOMPARE(f.stretch.count(), 1);
        QCOMPARE(f.stretch.first().at(1).value<CanvasLink*>(), l);
        // The bend moves; the ends turn towards it.
        const QList<QPointF> before = l->Points();
        f.drag(f.at(before.at(1)), f.at(before.at(1)) + QPoint(30, 0));
        QCOMPARE(l->Points().at(1), before.at(1) + QPointF(450, 0));
        QCOMPARE(f.c.undoStack()->count(), 2);
        f.c.Undo();
        QCOMPARE(l->Points(), before);
        // Dropped back in line with its neighbours, the bend goes away.
        f.drag(f.at(before.at(1)), onLine);
        QCOMPARE(l->Points().size(), 2);
        QCOMPARE(f.stretch.count(), 3);
    }

    void anOrthogonalSegmentMovesAcross()
    {
        Fixture f;
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 900, 900);
        CanvasNode* b = kit::Box(f.c, 7500, 4500, 900, 900);
        CanvasLink* l = f.c.AddLink(a, b);
        l->setStyle(5); // H V H: the middle, vertical segment half way
        l->setIsSelected(true);
        const QList<QPointF> route = OrthogonalRoute(*l);
        QCOMPARE(route.at(1).x(), 4950.0);
        const QPoint middle = f.at((route.at(1) + route.at(2)) / 2);
        f.drag(middle, middle + QPoint(40, 25));
        const QList<QPointF> moved = OrthogonalRoute(*l);
        QCOMPARE(moved.at(1), QPointF(4950 + 600, 1950));
        QCOMPARE(moved.at(2), QPointF(4950 + 600, 4950));
        QCOMPARE(f.stretch.count(), 1);
    }

    void editingTextInPlace()
    {
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 900);
        NodeTextEditor* editor = f.pressF2(n, "old");
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->toPlainText(), QString("old"));
        QTest::keyClicks(editor, "First");
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(editor, "second");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(n->Description(), QString("First\r\nsecond"));
        QCOMPARE(f.edit.count(), 1);
        QCOMPARE(f.edit.first().at(1).value<CanvasNode*>(), n);
        QCOMPARE(f.edit.first().at(2).toString(), QString("First\r\nsecond"));
        QVERIFY(!f.view.isEditing());
        f.c.Undo();
        QCOMPARE(n->Description(), QString("old"));
    }

    // Enter with Shift held starts a new line in place, with Ctrl held too and on the keypad;
    // Enter alone keeps the text.
    void enterWithShiftStartsANewLine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const int shift = Qt::ShiftModifier;
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << shift;
        QTest::newRow("Ctrl+Shift+Enter") << int(Qt::Key_Return) << (shift | int(Qt::ControlModifier));
        QTest::newRow("Shift+Enter on the keypad") << int(Qt::Key_Enter) << (shift | int(Qt::KeypadModifier));
        QTest::newRow("Ctrl+Shift+Enter on the keypad")
            << int(Qt::Key_Enter) << (shift | int(Qt::ControlModifier) | int(Qt::KeypadModifier));
    }
    void enterWithShiftStartsANewLine()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 900);
        NodeTextEditor* editor = f.pressF2(n, QStringLiteral("First"));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(f.view.isEditing());
        QTest::keyClicks(editor, QStringLiteral("second"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!f.view.isEditing());
        QCOMPARE(n->Description(), QStringLiteral("First\r\nsecond"));
    }

    // F2 opens the editor on whatever text the node holds, drawn and ready for typing, and
    // Enter with nothing typed leaves the text exactly as it was.
    void theEditorGivesBackTheTextItWasGiven_data() { nodetexts::AddRows(); }
    void theEditorGivesBackTheTextItWasGiven()
    {
        QFETCH(QString, text);
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 2100);
        NodeTextEditor* editor = f.pressF2(n, text);
        QVERIFY(editor && editor->isVisible());
        QVERIFY(!editor->grab().isNull());
        QVERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!f.view.isEditing());
        QCOMPARE(n->Description().size(), text.size());
        QVERIFY(n->Description() == text);
        QCOMPARE(f.edit.count(), 0);
        QCOMPARE(f.c.undoStack()->count(), 0);
    }

    // A text longer than the editor shows opens at its end, where the cursor is.
    void theEditorOpensAtTheCursor()
    {
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 1500, 600);
        NodeTextEditor* editor = f.pressF2(n, "One\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight");
        QVERIFY(editor && editor->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(editor->verticalScrollBar()->isVisible(), PatienceMs);
        QVERIFY(!editor->grab().isNull());
        QVERIFY(editor->viewport()->rect().contains(editor->cursorRect()));
        const QPoint bottom(4, editor->viewport()->height() - 4);
        QCOMPARE(editor->cursorForPosition(bottom).block().text(), QString("eight"));
    }

    // Typing changes only what is typed: the rest of the text comes back as the node held it,
    // after an Undo too, and a line break typed is written as CR LF.
    void typingChangesOnlyWhatIsTyped_data() { nodetexts::AddKindRows(); }
    void typingChangesOnlyWhatIsTyped()
    {
        QFETCH(QString, text);
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 2100);
        NodeTextEditor* editor = f.pressF2(n, text);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_X);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(n->Description(), text + "x\r\n");
    }

    // A line too long to be laid out at each key is shown in pieces, each starting a line on
    // screen, but stays one line of the text: a character deleted at the end of a piece is a
    // letter of the text, and a copy holds the text as it is. The scroll bar stands for the whole
    // text before its pieces are laid out: a quarter of the way down it shows the text a quarter
    // of the way in.
    void aLineShownInPiecesIsOneLine()
    {
        const QString text = nodetexts::WithoutSpace(500'000);
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 2100);
        NodeTextEditor* editor = f.pressF2(n, text);
        QVERIFY(editor);
        QScrollBar* bar = editor->verticalScrollBar();
        for (const double part : {0.25, 0.5, 0.75}) {
            bar->setValue(int(bar->maximum() * part));
            const double shown = editor->cursorForPosition(QPoint(2, 2)).position() / double(text.size());
            QVERIFY2(std::abs(shown - part) < 0.05, qPrintable(QString::number(shown)));
        }
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        const QTextBlock second = editor->document()->firstBlock().next();
        QVERIFY(second.isValid());
        const int cut = second.position() - 1;
        QTextCursor at = editor->textCursor();
        at.setPosition(second.position());
        editor->setTextCursor(at);
        QTest::keyClick(editor, Qt::Key_Backspace);
        at.setPosition(editor->textCursor().position());
        at.movePosition(QTextCursor::EndOfBlock);
        editor->setTextCursor(at);
        const int end = textpieces::TextPlace(*editor, at.position());
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(n->Description(), QString(text).remove(cut - 1, 1).remove(end, 1));
    }

    // A piece of a long line that begins with letters written the other way is shown in the
    // direction of its line, as the rest of the line, not as a line of its own.
    void aPieceTakesTheDirectionOfItsLine_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::newRow("Latin, then Hebrew") << QStringLiteral("word ") << QString::fromUtf8("מילה ");
        QTest::newRow("Hebrew, then Latin") << QString::fromUtf8("מילה ") << QStringLiteral("word ");
    }
    void aPieceTakesTheDirectionOfItsLine()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        // The first piece ends where the second script begins.
        const QString text = first.repeated(2000) + then.repeated(2000);
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 2100);
        NodeTextEditor* editor = f.pressF2(n, text);
        QVERIFY(editor);
        const QTextBlock line = editor->document()->firstBlock();
        QVERIFY(line.next().isValid());
        QCOMPARE(line.next().text().left(then.size()), then);
        for (QTextBlock piece = line.next(); piece.isValid(); piece = piece.next())
            QCOMPARE(piece.textDirection(), line.textDirection());
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(n->Description(), text);
    }

    // A key at the edge of two pieces of a long line acts as it does anywhere in a line, as in a
    // box that holds the line whole, from either side of the edge, and one Undo takes it back.
    // After it the screen shows what the text holds: every piece edge stands where a line may
    // end, none inside a word (two words glued by a Backspace), nor inside a character.
    void aKeyAtAPieceEdgeActsAsAnywhere_data()
    {
        textpieces::KeyAtEdge::AddColumns();
        const int ctrl = Qt::ControlModifier;
        for (const bool after : {false, true}) {
            const char* side = after ? "at the start of a piece" : "at the end of a piece";
            const auto row = [&](const char* what, const char* line, int key, int modifiers,
                                 const QString& typed = QString(), const QString& pasted = QString()) {
                QTest::addRow("%s %s, %s", what, side, line)
                    << QString::fromLatin1(line) << after << key << modifiers << typed << pasted;
            };
            row("Backspace", "words", Qt::Key_Backspace, 0);
            row("Delete", "words", Qt::Key_Delete, 0);
            row("Ctrl+Backspace", "words", Qt::Key_Backspace, ctrl);
            row("Ctrl+Delete", "words", Qt::Key_Delete, ctrl);
            row("Ctrl+Backspace", "run", Qt::Key_Backspace, ctrl);
            row("Ctrl+Delete", "run", Qt::Key_Delete, ctrl);
            row("a letter typed", "words", Qt::Key_X, 0, QStringLiteral("x"));
            row("Shift+Enter", "words", Qt::Key_Return, Qt::ShiftModifier);
            row("a combining mark typed", "words", 0, 0, QStringLiteral("\u0301"));
            row("an emoji pasted", "a long word", Qt::Key_V, ctrl, QString(), QStringLiteral("\U0001F600\U0001F600 go"));
            row("a combining mark pasted", "words", Qt::Key_V, ctrl, QString(), QStringLiteral("\u0301"));
        }
    }
    void aKeyAtAPieceEdgeActsAsAnywhere()
    {
        const auto row = textpieces::KeyAtEdge::Fetch();
        const QString text = textpieces::LongLine(row.line);
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 2100);
        NodeTextEditor* editor = f.pressF2(n, text);
        QVERIFY(editor);
        QCOMPARE(textpieces::EdgesFault(*editor), QString());
        QPlainTextEdit whole;
        QVERIFY(textpieces::AtFirstEdge(*editor, whole, text, row.afterEdge) > 0);
        row.press(editor, &whole);
        // A line break typed in place is written as CR LF.
        const auto shown = [&] { return editor->text().replace(QLatin1String("\r\n"), QLatin1String("\n")); };
        QCOMPARE(shown(), whole.toPlainText());
        QCOMPARE(textpieces::EdgesFault(*editor), QString());
        // Typing goes on where the key left the cursor.
        textpieces::Press(editor, 0, {}, QStringLiteral("|"));
        textpieces::Press(&whole, 0, {}, QStringLiteral("|"));
        QCOMPARE(shown(), whole.toPlainText());
        // One Undo each takes the letter and the key back, and Redo brings them again.
        QTest::keySequence(editor, QKeySequence::Undo);
        QTest::keySequence(editor, QKeySequence::Undo);
        QVERIFY(editor->text() == text);
        QCOMPARE(textpieces::EdgesFault(*editor), QString());
        QTest::keySequence(editor, QKeySequence::Redo);
        QTest::keySequence(editor, QKeySequence::Redo);
        QCOMPARE(shown(), whole.toPlainText());
        QCOMPARE(textpieces::EdgesFault(*editor), QString());
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(n->Description().replace(QLatin1String("\r\n"), QLatin1String("\n")), whole.toPlainText());
    }

    // The editor keeps its look and its size as the view scrolls under it, over a node larger
    // than the view too, where it covers what shows of the node: neither lays its text out again.
    // A zoom gives it a new font.
    void theEditorKeepsItsLookAsTheViewScrolls_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::newRow("a node in view") << QRectF(1500, 1500, 3000, 1500);
        QTest::newRow("a node larger than the view") << QRectF(1500, 1500, 300000, 300000);
    }
    void theEditorKeepsItsLookAsTheViewScrolls()
    {
        QFETCH(QRectF, box);
        Fixture f;
        CanvasNode* n = kit::Box(f.c, box.x(), box.y(), box.width(), box.height());
        NodeTextEditor* editor = f.pressF2(n, "Plan the launch");
        QVERIFY(editor);
        struct LookLog : QObject {
            QList<QEvent::Type> changes;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange
                    || e->type() == QEvent::Resize)
                    changes << e->type();
                return false;
            }
        } log;
        editor->installEventFilter(&log);
        const QSize size = editor->size();
        f.view.setScrollX(f.view.ScrollX() + 300);
        f.view.setScrollY(f.view.ScrollY() + 300);
        QCOMPARE(log.changes, QList<QEvent::Type>());
        QCOMPARE(editor->size(), size);
        const QRect node = QRectF(f.view.toViewport(n->bounds().topLeft()), f.view.toViewport(n->bounds().bottomRight())).toAlignedRect();
        const QRect shown = node & f.port()->rect();
        QVERIFY(editor->geometry().contains(shown));
        f.c.setxZoom(150);
        f.c.setyZoom(150);
        QVERIFY(log.changes.contains(QEvent::FontChange));
    }

    // Scrolling the view by its scroll bars while a node's text is edited in place keeps the edit
    // open with its caret: what is typed next goes on where it was, and Enter keeps it all.
    void scrollBarsKeepTheEdit_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<QString>("gesture");
        for (const auto orientation : {Qt::Vertical, Qt::Horizontal})
            for (const char* gesture : {"arrow", "page", "handle drag"})
                QTest::addRow("%s, %s", orientation == Qt::Vertical ? "vertical" : "horizontal", gesture)
                    << orientation << QString::fromLatin1(gesture);
    }
    void scrollBarsKeepTheEdit()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(QString, gesture);
        Fixture f;
        kit::Box(f.c, 60000, 45000, 1500, 900); // a diagram larger than the view
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 900);
        NodeTextEditor* editor = f.pressF2(n, QStringLiteral("Small node to edit"));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_End);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(editor, Qt::Key_Left);
        QScrollBar* bar = orientation == Qt::Vertical ? f.view.verticalScrollBar() : f.view.horizontalScrollBar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), PatienceMs);
        const int before = bar->value();
        if (gesture == QLatin1String("arrow")) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, MiddleOf(bar, QStyle::SC_ScrollBarAddLine));
        } else if (gesture == QLatin1String("page")) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, MiddleOf(bar, QStyle::SC_ScrollBarAddPage));
        } else {
            const QPoint from = MiddleOf(bar, QStyle::SC_ScrollBarSlider);
            const QPoint by = orientation == Qt::Vertical ? QPoint(0, 40) : QPoint(40, 0);
            QTest::mousePress(bar, Qt::LeftButton, {}, from);
            QTest::mouseMove(bar, from + by / 2);
            QTest::mouseMove(bar, from + by);
            QTest::mouseRelease(bar, Qt::LeftButton, {}, from + by);
        }
        QVERIFY(bar->value() > before);
        QVERIFY(f.view.isEditing());
        QCOMPARE(f.editor(), editor);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" do"));
        QCOMPARE(editor->text(), QStringLiteral("Small node to do edit"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!f.view.isEditing());
        QCOMPARE(n->Description(), QStringLiteral("Small node to do edit"));
        QCOMPARE(f.edit.count(), 1);
    }


    // F2 on a node sized to its text of one long line opens the editor on the text before the
    // cursor, at its end, as the line reads: the editor's line that holds the cursor goes on from
    // the one above it (no piece of the line starts there, leaving a few letters alone), and it
    // lies in the view.
    void theEditorOpensOnTheEndOfALongLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << nodetexts::InWords(20'003);
        QTest::newRow("letters without a space") << nodetexts::WithoutSpace(20'003);
    }
    void theEditorOpensOnTheEndOfALongLine()
    {
        QFETCH(QString, text);
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 900);
        n->setDescription(text);
        n->setAutoSize(3);
        n->setBounds(AutoSizedBounds(*n));
        NodeTextEditor* editor = f.pressF2(n, text);
        QVERIFY(editor);
        QTextCursor line = editor->textCursor();
        QCOMPARE(textpieces::TextPlace(*editor, line.position()), int(text.size()));
        line.movePosition(QTextCursor::StartOfLine);
        const int start = textpieces::TextPlace(*editor, line.position());
        QVERIFY2(!textpieces::PieceEdges(*editor).contains(start), qPrintable(text.mid(start)));
        QCOMPARE(CaretLineFault(f.port(), editor), QString());
    }

    // After a zoom the in-place editor's line that holds the cursor is in view, over a node
    // larger than the view whether its start, its end or neither shows.
    void aZoomKeepsTheCursorsLineInView_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("scrollX");
        QTest::newRow("its start shows") << QRectF(3000, 1500, 15000, 12000) << 0.0;
        QTest::newRow("its end shows") << QRectF(1500, 1500, 30000, 12000) << 22500.0;
        QTest::newRow("neither shows") << QRectF(1500, 1500, 300000, 300000) << 0.0;
    }
    void aZoomKeepsTheCursorsLineInView()
    {
        QFETCH(QRectF, box);
        QFETCH(double, scrollX);
        Fixture f;
        CanvasNode* n = kit::Box(f.c, box.x(), box.y(), box.width(), box.height());
        n->setAlignment(0);
        f.view.setScrollX(scrollX);
        NodeTextEditor* editor = f.pressF2(n, nodetexts::InWords(6000));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        f.c.setxZoom(150);
        f.c.setyZoom(150);
        QCOMPARE(CaretLineFault(f.port(), editor), QString());
        // Typing goes on at the cursor.
        QTest::keyClick(editor, Qt::Key_Period);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(n->Description(), nodetexts::InWords(6000) + QLatin1Char('.'));
    }

    // A key typed draws the editor again, not the canvas under it.
    void typingDrawsOnlyTheEditor()
    {
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 1500);
        NodeTextEditor* editor = f.pressF2(n, "Plan the launch");
        QVERIFY(editor);
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } canvas, box;
        QCoreApplication::processEvents();
        f.port()->installEventFilter(&canvas);
        editor->viewport()->installEventFilter(&box);
        QTest::keyClick(editor, Qt::Key_X);
        QTRY_VERIFY_WITH_TIMEOUT(box.paints > 0, PatienceMs);
        QCOMPARE(canvas.paints, 0);
    }

    void typingOnTheSelectedNodeStartsEditing()
    {
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 900);
        n->setDescription("old");
        n->setAutoSize(3);
        n->setBounds(QRectF(1500, 1500, 3000, 900)); // a box of its own, until its text changes
        n->setIsSelected(true);
        f.view.setFocus();
        QTest::keyClicks(&f.view, "N");
        NodeTextEditor* editor = f.editor();
        QVERIFY(editor);
        QTest::keyClicks(editor, "ew text that is longer");
        QTest::keyClick(editor, Qt::Key_Enter);
        QCOMPARE(n->Description(), QString("New text that is longer"));
        QCOMPARE(f.edit.count(), 1);
        // The node fits its text, in the same step.
        QCOMPARE(n->bounds(), AutoSizedBounds(*n));
        QVERIFY(n->bounds().width() != 3000);
        f.c.Undo();
        QCOMPARE(n->bounds(), QRectF(1500, 1500, 3000, 900));
    }

    void escapeGivesUpEditing()
    {
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 1500, 1500, 3000, 900);
        n->setDescription("old");
        f.view.setFocus();
        f.view.editText(n);
        QTest::keyClicks(f.editor(), "changed");
        QTest::keyClick(f.editor(), Qt::Key_Escape);
        QCOMPARE(n->Description(), QString("old"));
        QCOMPARE(f.edit.count(), 0);
        // Unchanged text raises nothing either.
        f.view.editText(n);
        QTest::keyClick(f.editor(), Qt::Key_Return);
        QCOMPARE(f.edit.count(), 0);
    }

    void theWindowDecidesWhatKeysAndClicksDo()
    {
        Fixture f;
        CanvasNode* n = kit::Box(f.c, 3000, 1500, 1500, 900);
        n->setIsSelected(true);
        f.view.setScrollX(1500);
        f.view.setFocus();
        QTest::keyClick(&f.view, Qt::Key_Delete);
        QCOMPARE(f.c.nodeCount(), 1);
        QCOMPARE(f.keyDown.last().mid(0, 3), (QList<QVariant>{3, 46, 0}));
        QCOMPARE(f.keyUp.last().mid(0, 3), (QList<QVariant>{3, 46, 0}));
        QTest::keyClick(&f.view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(f.keyDown.last().mid(1, 2), (QList<QVariant>{67, 2}));
        QTest::keyClick(&f.view, Qt::Key_Shift);
        QCOMPARE(f.keyDown.last().mid(1, 2), (QList<QVariant>{16, 1}));
        QCOMPARE(f.keyUp.last().mid(1, 2), (QList<QVariant>{16, 0}));
        // A right click only tells where it was; the selection stays and no menu opens.
        const QPoint p = f.centreOf(n) + QPoint(10, 0);
        QTest::mouseClick(f.port(), Qt::RightButton, {}, p);
        QCOMPARE(f.mouseDown.count(), 1);
        const QList<QVariant> down = f.mouseDown.first();
        QCOMPARE(down.at(1).toInt(), 2);
        const QPointF hit(down.at(3).toDouble() + f.view.ScrollX(), down.at(4).toDouble() + f.view.ScrollY());
        QCOMPARE(f.view.NodeAtPoint(hit.x(), hit.y()), n);
        QCOMPARE(hit, f.view.toDiagram(p));
        QVERIFY(n->IsSelected());
        QVERIFY(!QApplication::activePopupWidget());
        QTest::mouseDClick(f.port(), Qt::LeftButton, {}, f.centreOf(n));
        QCOMPARE(f.dblClick.count(), 1);
        QCOMPARE(f.afterEvents(), 0);
    }

    void changesByCodeRaiseNoEvents()
    {
        Fixture f;
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        CanvasNode* b = kit::Box(f.c, 6000, 1500, 1500, 900);
        CanvasLink* l = f.c.AddLink(a, b);
        a->setBounds(QRectF(300, 300, 3000, 3000));
        l->setPoints({QPointF(0, 0), QPointF(10, 10)});
        a->setDescription("text");
        f.c.SelectAll();
        f.c.DeleteSel();
        QCOMPARE(f.afterEvents() + f.select.count(), 0);
    }

    void eventsRaisedInsideTheGestureAreUndoneWithIt()
    {
        Fixture f;
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        f.c.ClearUndo();
        connect(&f.view, &CanvasView::AfterMove, &f.view, [&] { a->setFillColor(RGB(9, 9, 9)); });
        f.drag(f.centreOf(a), f.centreOf(a) + QPoint(30, 0));
        QCOMPARE(f.c.undoStack()->count(), 1);
        f.c.Undo();
        QCOMPARE(a->FillColor(), RGB(255, 255, 255));
        QCOMPARE(a->bounds().left(), 1500.0);
    }

    void aFailingHandlerEndsTheGestureWithAnError()
    {
        Fixture f;
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        connect(&f.view, &CanvasView::AfterMove, &f.view, [] { Raise(ErrNo::ObjectNotSet, "Object variable not set"); });
        f.drag(f.centreOf(a), f.centreOf(a) + QPoint(30, 0));
        QCOMPARE(f.error.count(), 1);
        QCOMPARE(f.error.first().at(1).toLongLong(), ErrNo::ObjectNotSet);
        QVERIFY(!f.c.undoGroupOpen());
        // The view goes on working.
        f.clickAt(f.at(QPointF(9000, 9000)));
        QCOMPARE(f.click.count(), 1);
    }

    void hitTestsFindTheTopmostVisibleItem()
    {
        Fixture f;
        CanvasNode* below = kit::Box(f.c, 1500, 1500, 3000, 3000);
        CanvasNode* above = kit::Box(f.c, 2250, 2250, 1500, 1500);
        QCOMPARE(f.view.NodeAtPoint(3000, 3000), above);
        QCOMPARE(f.view.NodeAtPoint(1600, 1600), below);
        QCOMPARE(f.view.NodeAtPoint(100, 100), nullptr);
        above->setHidden(true);
        QCOMPARE(f.view.NodeAtPoint(3000, 3000), below);
        above->setHidden(false);
        above->setZOrderPos(1); // to the back
        QCOMPARE(f.view.NodeAtPoint(3000, 3000), below);
        CanvasNode* far = kit::Box(f.c, 15000, 2250, 1500, 1500);
        CanvasLink* l = f.c.AddLink(below, far);
        QCOMPARE(f.view.LinkAtPoint(9000, 3000 + 30), l);
        QCOMPARE(f.view.LinkAtPoint(9000, 3000 + 300), nullptr);
        l->setHidden(true);
        QCOMPARE(f.view.LinkAtPoint(9000, 3000), nullptr);
    }

    void zoomAndScrolling()
    {
        Fixture f;
        kit::Box(f.c, 1500, 1500, 30000, 9000);
        QCOMPARE(f.view.ExtentWidth(), 31500.0);
        f.c.setxZoom(0);
        f.c.setyZoom(0);
        // The whole diagram fits, with a margin.
        const double fit = f.view.zoomX();
        QVERIFY(fit < 100 && f.view.zoomY() == fit);
        QVERIFY(f.view.toViewport(QPointF(31500, 10500)).x() <= f.port()->width());
        QVERIFY(f.view.toViewport(QPointF(31500, 10500)).x() > f.port()->width() - 30);
        QCOMPARE(f.view.ScrollX(), 0.0);
        f.c.setxZoom(150);
        f.c.setyZoom(150);
        QCOMPARE(f.view.zoomX(), 150.0);
        f.view.setScrollX(3000);
        f.view.setScrollY(1500);
        QCOMPARE(f.view.ScrollX(), 3000.0);
        QCOMPARE(f.view.horizontalScrollBar()->value(), 300);
        QCOMPARE(f.view.toDiagram(QPointF(0, 0)), QPointF(3000, 1500));
        f.view.horizontalScrollBar()->setValue(100);
        QCOMPARE(f.view.ScrollX(), 1000.0);
    }

    // A zoom keeps the middle of the view where it was, as far as the bars scroll: where the
    // diagram is all in view at the new zoom, nothing is scrolled and no bar moves the view, even
    // where it takes more than half the view.
    void aZoomScrollsNoFurtherThanTheBars_data()
    {
        QTest::addColumn<QRectF>("node");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("middleKept");
        QTest::newRow("all in view at 150 %") << QRectF(150, 150, 1500, 900) << 150 << false;
        QTest::newRow("all in view at 200 %") << QRectF(150, 150, 1500, 900) << 200 << false;
        QTest::newRow("over half the view, all in view at 100 %") << QRectF(150, 150, 9000, 6000) << 100 << false;
        QTest::newRow("larger than the view at 150 %") << QRectF(1500, 1500, 60000, 40000) << 150 << true;
        QTest::newRow("larger than the view at 200 %") << QRectF(1500, 1500, 60000, 40000) << 200 << true;
    }
    void aZoomScrollsNoFurtherThanTheBars()
    {
        QFETCH(QRectF, node);
        QFETCH(int, zoom);
        QFETCH(bool, middleKept);
        Fixture f;
        kit::Box(f.c, node.left(), node.top(), node.width(), node.height());
        const QPointF middle(f.port()->width() / 2.0, f.port()->height() / 2.0);
        const QPointF before = f.view.toDiagram(middle);
        f.c.setxZoom(zoom);
        f.c.setyZoom(zoom);
        if (middleKept) {
            QCOMPARE(f.view.toDiagram(middle), before);
            return;
        }
        QCOMPARE(f.view.toDiagram(QPointF(0, 0)), QPointF(0, 0));
        for (QScrollBar* bar : {f.view.horizontalScrollBar(), f.view.verticalScrollBar()})
            QCOMPARE(bar->maximum(), 0);
    }

    // ensureVisible scrolls the least that shows the node whole, from a view scrolled to
    // (6000, 3000); a node larger than the view shows its top left corner.
    void ensureVisible_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("left of and above the view") << "before";
        QTest::newRow("inside the view") << "inside";
        QTest::newRow("right of and below the view") << "after";
        QTest::newRow("larger than the view") << "larger";
    }

    void ensureVisible()
    {
        QFETCH(QString, where);
        Fixture f;
        kit::Box(f.c, 60000, 60000, 1500, 900);
        f.view.setScrollX(6000);
        f.view.setScrollY(3000);
        const double roomX = f.port()->width() * 15.0;
        const double roomY = f.port()->height() * 15.0;
        QRectF node(1500, 1500, 1500, 900);
        QPointF scroll(1500, 1500);
        if (where == QLatin1String("inside")) {
            node.moveTo(7000, 4000);
            scroll = QPointF(6000, 3000);
        } else if (where == QLatin1String("after")) {
            node.moveTo(6000 + roomX + 3000, 3000 + roomY + 1500);
            scroll = QPointF(node.right() - roomX, node.bottom() - roomY);
        } else if (where == QLatin1String("larger")) {
            node = QRectF(3000, 2000, 2 * roomX, 2 * roomY);
            scroll = node.topLeft();
        }
        CanvasNode* n = kit::Box(f.c, node.left(), node.top(), node.width(), node.height());
        f.view.ensureVisible(n);
        QCOMPARE(f.view.ScrollX(), scroll.x());
        QCOMPARE(f.view.ScrollY(), scroll.y());
    }

    void onlyWhatChangedIsDrawnAgain()
    {
        Fixture f;
        struct PaintLog : QObject {
            QRegion painted;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent*>(e)->region();
                return false;
            }
        } log;
        f.port()->installEventFilter(&log);
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 1500, 900);
        CanvasNode* b = kit::Box(f.c, 9000, 6000, 1500, 900);
        auto drawn = [&](const CanvasNode* n) {
            return (QRegion(QRect(f.at(n->bounds().topLeft()), f.at(n->bounds().bottomRight()))) - log.painted).isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(drawn(a) && drawn(b), PatienceMs);
        auto drawnAfter = [&](auto&& change) {
            log.painted = QRegion();
            change();
            return QTest::qWaitFor([&] { return !log.painted.isEmpty(); }, PatienceMs) ? log.painted.boundingRect()
                                                                                       : QRect();
        };
        const QRect aBox(f.at(a->bounds().topLeft()), f.at(a->bounds().bottomRight()));
        const QRect near = aBox.adjusted(-16, -16, 16, 16);
        QVERIFY(near.contains(drawnAfter([&] { a->setFillColor(RGB(255, 0, 0)); })));
        QVERIFY(near.contains(drawnAfter([&] { a->setIsSelected(true); })));
        // A move draws where the node was and where it went, not the rest of the view.
        const QRect moved = drawnAfter([&] { a->setLeft(3000); });
        QVERIFY(moved.contains(aBox) && moved.contains(aBox.translated(100, 0)));
        QVERIFY(!moved.intersects(QRect(f.at(b->bounds().topLeft()), f.at(b->bounds().bottomRight()))));
        QVERIFY(moved.width() < f.port()->width() / 2);
    }

    void aScreenshotOfTheView()
    {
        Fixture f;
        f.c.setGridLines(true);
        f.c.setStyleOption(2);
        f.c.setColorOption(RGB(224, 224, 224));
        ::Font font;
        font.Size = 9;
        f.c.setDefaultFont(font);
        CanvasNode* a = kit::Box(f.c, 1500, 1500, 2100, 900, RGB(221, 235, 247));
        a->setShape(2);
        a->setDescription("Start");
        a->setShadow(1);
        CanvasNode* b = kit::Box(f.c, 6000, 1200, 2100, 1500, RGB(255, 242, 204));
        b->setShape(52);
        b->setDescription("Decide");
        CanvasNode* c = kit::Box(f.c, 6000, 4500, 2100, 900, RGB(226, 239, 218));
        c->setDescription("Carry on\r\nwith two lines");
        CanvasNode* d = kit::Box(f.c, 10500, 4500, 2100, 900, RGB(226, 239, 218));
        d->setShape(0);
        d->setDescription("Stop");
        f.c.AddLink(a, b);
        CanvasLink* yes = f.c.AddLink(b, c);
        yes->setText("yes");
        CanvasLink* no = f.c.AddLink(b, d);
        no->setStyle(3);
        no->setText("no");
        b->setIsSelected(true);
        yes->setIsSelected(true);
        const QString path = QStringLiteral(QM_TEST_BINARY_DIR "/canvas-view.png");
        QVERIFY(f.view.grab().save(path));
        qInfo("The view: %s", qPrintable(path));
        // A few pixels: fills beside the texts, the grid on empty canvas, the selection's colour
        // around the selected node only.
        QTRY_VERIFY_WITH_TIMEOUT(!f.port()->grab().isNull(), PatienceMs);
        const QImage shot = f.port()->grab().toImage();
        auto beside = [&](const CanvasNode* n) { return f.at(QPointF(n->bounds().left() + 120, n->bounds().center().y())); };
        QVERIFY(kit::Near(shot.pixelColor(beside(a)), QColor(221, 235, 247), 12));
        QVERIFY(kit::Near(shot.pixelColor(beside(c)), QColor(226, 239, 218), 12));
        const QPoint empty = f.at(QPointF(1500, 7500));
        QVERIFY(kit::Near(shot.pixelColor(empty + QPoint(0, 5)), QColor(224, 224, 224), 12));
        QVERIFY(kit::Near(shot.pixelColor(empty + QPoint(5, 5)), QColor(255, 255, 255), 12));
        auto around = [&](const CanvasNode* n) {
            return QRect(f.at(n->bounds().topLeft()), f.at(n->bounds().bottomRight())).adjusted(-8, -8, 8, 8);
        };
        QVERIFY(kit::CountColor(shot, around(b), SelectionColor(), 30) > 20);
        QCOMPARE(kit::CountColor(shot, around(d), SelectionColor(), 30), 0);
        // And half way through drawing a link, at zoom 150.
        f.c.setxZoom(150);
        f.c.setyZoom(150);
        const QPoint from = f.at(QPointF(10500, 4950)) + QPoint(3, 0);
        QTest::mousePress(f.port(), Qt::LeftButton, {}, from);
        QTest::mouseMove(f.port(), from + QPoint(10, -20));
        QTest::mouseMove(f.port(), f.centreOf(a) + QPoint(20, 10));
        QVERIFY(f.view.grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/canvas-view-drawing.png")));
        QTest::keyClick(&f.view, Qt::Key_Escape);
        QTest::mouseRelease(f.port(), Qt::LeftButton, {}, f.centreOf(a));
        QCOMPARE(f.c.linkCount(), 3);
    }

    void extremeValuesAreIndexedAndPainted_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QPointF>("scroll");
        QTest::newRow("at the far corner") << QRectF(1e9, 1e9, 1500, 900) << 100 << QPointF(1e9, 1e9);
        QTest::newRow("far up and left") << QRectF(-1e9, -1e9, 1500, 900) << 75 << QPointF(0, 0);
        QTest::newRow("huge, zoomed in") << QRectF(0, 0, 1e9, 1e9) << 1000 << QPointF(5e8, 5e8);
        QTest::newRow("huge, zoomed in as far as a zoom goes") << QRectF(1e9, 1e9, 1e9, 1e9) << INT_MAX << QPointF(1.5e9, 1.5e9);
        QTest::newRow("huge, fitted") << QRectF(-1e9, -1e9, 2e9, 2e9) << 0 << QPointF(0, 0);
        QTest::newRow("scrolled beyond everything") << QRectF(4500, 1500, 1500, 900) << 150 << QPointF(1e300, 1e300);
        // A canvas may refuse these; what it takes, the view must bear.
        QTest::newRow("beyond any bound") << QRectF(1e300, 1e300, 1e300, 1e300) << 100 << QPointF(1e300, 0);
        QTest::newRow("close to the largest double") << QRectF(-1e307, 1e307, 1e307, 1e307) << 150 << QPointF(0, 1e307);
    }
    void extremeValuesAreIndexedAndPainted()
    {
        QFETCH(QRectF, box);
        QFETCH(int, zoom);
        QFETCH(QPointF, scroll);
        Fixture f(zoom);
        f.c.setGridLines(true);
        f.c.setStyleOption(2);
        CanvasNode* n = kit::Box(f.c, 3000, 3000, 1500, 900);
        n->setDescription("far");
        CanvasNode* near = kit::Box(f.c, 1500, 1500, 1500, 900); // drawn over it
        CanvasLink* l = f.c.AddLink(near, n);
        l->setText("to it");
        l->setArrowDest(3);
        const AppError refused = ErrorOf([&] { n->setBounds(box); });
        const QRectF at = refused.Number ? QRectF(3000, 3000, 1500, 900) : box;
        QCOMPARE(n->bounds(), at);
        f.view.setScrollX(scroll.x());
        f.view.setScrollY(scroll.y());
        QVERIFY(std::isfinite(f.view.ScrollX()) && std::isfinite(f.view.ScrollY()));

        // Painted as the view stands, and scrolled onto the node.
        QVERIFY(!f.port()->grab().isNull());
        f.view.setScrollX(at.center().x());
        f.view.setScrollY(at.center().y());
        QVERIFY(!f.port()->grab().isNull());
        QCoreApplication::processEvents();
        QCOMPARE(f.view.NodeAtPoint(near->bounds().center().x(), near->bounds().center().y()), near);
        if (std::abs(at.center().x()) < 1e12)
            QCOMPARE(f.view.NodeAtPoint(at.center().x(), at.center().y()), n);
        // Dragged over, and drawn whole in full detail.
        f.drag(f.at(QPointF(1600, 1600)), f.at(QPointF(1600, 1600)) + QPoint(30, 30));
        QCOMPARE(f.error.count(), 0);
        QVERIFY(QSvgRenderer(CanvasPictureSvg(f.c)).isValid());
    }

    void aViewOutlivesItsCanvas_data()
    {
        QTest::addColumn<QString>("during");
        QTest::newRow("idle") << "";
        QTest::newRow("a drag") << "drag";
        QTest::newRow("editing a text") << "edit";
    }
    void aViewOutlivesItsCanvas()
    {
        QFETCH(QString, during);
        auto* c = new CanvasModel;
        CanvasView view(c);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        c->setBackColor(RGB(255, 0, 0));
        CanvasNode* n = kit::Box(*c, 1500, 1500, 1500, 900, RGB(0, 160, 0));
        n->setIsSelected(true);
        const QPoint centre = view.toViewport(n->bounds().center()).toPoint();
        if (during == "drag") {
            QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseMove(view.viewport(), centre + QPoint(20, 0));
            QVERIFY(n->bounds().left() > 1500);
        } else if (during == "edit") {
            view.editText(n);
            QVERIFY(view.isEditing());
        }
        delete c;
        QVERIFY(!view.model());
        QVERIFY(!view.isEditing());

        // The mouse and the keys do nothing and raise nothing.
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (auto signal : {&CanvasView::Click, &CanvasView::DblClick, &CanvasView::AfterSelect, &CanvasView::AfterMove})
            spies << std::make_shared<QSignalSpy>(&view, signal);
        spies << std::make_shared<QSignalSpy>(&view, &CanvasView::MouseDown) << std::make_shared<QSignalSpy>(&view, &CanvasView::MouseMove)
              << std::make_shared<QSignalSpy>(&view, &CanvasView::KeyDown) << std::make_shared<QSignalSpy>(&view, &CanvasView::Error);
        QTest::mouseMove(view.viewport(), centre + QPoint(40, 10));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centre + QPoint(40, 10));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre);
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_F2);
        QTest::keyClicks(&view, "typed");
        for (const auto& spy : spies)
            QCOMPARE(spy->count(), 0);
        QCOMPARE(view.NodeAtPoint(2000, 2000), nullptr);
        QCOMPARE(view.LinkAtPoint(2000, 2000), nullptr);
        QCOMPARE(view.ExtentWidth(), 0.0);

        // It paints nothing of the canvas, and has no picture to give.
        const QImage shot = view.viewport()->grab().toImage();
        QCOMPARE(kit::CountColor(shot, shot.rect(), QColor(255, 0, 0)) + kit::CountColor(shot, shot.rect(), QColor(0, 160, 0)), 0);
        QTemporaryDir dir;
        QCOMPARE(ErrorOf([&] { view.SaveImage(0, 0, dir.filePath("gone.svg")); }).Number, ErrNo::ObjectNotSet);
        QCOMPARE(ErrorOf([&] { view.GetPicture(); }).Number, ErrNo::ObjectNotSet);
        QVERIFY(!QFile::exists(dir.filePath("gone.svg")));
    }

    // After a zoom, the bars scroll the view a few pixels at a time, each way: what the screen then
    // shows, the part moved and the strip drawn anew, is what a whole paint of the view draws.
    void aScrolledStripMeetsWhatWasMoved_data()
    {
        QTest::addColumn<int>("zoom");
        for (int zoom : {150, 105, 115, 160, 50, 75, 200})
            QTest::addRow("zoom %d", zoom) << zoom;
    }
    void aScrolledStripMeetsWhatWasMoved()
    {
        QFETCH(int, zoom);
        Fixture f;
        // Larger than the view at every zoom, so that the bars have something to scroll.
        for (int i = 0; i < 192; ++i) {
            // Corners at odd multiples of 15 twips: half pixels at zoom 50 and 150.
            CanvasNode* n = kit::Box(f.c, 315 + (i % 12) * 2715, 315 + (i / 12) * 1395, 2415, 1005, RGB(255, 255, 0));
            n->setShape(i % 3);
            n->setForeColor(RGB(0, 0, 255));
            n->setDescription(QStringLiteral("The quick brown fox jumps over the lazy dog"));
        }
        f.view.horizontalScrollBar()->setValue(3);
        f.view.verticalScrollBar()->setValue(5);
        f.c.setxZoom(zoom);
        f.c.setyZoom(zoom);
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } count;
        f.port()->installEventFilter(&count);
        QTRY_VERIFY_WITH_TIMEOUT(count.paints > 0, PatienceMs);
        for (const QPoint step : {QPoint(0, 7), QPoint(3, 11), QPoint(-5, -9), QPoint(13, 0), QPoint(0, -17), QPoint(-2, 4)}) {
            const int before = count.paints;
            f.view.horizontalScrollBar()->setValue(f.view.horizontalScrollBar()->value() + step.x());
            f.view.verticalScrollBar()->setValue(f.view.verticalScrollBar()->value() + step.y());
            QTRY_VERIFY_WITH_TIMEOUT(count.paints > before, PatienceMs);
            // The screen's pixels, as the window's last paints left them.
            const QRect port(f.port()->mapTo(&f.view, QPoint(0, 0)), f.port()->size());
            const QImage shown = f.view.screen()->grabWindow(f.view.winId()).toImage().copy(port);
            const QImage whole = f.port()->grab().toImage();
            // The smoothing of an edge cut by the view's own edge may differ by a shade.
            QCOMPARE(PixelsApart(shown, whole, 8), 0);
        }
    }

    void gotFocus()
    {
        Fixture f;
        QSignalSpy focus(&f.view, &CanvasView::GotFocus);
        QLineEdit other(&f.view);
        other.show();
        other.setFocus();
        f.view.setFocus();
        QVERIFY(focus.count() >= 1);
        QCOMPARE(focus.last().at(0).toInt(), 3);
    }
};

QM_TEST_MAIN(TestCanvasView)
#include "test_canvasview.moc"
