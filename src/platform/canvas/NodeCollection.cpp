/*
 * Forwards each call to the canvas model, which looks nodes up by key or position every time. The
 * walk is the only state kept: it is filled on the first begin() or end() and reused by every
 * later one on this object.
 */
#include "NodeCollection.h"

#include "CanvasErrors.h"
#include "CanvasModel.h"

CanvasNode* NodeCollection::Add(double left, double top, double width, double height)
{
    return m_model->addNode(left, top, width, height);
}

CanvasNode* NodeCollection::Item(const QString& key) const
{
    CanvasNode* node = Find(key);
    if (!node)
        CanvasErrors::NotFound();
    return node;
}

CanvasNode* NodeCollection::Find(const QString& key) const
{
    CanvasItem* item = m_model->itemByKey(key);
    // A key that matches no item gives nullptr here, and Item turns that into not found.
    return item ? item->asNode() : nullptr;
}

CanvasNode* NodeCollection::at(int index) const
{
    return m_model->nodeAt(index);
}

int NodeCollection::Count() const
{
    return m_model->nodeCount();
}

void NodeCollection::Remove(const QString& key)
{
    Remove(Item(key));
}

void NodeCollection::Remove(CanvasNode* node)
{
    // A node of another canvas, or one already taken off this one, is refused as not found.
    if (!node || node->model() != m_model)
        CanvasErrors::NotFound();
    m_model->removeItems({node}, {});
}

void NodeCollection::Clear()
{
    m_model->clear();
}

ItemList<CanvasNode> NodeCollection::items() const
{
    return ItemList<CanvasNode>(m_model->m_nodes);
}

const ItemList<CanvasNode>& NodeCollection::walk() const
{
    // The list is filled on the first call only, so begin() and end() of one walk, and any later
    // walk, use the same list.
    if (!m_walk)
        m_walk = items();
    return *m_walk;
}
