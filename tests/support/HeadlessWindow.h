#pragma once
// A main window as far as the document and timeline code see one, without a screen: it owns one
// canvas per slice as its children, keeps a document state, records the status texts and the
// progress it is given, and lets a test set View > Timeline and the size of the canvas control.
// Tests of every layer above the document use it; grow it here rather than writing another.
#include "DocumentWindow.h"
#include "clsfrmMain.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QStringList>

class CanvasModel;

class HeadlessWindow : public QObject, public DocumentWindow {
public:
    explicit HeadlessWindow(QObject* parent = nullptr);
    ~HeadlessWindow() override;

    // A new, empty canvas for one more slice, at the end; the window owns it.
    CanvasModel* AddCanvas();
    // The canvases in slice order.
    QList<CanvasModel*> canvases;
    // The selected slice, from 0.
    int currentTab = 0;

    // Every text given to DoStatus, in order ("" included).
    QStringList statusTexts;
    // Every value given to the progress bar, in order.
    QList<int> progressValues;
    // View > Timeline.
    bool timelineChecked = true;
    // The size of every canvas control, in twips.
    QSizeF canvasSize{9000, 5000};

    clsfrmMain document;

    clsfrmMain& clsSettings() override { return document; }
    void DoStatus(const QString& text) override { statusTexts.append(text); }
    void setProgress(int percent) override { progressValues.append(percent); }
    // Does what the main window does: the timeline's own procedure.
    void ShowHideTimelineNodes(CanvasModel* canvas) override;
    CanvasModel* CurrentCanvas() override;
    bool TimelineChecked() override { return timelineChecked; }
    QSizeF CanvasSize(const CanvasModel&) override { return canvasSize; }
    // Does what the main window does: the current slice's nodes take their level's colour.
    void DoFixColors() override;
};
