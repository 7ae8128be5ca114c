#pragma once
// The hidden window whose resources all main windows share: the toolbar images (ilsMain), the
// templates bar's pictures (MilRB), the font names and sizes, the scratch canvas AF, the two
// layouts (HFlow1, TFlow1) and the icon of the program's windows. It is never shown. It counts
// the main windows that use it: the first one loads it, the last one to let go destroys it, and
// when a main window lets go while others remain, tmrEnd tidies the other shared windows (export
// host, print preview, splash) half a second later.
#include "ImageList.h"
#include "LayoutFlow.h"

#include <QWidget>

class CanvasModel;
class QComboBox;
class QTimer;

class frmPics : public QWidget {
    Q_OBJECT
public:
    // The loaded window, loading it first when it is not loaded.
    static frmPics* Load();
    // The loaded window, or nullptr.
    static frmPics* Loaded();
    ~frmPics() override;

    // One more main window uses the shared resources.
    void AddUsage();
    // A main window whose closing goes ahead lets go. The last user (or the last window of the
    // process) destroys the form at once: nothing of it may be touched after this call then.
    void RemoveUsage();
    int UsageCount() const { return m_usage; }

    // The toolbar images, keyed as ToolbarImageKeys() lists them.
    ImageList ilsMain;
    // The templates bar's pictures; "FLAT", the picture of a flat template, is there from the start.
    ImageList MilRB;
    // Font names, as the system lists them, and the sizes offered for them.
    QComboBox* cboFont = nullptr;
    QComboBox* cboFontSize = nullptr;
    // A canvas no window shows, on which canvas files are prepared before a window loads them.
    CanvasModel* AF = nullptr;
    // Started by RemoveUsage while other users remain; fires once, 500 ms later.
    QTimer* tmrEnd = nullptr;
    // The hierarchical (ranks from top to bottom) and the tree (from left to right) layout.
    const LayoutFlow HFlow1{layout::LayoutStyle::Hierarchical};
    const LayoutFlow TFlow1{layout::LayoutStyle::Tree};

private:
    frmPics();
    void Form_Load();
    void tmrEnd_Timer();
    // Destroys the shared windows that live no longer than the main windows (also the end
    // timer's first step).
    static void Form_Unload();
    // True when no window of the process but this one is loaded.
    bool OnlyLoadedWindow() const;

    int m_usage = 0;
};
