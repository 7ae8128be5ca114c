#include "CanvasView.h"

#include "AppError.h"
#include "CanvasIndex.h"
#include "CanvasModel.h"
#include "CanvasPictures.h"
#include "LinkGeometry.h"
#include "NodeShapes.h"
#include "NodeTextEditor.h"
#include "RenderMetrics.h"
#include "UndoGroup.h"
#include "Units.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr int UndoId = 1;
// The room left beyond the diagram for growing it, as a part of the visible area.
constexpr double GrowthRoom = 0.5;
// A diagram fitted into the view keeps this margin, in pixels.
constexpr double FitMargin = 10;
// The thinnest band inside a node's border that starts a link, and the widest.
constexpr double LinkBandMin = 4;
constexpr double LinkBandMax = 10;
constexpr double SmallestDrawnNode = 4;
constexpr size_t MaxDamageAreas = 256;

int ButtonCode(Qt::MouseButtons b)
{
    int code = 0;
    if (b & Qt::LeftButton)
        code |= 1;
    if (b & Qt::RightButton)
        code |= 2;
    if (b & Qt::MiddleButton)
        code |= 4;
    return code;
}

int ShiftCode(Qt::KeyboardModifiers m)
{
    int code = 0;
    if (m & Qt::ShiftModifier)
        code |= 1;
    if (m & Qt::ControlModifier)
        code |= 2;
    if (m & Qt::AltModifier)
        code |= 4;
    return code;
}

// The shift state of a key event as the window's handlers read it: a modifier key counts as held
// while it goes down and as released when it comes up.
int KeyShiftCode(const QKeyEvent* event, bool down)
{
    int code = ShiftCode(event->modifiers());
    const int own = event->key() == Qt::Key_Shift ? 1 : event->key() == Qt::Key_Control ? 2 : event->key() == Qt::Key_Alt ? 4 : 0;
    return down ? code | own : code & ~own;
}

bool Adding(Qt::KeyboardModifiers m)
{
    return m & (Qt::ShiftModifier | Qt::ControlModifier);
}

Qt::CursorShape HandleCursor(int handle)
{
    switch (handle) {
    case 0: case 4: return Qt::SizeFDiagCursor;
    case 2: case 6: return Qt::SizeBDiagCursor;
    case 1: case 5: return Qt::SizeVerCursor;
    default: return Qt::SizeHorCursor;
    }
}

double Distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}
}

// --- Gesture state ---

struct CanvasView::Press {
    QPointF pos; // viewport pixels
    QPointF at;  // diagram twips
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers;
    Gesture intent = Gesture::None;
    CanvasNode* node = nullptr;
    CanvasLink* link = nullptr;
    int handle = -1;
    LinkHandle linkHandle{LinkHandle::Origin, 0, {}};
    bool insertBend = false;
    // What a click without a drag does when the button goes up.
    enum class Deferred { Nothing, SelectOnly, Deselect } deferred = Deferred::Nothing;
    CanvasItem* clickItem = nullptr;
    CanvasNode* target = nullptr; // a link being drawn: the node under the mouse
    QRectF rect;                  // a rectangle being drawn, in viewport pixels
};

// The items a drag changes, as they were when it started. While the drag runs its changes are
// shown but not recorded; at the end the canvas goes back to this state and the final state is
// applied once, inside one undo step.
struct CanvasView::Snapshot {
    struct NodeState {
        CanvasNode* node;
        QRectF box;
    };
    struct LinkState {
        CanvasLink* link;
        QList<QPointF> points;
        bool lockA, lockB;
        bool carried; // both its nodes move with the drag
    };
    std::vector<NodeState> nodes;
    std::vector<LinkState> links;
    std::unique_ptr<UndoSuspend> suspend;

    void addNode(CanvasNode* n, const QSet<const CanvasNode*>& moving)
    {
        nodes.push_back({n, n->bounds()});
        for (CanvasLink* l : n->attachedLinks())
            addLink(l, moving.contains(l->OriginNode()) && moving.contains(l->DestinationNode()));
    }
    void addLink(CanvasLink* l, bool carried)
    {
        for (const LinkState& s : links)
            if (s.link == l)
                return;
        links.push_back({l, l->Points(), l->PointLockA(), l->PointLockB(), carried});
    }
    // The present state of the same items.
    Snapshot now() const
    {
        Snapshot s;
        for (const NodeState& n : nodes)
            s.nodes.push_back({n.node, n.node->bounds()});
        for (const LinkState& l : links)
            s.links.push_back({l.link, l.link->Points(), l.link->PointLockA(), l.link->PointLockB(), l.carried});
        return s;
    }
    void apply() const
    {
        for (const NodeState& n : nodes)
            n.node->setBounds(n.box);
        for (const LinkState& l : links) {
            l.link->setPointLockA(l.lockA);
            l.link->setPointLockB(l.lockB);
            l.link->setPoints(l.points);
        }
    }
    bool sameAs(const Snapshot& o) const
    {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].box != o.nodes[i].box)
                return false;
        for (size_t i = 0; i < links.size(); ++i)
            if (links[i].points != o.links[i].points || links[i].lockA != o.links[i].lockA
                || links[i].lockB != o.links[i].lockB)
                return false;
        return true;
    }
};

// --- Construction ---

CanvasView::CanvasView(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_ownModel = std::make_unique<CanvasModel>();
    m_model = m_ownModel.get();
    init();
}

CanvasView::CanvasView(CanvasModel* model, QWidget* parent) : QAbstractScrollArea(parent), m_model(model)
{
    if (!m_model) {
        m_ownModel = std::make_unique<CanvasModel>();
        m_model = m_ownModel.get();
    }
    init();
}

CanvasView::~CanvasView()
{
    m_snapshot.reset();
    if (m_editor)
        delete m_editor;
    // The index listens to the model; it goes before a model the view does not own.
    m_renderer.reset();
    m_index.reset();
}

void CanvasView::init()
{
    InstallClipboardPicture();
    m_index = std::make_unique<CanvasIndex>(*m_model);
    m_renderer = std::make_unique<CanvasRenderer>(*m_model, *m_index);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    m_autoScroll.setInterval(30);
    connect(&m_autoScroll, &QTimer::timeout, this, [this] { guard([&] { autoScroll(); }); });

    // Changes are gathered and drawn once the event that made them is done: only the parts of
    // the view they touched are drawn again.
    connect(m_model, &CanvasModel::nodeAdded, this, [this] { scheduleSync(true); });
    connect(m_model, &CanvasModel::linkAdded, this, [this] { scheduleSync(true); });
    connect(m_model, &CanvasModel::nodeRemoved, this, [this](CanvasNode* n) {
        if (n == m_editing)
            finishEditing(false);
        if (m_press && (n == m_press->node || n == m_press->target || n == m_press->clickItem))
            cancelGesture();
        scheduleSync(true);
    });
    connect(m_model, &CanvasModel::linkRemoved, this, [this](CanvasLink* l) {
        if (m_press && (l == m_press->link || l == m_press->clickItem))
            cancelGesture();
        scheduleSync(true);
    });
    auto changed = [this](CanvasItem* item, CanvasAspect aspect) {
        switch (aspect) {
        case CanvasAspect::Geometry:
        case CanvasAspect::Visibility:
            scheduleSync(true);
            break;
        case CanvasAspect::Look:
            scheduleSync(false);
            break;
        case CanvasAspect::Selection:
        case CanvasAspect::Order:
            // The index keeps no record of these: the item's place is drawn again, handles included.
            // Past a few hundred (select all on a large slice) the whole view is cheaper.
            if (m_damage.size() >= MaxDamageAreas)
                m_damageAll = true;
            else if (!item->Hidden())
                m_damage.push_back(m_index->paintBounds(item));
            scheduleSync(false);
            break;
        case CanvasAspect::Data:
            break;
        }
    };
    connect(m_model, &CanvasModel::nodeChanged, this, [this, changed](CanvasNode* n, CanvasAspect aspect) {
        changed(n, aspect);
        if (n == m_editing && aspect == CanvasAspect::Geometry)
            positionEditor();
    });
    connect(m_model, &CanvasModel::linkChanged, this, [changed](CanvasLink* l, CanvasAspect aspect) { changed(l, aspect); });
    connect(m_model, &CanvasModel::settingChanged, this, [this](CanvasModel::Setting s) {
        if (s == CanvasModel::Setting::Zoom)
            updateZoom();
        viewport()->update();
    });
    updateZoom();
}

template <class F>
void CanvasView::guard(F&& body)
{
    // Nothing may leave an event handler: a failure ends the gesture and is reported as Error.
    try {
        body();
    } catch (...) {
        const AppError e = CurrentError();
        m_autoScroll.stop();
        m_snapshot.reset();
        m_press.reset();
        m_gesture = Gesture::None;
        updateOverlay();
        emit Error(m_canvasIndex, e.Number, e.Description);
    }
}

// --- Geometry ---

CanvasMapping CanvasView::mapping() const
{
    return CanvasMapping::atZoom(m_scroll, m_zoomX, m_zoomY);
}

QPointF CanvasView::toDiagram(const QPointF& p) const
{
    return mapping().toDiagram(p);
}

QPointF CanvasView::toViewport(const QPointF& p) const
{
    return mapping().toDevice(p);
}

double CanvasView::twipsPerPixelX() const
{
    return TwipsPerPixel * 100.0 / m_zoomX;
}

double CanvasView::twipsPerPixelY() const
{
    return TwipsPerPixel * 100.0 / m_zoomY;
}

CanvasNode* CanvasView::NodeAtPoint(double x, double y) const
{
    return m_index->nodeAt(QPointF(x, y));
}

CanvasLink* CanvasView::LinkAtPoint(double x, double y) const
{
    return m_index->linkAt(QPointF(x, y), HitTolerancePx * std::max(twipsPerPixelX(), twipsPerPixelY()));
}

double CanvasView::ExtentWidth() const
{
    return m_model->ExtentWidth();
}

double CanvasView::ExtentHeight() const
{
    return m_model->ExtentHeight();
}

void CanvasView::setScrollX(double x)
{
    setScroll(QPointF(x, m_scroll.y()));
}

void CanvasView::setScrollY(double y)
{
    setScroll(QPointF(m_scroll.x(), y));
}

void CanvasView::setScroll(const QPointF& p)
{
    m_scroll = QPointF(std::max(0.0, p.x()), std::max(0.0, p.y()));
    updateScrollBars();
    positionEditor();
    viewport()->update();
}

void CanvasView::scheduleSync(bool layout)
{
    m_layoutNeeded = m_layoutNeeded || layout;
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] { sync(); });
}

void CanvasView::sync()
{
    m_syncPending = false;
    if (m_layoutNeeded) {
        m_layoutNeeded = false;
        layout();
    }
    bool everything = false;
    const std::vector<QRectF> changed = m_index->takeDamage(everything);
    std::vector<QRectF> marked;
    marked.swap(m_damage);
    everything = everything || std::exchange(m_damageAll, false);
    if (everything) {
        viewport()->update();
        return;
    }
    const CanvasMapping map = mapping();
    const QRect room = viewport()->rect();
    const QRectF near = QRectF(room).adjusted(-100, -100, 100, 100); // keeps giant items in range
    QRegion region;
    // The selection outline and handles of a node reach a little beyond its drawing.
    const int reach = int(HandleSizePx) + 4;
    for (const std::vector<QRectF>* list : {&changed, static_cast<const std::vector<QRectF>*>(&marked)})
        for (const QRectF& r : *list)
            region += (map.toDevice(r) & near).toAlignedRect().adjusted(-reach, -reach, reach, reach) & room;
    if (!region.isEmpty())
        viewport()->update(region);
}

void CanvasView::layout()
{
    // A fitted zoom follows the diagram, but not while the user drags something in it.
    if ((m_model->xZoom() == 0 || m_model->yZoom() == 0) && m_gesture == Gesture::None)
        updateZoom();
    else
        updateScrollBars();
}

void CanvasView::updateZoom()
{
    const QPointF centre = toDiagram(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    const double oldX = m_zoomX, oldY = m_zoomY;
    const int zx = m_model->xZoom(), zy = m_model->yZoom();
    auto fit = [](double extent, int room) {
        if (extent <= 0 || room <= 2 * FitMargin)
            return 100.0;
        return std::clamp((room - 2 * FitMargin) / (extent / TwipsPerPixel) * 100.0, 1.0, 100.0);
    };
    const double fx = fit(m_model->ExtentWidth(), viewport()->width());
    const double fy = fit(m_model->ExtentHeight(), viewport()->height());
    if (zx == 0 && zy == 0) {
        m_zoomX = m_zoomY = std::min(fx, fy);
    } else {
        m_zoomX = zx == 0 ? fx : zx;
        m_zoomY = zy == 0 ? fy : zy;
    }
    if (zx == 0 && zy == 0) {
        m_scroll = QPointF();
    } else if (oldX != m_zoomX || oldY != m_zoomY) {
        // Zooming keeps the middle of the view where it was.
        const QPointF half(viewport()->width() / 2.0 * twipsPerPixelX(), viewport()->height() / 2.0 * twipsPerPixelY());
        m_scroll = QPointF(std::max(0.0, centre.x() - half.x()), std::max(0.0, centre.y() - half.y()));
    }
    updateScrollBars();
    positionEditor();
    viewport()->update();
}

void CanvasView::updateScrollBars()
{
    const CanvasMapping map = mapping();
    const QSize room = viewport()->size();
    auto range = [&](QScrollBar* bar, double extent, double scale, double scroll, int page) {
        const double content = extent * scale + page * GrowthRoom;
        const int value = int(std::lround(scroll * scale));
        const int maximum = std::max({0, int(std::ceil(content)) - page, value});
        bar->setRange(0, maximum);
        bar->setPageStep(std::max(1, page));
        bar->setValue(value);
    };
    m_settingBars = true;
    range(horizontalScrollBar(), m_model->ExtentWidth(), map.sx, m_scroll.x(), room.width());
    range(verticalScrollBar(), m_model->ExtentHeight(), map.sy, m_scroll.y(), room.height());
    m_settingBars = false;
}

void CanvasView::scrollContentsBy(int dx, int dy)
{
    if (m_settingBars)
        return;
    m_scroll = QPointF(horizontalScrollBar()->value() * twipsPerPixelX(), verticalScrollBar()->value() * twipsPerPixelY());
    // What stays in view is moved, not drawn again; an overlay follows the mouse, not the diagram.
    if (m_overlay.isEmpty())
        viewport()->scroll(dx, dy);
    else
        viewport()->update();
    positionEditor();
}

void CanvasView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_model->xZoom() == 0 || m_model->yZoom() == 0)
        updateZoom();
    else
        updateScrollBars();
}

QPointF CanvasView::dragDelta(const QPointF& pos) const
{
    const QPointF d = pos - m_press->pos;
    return QPointF(WholeTwips(d.x() * twipsPerPixelX()), WholeTwips(d.y() * twipsPerPixelY()));
}

double CanvasView::snap(double v) const
{
    return m_model->SnapToGrid() ? std::round(v / GridStep) * GridStep : v;
}

// --- Hit tests in viewport pixels ---

int CanvasView::nodeHandleAt(const QPointF& pos, CanvasNode** node) const
{
    const CanvasMapping map = mapping();
    const double reach = HandleSizePx / 2 + 1;
    const QList<CanvasNode*>& selected = m_model->selectedNodes();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        CanvasNode* n = *it;
        if (n->Hidden() || !n->Selectable())
            continue;
        const std::vector<QPointF> handles = NodeHandlePoints(map.toDevice(n->bounds().normalized()).adjusted(-2, -2, 2, 2));
        for (size_t i = 0; i < handles.size(); ++i)
            if (std::abs(handles[i].x() - pos.x()) <= reach && std::abs(handles[i].y() - pos.y()) <= reach) {
                *node = n;
                return int(i);
            }
    }
    return -1;
}

int CanvasView::linkHandleAt(const QPointF& pos, CanvasLink** link) const
{
    const CanvasMapping map = mapping();
    const double reach = HandleSizePx / 2 + 1;
    const QList<CanvasLink*>& selected = m_model->selectedLinks();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        CanvasLink* l = *it;
        if (l->Hidden() || !l->Selectable())
            continue;
        const QList<LinkHandle> handles = LinkHandles(*l, m_index->route(l));
        for (int i = 0; i < handles.size(); ++i) {
            const QPointF at = map.toDevice(handles[i].at);
            if (std::abs(at.x() - pos.x()) <= reach && std::abs(at.y() - pos.y()) <= reach) {
                *link = l;
                return i;
            }
        }
    }
    return -1;
}

bool CanvasView::inLinkBand(const CanvasNode* node, const QPointF& pos) const
{
    const QRectF box = mapping().toDevice(node->bounds().normalized());
    if (!box.contains(pos))
        return false;
    const double band = std::clamp(std::min(box.width(), box.height()) * 0.2, LinkBandMin, LinkBandMax);
    const double inside = std::min({pos.x() - box.left(), box.right() - pos.x(), pos.y() - box.top(), box.bottom() - pos.y()});
    return inside < band;
}

void CanvasView::updateCursor(const QPointF& pos)
{
    CanvasNode* node = nullptr;
    CanvasLink* link = nullptr;
    const int handle = nodeHandleAt(pos, &node);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (handle >= 0) {
        shape = HandleCursor(handle);
    } else if (linkHandleAt(pos, &link) >= 0) {
        shape = Qt::SizeAllCursor;
    } else {
        const QPointF at = toDiagram(pos);
        node = NodeAtPoint(at.x(), at.y());
        if (node && inLinkBand(node, pos))
            shape = Qt::CrossCursor;
        else if (node && node->Selectable())
            shape = Qt::SizeAllCursor;
        else if (LinkAtPoint(at.x(), at.y()))
            shape = Qt::PointingHandCursor;
    }
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

// --- Selection ---

QList<CanvasItem*> CanvasView::selection() const
{
    QList<CanvasItem*> items;
    for (CanvasNode* n : m_model->selectedNodes())
        items << n;
    for (CanvasLink* l : m_model->selectedLinks())
        items << l;
    return items;
}

void CanvasView::selectOnly(CanvasItem* item)
{
    for (CanvasItem* other : selection())
        if (other != item)
            other->setIsSelected(false);
    if (item)
        item->setIsSelected(true);
}

void CanvasView::raiseSelectIfChanged(const QList<CanvasItem*>& before)
{
    if (selection() != before)
        emit AfterSelect(m_canvasIndex);
}

// --- Mouse ---

void CanvasView::mousePressEvent(QMouseEvent* event)
{
    guard([&] {
        const QPointF pos = event->position();
        const QPointF at = toDiagram(pos);
        const QPointF offset = at - m_scroll;
        if (m_editor)
            finishEditing(true);
        if (m_gesture != Gesture::None)
            cancelGesture();
        emit MouseDown(m_canvasIndex, ButtonCode(event->button()), ShiftCode(event->modifiers()), offset.x(), offset.y());
        if (event->button() != Qt::LeftButton)
            return;
        setFocus(Qt::MouseFocusReason);

        auto press = std::make_unique<Press>();
        press->pos = pos;
        press->at = at;
        press->button = event->button();
        press->modifiers = event->modifiers();
        const QList<CanvasItem*> before = selection();
        const bool adding = Adding(event->modifiers());

        CanvasNode* handleNode = nullptr;
        CanvasLink* handleLink = nullptr;
        const int nodeHandle = nodeHandleAt(pos, &handleNode);
        const int linkHandle = nodeHandle < 0 ? linkHandleAt(pos, &handleLink) : -1;
        if (nodeHandle >= 0) {
            press->intent = Gesture::Resize;
            press->node = handleNode;
            press->handle = nodeHandle;
        } else if (linkHandle >= 0) {
            press->intent = Gesture::Stretch;
            press->link = handleLink;
            press->linkHandle = LinkHandles(*handleLink, m_index->route(handleLink)).at(linkHandle);
        } else if (CanvasNode* node = NodeAtPoint(at.x(), at.y()); node && (node->Selectable() || inLinkBand(node, pos))) {
            press->node = node;
            press->intent = inLinkBand(node, pos) ? Gesture::DrawLink : Gesture::Move;
            if (node->Selectable()) {
                press->clickItem = node;
                if (adding) {
                    if (node->IsSelected())
                        press->deferred = Press::Deferred::Deselect;
                    else
                        node->setIsSelected(true);
                } else if (!node->IsSelected()) {
                    selectOnly(node);
                } else {
                    press->deferred = Press::Deferred::SelectOnly;
                }
            } else if (!adding) {
                selectOnly(nullptr);
            }
        } else if (CanvasLink* link = LinkAtPoint(at.x(), at.y()); link && link->Selectable()) {
            press->link = link;
            press->clickItem = link;
            const bool wasSelected = link->IsSelected();
            if (adding) {
                if (wasSelected)
                    press->deferred = Press::Deferred::Deselect;
                else
                    link->setIsSelected(true);
            } else if (!wasSelected) {
                selectOnly(link);
            } else {
                press->deferred = Press::Deferred::SelectOnly;
            }
            // Pulling a selected link at its line puts a new bend there.
            if (wasSelected && !IsOrthogonalStyle(link->Style())) {
                press->intent = Gesture::Stretch;
                press->insertBend = true;
            }
        } else {
            if (!adding)
                selectOnly(nullptr);
            press->intent = (m_shiftMode || (event->modifiers() & Qt::ShiftModifier)) ? Gesture::Rubber : Gesture::DrawNode;
        }
        m_press = std::move(press);
        m_gesture = Gesture::Pending;
        m_lastPos = pos;
        raiseSelectIfChanged(before);
    });
}

void CanvasView::mouseMoveEvent(QMouseEvent* event)
{
    guard([&] {
        const QPointF pos = event->position();
        const QPointF offset = toDiagram(pos) - m_scroll;
        emit MouseMove(m_canvasIndex, ButtonCode(event->buttons()), ShiftCode(event->modifiers()), offset.x(), offset.y());
        if (!m_press) {
            updateCursor(pos);
            return;
        }
        m_lastPos = pos;
        if (m_gesture == Gesture::Pending) {
            if (Distance(pos, m_press->pos) < QApplication::startDragDistance() || m_press->intent == Gesture::None)
                return;
            beginGesture();
        }
        dragTo(pos);
        const bool outside = !viewport()->rect().contains(pos.toPoint());
        if (outside && !m_autoScroll.isActive())
            m_autoScroll.start();
        else if (!outside)
            m_autoScroll.stop();
    });
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    guard([&] {
        if (!m_press || event->button() != m_press->button)
            return;
        m_autoScroll.stop();
        finishGesture(event->position());
        updateCursor(event->position());
    });
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    guard([&] {
        if (event->button() == Qt::LeftButton)
            emit DblClick(m_canvasIndex);
    });
}

void CanvasView::contextMenuEvent(QContextMenuEvent* event)
{
    // The window decides what a right click does (MouseDown); the view offers no menu.
    event->accept();
}

// --- Gestures ---

void CanvasView::beginGesture()
{
    Press& p = *m_press;
    m_gesture = p.intent;
    p.deferred = Press::Deferred::Nothing;
    auto snapshot = std::make_unique<Snapshot>();
    switch (m_gesture) {
    case Gesture::Move: {
        QSet<const CanvasNode*> moving;
        QList<CanvasNode*> nodes;
        for (CanvasNode* n : m_model->selectedNodes())
            if (!n->Hidden() && n->Selectable()) {
                moving.insert(n);
                nodes << n;
            }
        if (!moving.contains(p.node)) {
            moving.insert(p.node);
            nodes << p.node;
        }
        // The pressed node first: snapping follows it.
        nodes.removeOne(p.node);
        nodes.prepend(p.node);
        for (CanvasNode* n : nodes)
            snapshot->addNode(n, moving);
        break;
    }
    case Gesture::Resize:
        snapshot->addNode(p.node, {p.node});
        break;
    case Gesture::Stretch:
        snapshot->addLink(p.link, false);
        break;
    default:
        snapshot.reset();
        break;
    }
    if (snapshot) {
        m_snapshot = std::move(snapshot);
        m_snapshot->suspend = std::make_unique<UndoSuspend>(*m_model);
        if (p.insertBend) {
            // The new bend goes into the stretch of the link's points nearest to the press.
            QList<QPointF> points = p.link->Points();
            const int segment = NearestSegment(QPolygonF(RouteAnchors(*p.link)), p.at);
            points.insert(segment + 1, p.at);
            p.link->setPoints(AdjustedEnds(*p.link, points));
            p.linkHandle = {LinkHandle::Bend, segment + 1, p.at};
        }
    }
}

void CanvasView::dragTo(const QPointF& pos)
{
    switch (m_gesture) {
    case Gesture::Move: moveTo(pos); break;
    case Gesture::Resize: resizeTo(pos); break;
    case Gesture::Stretch: stretchTo(pos); break;
    case Gesture::Rubber:
    case Gesture::DrawNode: {
        QPointF a = m_press->at, b = toDiagram(pos);
        if (m_gesture == Gesture::DrawNode)
            a = QPointF(snap(a.x()), snap(a.y())), b = QPointF(snap(b.x()), snap(b.y()));
        m_press->rect = QRectF(toViewport(a), toViewport(b)).normalized();
        updateOverlay();
        break;
    }
    case Gesture::DrawLink: {
        const QPointF at = toDiagram(pos);
        CanvasNode* target = NodeAtPoint(at.x(), at.y());
        m_press->target = target == m_press->node ? nullptr : target;
        updateOverlay();
        break;
    }
    default: break;
    }
}

void CanvasView::moveTo(const QPointF& pos)
{
    QPointF d = dragDelta(pos);
    const QRectF anchor = m_snapshot->nodes.front().box;
    if (m_model->SnapToGrid())
        d = QPointF(snap(anchor.left() + d.x()) - anchor.left(), snap(anchor.top() + d.y()) - anchor.top());
    for (const Snapshot::NodeState& n : m_snapshot->nodes)
        n.node->setBounds(n.box.translated(d));
    // A link between two moving nodes keeps its shape: its bends move along.
    for (const Snapshot::LinkState& l : m_snapshot->links) {
        if (!l.carried || l.points.size() < 3)
            continue;
        QList<QPointF> points = l.link->Points();
        for (qsizetype i = 1; i + 1 < points.size() && i + 1 < l.points.size(); ++i)
            points[i] = l.points[i] + d;
        l.link->setPoints(AdjustedEnds(*l.link, points));
    }
}

void CanvasView::resizeTo(const QPointF& pos)
{
    const QPointF d = dragDelta(pos);
    const QRectF box = m_snapshot->nodes.front().box.normalized();
    const int h = m_press->handle;
    const double least = WholeTwips(SmallestDrawnNode * std::max(twipsPerPixelX(), twipsPerPixelY()));
    double left = box.left(), top = box.top(), right = box.right(), bottom = box.bottom();
    if (h == 0 || h == 6 || h == 7)
        left = std::min(snap(left + d.x()), right - least);
    if (h == 2 || h == 3 || h == 4)
        right = std::max(snap(right + d.x()), left + least);
    if (h == 0 || h == 1 || h == 2)
        top = std::min(snap(top + d.y()), bottom - least);
    if (h == 4 || h == 5 || h == 6)
        bottom = std::max(snap(bottom + d.y()), top + least);
    m_press->node->setBounds(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

void CanvasView::stretchTo(const QPointF& pos)
{
    CanvasLink* link = m_press->link;
    const Snapshot::LinkState& was = m_snapshot->links.front();
    const LinkHandle& h = m_press->linkHandle;
    const QPointF d = dragDelta(pos);
    const QPointF at = toDiagram(pos);
    QList<QPointF> points = link->Points();
    switch (h.kind) {
    case LinkHandle::Bend: {
        const QPointF start = m_press->insertBend ? m_press->at : was.points.value(h.index);
        points[h.index] = QPointF(snap(start.x() + d.x()), snap(start.y() + d.y()));
        link->setPoints(AdjustedEnds(*link, points));
        break;
    }
    case LinkHandle::Segment: {
        // The segment moves across its own direction; the corners at its ends go with it.
        link->setPoints(was.points);
        QList<QPointF> route = OrthogonalRoute(*link);
        const int j = h.index;
        const bool across = route[j].y() == route[j + 1].y();
        for (int i : {j, j + 1}) {
            if (across)
                route[i].setY(snap(route[i].y() + d.y()));
            else
                route[i].setX(snap(route[i].x() + d.x()));
        }
        route.first() = was.points.first();
        route.last() = was.points.last();
        link->setPoints(AdjustedEnds(*link, route));
        break;
    }
    case LinkHandle::Origin:
    case LinkHandle::Destination: {
        // An end dropped on its node stays there; dropped off it, it is free again.
        const bool origin = h.kind == LinkHandle::Origin;
        CanvasNode* node = origin ? link->OriginNode() : link->DestinationNode();
        const QRectF box = node->bounds().normalized();
        const bool onNode = box.contains(at) || (!origin && link->DestEndFixed());
        if (origin)
            link->setPointLockA(onNode);
        else
            link->setPointLockB(onNode && !link->DestEndFixed());
        if (onNode)
            (origin ? points.first() : points.last())
                = QPointF(std::clamp(at.x(), box.left(), box.right()), std::clamp(at.y(), box.top(), box.bottom()));
        link->setPoints(AdjustedEnds(*link, points));
        break;
    }
    }
}

void CanvasView::restore()
{
    if (!m_snapshot)
        return;
    if (!m_snapshot->suspend)
        m_snapshot->suspend = std::make_unique<UndoSuspend>(*m_model);
    m_snapshot->apply();
}

template <class F>
void CanvasView::commit(F&& raise)
{
    // The final state, recorded as one step after the unrecorded preview is taken back.
    const Snapshot final = m_snapshot->now();
    restore();
    const bool changed = !final.sameAs(*m_snapshot);
    m_snapshot.reset();
    if (!changed)
        return;
    UndoGroup group(*m_model, UndoId);
    final.apply();
    raise();
}

void CanvasView::finishGesture(const QPointF& pos)
{
    // Taken out first: the events raised below may start or cancel other things.
    const std::unique_ptr<Press> held = std::move(m_press);
    Press& p = *held;
    const Gesture gesture = m_gesture;
    m_gesture = Gesture::None;
    const QList<CanvasItem*> before = selection();
    switch (gesture) {
    case Gesture::Pending:
        if (p.deferred == Press::Deferred::Deselect)
            p.clickItem->setIsSelected(false);
        else if (p.deferred == Press::Deferred::SelectOnly)
            selectOnly(p.clickItem);
        raiseSelectIfChanged(before);
        emit Click(m_canvasIndex);
        break;
    case Gesture::Move:
        commit([&] { emit AfterMove(m_canvasIndex); });
        break;
    case Gesture::Resize: {
        CanvasNode* node = p.node;
        commit([&] { emit AfterResize(m_canvasIndex, node); });
        break;
    }
    case Gesture::Stretch: {
        CanvasLink* link = p.link;
        // A bend left in line with its neighbours is not wanted.
        if (p.linkHandle.kind == LinkHandle::Bend) {
            QList<QPointF> points = link->Points();
            const int i = p.linkHandle.index;
            if (i > 0 && i + 1 < points.size()) {
                const QPolygonF around({toViewport(points[i - 1]), toViewport(points[i + 1])});
                if (DistanceToLine(around, toViewport(points[i])) < HitTolerancePx) {
                    points.removeAt(i);
                    link->setPoints(AdjustedEnds(*link, points));
                }
            }
        }
        commit([&] { emit AfterStretch(m_canvasIndex, link); });
        break;
    }
    case Gesture::Rubber: {
        const QRectF area = QRectF(toDiagram(p.rect.topLeft()), toDiagram(p.rect.bottomRight())).normalized();
        QList<CanvasItem*> inside;
        for (CanvasItem* item : m_index->itemsIn(area)) {
            if (!item->Selectable())
                continue;
            const QRectF box = item->isNode() ? item->asNode()->bounds().normalized() : m_index->route(item->asLink()).boundingRect();
            if (area.contains(box.topLeft()) && area.contains(box.bottomRight()))
                inside << item;
        }
        if (!Adding(p.modifiers))
            selectOnly(nullptr);
        for (CanvasItem* item : inside)
            item->setIsSelected(true);
        raiseSelectIfChanged(before);
        break;
    }
    case Gesture::DrawNode: {
        const QRectF r = QRectF(toDiagram(p.rect.topLeft()), toDiagram(p.rect.bottomRight())).normalized();
        if (p.rect.width() < SmallestDrawnNode || p.rect.height() < SmallestDrawnNode)
            break;
        {
            UndoGroup group(*m_model, UndoId);
            CanvasNode* node = m_model->Nodes().Add(WholeTwips(r.left()), WholeTwips(r.top()), WholeTwips(r.width()),
                                                    WholeTwips(r.height()));
            selectOnly(node);
            emit AfterAddNode(m_canvasIndex, node);
        }
        raiseSelectIfChanged(before);
        break;
    }
    case Gesture::DrawLink: {
        const QPointF at = toDiagram(pos);
        CanvasNode* target = NodeAtPoint(at.x(), at.y());
        CanvasNode* origin = p.node;
        if (!target || target == origin)
            break;
        {
            UndoGroup group(*m_model, UndoId);
            CanvasLink* link = m_model->AddLink(origin, target);
            selectOnly(link);
            emit AfterAddLink(m_canvasIndex, link);
        }
        raiseSelectIfChanged(before);
        break;
    }
    default:
        break;
    }
    updateOverlay();
}

void CanvasView::cancelGesture()
{
    m_autoScroll.stop();
    restore();
    m_snapshot.reset();
    m_press.reset();
    m_gesture = Gesture::None;
    updateOverlay();
}

QRect CanvasView::overlayBounds() const
{
    if (!m_press)
        return {};
    switch (m_gesture) {
    case Gesture::Rubber:
    case Gesture::DrawNode:
        return m_press->rect.toAlignedRect().adjusted(-2, -2, 2, 2);
    case Gesture::DrawLink: {
        const CanvasMapping map = mapping();
        QRectF r = QRectF(map.toDevice(m_press->node->bounds().normalized().center()), m_lastPos).normalized();
        if (m_press->target)
            r |= map.toDevice(m_press->target->bounds().normalized());
        return r.toAlignedRect().adjusted(-5, -5, 5, 5);
    }
    default:
        return {};
    }
}

void CanvasView::updateOverlay()
{
    const QRect now = overlayBounds();
    viewport()->update(QRegion(m_overlay) + QRegion(now));
    m_overlay = now;
}

void CanvasView::autoScroll()
{
    if (!m_press || m_gesture == Gesture::None || m_gesture == Gesture::Pending) {
        m_autoScroll.stop();
        return;
    }
    const QRect room = viewport()->rect();
    // Whole pixels, as the scroll bars count.
    auto step = [](double outside) { return outside > 0 ? std::round(std::clamp(outside / 2, 4.0, 40.0)) : 0.0; };
    const double dx = m_lastPos.x() < 0 ? -step(-m_lastPos.x()) : step(m_lastPos.x() - room.right());
    const double dy = m_lastPos.y() < 0 ? -step(-m_lastPos.y()) : step(m_lastPos.y() - room.bottom());
    setScroll(m_scroll + QPointF(dx * twipsPerPixelX(), dy * twipsPerPixelY()));
    // The press keeps its place on the diagram while the view moves under the mouse.
    m_press->pos = toViewport(m_press->at);
    dragTo(m_lastPos);
}

// --- Keys and focus ---

void CanvasView::keyPressEvent(QKeyEvent* event)
{
    guard([&] {
        emit KeyDown(m_canvasIndex, VirtualKeyCode(event->key()), KeyShiftCode(event, true));
        const int key = event->key();
        if (key == Qt::Key_Escape) {
            if (m_gesture != Gesture::None)
                cancelGesture();
            return;
        }
        if (m_gesture != Gesture::None)
            return;
        CanvasNode* node = m_model->SelectedNode();
        const bool editable = node && !node->Hidden() && node->Selectable();
        if (key == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
            if (editable)
                editText(node);
            return;
        }
        const QString typed = event->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (printable && editable) {
            editText(node);
            if (m_editor)
                m_editor->startTyping(typed);
            return;
        }
        // Arrows and page keys scroll; everything else is the window's.
        switch (key) {
        case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        case Qt::Key_PageUp: case Qt::Key_PageDown:
            QAbstractScrollArea::keyPressEvent(event);
            return;
        default:
            event->accept();
        }
    });
}

void CanvasView::keyReleaseEvent(QKeyEvent* event)
{
    guard([&] {
        if (!event->isAutoRepeat())
            emit KeyUp(m_canvasIndex, VirtualKeyCode(event->key()), KeyShiftCode(event, false));
        event->accept();
    });
}

void CanvasView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    emit GotFocus(m_canvasIndex);
}

// --- Text editing in place ---

void CanvasView::editText(CanvasNode* node)
{
    if (!node || node->model() != m_model || node->Hidden())
        return;
    if (m_editor)
        finishEditing(true);
    m_editing = node;
    m_editor = new NodeTextEditor(viewport());
    connect(m_editor, &NodeTextEditor::finished, this, [this](bool keep) { guard([&] { finishEditing(keep); }); });
    m_editor->setText(DisplayText(node->Description()));
    positionEditor();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

bool CanvasView::isEditing() const
{
    return m_editor != nullptr;
}

void CanvasView::positionEditor()
{
    if (!m_editor || !m_editing)
        return;
    const CanvasMapping map = mapping();
    const CanvasNode& n = *m_editing;
    QFont font = n.Font().toQFont();
    const double pixels = std::max(8.0, n.Font().Size * TwipsPerPoint * map.sy);
    font.setPointSizeF(pixels * 72.0 / std::max(1, logicalDpiY()));
    const QRectF box = map.toDevice(n.bounds().normalized());
    const double lineHeight = QFontMetricsF(font).height();
    QRectF r = box;
    if (r.width() < 60)
        r.setWidth(60);
    if (r.height() < lineHeight + 8)
        r.setHeight(lineHeight + 8);
    m_editor->setLook(font, n.Transparent() ? ToQColor(m_model->BackColor()) : ToQColor(n.FillColor()),
                      ToQColor(n.ForeColor()), n.Alignment());
    m_editor->setGeometry(r.toAlignedRect());
}

void CanvasView::finishEditing(bool keep)
{
    if (!m_editor)
        return;
    QPointer<NodeTextEditor> editor = m_editor;
    CanvasNode* node = m_editing;
    m_editor = nullptr;
    m_editing = nullptr;
    const QString text = editor->text();
    editor->hide();
    editor->deleteLater();
    setFocus(Qt::OtherFocusReason);
    if (!keep || !node || node->model() != m_model)
        return;
    if (text == DisplayText(node->Description()))
        return;
    QString stored = text;
    stored.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    UndoGroup group(*m_model, UndoId);
    node->setDescription(stored);
    if (node->AutoSize() == 3)
        node->setBounds(AutoSizedBounds(*node));
    emit AfterEdit(m_canvasIndex, node, stored);
}

// --- Painting ---

void CanvasView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRectF area = event->rect();
    RenderOptions options;
    options.grid = true;
    options.selection = true;
    m_renderer->paint(p, mapping(), area, options);
    paintOverlay(p);
}

void CanvasView::paintOverlay(QPainter& p)
{
    if (!m_press)
        return;
    const QColor accent = SelectionColor();
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (m_gesture) {
    case Gesture::Rubber: {
        QColor fill = accent;
        fill.setAlpha(40);
        p.setPen(QPen(accent, 1));
        p.setBrush(fill);
        p.drawRect(m_press->rect.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    }
    case Gesture::DrawNode: {
        const NodeShape shape = MakeNodeShape(m_model->DefaultShape(), m_model->DefaultShapeOrientation(), m_press->rect);
        QColor fill = accent;
        fill.setAlpha(30);
        p.setPen(QPen(accent, 1, Qt::DashLine));
        p.setBrush(fill);
        p.drawPath(shape.outline);
        break;
    }
    case Gesture::DrawLink: {
        const CanvasMapping map = mapping();
        const CanvasNode* origin = m_press->node;
        QPointF from = map.toDevice(origin->bounds().normalized().center());
        QPointF to = m_lastPos;
        if (m_press->target) {
            to = map.toDevice(m_press->target->bounds().normalized().center());
            p.setPen(QPen(accent, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(map.toDevice(m_press->target->bounds().normalized()).adjusted(-2, -2, 2, 2));
        }
        p.setPen(QPen(accent, 1.5, Qt::DashLine));
        p.drawLine(from, to);
        p.setBrush(accent);
        p.setPen(Qt::NoPen);
        p.drawEllipse(to, 3, 3);
        break;
    }
    default:
        break;
    }
}

// --- Pictures ---

void CanvasView::SaveImage(int kind, int unused, const QString& path) const
{
    Q_UNUSED(unused);
    SaveCanvasImage(*m_model, kind, path);
}

QImage CanvasView::GetPicture() const
{
    return CanvasPictureImage(*m_model);
}
