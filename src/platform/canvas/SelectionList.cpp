/*
 * Reads the selection straight from the model's lists of selected nodes and selected links, chosen
 * by the two specialisations of list(). Count, Item and contains are live views. items() turns the
 * pointers into shared handles, so a walk keeps its items even when the selection changes. The
 * template is built here for nodes and links.
 */
#include "SelectionList.h"

#include "CanvasErrors.h"
#include "CanvasModel.h"

namespace {
// Overloads chosen by the item type, so items() asks the model for the right kind of shared
// handle.
std::shared_ptr<CanvasNode> Shared(const CanvasModel* m, CanvasNode* n) { return m->sharedNode(n); }
std::shared_ptr<CanvasLink> Shared(const CanvasModel* m, CanvasLink* l) { return m->sharedLink(l); }
}

template <>
const QList<CanvasNode*>& SelectionList<CanvasNode>::list() const
{
    return m_model->m_selNodes;
}

template <>
const QList<CanvasLink*>& SelectionList<CanvasLink>::list() const
{
    return m_model->m_selLinks;
}

template <class T>
int SelectionList<T>::Count() const
{
    return int(list().size());
}

template <class T>
T* SelectionList<T>::Item(int i) const
{
    const QList<T*>& selected = list();
    // Counting is from 1: with 3 selected, Item(1) is selected[0], Item(3) is selected[2], and
    // Item(0) and Item(4) are out of range.
    if (i < 1 || i > selected.size())
        CanvasErrors::OutOfRange();
    return selected[i - 1];
}

template <class T>
bool SelectionList<T>::contains(const T* item) const
{
    // Goes by the item's own flag rather than searching the list; null and items of another canvas
    // give false.
    return item && item->model() == m_model && item->IsSelected();
}

template <class T>
ItemList<T> SelectionList<T>::items() const
{
    typename ItemList<T>::Store store;
    for (T* item : list())
        store.push_back(Shared(m_model, item));
    return ItemList<T>(std::move(store));
}

template class SelectionList<CanvasNode>;
template class SelectionList<CanvasLink>;
