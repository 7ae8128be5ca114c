#pragma once
// The selected nodes or links of a canvas, in the order they were selected, counted from 1.
// The list is live: an item that loses its selection leaves it at once.
#include "ItemList.h"

#include <QList>

class CanvasModel;
class CanvasNode;
class CanvasLink;

template <class T>
class SelectionList {
public:
    explicit SelectionList(const CanvasModel* model) : m_model(model) {}

    int Count() const;
    // From 1 to Count; raises 9 outside that range.
    T* Item(int i) const;
    bool contains(const T* item) const;
    // The selection as it is now, for a walk; the walk may change the selection.
    ItemList<T> items() const;
    // The canvas's own list, in the order of selecting, for quick walks that change no selection.
    const QList<T*>& list() const;

private:
    const CanvasModel* m_model;
};

template <>
const QList<CanvasNode*>& SelectionList<CanvasNode>::list() const;
template <>
const QList<CanvasLink*>& SelectionList<CanvasLink>::list() const;
