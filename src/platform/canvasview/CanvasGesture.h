#pragma once
// The drags of the canvas view. A press of the left button notes what lies under the mouse and
// what a click there would do; once the mouse has gone far enough the press becomes a gesture: a
// small object with begin, drag, finish and abort. While the mouse moves a gesture shows its
// change without recording it; at the release it records the change as one undo step and raises
// its After... event inside that step; aborted, it takes back what it showed and records nothing.
// A gesture names the items it holds: when any of them leaves the canvas the view aborts it, so
// that it never touches an item that is gone.
#include "LinkGeometry.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <memory>

class QPainter;
class CanvasView;
class CanvasModel;
class CanvasIndex;
class CanvasItem;
class CanvasNode;
class CanvasLink;
struct CanvasMapping;

// The undo id of the steps the view records.
constexpr int ViewUndoId = 1;

enum class GestureKind { None, Move, Resize, Stretch, Rubber, DrawNode, DrawLink };

// What the left button went down on.
struct CanvasPress {
    QPointF pos; // viewport pixels
    QPointF at;  // diagram twips
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers;
    GestureKind intent = GestureKind::None;
    CanvasNode* node = nullptr;
    CanvasLink* link = nullptr;
    int handle = -1;
    LinkHandle linkHandle{LinkHandle::Origin, 0, {}};
    bool insertBend = false;
    // What a click without a drag does when the button goes up.
    enum class Deferred { Nothing, SelectOnly, Deselect } deferred = Deferred::Nothing;
    CanvasItem* clickItem = nullptr;

    bool holds(const CanvasItem* item) const;
};

class CanvasGesture {
public:
    // The gesture the press asks for, begun: it has taken note of everything it may change.
    // Returns nullptr when the press asks for none.
    static std::unique_ptr<CanvasGesture> begin(CanvasView& view, const std::shared_ptr<CanvasPress>& press);
    CanvasGesture(CanvasView& view, std::shared_ptr<CanvasPress> press);
    virtual ~CanvasGesture();
    CanvasGesture(const CanvasGesture&) = delete;
    CanvasGesture& operator=(const CanvasGesture&) = delete;

    // The mouse is at pos (viewport pixels).
    virtual void drag(const QPointF& pos) = 0;
    // The button went up at pos: the change becomes one undo step, with its event raised in it.
    virtual void finish(const QPointF& pos) = 0;
    // Takes back what the drag has shown on the items still on the canvas; records nothing and
    // raises nothing. A gesture aborted while it is busy (by a handler of a change it makes)
    // stops there.
    void abort();
    bool aborted() const { return m_aborted; }
    // Whether the gesture holds the item, so that its removal must end the gesture.
    virtual bool holds(const CanvasItem* item) const;
    // What the gesture draws over the canvas (a rectangle, a link being drawn), in viewport pixels.
    virtual QRect overlayBounds() const { return {}; }
    virtual void paintOverlay(QPainter& p) const;

protected:
    virtual void takeBack() {}

    // The parts of the view a gesture works with.
    CanvasModel& model() const;
    const CanvasIndex& index() const;
    CanvasMapping mapping() const;
    QPointF toDiagram(const QPointF& viewportPoint) const;
    QPointF toViewport(const QPointF& diagramPoint) const;
    // How far the mouse has gone from the press, in whole twips.
    QPointF dragDelta(const QPointF& pos) const;
    double snap(double v) const;
    double twipsPerPixel() const;
    QList<CanvasItem*> selection() const;
    void selectOnly(CanvasItem* item) const;
    void raiseSelectIfChanged(const QList<CanvasItem*>& before) const;

    CanvasView& m_view;

private:
    std::shared_ptr<CanvasPress> m_pressHeld; // also the view's, which moves it while scrolling

protected:
    CanvasPress& m_press;

private:
    bool m_aborted = false;
};
