#pragma once
// The selected nodes or links of a canvas, in the order they were selected, counted from 1.
// The list is live: an item that loses its selection leaves it at once.
#include "ItemList.h"

class CanvasModel;

template <class T>
class SelectionList {
public:
    explicit SelectionList(const CanvasModel* model) : m_model(model) {}

    int Count() const;
    // From 1 to Count; raises 9 outside that range.
    T* Item(int i) const;
    bool contains(const T* item) const;
    // The selection as it is now, for a walk.
    ItemList<T> items() const;

private:
    const CanvasModel* m_model;
};
