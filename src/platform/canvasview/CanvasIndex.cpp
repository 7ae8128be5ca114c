#include "CanvasIndex.h"

#include "CanvasModel.h"
#include "LinkGeometry.h"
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
    it->second.dirty = true;
    m_dirty.push_back(item);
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
    unplace(item, it->second);
    m_entries.erase(it);
    m_dirty.erase(std::remove(m_dirty.begin(), m_dirty.end(), item), m_dirty.end());
}

void CanvasIndex::flush() const
{
    if (m_dirty.empty())
        return;
    // Nodes first: a link's route needs the outlines of its nodes.
    std::vector<const CanvasItem*> dirty;
    dirty.swap(m_dirty);
    std::stable_partition(dirty.begin(), dirty.end(), [](const CanvasItem* i) { return i->isNode(); });
    for (const CanvasItem* item : dirty) {
        auto it = m_entries.find(item);
        if (it != m_entries.end() && it->second.dirty)
            update(item, it->second);
    }
}

void CanvasIndex::update(const CanvasItem* item, Entry& e) const
{
    unplace(item, e);
    e.dirty = false;
    if (item->model() != &m_model)
        return;
    if (item->isNode()) {
        const CanvasNode* n = static_cast<const CanvasNode*>(item);
        e.shape = NodeOutline(*n);
        e.bounds = NodePaintBounds(*n);
    } else {
        const CanvasLink* l = static_cast<const CanvasLink*>(item);
        e.shape = LinkRoute(*l, outline(l->OriginNode()), outline(l->DestinationNode()));
        e.bounds = LinkPaintBounds(*l, e.shape);
    }
    if (!item->Hidden()) {
        place(item, e);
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

void CanvasIndex::place(const CanvasItem* item, Entry& e) const
{
    e.cells.clear();
    e.placed = true;
    CanvasItem* mutableItem = const_cast<CanvasItem*>(item);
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
        m_big.push_back(mutableItem);
        return;
    }
    auto add = [&](qint64 key) { e.cells.push_back(key); };
    if (item->isNode()) {
        visitCells(e.bounds, add);
    } else {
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
        visitCells(LinkTextBounds(*static_cast<const CanvasLink*>(item), line), add);
        std::sort(e.cells.begin(), e.cells.end());
        e.cells.erase(std::unique(e.cells.begin(), e.cells.end()), e.cells.end());
    }
    for (qint64 key : e.cells)
        m_cells[key].push_back(mutableItem);
}

void CanvasIndex::unplace(const CanvasItem* item, Entry& e) const
{
    if (!e.placed)
        return;
    if (e.big) {
        m_big.erase(std::remove(m_big.begin(), m_big.end(), item), m_big.end());
        e.big = false;
    }
    for (qint64 key : e.cells) {
        auto it = m_cells.find(key);
        if (it == m_cells.end())
            continue;
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), item), v.end());
        if (v.empty())
            m_cells.erase(it);
    }
    e.cells.clear();
    e.placed = false;
}

template <class F>
void CanvasIndex::visitIn(const QRectF& within, F&& f) const
{
    flush();
    // A line along an axis asks about an area without width or height: give it some.
    const QRectF area = within.normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    const double cells = (area.width() / CellSize + 1) * (area.height() / CellSize + 1);
    if (cells > MaxCellsPerQuery || cells > double(m_entries.size())) {
        for (CanvasItem* item : m_model.drawingOrder()) {
            if (item->Hidden())
                continue;
            const Entry& e = entry(item);
            if (e.bounds.intersects(area))
                f(item, e);
        }
        return;
    }
    struct Found {
        int z;
        CanvasItem* item;
        const Entry* entry;
    };
    const quint32 stamp = ++m_stamp;
    std::vector<Found> found;
    auto consider = [&](CanvasItem* item) {
        Entry& e = m_entries.at(item);
        if (e.stamp == stamp)
            return;
        e.stamp = stamp;
        if (e.bounds.intersects(area))
            found.push_back({item->zOrder(), item, &e});
    };
    visitCells(area, [&](qint64 key) {
        auto it = m_cells.find(key);
        if (it != m_cells.end())
            for (CanvasItem* item : it->second)
                consider(item);
    });
    for (CanvasItem* item : m_big)
        consider(item);
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.z < b.z; });
    for (const Found& x : found)
        f(x.item, *x.entry);
}

std::vector<CanvasItem*> CanvasIndex::itemsIn(const QRectF& within) const
{
    std::vector<CanvasItem*> out;
    visitIn(within, [&](CanvasItem* item, const Entry&) { out.push_back(item); });
    return out;
}

std::vector<CanvasIndex::Placed> CanvasIndex::placedIn(const QRectF& within) const
{
    std::vector<Placed> out;
    visitIn(within, [&](CanvasItem* item, const Entry& e) { out.push_back({item, &e.shape}); });
    return out;
}

CanvasNode* CanvasIndex::nodeAt(const QPointF& p) const
{
    flush();
    CanvasNode* best = nullptr;
    int bestZ = -1;
    auto consider = [&](CanvasItem* item) {
        if (!item->isNode())
            return;
        CanvasNode* n = item->asNode();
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
        for (CanvasItem* item : it->second)
            consider(item);
    for (CanvasItem* item : m_big)
        consider(item);
    return best;
}

CanvasLink* CanvasIndex::linkAt(const QPointF& p, double tolerance) const
{
    flush();
    CanvasLink* best = nullptr;
    int bestZ = -1;
    for (CanvasItem* item : itemsIn(QRectF(p.x() - tolerance, p.y() - tolerance, 2 * tolerance, 2 * tolerance))) {
        if (!item->isLink())
            continue;
        CanvasLink* l = item->asLink();
        const double reach = tolerance + LinkPenWidth(*l) / 2;
        if (DistanceToLine(m_entries.at(l).shape, p) > reach)
            continue;
        const int z = l->zOrder();
        if (z > bestZ) {
            bestZ = z;
            best = l;
        }
    }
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
