#pragma once
// What the document code asks of the window that shows a map. The main window implements it;
// the document layer never reaches a window any other way.
#include <QSizeF>
#include <QString>

class CanvasModel;
class clsfrmMain;

class DocumentWindow {
public:
    virtual ~DocumentWindow() = default;
    // The window's document state.
    virtual clsfrmMain& clsSettings() = 0;
    // The text of the status bar panel that tells what the program is doing; "" clears it.
    virtual void DoStatus(const QString& text) = 0;
    // The progress bar of the status bar, from 0 to 100.
    virtual void setProgress(int percent) = 0;
    // Shows or hides the timeline nodes of the canvas as this window's View > Timeline check says.
    virtual void ShowHideTimelineNodes(CanvasModel* canvas) = 0;

    // --- What the timeline asks of the window (the dirty flag is clsSettings().Dirty) ---
    // The canvas of the selected slice tab; nullptr while the window shows none.
    virtual CanvasModel* CurrentCanvas() = 0;
    // Whether View > Timeline is checked, that is the timeline is to be shown.
    virtual bool TimelineChecked() = 0;
    // The size, in twips, of the control that shows the canvas in this window (not the size of
    // the diagram inside it): the timeline lays its rows and columns out against its edges.
    virtual QSizeF CanvasSize(const CanvasModel& canvas) = 0;

    // --- What the property dialogs and the timeline setup ask of the window ---
    // Gives every node of the current slice that is on a level of the document that level's colour
    // as its fill colour; other nodes keep theirs. Marks nothing changed.
    virtual void DoFixColors() = 0;
};
