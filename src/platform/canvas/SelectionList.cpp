#include "SelectionList.h"

#include "AppError.h"
#include "CanvasModel.h"

namespace {
const QList<CanvasNode*>& Selected(const CanvasModel* m, CanvasNode*) { return m->selectedNodes(); }
const QList<CanvasLink*>& Selected(const CanvasModel* m, CanvasLink*) { return m->selectedLinks(); }
std::shared_ptr<CanvasNode> Shared(const CanvasModel* m, CanvasNode* n) { return m->sharedNode(n); }
std::shared_ptr<CanvasLink> Shared(const CanvasModel* m, CanvasLink* l) { return m->sharedLink(l); }
}

template <class T>
int SelectionList<T>::Count() const
{
    return int(Selected(m_model, static_cast<T*>(nullptr)).size());
}

template <class T>
T* SelectionList<T>::Item(int i) const
{
    const auto& list = Selected(m_model, static_cast<T*>(nullptr));
    if (i < 1 || i > list.size())
        Raise(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"), QStringLiteral("Canvas"));
    return list[i - 1];
}

template <class T>
bool SelectionList<T>::contains(const T* item) const
{
    return item && item->model() == m_model && item->IsSelected();
}

template <class T>
ItemList<T> SelectionList<T>::items() const
{
    typename ItemList<T>::Store store;
    for (T* item : Selected(m_model, static_cast<T*>(nullptr)))
        store.push_back(Shared(m_model, item));
    return ItemList<T>(std::move(store));
}

template class SelectionList<CanvasNode>;
template class SelectionList<CanvasLink>;
