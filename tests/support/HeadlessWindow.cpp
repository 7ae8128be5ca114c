#include "HeadlessWindow.h"

#include "CanvasModel.h"
#include "showhide.h"

HeadlessWindow::HeadlessWindow(QObject* parent) : QObject(parent) { AddCanvas(); }

HeadlessWindow::~HeadlessWindow() = default;

CanvasModel* HeadlessWindow::AddCanvas()
{
    auto* canvas = new CanvasModel(this);
    canvases.append(canvas);
    return canvas;
}

void HeadlessWindow::ShowHideTimelineNodes(CanvasModel* canvas) { ::ShowHideTimelineNodes(*this, canvas); }

CanvasModel* HeadlessWindow::CurrentCanvas() { return canvases.value(currentTab, nullptr); }
