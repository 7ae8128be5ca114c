#pragma once
// The links attached to one node (outgoing, incoming or both), taken when asked for. Add makes
// a new link from the node; Remove takes a link off the canvas.
#include "ItemList.h"

#include <QString>

class CanvasNode;
class CanvasLink;

class LinkCollection {
public:
    enum Kind { Out, In, All };
    LinkCollection(CanvasNode* node, Kind kind);

    int Count() const { return m_links.Count(); }
    // From 0; nullptr outside the list.
    CanvasLink* at(int i) const { return m_links.at(i); }
    // The first link of the list with this key; raises 35601 when there is none.
    CanvasLink* Item(const QString& key) const;
    bool contains(const CanvasLink* link) const { return m_links.contains(link); }

    // A new link from this node to the destination, in the canvas's look for new links.
    CanvasLink* Add(CanvasNode* destination);
    // Removes the link of this list with the key (35601 when none has it).
    void Remove(const QString& key);
    void Remove(CanvasLink* link);

    ItemList<CanvasLink>::iterator begin() const { return m_links.begin(); }
    ItemList<CanvasLink>::iterator end() const { return m_links.end(); }

private:
    CanvasNode* m_node;
    ItemList<CanvasLink> m_links;
};
