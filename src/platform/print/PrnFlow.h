#pragma once
// The print control: previews a canvas's pages in itself or prints them, with a header, a footer,
// an orientation and a fit-to-one-page option. The pages follow Pagination.h; they are drawn by the
// canvas renderer in full detail, so a printed slice looks like the screen.
//
// A print goes to the default printer of the process's printer profile (PrinterProfile.h); the
// owner may hand over the printer object for that device (PrinterFor). Render raises 482 when
// there is no default printer (unless the printer object prints to a file), when the printer
// cannot be started or refuses a page, 91 when there is no canvas to print.
//
// The control holds its canvas weakly: should the canvas go, it shows nothing and keeps nothing
// of it.
#include "CanvasModel.h"
#include "Font.h"
#include "Pagination.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class CanvasIndex;
class CanvasRenderer;
class QGraphicsItem;
class QGraphicsView;
class QPainter;
class QPrinter;
class QPrintPreviewWidget;
struct AppError;

class PrnFlow : public QWidget {
    Q_OBJECT
public:
    explicit PrnFlow(QWidget* parent = nullptr);
    ~PrnFlow() override;

    // Printed at the top and bottom of each page: "left|centre|right", "<PAGE>" the page's number.
    QString Header() const { return m_header; }
    void setHeader(const QString& text) { m_header = text; }
    QString Footer() const { return m_footer; }
    void setFooter(const QString& text) { m_footer = text; }
    // The document's name in the printer's queue.
    QString DocTitle() const { return m_docTitle; }
    void setDocTitle(const QString& title) { m_docTitle = title; }
    // Kept for the caller; drawing does not depend on it.
    bool DisplayFlag() const { return m_displayFlag; }
    void setDisplayFlag(bool on) { m_displayFlag = on; }
    // 1 portrait, 2 landscape; another value raises 380.
    int Ori() const { return m_ori; }
    void setOri(int ori);
    bool FitToPage() const { return m_fitToPage; }
    void setFitToPage(bool on) { m_fitToPage = on; }
    // The canvas to preview or print, or nullptr.
    CanvasModel* SourceHwnd() const { return m_source; }
    void setSourceHwnd(CanvasModel* canvas);
    // True: Render draws the preview; false: Render prints.
    bool Preview() const { return m_preview; }
    void setPreview(bool on) { m_preview = on; }
    // The preview's zoom in percent (100 shows a page at its size on paper); 0 fits a whole page
    // into the control. A negative zoom raises 380.
    int Zoom() const { return m_zoom; }
    void setZoom(int percent);

    // The pages as the last Render (or Paginate) found them; 0 before the first.
    int PageCount() const;
    int HorzPages() const { return m_pagesKnown ? m_grid.across : 0; }
    int VertPages() const { return m_pagesKnown ? m_grid.down : 0; }
    // The page in view in the preview, from 1; 0 without pages: the page stepped to, or the one
    // that shows most of itself after the preview scrolled. NextPage and PrevPage stop at the ends.
    int CurrentPage() const { return m_current; }
    void NextPage();
    void PrevPage();

    // Draws the preview, or prints when Preview is false.
    void Render();
    // Works the pages out again from the canvas as it is now, without drawing anything.
    void Paginate();

    // The font of header and footer, and the margins (twips: left, top, right, bottom; a printer
    // that cannot print that close to the edge gets its own smallest margins).
    ::Font BandFont() const { return m_bandFont; }
    void setBandFont(const ::Font& font) { m_bandFont = font; }
    QMarginsF Margins() const { return m_margins; }
    void setMargins(const QMarginsF& twips) { m_margins = twips; }

    // The printer object that prints on a device; by default a new one for that device.
    using PrinterFor = std::function<std::shared_ptr<QPrinter>(const QString& device)>;
    void setPrinterFor(PrinterFor printerFor);

    // The visible area of the canvas's window (screen twips at zoom 100) where each page is to hold
    // at least what it shows (Pagination.h): the owner gives one while the canvas zoom is fitted to
    // a number of windows. Without one, or an empty one, the paper alone decides, at true size.
    using WindowArea = std::function<QSizeF(CanvasModel& canvas)>;
    void setWindowArea(WindowArea windowArea);

    // The paper as the last Render found it: the printer's page with this control's orientation
    // and margins.
    QPageLayout pageLayout() const { return m_layout; }
    // Paints the pages on a printer that is set up already (one painter, a new page for each).
    void paintPages(QPrinter& printer);

signals:
    // CurrentPage changed: a page was stepped to, or the preview scrolled to another.
    void currentPageChanged();

private:
    // The preview's pages in page order (its own graphics items).
    QList<const QGraphicsItem*> previewPages() const;
    // Makes the page current and scrolls the preview to it.
    void showPage(int page);
    int pageInView() const;
    void followView();
    void setUpPage(const QPrinter& target);
    // The index of the canvas's drawing, made with the renderer on first use.
    CanvasIndex& index();
    // How far the drawing reaches right and down (diagram twips): the diagram's extent, or further
    // where a border, a shadow or a link's text reaches past it.
    QSizeF drawnExtent();
    void paginate();
    void print(QPrinter& target, const QString& device);
    void showPreview();
    void paintPage(QPainter& p, QPrinter& printer, qint64 page);
    void sourceGone();

    QString m_header;
    QString m_footer;
    QString m_docTitle;
    bool m_displayFlag = false;
    int m_ori = 1;
    bool m_fitToPage = false;
    bool m_preview = false;
    int m_zoom = 0;
    ::Font m_bandFont;
    QMarginsF m_margins;

    QPointer<CanvasModel> m_source;
    std::unique_ptr<CanvasIndex> m_index;
    std::unique_ptr<CanvasRenderer> m_renderer;

    PrinterFor m_printerFor;
    WindowArea m_windowArea;
    QPageLayout m_layout;
    bool m_layoutKnown = false;
    double m_headerBand = 0;
    double m_footerBand = 0;
    PageGrid m_grid;
    bool m_pagesKnown = false;
    int m_current = 0;

    std::unique_ptr<QPrinter> m_previewPrinter;
    QPrintPreviewWidget* m_view = nullptr;
    // The view inside the preview that shows and scrolls its pages.
    QGraphicsView* m_pages = nullptr;
    bool m_drawing = false;
    std::shared_ptr<AppError> m_paintError;
};
