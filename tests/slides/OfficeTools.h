#pragma once
// The outside programs that the interop tests read a presentation back with: LibreOffice
// Impress prints it to PDF, poppler's tools say what the PDF holds.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct ToolRun {
    int exitCode = -1; // -1 when the program did not end normally
    QByteArray out;    // its standard output, then its error output
};
// Runs a program to its end (at most five minutes); home, when given, is its HOME.
ToolRun RunTool(const QString& program, const QStringList& arguments, const QString& home = {});

// The programs the interop tests need that are not on the PATH.
QStringList MissingOfficeTools();

// Impress turns the presentation into a PDF beside it, with a profile of its own in work; returns
// the PDF's path, or "" with what Impress said in log.
QString PresentationToPdf(const QString& pptx, const QString& work, QByteArray* log);

struct PdfFacts {
    int pages = 0;
    QSizeF pageSize; // of the first page, in points
    QString text;    // pages end with a form feed
    int images = 0;
    QString info;    // what pdfinfo said, for messages
};
PdfFacts ReadPdf(const QString& pdf);
// What keeps the PDF from being that many widescreen pages (960 by 540 points) showing each of
// the titles and that many pictures, one line each; empty when it is so.
QStringList WidescreenPdfProblems(const PdfFacts& facts, int pages, const QStringList& titles, int images);
// What keeps a page drawn at 72 dpi from being a 960 by 540 slide with white corners whose
// picture (box in points) shows the colour a quarter of its width right of its centre, away
// from a drawing's diagonals and captions; empty when it is so.
QStringList SlideImageProblems(const QImage& slide, const QRectF& picture, QColor colour);
// One page drawn at dpi (72: one pixel a point); a null image when it fails.
QImage PdfPageImage(const QString& pdf, int page, const QString& work, int dpi = 72);
// Whether the pixel at is within a small distance of the colour (the sum of the three channels'
// differences under 12).
bool PixelNear(const QImage& image, QPoint at, QColor colour);
