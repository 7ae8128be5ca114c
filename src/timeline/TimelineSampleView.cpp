#include "TimelineSampleView.h"

#include "CanvasModel.h"
#include "Units.h"

#include <QContextMenuEvent>
#include <cmath>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// How far outside a node its resize handles reach, in pixels.
constexpr double HandleReach = 8;
}

TimelineSampleView::TimelineSampleView(QWidget* parent) : CanvasView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    // The sample shows the size chosen for the nodes, which the user sets by hand.
    model()->setTextFit(nullptr);
}

QSize TimelineSampleView::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const auto pixels = [](double twips) { return int(std::lround(twips / TwipsPerPixel)); };
    return {pixels(CanvasWidth) + frame, pixels(CanvasHeight) + frame};
}

bool TimelineSampleView::nearNode(const QPointF& pos) const
{
    for (CanvasNode* node : model()->Nodes()) {
        if (node->Hidden())
            continue;
        const QRectF box(toViewport(node->bounds().topLeft()), toViewport(node->bounds().bottomRight()));
        if (box.normalized().adjusted(-HandleReach, -HandleReach, HandleReach, HandleReach).contains(pos))
            return true;
    }
    return false;
}

void TimelineSampleView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && nearNode(event->position()))
        CanvasView::mousePressEvent(event);
    else
        event->accept();
}

void TimelineSampleView::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// Keys belong to the dialog (Enter, Escape); none edits the sample.
void TimelineSampleView::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void TimelineSampleView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
