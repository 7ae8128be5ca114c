#pragma once
// What the File menu reaches of map import, comma-separated import and export, the rich-text
// and HTML export, the presentation export and printing: one table, so that tests can put
// doubles in its entries (and put the program's own back afterwards).
#include <QString>

#include <functional>

class CanvasModel;
class frmMain;

struct FileServices {
    // The map file's slices become new slices of the window.
    std::function<void(frmMain& window, const QString& path)> DoImportMap;
    // The comma-separated file's nodes and links join the canvas; with replace they take the
    // place of the canvas's own, once the whole file has been read and checked.
    std::function<void(CanvasModel& canvas, const QString& path, bool replace)> ImportMap;
    // The canvas's nodes and links, as the saved map holds them, to a comma-separated file.
    std::function<void(CanvasModel& canvas, const QString& path)> ExportMap;
    // The canvas as rich text (a name ending in "rtf", any case) or HTML.
    std::function<void(CanvasModel& canvas, const QString& path)> ExportDocument;
    // The window's slices as a presentation, after the options dialog.
    std::function<void(frmMain& window, const QString& path)> ExportPresentation;
    // The current slice to the default printer, at once.
    std::function<void(frmMain& window, CanvasModel& canvas)> Print;
    // The current slice in the print preview window, beside the main window.
    std::function<void(frmMain& window, CanvasModel& canvas)> PrintPreview;
    // The page setup dialog of printing.
    std::function<void(frmMain& window)> PageSetup;

    // The entries in use: the program's own unless a test changed them.
    static FileServices& get();
};
