/*
 * Every change reads the link's whole point list, edits a copy and sets it back through setPoints,
 * so each Add or Replace is a single change of the link's points. Item and Replace check the index
 * against the current count.
 */
#include "ExtraPointList.h"

#include "CanvasErrors.h"
#include "CanvasLink.h"

using CanvasErrors::OutOfRange;

int ExtraPointList::Count() const
{
    return int(m_link->Points().size());
}

QPointF ExtraPointList::Item(int i) const
{
    if (i < 0 || i >= Count())
        OutOfRange();
    return m_link->Points()[i];
}

void ExtraPointList::Add(double x, double y)
{
    QList<QPointF> points = m_link->Points();
    points.append(QPointF(x, y));
    m_link->setPoints(points);
}

void ExtraPointList::Replace(int i, const QPointF& point)
{
    if (i < 0 || i >= Count())
        OutOfRange();
    QList<QPointF> points = m_link->Points();
    points[i] = point;
    m_link->setPoints(points);
}
