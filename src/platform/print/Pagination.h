#pragma once
// How the print control cuts a diagram into pages: a pure function of the diagram's extent, how far
// its drawing reaches, the canvas zoom, the canvas window's visible area, the printable area of
// the paper, the header and footer bands and FitToPage.
// - FitToPage off: the diagram prints at the canvas zoom at true size (1,440 twips an inch, so
//   zoom 100 prints as large as the screen shows it at 96 dpi) on as many pages as it needs,
//   numbered across, then down. Given a window (for a zoom fitted to a number of windows), it is
//   shrunk where the window shows more than a page holds, so that each page holds at least one
//   window's view.
// - FitToPage on: on one page, shrunk to fit the page's body, never enlarged.
// Nothing drawn is cut off at the paper's edge: a drawing that reaches past the last page is
// shrunk that little. The diagram starts at its origin (0, 0), as its extent does. Lengths are
// twips: of the diagram for the extent and the areas of pages, of the screen at zoom 100 for the
// window, of paper for the printable area and the bands.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

struct PageGrid {
    int across = 1;
    int down = 1;
    // Twips of paper per twip of diagram.
    double scaleX = 1;
    double scaleY = 1;
    // Where the diagram goes on each page, within the printable area (paper twips): between the
    // header band and the footer band.
    QRectF body;
    // The part of the diagram one page shows (diagram twips).
    QSizeF cell;

    qint64 count() const { return qint64(across) * down; }
    // The part of the diagram that page (from 1, across then down) shows.
    QRectF pageArea(qint64 page) const;
};

// drawn: how far the drawing reaches right and down, borders and shadows included (none: the
// extent); window: the visible area of the canvas window (none: the paper alone decides, at true
// size).
PageGrid Paginate(const QSizeF& extent, int zoomX, int zoomY, const QSizeF& printable, double headerBand,
                  double footerBand, bool fitToPage, const QSizeF& drawn = {}, const QSizeF& window = {});

// The three parts of a header or footer, "left|centre|right", with "<PAGE>" as the page's number.
// Text after a second "|" belongs to the right part; a text without "|" is all left.
struct BandParts {
    QString left;
    QString centre;
    QString right;
};
BandParts SplitBand(const QString& text, int page);
