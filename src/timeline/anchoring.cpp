/*
 * Moves the timeline end of each link of a day node onto the facing edge of the link's destination
 * node. AdjustLinks picks which point of the link moves, and DoAdjustLink places it by comparing
 * the destination with the origin through NodeIsAboveNode or NodeIsLeftNode.
 */
#include "anchoring.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "timelinenodes.h"

void AdjustLinks(CanvasNode& node, bool horizontal)
{
    PassUp("AdjustLinks", [&] {
        for (CanvasLink* link : node.AllLinks()) {
            // Only the origin is tested first: a link that both starts and ends at a timeline node
            // has only its first point moved.
            if (NodeIsTimeline(*link->OriginNode()))
                DoAdjustLink(*link, horizontal, 0);
            else if (NodeIsTimeline(*link->DestinationNode()))
                DoAdjustLink(*link, horizontal, link->ExtraPoints().Count() - 1);
        }
    });
}

void DoAdjustLink(CanvasLink& link, bool horizontal, int point)
{
    PassUp("DoAdjustLink", [&] {
        link.setDestEndFixed(true);
        QPointF p = link.ExtraPoints().Item(point);
        const CanvasNode& d = *link.DestinationNode();
        const CanvasNode& o = *link.OriginNode();
        if (horizontal) {
            p.setX(d.Left() + d.Width() / 2);
            // Example: destination top 500, height 200; with the origin's top above 500 the point
            // goes to y 500, otherwise to y 700.
            p.setY(NodeIsAboveNode(d, o) ? d.Top() : d.Top() + d.Height());
        } else {
            p.setY(d.Top() + d.Height() / 2);
            p.setX(NodeIsLeftNode(d, o) ? d.Left() + d.Width() : d.Left());
        }
        link.ExtraPoints().Replace(point, p);
        // The free origin end turns to face the end just placed.
        if (point == link.ExtraPoints().Count() - 1)
            link.AdjustEnds();
    });
}

bool NodeIsAboveNode(const CanvasNode& a, const CanvasNode& b) { return b.Top() < a.Top(); }

bool NodeIsLeftNode(const CanvasNode& a, const CanvasNode& b) { return a.Left() < b.Left(); }
