#include "HeadlessWindow.h"

#include "CanvasModel.h"
#include "showhide.h"
#include "tags.h"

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

void HeadlessWindow::DoFixColors()
{
    CanvasModel* canvas = CurrentCanvas();
    if (!canvas)
        return;
    for (CanvasNode* node : canvas->Nodes()) {
        const QString key = GetTag(*node, QStringLiteral("LEVEL"));
        if (key.isEmpty())
            continue;
        if (const auto level = document.Levels().Item(key))
            node->setFillColor(level->Color);
    }
}
