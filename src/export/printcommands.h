#pragma once
// The File menu's printing commands as the main window's dispatcher runs them on its current
// canvas. Errors pass up to the dispatcher, which reports them.

class CanvasModel;
class QWidget;

// "Print Preview...": shows the print window on the canvas, beside the main window, not modal.
void DoPrintPreview(CanvasModel& canvas);
// "&Print...": prints the canvas at once on the default printer with the stored settings, without
// a dialog; the canvas zoom is left as it is.
void DoPrint(CanvasModel& canvas);
// "Page Setup...": the page setup dialog, modal; an open preview is drawn again after OK.
void DoPageSetup(QWidget* owner);
// Whether the printing commands are offered: the Ui service lists at least one printer.
bool PrinterInstalled();
