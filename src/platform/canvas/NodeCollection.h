#pragma once
// A canvas's nodes in the order they were added. Count, at, Item and Find see the canvas as it is
// now. A walk (range for, or standard algorithms over begin() and end()) runs over the nodes
// present at the object's first walk: every walk of one object sees that same list, so nested
// loops and algorithms over one object agree, and the walk may remove nodes. Ask the canvas for a
// new Nodes() to walk the nodes as they are later.
#include "ItemList.h"

#include <QString>
#include <optional>

class CanvasModel;
class CanvasNode;

class NodeCollection {
public:
    explicit NodeCollection(CanvasModel* model) : m_model(model) {}

    // A new node in the canvas's default look: visible, selectable, unmarked, without key or tag.
    CanvasNode* Add(double left, double top, double width, double height);
    // The node with the key; raises 35601 when there is none.
    CanvasNode* Item(const QString& key) const;
    // The node with the key, or nullptr.
    CanvasNode* Find(const QString& key) const;
    // From 0; nullptr outside the collection.
    CanvasNode* at(int index) const;
    int Count() const;

    // Removes the node and every link attached to it.
    void Remove(const QString& key);
    void Remove(CanvasNode* node);
    // Removes every node and link.
    void Clear();

    ItemList<CanvasNode> items() const;
    ItemList<CanvasNode>::iterator begin() const { return walk().begin(); }
    ItemList<CanvasNode>::iterator end() const { return walk().end(); }

private:
    // Taken at the first walk, not before: adding nodes through a fresh Nodes() stays cheap.
    const ItemList<CanvasNode>& walk() const;

    CanvasModel* m_model;
    mutable std::optional<ItemList<CanvasNode>> m_walk;
};
