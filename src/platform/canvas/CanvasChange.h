#pragma once
// The undo records of a canvas. One step of the history (CanvasStep) holds the changes of one
// undo group, or the one change made outside a group; undo plays them back in reverse.
#include "CanvasModel.h"

#include <QUndoCommand>

class CanvasChange {
public:
    virtual ~CanvasChange() = default;
    virtual void undo(CanvasModel& model) = 0;
    virtual void redo(CanvasModel& model) = 0;
};

class CanvasStep : public QUndoCommand {
public:
    CanvasStep(CanvasModel* model, int id) : m_model(model), m_id(id) {}
    int groupId() const { return m_id; }
    bool isEmpty() const { return m_changes.empty(); }
    void add(std::unique_ptr<CanvasChange> change) { m_changes.push_back(std::move(change)); }
    void clear() { m_changes.clear(); }
    void undo() override;
    void redo() override;

private:
    CanvasModel* m_model;
    int m_id;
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

private:
    Item* m_item;
    Prop m_prop;
    CanvasValue m_before, m_after;
};

class ItemsAdded : public CanvasChange {
public:
    ItemsAdded(std::vector<std::shared_ptr<CanvasNode>> nodes, std::vector<std::shared_ptr<CanvasLink>> links,
               std::vector<CanvasItem*> order)
        : m_nodes(std::move(nodes)), m_links(std::move(links)), m_order(std::move(order)) {}
    void undo(CanvasModel& m) override;
    void redo(CanvasModel& m) override { m.appendItems(m_nodes, m_links, m_order, CanvasModel::Keys::Returning); }

private:
    std::vector<std::shared_ptr<CanvasNode>> m_nodes;
    std::vector<std::shared_ptr<CanvasLink>> m_links;
    std::vector<CanvasItem*> m_order;
};

class ItemsRemoved : public CanvasChange {
public:
    ItemsRemoved(std::vector<CanvasModel::RemovedNode> nodes, std::vector<CanvasModel::RemovedLink> links)
        : m_nodes(std::move(nodes)), m_links(std::move(links)) {}
    void undo(CanvasModel& m) override { m.restoreItems(m_nodes, m_links); }
    void redo(CanvasModel& m) override;

private:
    std::vector<CanvasModel::RemovedNode> m_nodes;
    std::vector<CanvasModel::RemovedLink> m_links;
};

class OrderMove : public CanvasChange {
public:
    OrderMove(CanvasItem* item, int from, int to) : m_item(item), m_from(from), m_to(to) {}
    void undo(CanvasModel& m) override { m.placeInOrder(m_item, m_from); }
    void redo(CanvasModel& m) override { m.placeInOrder(m_item, m_to); }

private:
    CanvasItem* m_item;
    int m_from, m_to;
};
