#pragma once
// The setup dialog's sample canvas: one node shown in the look being chosen, which the user may
// resize (and drag) with the mouse and nothing else. Presses away from the node, keys and double
// clicks do nothing here, so no other node, link or text can get into the sample, which the
// dialog saves whole as a default node file.
#include "CanvasView.h"

class TimelineSampleView : public CanvasView {
    Q_OBJECT
public:
    // The sample canvas's size, in twips.
    static constexpr double CanvasWidth = 4575;
    static constexpr double CanvasHeight = 3735;

    explicit TimelineSampleView(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Whether the viewport point lies on a node or within reach of its resize handles.
    bool nearNode(const QPointF& pos) const;
};
