#include "CanvasIndex.h"

#include "CanvasModel.h"
#include "LinkGeometry.h"
#include "NodeShapes.h"
#include "RenderMetrics.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace {
// A cell is 100 pixels wide at zoom 100.
constexpr double CellSize = 1500;
// Areas wider than this many cells are answered by walking the drawing order instead.
constexpr double MaxCellsPerQuery = 4096;
// An item that would sit in more cells than this is kept aside and looked at by every question.
constexpr double MaxCellsPerItem = 2048;
// Beyond this many changed areas, one area around them all.
constexpr size_t MaxDamageAreas = 256;
// Cells further out than this, in any direction, share the outermost one: keys stay in range
// whatever the coordinates.
constexpr double OutermostCell = 1 << 30;

qint64 CellKey(qint64 cx, qint64 cy)
{
    return (cx << 32) ^ (cy & 0xffffffffLL);
}

qint64 CellOf(double v)
{
    return qint64(Bounded(std::floor(v / CellSize), -OutermostCell, OutermostCell));
}
}

CanvasIndex::CanvasIndex(const CanvasModel& model, QObject* parent) : QObject(parent), m_model(model)
{
    connect(&model, &CanvasModel::nodeAdded, this, [this](CanvasNode* n) { add(n); });
    connect(&model, &CanvasModel::linkAdded, this, [this](CanvasLink* l) { add(l); });
    connect(&model, &CanvasModel::nodeRemoved, this, [this](CanvasNode* n) { forget(n); });
    connect(&model, &CanvasModel::linkRemoved, this, [this](CanvasLink* l) { forget(l); });
    connect(&model, &CanvasModel::nodeChanged, this, [this](CanvasNode* n, CanvasAspect aspect) {
        if (aspect == CanvasAspect::Geometry || aspect == CanvasAspect::Look || aspect == CanvasAspect::Visibility)
            touchNode(n);
    });
    connect(&model, &CanvasModel::linkChanged, this, [this](CanvasLink* l, CanvasAspect aspect) {
        if (aspect == CanvasAspect::Geometry || aspect == CanvasAspect::Look || aspect == CanvasAspect::Visibility)
            touch(l);
    });
    rebuild();
}

CanvasIndex::~CanvasIndex() = default;

void CanvasIndex::rebuild()
{
    m_damageAll = true;
    m_entries.clear();
    m_cells.clear();
    m_big.clear();
    m_dirty.clear();
    m_outlines.clear();
    m_outlinesKept = 0;
    m_entries.reserve(m_model.drawingOrder().size());
    for (const CanvasItem* item : m_model.drawingOrder())
        touch(item);
    flush();
}

void CanvasIndex::add(const CanvasItem* item)
{
    // Placed at once, not at the next question: a slice loaded into a view is indexed by the
    // time the load is done, and its first paint only paints.
    touch(item);
    flush();
}

CanvasIndex::Entry& CanvasIndex::entry(const CanvasItem* item) const
{
    Entry& e = m_entries[item]; // an item not seen yet starts dirty
    if (e.dirty)
        update(item, e);
    return e;
}

void CanvasIndex::touch(const CanvasItem* item)
{
    auto [it, added] = m_entries.try_emplace(item);
    if (!added && it->second.dirty)
        return;
    if (it->second.placed)
        damage(it->second.bounds); // where it was drawn
    it->second.item = const_cast<CanvasItem*>(item);
    it->second.dirty = true;
    m_dirty.push_back(&it->second);
}

void CanvasIndex::damage(const QRectF& r) const
{
    if (m_damageAll || r.isEmpty())
        return;
    if (m_damage.size() >= MaxDamageAreas) {
        QRectF all = r;
        for (const QRectF& d : m_damage)
            all |= d;
        m_damage.assign(1, all);
        return;
    }
    m_damage.push_back(r);
}

std::vector<QRectF> CanvasIndex::takeDamage(bool& everything)
{
    flush();
    everything = m_damageAll;
    m_damageAll = false;
    std::vector<QRectF> out;
    out.swap(m_damage);
    return out;
}

void CanvasIndex::touchNode(const CanvasNode* node)
{
    touch(node);
    for (const CanvasLink* l : node->attachedLinks())
        touch(l);
}

void CanvasIndex::forget(const CanvasItem* item)
{
    auto it = m_entries.find(item);
    if (it == m_entries.end())
        return;
    if (it->second.placed)
        damage(it->second.bounds);
    unplace(it->second);
    m_dirty.erase(std::remove(m_dirty.begin(), m_dirty.end(), &it->second), m_dirty.end());
    m_entries.erase(it);
}

void CanvasIndex::flush() const
{
    if (m_dirty.empty())
        return;
    // Nodes first: a link's route needs the outlines of its nodes.
    std::vector<Entry*> dirty;
    dirty.swap(m_dirty);
    std::stable_partition(dirty.begin(), dirty.end(), [](const Entry* e) { return e->item->isNode(); });
    for (Entry* e : dirty)
        if (e->dirty)
            update(e->item, *e);
}

QPolygonF CanvasIndex::sharedOutline(const CanvasNode& node) const
{
    const QSizeF size = node.bounds().normalized().size();
    // Every box shape, turned or not, is its box.
    const bool box = IsBoxShape(node.Shape());
    const OutlineKey key{box ? 1 : node.Shape(), box ? 0 : node.ShapeOrientation(), size.width(), size.height()};
    auto it = m_outlines.find(key);
    if (it != m_outlines.end())
        return it->second;
    // Outlines that no node holds any more go each time the kept ones have doubled.
    if (m_outlines.size() >= 2 * m_outlinesKept + 64) {
        std::erase_if(m_outlines, [](const auto& kept) { return kept.second.isDetached(); });
        m_outlinesKept = m_outlines.size();
    }
    return m_outlines.emplace(key, NodeOutline(node)).first->second;
}

void CanvasIndex::update(const CanvasItem* item, Entry& e) const
{
    unplace(e);
    e.item = const_cast<CanvasItem*>(item);
    e.dirty = false;
    if (item->model() != &m_model)
        return;
    QRectF text; // a link's
    if (item->isNode()) {
        const CanvasNode* n = static_cast<const CanvasNode*>(item);
        e.shape = sharedOutline(*n);
        e.bounds = NodePaintBounds(*n);
    } else {
        const CanvasLink* l = static_cast<const CanvasLink*>(item);
        e.shape = LinkRoute(*l, outline(l->OriginNode()), outline(l->DestinationNode()));
        text = LinkTextBounds(*l, e.shape);
        e.bounds = LinkPaintBounds(*l, e.shape, text);
    }
    if (!item->Hidden()) {
        place(e, text);
        damage(e.bounds); // where it is drawn now
    }
}

template <class F>
void CanvasIndex::visitCells(const QRectF& area, F&& f) const
{
    const qint64 x0 = CellOf(area.left()), x1 = CellOf(area.right());
    const qint64 y0 = CellOf(area.top()), y1 = CellOf(area.bottom());
    for (qint64 cx = x0; cx <= x1; ++cx)
        for (qint64 cy = y0; cy <= y1; ++cy)
            f(CellKey(cx, cy));
}

void CanvasIndex::place(Entry& e, const QRectF& text) const
{
    e.cells.clear();
    e.placed = true;
    const CanvasItem* item = e.item;
    // A giant item would fill the grid: it waits aside instead.
    double cells = (e.bounds.width() / CellSize + 1) * (e.bounds.height() / CellSize + 1);
    if (item->isLink()) {
        double length = 0;
        for (qsizetype i = 0; i + 1 < e.shape.size(); ++i)
            length += std::hypot(e.shape[i + 1].x() - e.shape[i].x(), e.shape[i + 1].y() - e.shape[i].y());
        cells = std::min(cells, length / CellSize * 8 + 16);
    }
    if (!(cells <= MaxCellsPerItem)) {
        e.big = true;
        m_big.push_back(&e);
        return;
    }
    if (item->isNode()) {
        visitCells(e.bounds, [&](qint64 key) { m_cells[key].push_back(&e); });
        return;
    }
    auto add = [&](qint64 key) { e.cells.push_back(key); };
    {
        // Along the line, with a margin wide enough for arrow heads and jumps.
        const double margin = LinkMargin(*static_cast<const CanvasLink*>(item));
        const QPolygonF& line = e.shape;
        for (qsizetype i = 0; i + 1 < line.size() || i == 0; ++i) {
            const QPointF a = line.value(i), b = line.value(std::min<qsizetype>(i + 1, line.size() - 1));
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            const int steps = int(Bounded(std::ceil(len / (CellSize / 2)), 1, MaxCellsPerItem));
            for (int s = 0; s <= steps; ++s) {
                const QPointF p = a + (b - a) * (double(s) / steps);
                visitCells(QRectF(p.x() - margin, p.y() - margin, 2 * margin, 2 * margin), add);
            }
            if (line.size() < 2)
                break;
        }
        visitCells(text, add);
        std::sort(e.cells.begin(), e.cells.end());
        e.cells.erase(std::unique(e.cells.begin(), e.cells.end()), e.cells.end());
    }
    for (qint64 key : e.cells)
        m_cells[key].push_back(&e);
}

void CanvasIndex::unplace(Entry& e) const
{
    if (!e.placed)
        return;
    e.placed = false;
    if (e.big) {
        m_big.erase(std::remove(m_big.begin(), m_big.end(), &e), m_big.end());
        e.big = false;
        return;
    }
    auto leave = [&](qint64 key) {
        auto it = m_cells.find(key);
        if (it == m_cells.end())
            return;
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), &e), v.end());
        if (v.empty())
            m_cells.erase(it);
    };
    // A node's cells are those of the bounds it was placed with.
    if (e.item->isNode())
        visitCells(e.bounds, leave);
    for (qint64 key : e.cells)
        leave(key);
    e.cells.clear();
}

template <class F>
void CanvasIndex::visitIn(const QRectF& within, F&& f) const
{
    flush();
    // A line along an axis asks about an area without width or height: give it some.
    const QRectF area = within.normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    const double cells = (area.width() / CellSize + 1) * (area.height() / CellSize + 1);
    if (cells > MaxCellsPerQuery || cells > double(m_entries.size())) {
        // Most of the canvas: every entry is looked at once, as it lies in memory, and put in its
        // place in the drawing order (numbered from 0), instead of looking each item up.
        std::vector<const Entry*>& byOrder = m_byOrder;
        byOrder.assign(m_model.drawingOrder().size(), nullptr);
        for (const auto& [item, e] : m_entries) {
            if (!e.placed || !e.bounds.intersects(area))
                continue;
            const int z = item->zOrder();
            if (z >= 0 && size_t(z) < byOrder.size())
                byOrder[size_t(z)] = &e;
        }
        for (const Entry* e : byOrder)
            if (e)
                f(e->item, *e);
        return;
    }
    struct Found {
        int z;
        const Entry* entry;
    };
    const quint32 stamp = ++m_stamp;
    std::vector<Found> found;
    auto consider = [&](Entry* e) {
        if (e->stamp == stamp)
            return;
        e->stamp = stamp;
        if (e->bounds.intersects(area))
            found.push_back({e->item->zOrder(), e});
    };
    visitCells(area, [&](qint64 key) {
        auto it = m_cells.find(key);
        if (it != m_cells.end())
            for (Entry* e : it->second)
                consider(e);
    });
    for (Entry* e : m_big)
        consider(e);
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.z < b.z; });
    for (const Found& x : found)
        f(x.entry->item, *x.entry);
}

std::vector<CanvasItem*> CanvasIndex::itemsIn(const QRectF& within) const
{
    std::vector<CanvasItem*> out;
    visitIn(within, [&](CanvasItem* item, const Entry&) { out.push_back(item); });
    return out;
}

void CanvasIndex::placedIn(const QRectF& within, std::vector<Placed>& out) const
{
    out.clear();
    visitIn(within, [&](CanvasItem* item, const Entry& e) { out.push_back({item, &e.shape}); });
}

CanvasNode* CanvasIndex::nodeAt(const QPointF& p) const
{
    flush();
    CanvasNode* best = nullptr;
    int bestZ = -1;
    auto consider = [&](const Entry* e) {
        if (!e->item->isNode())
            return;
        CanvasNode* n = e->item->asNode();
        if (!n->bounds().normalized().contains(p))
            return;
        const int z = n->zOrder();
        if (z > bestZ) {
            bestZ = z;
            best = n;
        }
    };
    auto it = m_cells.find(CellKey(CellOf(p.x()), CellOf(p.y())));
    if (it != m_cells.end())
        for (const Entry* e : it->second)
            consider(e);
    for (const Entry* e : m_big)
        consider(e);
    return best;
}

CanvasLink* CanvasIndex::linkAt(const QPointF& p, double tolerance) const
{
    flush();
    CanvasLink* best = nullptr;
    int bestZ = -1;
    visitIn(QRectF(p.x() - tolerance, p.y() - tolerance, 2 * tolerance, 2 * tolerance), [&](CanvasItem* item, const Entry& e) {
        if (!item->isLink())
            return;
        CanvasLink* l = item->asLink();
        const double reach = tolerance + LinkPenWidth(*l) / 2;
        if (DistanceToLine(e.shape, p) > reach)
            return;
        const int z = l->zOrder();
        if (z > bestZ) {
            bestZ = z;
            best = l;
        }
    });
    return best;
}

const QPolygonF& CanvasIndex::route(const CanvasLink* link) const
{
    return entry(link).shape;
}

const QPolygonF& CanvasIndex::outline(const CanvasNode* node) const
{
    return entry(node).shape;
}

QRectF CanvasIndex::paintBounds(const CanvasItem* item) const
{
    return entry(item).bounds;
}
