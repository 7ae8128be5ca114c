#pragma once
// The points of one link as a collection, from 0: the first at the origin end, the last at the
// destination end. Every change is a change of the link's points.
#include <QPointF>

class CanvasLink;

class ExtraPointList {
public:
    explicit ExtraPointList(CanvasLink* link) : m_link(link) {}

    int Count() const;
    // Raises 9 outside the list.
    QPointF Item(int i) const;
    // Appends a point after the last one.
    void Add(double x, double y);
    // Puts the point at position i (raises 9 outside the list).
    void Replace(int i, const QPointF& point);

private:
    CanvasLink* m_link;
};
