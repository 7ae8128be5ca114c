/*
 * Builds the node's list of links once, when the object is made, as shared handles from the model.
 * Count, at and walks then see that list. Item looks only in it, while Add and Remove go through
 * the node's canvas.
 */
#include "LinkCollection.h"

#include "CanvasErrors.h"
#include "CanvasModel.h"

using CanvasErrors::NotFound;

LinkCollection::LinkCollection(CanvasNode* node, Kind kind) : m_node(node)
{
    CanvasModel* model = node->model();
    if (!model)
        return;
    ItemList<CanvasLink>::Store store;
    for (CanvasLink* link : node->attachedLinks()) {
        // A link from the node to itself is both out and in, so Out and In both take it.
        bool out = link->OriginNode() == node, in = link->DestinationNode() == node;
        if (kind == All || (kind == Out && out) || (kind == In && in))
            store.push_back(model->sharedLink(link));
    }
    m_links = ItemList<CanvasLink>(std::move(store));
}

CanvasLink* LinkCollection::Item(const QString& key) const
{
    for (CanvasLink* link : m_links)
        if (link->Key() == key)
            return link;
    NotFound();
}

CanvasLink* LinkCollection::Add(CanvasNode* destination)
{
    if (!m_node->model())
        CanvasErrors::NotOnCanvas();
    return m_node->model()->AddLink(m_node, destination);
}

void LinkCollection::Remove(const QString& key)
{
    Remove(Item(key));
}

void LinkCollection::Remove(CanvasLink* link)
{
    // Only a link of this list that is still on a canvas is removed; null, a link of another node
    // or one already taken off raises not found.
    if (!link || !m_links.contains(link) || !link->model())
        NotFound();
    link->model()->removeItems({}, {link});
}
