#pragma once
// Keeps the end of every timeline link on the middle of the day node's edge that faces the dated
// node: on a row the top or bottom edge, on a column the left or right one. The end is fixed to
// the day node, so the canvas keeps it there when the day node moves.
class CanvasNode;
class CanvasLink;

// Re-anchors each timeline link attached to the node (at either end): the first point when the
// link starts at a timeline anchor, else the last point when it ends at one.
void AdjustLinks(CanvasNode& node, bool horizontal);
// Fixes the link's destination end and moves its point of that number (from 0) onto the facing
// edge of the destination node (the reference node in every case).
void DoAdjustLink(CanvasLink& link, bool horizontal, int point);
// B's top is less than A's.
bool NodeIsAboveNode(const CanvasNode& a, const CanvasNode& b);
// A's left is less than B's.
bool NodeIsLeftNode(const CanvasNode& a, const CanvasNode& b);
