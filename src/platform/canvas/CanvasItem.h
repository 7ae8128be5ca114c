#pragma once
// What nodes and links have in common: the key, the flags, selection and the place in the
// drawing order. Items live in a CanvasModel; every setter takes effect at once, is recorded for
// undo (selection and keys excepted) and is announced by the model's signals.
#include <QString>

enum class NodeProp : quint8;
enum class LinkProp : quint8;

class CanvasModel;
class CanvasNode;
class CanvasLink;

class CanvasItem {
public:
    CanvasItem(const CanvasItem&) = delete;
    CanvasItem& operator=(const CanvasItem&) = delete;

    // The canvas that holds the item; nullptr once it has been removed.
    CanvasModel* model() const { return m_model; }
    bool isNode() const { return m_isNode; }
    bool isLink() const { return !m_isNode; }
    CanvasNode* asNode();
    CanvasLink* asLink();

    // Unique among the canvas's nodes and links when not empty: setting a key that another item
    // holds raises 457. Keys are identity, not content: changing one is not an undo step. An item
    // that undo or redo brings back takes its key back; an item that took that key meanwhile gets
    // a new one (a GUID in braces, upper case) and is announced as changed (CanvasAspect::Data).
    QString Key() const { return m_key; }
    void setKey(const QString& key);

    bool Hidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool Selectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    bool Marked() const { return m_marked; }
    void setMarked(bool marked);

    // Code may select any item, also one that is hidden or not selectable (the user cannot).
    bool IsSelected() const { return m_selected; }
    void setIsSelected(bool selected);

    // Position in the canvas's drawing order of nodes and links together, 0 at the back.
    // Setting it moves the item to that position (clamped to the ends).
    int zOrder() const;
    void setzOrder(int position);
    // 0 brings the item to the front, 1 sends it to the back.
    void setZOrderPos(int where);

    // Asks the views to draw the item again.
    void Redraw();

protected:
    explicit CanvasItem(bool isNode);
    ~CanvasItem() = default;
    CanvasModel& liveModel() const; // raises 91 when the item is no longer on a canvas
    void setFlag(NodeProp nodeProp, LinkProp linkProp, bool value);

    CanvasModel* m_model = nullptr;
    QString m_key;
    mutable int m_index = -1; // position in the model's node or link collection
    mutable int m_order = -1; // position in the drawing order
    bool m_isNode : 1;
    bool m_hidden : 1 = false;
    bool m_selectable : 1 = true;
    bool m_marked : 1 = false;
    bool m_selected : 1 = false;

    friend class CanvasModel;
};
