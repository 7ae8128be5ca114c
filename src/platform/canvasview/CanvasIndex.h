#pragma once
// Where the visible items of one canvas lie, for painting only what is exposed and for finding
// the item under a point without walking the whole canvas. Items sit in the cells of a square
// grid (a link in the cells its line passes through); the index follows the model's signals:
// items that come (a whole loaded slice too) are placed at once, changed items are brought up to
// date on the next question. It also keeps the outline of each node (one for all nodes of a
// shape, turn and size) and the route of each link, which painting and hit tests share.
#include <QHashFunctions>
#include <QObject>
#include <QPolygonF>
#include <QRectF>
#include <unordered_map>
#include <vector>

class CanvasModel;
class CanvasItem;
class CanvasNode;
class CanvasLink;

class CanvasIndex : public QObject {
    Q_OBJECT
public:
    explicit CanvasIndex(const CanvasModel& model, QObject* parent = nullptr);
    ~CanvasIndex() override;

    const CanvasModel& model() const { return m_model; }

    // The visible items whose drawing may reach into area, from back to front.
    std::vector<CanvasItem*> itemsIn(const QRectF& within) const;
    // The same for drawing them: each item with its outline (a node, see outline) or route (a
    // link), valid until the canvas next changes.
    struct Placed {
        CanvasItem* item;
        const QPolygonF* shape;
    };
    void placedIn(const QRectF& within, std::vector<Placed>& out) const;
    // The topmost visible node whose box holds p, or nullptr.
    CanvasNode* nodeAt(const QPointF& p) const;
    // The topmost visible link that passes within tolerance of p, or nullptr.
    CanvasLink* linkAt(const QPointF& p, double tolerance) const;

    // The route a link is drawn along (see LinkGeometry.h).
    const QPolygonF& route(const CanvasLink* link) const;
    // The outline of a node's shape (NodeOutline): its points are relative to the node's top left
    // corner.
    const QPolygonF& outline(const CanvasNode* node) const;
    // The area an item's drawing covers, shadow, arrows and text included.
    QRectF paintBounds(const CanvasItem* item) const;

    // Drops everything and indexes the canvas anew.
    void rebuild();

    // Where drawing changed since the last call (twips): the old and the new places of every item
    // that changed, came or went. Sets everything when the whole canvas must be drawn again.
    std::vector<QRectF> takeDamage(bool& everything);

private:
    struct Entry {
        CanvasItem* item = nullptr;
        QRectF bounds;
        QPolygonF shape; // a node's outline (shared) or a link's route
        std::vector<qint64> cells; // a link's; a node's are those its bounds cover
        quint32 stamp = 0;
        bool dirty = true;
        bool placed = false;
        bool big = false; // kept aside, not in the grid
    };
    // Nodes of one shape, turn and size share their outline.
    struct OutlineKey {
        int shape, orientation;
        double width, height;
        bool operator==(const OutlineKey&) const = default;
    };
    struct OutlineKeyHash {
        size_t operator()(const OutlineKey& k) const { return qHashMulti(0, k.shape, k.orientation, k.width, k.height); }
    };

    void add(const CanvasItem* item);
    void touch(const CanvasItem* item);
    void damage(const QRectF& r) const;
    void touchNode(const CanvasNode* node);
    void forget(const CanvasItem* item);
    void flush() const;
    void update(const CanvasItem* item, Entry& e) const;
    void unplace(Entry& e) const;
    void place(Entry& e, const QRectF& text) const; // text: where a link's text is drawn
    Entry& entry(const CanvasItem* item) const;
    QPolygonF sharedOutline(const CanvasNode& node) const;
    template <class F>
    void visitCells(const QRectF& area, F&& f) const;
    template <class F>
    void visitIn(const QRectF& within, F&& f) const;

    const CanvasModel& m_model;
    // Entries stay where they are while they live: cells and the aside list point at them.
    mutable std::unordered_map<const CanvasItem*, Entry> m_entries;
    mutable std::unordered_map<qint64, std::vector<Entry*>> m_cells;
    mutable std::vector<Entry*> m_big;
    mutable std::unordered_map<OutlineKey, QPolygonF, OutlineKeyHash> m_outlines;
    mutable size_t m_outlinesKept = 0;
    mutable std::vector<const Entry*> m_byOrder; // room for a question about most of the canvas
    mutable std::vector<Entry*> m_dirty;
    mutable quint32 m_stamp = 0;
    mutable std::vector<QRectF> m_damage;
    mutable bool m_damageAll = true;
};
