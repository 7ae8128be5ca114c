#pragma once
// The print window: previews one slice in its print control PrnFlow1 and prints it, with a
// toolbar (print, orientation, page stepping, fitting), a zoom list and a status bar of page
// counts. There is one in the process (Load). It keeps the print settings in the registry from one
// run to the next: read when it loads, written when it unloads. Printing from the preview makes
// the printer chosen in the print dialog the process's default printer for that one print.
//
// It holds its canvas weakly: when the slice or its window goes, the print window unloads (saving
// its settings) and touches nothing of the canvas. The shared resource form may destroy it at any
// moment; destroying it unloads it too. It never marks the map changed.
#include "CanvasModel.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class PrnFlow;
class QPrinter;
class QComboBox;
class QLabel;
class QStatusBar;
class QToolBar;

class frmPrint : public QMainWindow {
    Q_OBJECT
public:
    // The loaded window, loading it hidden first when it is not loaded; an error while it loads
    // passes up, and then it is not loaded.
    static frmPrint* Load();
    // The loaded window, or nullptr.
    static frmPrint* Loaded();
    ~frmPrint() override;

    // Sets the canvas zoom back to 100 when a canvas is attached, saves the settings, and lets the
    // window go (once control has left it). An error while saving passes up; the window goes anyway.
    void Unload();

    // The canvas being previewed; nullptr when the window only prints.
    CanvasModel* AF() const { return m_AF; }
    void setAF(CanvasModel* canvas);

    PrnFlow* PrnFlow1 = nullptr;
    QWidget* cbaPrint = nullptr;
    // Buttons keyed "PRINT", "PORTRAIT", "LANDSCAPE", "PRIOR", "NEXT", "FIT", "DOWN", "WIDE" (the
    // action's object name); the last two drop down items "1" to "10".
    QToolBar* tlbPint = nullptr;
    QWidget* pic = nullptr;
    QLabel* lblZoom = nullptr;
    // "10%" to "200%"; each entry's item data is its percent.
    QComboBox* cboZoom = nullptr;
    // Panels keyed "PAGE", "VPAGE" and "HPAGE" (the object names of its labels).
    QStatusBar* staPrint = nullptr;

    // Writes the page counts into the status panels.
    void UpdatePageStatus();
    // Zooms the canvas so that the diagram, in its more constraining dimension, is n times the
    // visible canvas area; an empty diagram keeps its zoom.
    void ZoomToPages(int n);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    frmPrint();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void cboZoom_Click();
    void tlbPint_ButtonClick(const QString& key);
    void tlbPint_ButtonMenuClick(const QString& key, const QString& item);
    void DoPrintFromPreview();
    CanvasModel& requireAF() const;
    // The canvas zoom back to 100, no longer fitted to pages.
    void ResetZoom(CanvasModel& canvas);

    QPointer<CanvasModel> m_AF;
    QMetaObject::Connection m_afGone;
    // The zoom the last fitting to pages gave AF, 0 for none.
    int m_fittedZoom = 0;
    bool m_unloaded = false;
};

// The part of the canvas its window shows (twips): the canvas control less a scroll bar each way.
QSizeF VisibleCanvasArea(CanvasModel& canvas);

// The zoom (percent) at which a diagram of the extent is, in its more constraining dimension, n
// times the visible area; halves round to even; never below 1. Nothing (0) for an empty extent.
int ZoomForPages(double extentWidth, double extentHeight, double visibleWidth, double visibleHeight, int n);

// The fitting loop of the "DOWN" and "WIDE" items: while the followed page count is below wanted,
// at most 20 times: work the pages out, zoom for n pages, n + 1 (n starts at wanted). Returns the
// tries made.
int FitPagesLoop(int wanted, const std::function<int()>& followedPages, const std::function<void()>& paginate,
                 const std::function<void(int)>& zoomToPages);

// The printer a print on the device goes to: the application printer itself when it is that device,
// prints to a file (as the print dialog set it up: copies, orientation, a file) or there is no
// default printer; else a printer for the device with the application printer's settings.
std::shared_ptr<QPrinter> PrintTargetFor(const QString& device);
