#include "CanvasView.h"

#include "AppError.h"
#include "CanvasGesture.h"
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
// The room left beyond a diagram larger than the view for growing it, as a part of the visible
// area.
constexpr double GrowthRoom = 0.5;
// A diagram fitted into the view keeps this margin, in pixels.
constexpr double FitMargin = 10;
// The view draws at zooms up to this (percent), and scrolls no further than this (twips): far
// beyond any diagram, and near enough for every position to fit the scroll bars and the painter.
constexpr double LargestZoom = 1000;
constexpr double FurthestScroll = 1e10;
// The most a scroll bar counts, in pixels.
constexpr double LongestScrollBar = 1 << 30;
// The thinnest band inside a node's border that starts a link, and the widest.
constexpr double LinkBandMin = 4;
constexpr double LinkBandMax = 10;
constexpr size_t MaxDamageAreas = 256;
// How far the bars may move the view from where it was last drawn whole before it is drawn whole
// again, in pixels: the painter's coordinates stay well within what it draws exactly.
constexpr int FurthestMove = 1 << 16;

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

// Where the text editor over a node that spans from start to end (pixels along one axis of a view
// of the given length) begins, and its length. A node larger than the view that shows gets an
// editor over the view, whether its start or end shows or neither: an editor shows no more text
// than the view can, each of its lines whole, and keeps its place and length as the view
// scrolls, for a new width lays its text out again.
std::pair<double, double> EditorSpan(double start, double end, double view)
{
    const double length = Bounded(end - start, 0, view);
    if (length == view && end > 0 && start < view)
        return {0, length};
    return {Bounded(std::max(start, std::min(0.0, end - length)), -length, view), length};
}
}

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
    // Nothing the model raises from now on (its own end included) reaches a view half gone.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_gesture.reset();
    m_press.reset();
    if (m_editor)
        delete m_editor;
    // The index listens to the model; it goes before a model the view does not own.
    m_renderer.reset();
    m_index.reset();
}

void CanvasView::init()
{
    m_index = std::make_unique<CanvasIndex>(*m_model);
    m_renderer = std::make_unique<CanvasRenderer>(*m_model, *m_index);
    // A node sized to its text takes the room the view draws its text in, by whatever route
    // its text, font or margins change.
    m_model->setTextFit(&AutoSizedBounds);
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
    connect(m_model, &QObject::destroyed, this, [this] { modelGone(); });
    connect(m_model, &CanvasModel::nodeAdded, this, [this] { scheduleSync(true); });
    connect(m_model, &CanvasModel::linkAdded, this, [this] { scheduleSync(true); });
    connect(m_model, &CanvasModel::nodeRemoved, this, [this](CanvasNode* n) {
        if (n == m_editing)
            finishEditing(false);
        // A drag never outlives an item it holds: it stops and puts back what it moved.
        if (gestureHolds(n))
            cancelGesture();
        scheduleSync(true);
    });
    connect(m_model, &CanvasModel::linkRemoved, this, [this](CanvasLink* l) {
        if (gestureHolds(l))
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

void CanvasView::modelGone()
{
    // Its items went with it: whatever still points at them is dropped untouched.
    m_autoScroll.stop();
    m_gesture.reset();
    m_press.reset();
    m_editing = nullptr;
    finishEditing(false);
    m_renderer.reset();
    m_index.reset();
    m_damage.clear();
    m_overlay = QRect();
    updateScrollBars();
    viewport()->update();
}

void CanvasView::requireModel() const
{
    if (!m_model)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"), QStringLiteral("Canvas"));
}

template <class F>
void CanvasView::guard(F&& body)
{
    // Nothing may leave an event handler: a failure ends the gesture and is reported as Error.
    try {
        body();
    } catch (...) {
        const AppError e = CurrentError();
        cancelGesture();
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
    if (!m_model)
        return nullptr;
    return m_index->nodeAt(QPointF(x, y));
}

CanvasLink* CanvasView::LinkAtPoint(double x, double y) const
{
    if (!m_model)
        return nullptr;
    return m_index->linkAt(QPointF(x, y), HitTolerancePx * std::max(twipsPerPixelX(), twipsPerPixelY()));
}

double CanvasView::ExtentWidth() const
{
    return m_model ? m_model->ExtentWidth() : 0;
}

double CanvasView::ExtentHeight() const
{
    return m_model ? m_model->ExtentHeight() : 0;
}

void CanvasView::setScrollX(double x)
{
    setScroll(QPointF(x, m_scroll.y()));
}

void CanvasView::setScrollY(double y)
{
    setScroll(QPointF(m_scroll.x(), y));
}

void CanvasView::ensureVisible(const CanvasNode* node)
{
    if (!node)
        return;
    const auto along = [](double scroll, double from, double to, double room) {
        if (to > scroll + room)
            scroll = to - room;
        return std::min(scroll, from);
    };
    const QSize room = viewport()->size();
    setScroll(QPointF(along(m_scroll.x(), node->Left(), node->Left() + node->Width(), room.width() * twipsPerPixelX()),
                      along(m_scroll.y(), node->Top(), node->Top() + node->Height(), room.height() * twipsPerPixelY())));
}

void CanvasView::setScroll(const QPointF& p)
{
    m_scroll = QPointF(Bounded(p.x(), 0, FurthestScroll), Bounded(p.y(), 0, FurthestScroll));
    updateScrollBars();
    positionEditor();
    // The editor's text is laid out again in the zoom's font: its line with the cursor in view.
    if (m_editor)
        m_editor->ensureCursorVisible();
    drawAllAgain();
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
    if (!m_model)
        return;
    // A view put away behind another (a slice that is not the current one) catches up when it is
    // shown again: a change to every slice at once then costs the one on screen.
    if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        m_syncWhenShown = true;
        return;
    }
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
    if (!m_model)
        return;
    // A fitted zoom follows the diagram, but not while the user drags something in it.
    if ((m_model->xZoom() == 0 || m_model->yZoom() == 0) && !m_press)
        updateZoom();
    else
        updateScrollBars();
}

void CanvasView::updateZoom()
{
    if (!m_model)
        return;
    const QPointF centre = toDiagram(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    const double oldX = m_zoomX, oldY = m_zoomY;
    const int zx = m_model->xZoom(), zy = m_model->yZoom();
    auto fit = [](double extent, int room) {
        if (!(extent > 0) || room <= 2 * FitMargin)
            return 100.0;
        return std::clamp((room - 2 * FitMargin) / (extent / TwipsPerPixel) * 100.0, 1.0, 100.0);
    };
    const double fx = fit(m_model->ExtentWidth(), viewport()->width());
    const double fy = fit(m_model->ExtentHeight(), viewport()->height());
    if (zx == 0 && zy == 0) {
        m_zoomX = m_zoomY = std::min(fx, fy);
    } else {
        m_zoomX = zx == 0 ? fx : std::min<double>(zx, LargestZoom);
        m_zoomY = zy == 0 ? fy : std::min<double>(zy, LargestZoom);
    }
    if (zx == 0 && zy == 0) {
        m_scroll = QPointF();
    } else if (oldX != m_zoomX || oldY != m_zoomY) {
        // Zooming keeps the middle of the view where it was, as far as the bars scroll: where
        // everything is in view, nothing is scrolled.
        const QPointF half(viewport()->width() / 2.0 * twipsPerPixelX(), viewport()->height() / 2.0 * twipsPerPixelY());
        const QPoint room = scrollRoom();
        m_scroll = QPointF(Bounded(centre.x() - half.x(), 0, std::min(room.x() * twipsPerPixelX(), FurthestScroll)),
                           Bounded(centre.y() - half.y(), 0, std::min(room.y() * twipsPerPixelY(), FurthestScroll)));
    }
    updateScrollBars();
    positionEditor();
    // The editor's text is laid out again in the zoom's font: its line with the cursor in view.
    if (m_editor)
        m_editor->ensureCursorVisible();
    drawAllAgain();
}

QPoint CanvasView::scrollRoom() const
{
    const CanvasMapping map = mapping();
    const QSize room = viewport()->size();
    // A diagram all in view leaves nothing to scroll; one larger than the view leaves room beyond
    // it to grow into.
    auto along = [](double extent, double scale, int page) {
        const double drawn = extent * scale;
        if (drawn <= page)
            return 0;
        const double content = Bounded(drawn + page * GrowthRoom, 0, LongestScrollBar);
        return std::max(0, int(std::ceil(content)) - page);
    };
    return {along(ExtentWidth(), map.sx, room.width()), along(ExtentHeight(), map.sy, room.height())};
}

void CanvasView::updateScrollBars()
{
    const CanvasMapping map = mapping();
    const QSize room = viewport()->size();
    const QPoint furthest = scrollRoom();
    auto range = [&](QScrollBar* bar, int reach, double scale, double scroll, int page) {
        const int value = int(std::lround(Bounded(scroll * scale, 0, LongestScrollBar)));
        bar->setRange(0, std::max(reach, value));
        bar->setPageStep(std::max(1, page));
        bar->setValue(value);
    };
    m_settingBars = true;
    range(horizontalScrollBar(), furthest.x(), map.sx, m_scroll.x(), room.width());
    range(verticalScrollBar(), furthest.y(), map.sy, m_scroll.y(), room.height());
    m_settingBars = false;
}

QPoint CanvasView::barValues() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CanvasView::drawAllAgain()
{
    m_drawnFrom = m_scroll;
    m_drawnBars = barValues();
    viewport()->update();
}

void CanvasView::scrollContentsBy(int dx, int dy)
{
    if (m_settingBars)
        return;
    m_scroll = QPointF(horizontalScrollBar()->value() * twipsPerPixelX(), verticalScrollBar()->value() * twipsPerPixelY());
    // What stays in view is moved, not drawn again, where the last whole drawing lay on the bars'
    // pixels (a zoom or a scroll by code may leave it between two); an overlay follows the mouse,
    // not the diagram.
    const QPoint moved = barValues() - m_drawnBars;
    const bool inStep = m_drawnFrom == QPointF(m_drawnBars.x() * twipsPerPixelX(), m_drawnBars.y() * twipsPerPixelY())
                        && std::abs(moved.x()) < FurthestMove && std::abs(moved.y()) < FurthestMove;
    if (!inStep)
        drawAllAgain();
    else if (m_overlay.isEmpty())
        viewport()->scroll(dx, dy);
    else
        viewport()->update();
    positionEditor();
}

void CanvasView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (std::exchange(m_syncWhenShown, false))
        sync();
}

void CanvasView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_model && (m_model->xZoom() == 0 || m_model->yZoom() == 0))
        updateZoom();
    else
        updateScrollBars();
    // An editor over a node larger than the view is as large as the view.
    positionEditor();
}

// --- Hit tests in viewport pixels ---

int CanvasView::nodeHandleAt(const QPointF& pos, CanvasNode** node) const
{
    const CanvasMapping map = mapping();
    const double reach = HandleSizePx / 2 + 1;
    const QList<CanvasNode*>& selected = m_model->SelNodes().list();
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
    const QList<CanvasLink*>& selected = m_model->SelLinks().list();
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
    if (!m_model)
        return items;
    for (CanvasNode* n : m_model->SelNodes().list())
        items << n;
    for (CanvasLink* l : m_model->SelLinks().list())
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
    if (!m_model)
        return;
    guard([&] {
        const QPointF pos = event->position();
        const QPointF at = toDiagram(pos);
        const QPointF offset = at - m_scroll;
        if (m_editor)
            finishEditing(true);
        if (m_press)
            cancelGesture();
        emit MouseDown(m_canvasIndex, ButtonCode(event->button()), ShiftCode(event->modifiers()), offset.x(), offset.y());
        if (event->button() != Qt::LeftButton)
            return;
        setFocus(Qt::MouseFocusReason);

        auto press = std::make_shared<CanvasPress>();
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
            press->intent = GestureKind::Resize;
            press->node = handleNode;
            press->handle = nodeHandle;
        } else if (linkHandle >= 0) {
            press->intent = GestureKind::Stretch;
            press->link = handleLink;
            press->linkHandle = LinkHandles(*handleLink, m_index->route(handleLink)).at(linkHandle);
        } else if (CanvasNode* node = NodeAtPoint(at.x(), at.y()); node && (node->Selectable() || inLinkBand(node, pos))) {
            press->node = node;
            press->intent = inLinkBand(node, pos) ? GestureKind::DrawLink : GestureKind::Move;
            if (node->Selectable()) {
                press->clickItem = node;
                if (adding) {
                    if (node->IsSelected())
                        press->deferred = CanvasPress::Deferred::Deselect;
                    else
                        node->setIsSelected(true);
                } else if (!node->IsSelected()) {
                    selectOnly(node);
                } else {
                    press->deferred = CanvasPress::Deferred::SelectOnly;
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
                    press->deferred = CanvasPress::Deferred::Deselect;
                else
                    link->setIsSelected(true);
            } else if (!wasSelected) {
                selectOnly(link);
            } else {
                press->deferred = CanvasPress::Deferred::SelectOnly;
            }
            // Pulling a selected link at its line puts a new bend there.
            if (wasSelected && !IsOrthogonalStyle(link->Style())) {
                press->intent = GestureKind::Stretch;
                press->insertBend = true;
            }
        } else {
            if (!adding)
                selectOnly(nullptr);
            press->intent = (m_shiftMode || (event->modifiers() & Qt::ShiftModifier)) ? GestureKind::Rubber : GestureKind::DrawNode;
        }
        m_press = std::move(press);
        m_lastPos = pos;
        raiseSelectIfChanged(before);
    });
}

void CanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_model)
        return;
    guard([&] {
        const QPointF pos = event->position();
        const QPointF offset = toDiagram(pos) - m_scroll;
        emit MouseMove(m_canvasIndex, ButtonCode(event->buttons()), ShiftCode(event->modifiers()), offset.x(), offset.y());
        if (!m_press) {
            updateCursor(pos);
            return;
        }
        m_lastPos = pos;
        if (!m_gesture) {
            if (Distance(pos, m_press->pos) < QApplication::startDragDistance())
                return;
            m_gesture = CanvasGesture::begin(*this, m_press);
            if (!m_gesture)
                return;
        }
        dragGesture(pos);
        const bool outside = !viewport()->rect().contains(pos.toPoint());
        if (outside && !m_autoScroll.isActive())
            m_autoScroll.start();
        else if (!outside)
            m_autoScroll.stop();
    });
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_model)
        return;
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
    if (!m_model)
        return;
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

void CanvasView::finishGesture(const QPointF& pos)
{
    // Taken out first: the events raised below may start or cancel other things.
    const std::shared_ptr<CanvasPress> press = std::move(m_press);
    const std::shared_ptr<CanvasGesture> gesture = std::move(m_gesture);
    if (gesture) {
        gesture->finish(pos);
    } else {
        // A click: what the press left for the release.
        const QList<CanvasItem*> before = selection();
        if (press->deferred == CanvasPress::Deferred::Deselect)
            press->clickItem->setIsSelected(false);
        else if (press->deferred == CanvasPress::Deferred::SelectOnly)
            selectOnly(press->clickItem);
        raiseSelectIfChanged(before);
        emit Click(m_canvasIndex);
    }
    updateOverlay();
}

void CanvasView::cancelGesture()
{
    m_autoScroll.stop();
    // Taken out first: putting the items back raises the canvas's signals.
    const std::shared_ptr<CanvasPress> press = std::move(m_press);
    const std::shared_ptr<CanvasGesture> gesture = std::move(m_gesture);
    updateOverlay();
    if (!gesture)
        return;
    try {
        gesture->abort();
    } catch (...) {
        const AppError e = CurrentError();
        emit Error(m_canvasIndex, e.Number, e.Description);
    }
}

void CanvasView::dragGesture(const QPointF& pos)
{
    // Kept alive while it runs: a handler of a change it makes may abort it.
    const std::shared_ptr<CanvasGesture> gesture = m_gesture;
    gesture->drag(pos);
    updateOverlay();
}

bool CanvasView::gestureHolds(const CanvasItem* item) const
{
    return m_press && (m_press->holds(item) || (m_gesture && m_gesture->holds(item)));
}

QRect CanvasView::overlayBounds() const
{
    return m_gesture ? m_gesture->overlayBounds() : QRect();
}

void CanvasView::updateOverlay()
{
    const QRect now = overlayBounds();
    viewport()->update(QRegion(m_overlay) + QRegion(now));
    m_overlay = now;
}

void CanvasView::autoScroll()
{
    if (!m_gesture) {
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
    dragGesture(m_lastPos);
}

// --- Keys and focus ---

void CanvasView::keyPressEvent(QKeyEvent* event)
{
    if (!m_model)
        return;
    guard([&] {
        emit KeyDown(m_canvasIndex, VirtualKeyCode(event->key()), KeyShiftCode(event, true));
        const int key = event->key();
        if (key == Qt::Key_Escape) {
            if (m_press)
                cancelGesture();
            return;
        }
        if (m_press)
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
    if (!m_model)
        return;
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
    if (!m_model || !node || node->model() != m_model || node->Hidden())
        return;
    if (m_editor)
        finishEditing(true);
    m_editing = node;
    m_editor = new NodeTextEditor(viewport());
    connect(m_editor, &NodeTextEditor::finished, this, [this](bool keep) { guard([&] { finishEditing(keep); }); });
    // Placed, given the node's look and shown before it takes the text, which is laid out as it
    // comes in: a text taken first would be laid out again for each of them.
    positionEditor();
    m_editor->show();
    m_editor->setText(node->Description());
    m_editor->setFocus(Qt::OtherFocusReason);
    // A click on a scroll bar, which takes no focus, would give it to the view and so end the
    // edit: the bars pass it on to the editor, which has it, and the edit goes on.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->setFocusProxy(m_editor);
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
    const double pixels = Bounded(n.Font().Size * TwipsPerPoint * map.sy, 8, LargestTextPx);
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
    const auto [x, width] = EditorSpan(r.left(), r.right(), viewport()->width());
    const auto [y, height] = EditorSpan(r.top(), r.bottom(), viewport()->height());
    m_editor->setGeometry(QRectF(x, y, width, height).toAlignedRect());
}

void CanvasView::finishEditing(bool keep)
{
    if (!m_editor)
        return;
    QPointer<NodeTextEditor> editor = m_editor;
    CanvasNode* node = m_editing;
    m_editor = nullptr;
    m_editing = nullptr;
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->setFocusProxy(nullptr);
    const QString text = editor->text();
    editor->hide();
    editor->deleteLater();
    setFocus(Qt::OtherFocusReason);
    if (!keep || !node || node->model() != m_model)
        return;
    if (text == node->Description())
        return;
    UndoGroup group(*m_model, ViewUndoId);
    node->setDescription(text);
    emit AfterEdit(m_canvasIndex, node, text);
}

// --- Painting ---

void CanvasView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRectF area = event->rect();
    if (!m_model) {
        p.fillRect(area, viewport()->palette().color(QPalette::Base));
        return;
    }
    RenderOptions options;
    options.detail = RenderOptions::Detail::Interactive;
    options.grid = true;
    options.selection = true;
    // Drawn from the last whole drawing's scroll, moved by whole pixels: each item comes out
    // exactly as it did there, whatever part of the view is painted.
    const QPoint moved = barValues() - m_drawnBars;
    p.translate(-moved);
    m_renderer->paint(p, CanvasMapping::atZoom(m_drawnFrom, m_zoomX, m_zoomY), area.translated(moved), options);
    p.translate(moved);
    paintOverlay(p);
}

void CanvasView::paintOverlay(QPainter& p)
{
    if (!m_gesture)
        return;
    p.setRenderHint(QPainter::Antialiasing, true);
    m_gesture->paintOverlay(p);
}

// --- Pictures ---

void CanvasView::SaveImage(int kind, int unused, const QString& path) const
{
    Q_UNUSED(unused);
    requireModel();
    SaveCanvasImage(*m_model, kind, path);
}

QImage CanvasView::GetPicture() const
{
    requireModel();
    return CanvasPictureImage(*m_model);
}
