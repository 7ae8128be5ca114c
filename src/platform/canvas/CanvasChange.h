#pragma once
// The undo records of a canvas. One step of the history (CanvasStep) holds the changes of one
// undo group, or the one change made outside a group; undo plays them back in reverse. Each step
// carries a short label (its QUndoCommand text), so that tests and logs can say which is on top.
#include "CanvasModel.h"

#include <QUndoCommand>

// What a change does, for the label of its step: a step of several changes is named after the
// weightiest, the latest in this list.
enum class StepKind { Properties, Order, Reshape, Move, Resize, AddLink, AddNode, Paste, Delete };
QString StepLabel(StepKind kind);
StepKind KindOf(NodeProp p);
StepKind KindOf(LinkProp p);

class CanvasChange {
public:
    virtual ~CanvasChange() = default;
    virtual void undo(CanvasModel& model) = 0;
    virtual void redo(CanvasModel& model) = 0;
    virtual StepKind kind() const = 0;
};

class CanvasStep : public QUndoCommand {
public:
    CanvasStep(CanvasModel* model, int id, const QString& label = {}) : m_model(model), m_id(id), m_label(label) {}
    int groupId() const { return m_id; }
    // The label given to the group; empty when its changes name the step.
    const QString& label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    bool isEmpty() const { return m_changes.empty(); }
    void add(std::unique_ptr<CanvasChange> change) { m_changes.push_back(std::move(change)); }
    void clear() { m_changes.clear(); }
    size_t size() const { return m_changes.size(); }
    // Takes back the changes from the mark on, in reverse, and forgets them: they can be neither
    // undone nor redone.
    void rollBack(size_t mark);
    // Sets the text of the step as it goes on the stack.
    void name();
    void undo() override;
    void redo() override;

private:
    // Plays back, in reverse, the changes from the first on.
    void playBack(size_t first);

    CanvasModel* m_model;
    int m_id;
    QString m_label;
    bool m_done = true; // the changes were made before the step was pushed
    std::vector<std::unique_ptr<CanvasChange>> m_changes;
};

// One property of one node or link.
template <class Item, class Prop>
class PropChange : public CanvasChange {
public:
    PropChange(Item* item, Prop p, CanvasValue before, CanvasValue after)
        : m_item(item), m_prop(p), m_before(std::move(before)), m_after(std::move(after)) {}
    void undo(CanvasModel& m) override { m.apply(m_item, m_prop, m_before); }
    void redo(CanvasModel& m) override { m.apply(m_item, m_prop, m_after); }
    StepKind kind() const override { return KindOf(m_prop); }

private:
    Item* m_item;
    Prop m_prop;
    CanvasValue m_before, m_after;
};

class ItemsAdded : public CanvasChange {
public:
    ItemsAdded(std::vector<std::shared_ptr<CanvasNode>> nodes, std::vector<std::shared_ptr<CanvasLink>> links,
               std::vector<CanvasItem*> order, bool pasted = false)
        : m_nodes(std::move(nodes)), m_links(std::move(links)), m_order(std::move(order)), m_pasted(pasted) {}
    void undo(CanvasModel& m) override;
    void redo(CanvasModel& m) override { m.appendItems(m_nodes, m_links, m_order, CanvasModel::Keys::Returning); }
    StepKind kind() const override
    {
        return m_pasted ? StepKind::Paste : m_nodes.empty() ? StepKind::AddLink : StepKind::AddNode;
    }

private:
    std::vector<std::shared_ptr<CanvasNode>> m_nodes;
    std::vector<std::shared_ptr<CanvasLink>> m_links;
    std::vector<CanvasItem*> m_order;
    bool m_pasted;
};

class ItemsRemoved : public CanvasChange {
public:
    ItemsRemoved(std::vector<CanvasModel::RemovedNode> nodes, std::vector<CanvasModel::RemovedLink> links)
        : m_nodes(std::move(nodes)), m_links(std::move(links)) {}
    void undo(CanvasModel& m) override { m.restoreItems(m_nodes, m_links); }
    void redo(CanvasModel& m) override;
    StepKind kind() const override { return StepKind::Delete; }

private:
    std::vector<CanvasModel::RemovedNode> m_nodes;
    std::vector<CanvasModel::RemovedLink> m_links;
};

class OrderMove : public CanvasChange {
public:
    OrderMove(CanvasItem* item, int from, int to) : m_item(item), m_from(from), m_to(to) {}
    void undo(CanvasModel& m) override { m.placeInOrder(m_item, m_from); }
    void redo(CanvasModel& m) override { m.placeInOrder(m_item, m_to); }
    StepKind kind() const override { return StepKind::Order; }

private:
    CanvasItem* m_item;
    int m_from, m_to;
};

// The second texts shown or not (see CanvasModel::setSecondTextsShown).
class SecondTextsSwitch : public CanvasChange {
public:
    explicit SecondTextsSwitch(bool on) : m_on(on) {}
    void undo(CanvasModel& m) override { m.showSecondTexts(!m_on); }
    void redo(CanvasModel& m) override { m.showSecondTexts(m_on); }
    StepKind kind() const override { return StepKind::Properties; }

private:
    bool m_on;
};

// The points a link had before its nodes grew for their second texts shown, and after.
class ShownPointsChange : public CanvasChange {
public:
    ShownPointsChange(CanvasLink* link, const QList<QPointF>& own, const QList<QPointF>& shown)
        : m_link(link), m_own(link->m_ownPoints), m_shown(link->m_shownPoints), m_newOwn(own), m_newShown(shown) {}
    void undo(CanvasModel&) override { set(m_own, m_shown); }
    void redo(CanvasModel&) override { set(m_newOwn, m_newShown); }
    StepKind kind() const override { return StepKind::Properties; }

private:
    void set(const QList<QPointF>& own, const QList<QPointF>& shown)
    {
        m_link->m_ownPoints = own;
        m_link->m_shownPoints = shown;
    }
    CanvasLink* m_link;
    QList<QPointF> m_own, m_shown, m_newOwn, m_newShown;
};

// The sizes a node grew from and to for its second text shown.
class GrownBoxChange : public CanvasChange {
public:
    GrownBoxChange(CanvasNode* node, const QSizeF& own, const QSizeF& grown)
        : m_node(node), m_own(node->m_ownSize), m_grown(node->m_grownSize), m_newOwn(own), m_newGrown(grown) {}
    void undo(CanvasModel&) override { set(m_own, m_grown); }
    void redo(CanvasModel&) override { set(m_newOwn, m_newGrown); }
    StepKind kind() const override { return StepKind::Properties; }

private:
    void set(const QSizeF& own, const QSizeF& grown)
    {
        m_node->m_ownSize = own;
        m_node->m_grownSize = grown;
    }
    CanvasNode* m_node;
    QSizeF m_own, m_grown, m_newOwn, m_newGrown;
};
