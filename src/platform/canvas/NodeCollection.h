#pragma once
// A canvas's nodes in the order they were added. A walk (range for) runs over the nodes present
// when it starts.
#include "ItemList.h"

#include <QString>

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
    ItemList<CanvasNode>::iterator begin() const;
    ItemList<CanvasNode>::iterator end() const;

private:
    CanvasModel* m_model;
    mutable ItemList<CanvasNode> m_walk;
    mutable bool m_taken = false;
};
