#include "PrnFlow.h"

#include "AppError.h"
#include "CanvasIndex.h"
#include "CanvasModel.h"
#include "CanvasRenderer.h"
#include "PrinterProfile.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr long PrinterError = 482;
constexpr double TwipsPerInch = 1440;
constexpr double TwipsPerPt = 20;
// Between a header or footer and the diagram: a tenth of an inch.
constexpr double BandGap = 144;
// More pages than this would take minutes to draw: the control refuses them.
constexpr qint64 MostPages = 10000;

QString Source() { return QStringLiteral("PrnFlow"); }

[[noreturn]] void RaisePrinterError(const QString& why)
{
    Raise(PrinterError, QStringLiteral("Printer error: ") + why, Source());
}
}

PrnFlow::PrnFlow(QWidget* parent) : QWidget(parent)
{
    m_printerFor = [](const QString& device) {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        // Without a default printer nothing prints; Qt would pick some printer of its own.
        if (device.isEmpty())
            printer->setOutputFormat(QPrinter::PdfFormat);
        else
            printer->setPrinterName(device);
        return printer;
    };
    // The preview records its pages on a printer of its own, set up like the one that prints.
    m_previewPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_previewPrinter->setOutputFormat(QPrinter::PdfFormat);
    m_view = new QPrintPreviewWidget(m_previewPrinter.get(), this);
    m_view->setObjectName(QStringLiteral("preview"));
    m_view->setViewMode(QPrintPreviewWidget::AllPagesView);
    m_view->fitInView();
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        // The preview asks for its pages itself too (when it is first shown): a fault then is kept
        // for the Render that asked, never thrown through Qt.
        try {
            if (m_pagesKnown && m_source)
                paintPages(*printer);
        } catch (...) {
            m_paintError = std::make_shared<AppError>(CurrentError());
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The page in view follows the scrolling, and every new zoom or drawing.
    m_pages = m_view->findChild<QGraphicsView*>();
    if (m_pages) {
        connect(m_pages->horizontalScrollBar(), &QScrollBar::valueChanged, this, &PrnFlow::followView);
        connect(m_pages->verticalScrollBar(), &QScrollBar::valueChanged, this, &PrnFlow::followView);
    }
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &PrnFlow::followView);
}

PrnFlow::~PrnFlow() = default;

void PrnFlow::setOri(int ori)
{
    if (ori != 1 && ori != 2)
        Raise(380, QStringLiteral("Invalid property value"), Source());
    m_ori = ori;
}

void PrnFlow::setZoom(int percent)
{
    if (percent < 0)
        Raise(380, QStringLiteral("Invalid property value"), Source());
    m_zoom = percent;
    if (percent == 0) {
        m_view->fitInView();
    } else {
        m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_view->setZoomFactor(percent / 100.0);
    }
}

void PrnFlow::setSourceHwnd(CanvasModel* canvas)
{
    if (canvas == m_source)
        return;
    sourceGone();
    m_source = canvas;
    if (canvas)
        connect(canvas, &QObject::destroyed, this, [this] { sourceGone(); });
}

void PrnFlow::sourceGone()
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_renderer.reset();
    m_index.reset();
    m_pagesKnown = false;
    m_current = 0;
}

void PrnFlow::setPrinterFor(PrinterFor printerFor) { m_printerFor = std::move(printerFor); }

void PrnFlow::setWindowArea(WindowArea windowArea) { m_windowArea = std::move(windowArea); }

int PrnFlow::PageCount() const
{
    return m_pagesKnown ? int(std::min<qint64>(m_grid.count(), std::numeric_limits<int>::max())) : 0;
}

void PrnFlow::NextPage()
{
    if (m_current < PageCount())
        showPage(m_current + 1);
}

void PrnFlow::PrevPage()
{
    if (m_current > 1)
        showPage(m_current - 1);
}

QList<const QGraphicsItem*> PrnFlow::previewPages() const
{
    // The preview lays its pages out in rows from the top, each row from the left: in page order.
    QList<const QGraphicsItem*> pages;
    if (m_pages && m_pages->scene()) {
        for (const QGraphicsItem* item : m_pages->scene()->items())
            if (!item->parentItem())
                pages << item;
    }
    std::sort(pages.begin(), pages.end(), [](const QGraphicsItem* a, const QGraphicsItem* b) {
        return std::pair(a->pos().y(), a->pos().x()) < std::pair(b->pos().y(), b->pos().x());
    });
    return pages;
}

void PrnFlow::showPage(int page)
{
    m_current = page;
    // Scrolled there as the preview itself scrolls to a page: the page in the middle while the
    // preview fits the pages in, else the page's corner near the view's.
    const QList<const QGraphicsItem*> pages = previewPages();
    if (page >= 1 && page <= pages.size()) {
        const QGraphicsItem* item = pages[page - 1];
        if (m_zoom == 0) {
            m_pages->centerOn(item);
        } else {
            const QPoint corner = m_pages->mapFromScene(item->pos()) + QPoint(m_pages->horizontalScrollBar()->value(),
                                                                              m_pages->verticalScrollBar()->value());
            m_pages->horizontalScrollBar()->setValue(corner.x() - 10);
            m_pages->verticalScrollBar()->setValue(corner.y() - 10);
        }
    }
    emit currentPageChanged();
}

int PrnFlow::pageInView() const
{
    const QList<const QGraphicsItem*> pages = previewPages();
    if (!m_pagesKnown || pages.size() != PageCount())
        return m_current;
    const QRect viewport = m_pages->viewport()->rect();
    const auto shown = [&](qsizetype i) {
        const QRect r = m_pages->mapFromScene(pages[i]->sceneBoundingRect()).boundingRect() & viewport;
        return qint64(r.width()) * r.height();
    };
    // The page that shows most of itself; the current one while it shows as much as any.
    int page = m_current;
    qint64 most = m_current >= 1 ? shown(m_current - 1) : -1;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (const qint64 area = shown(i); area > most) {
            most = area;
            page = int(i + 1);
        }
    }
    return page;
}

void PrnFlow::followView()
{
    const int page = pageInView();
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged();
    }
}

void PrnFlow::setUpPage(const QPrinter& target)
{
    QPageLayout base = target.pageLayout();
    base.setUnits(QPageLayout::Point);
    QPageSize size = base.pageSize();
    if (!size.isValid())
        size = QPageSize(QPageSize::A4);
    const QMarginsF least = base.minimumMargins();
    const QMarginsF wanted = m_margins / TwipsPerPt;
    const QMarginsF margins(std::max(wanted.left(), least.left()), std::max(wanted.top(), least.top()),
                            std::max(wanted.right(), least.right()), std::max(wanted.bottom(), least.bottom()));
    m_layout = QPageLayout(size, m_ori == 2 ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                           QPageLayout::Point, least);
    // A band is one line of its font as the printer sets it, and a gap.
    const QFontMetricsF metrics(m_bandFont.toQFont(), &target);
    const double lineTwips = metrics.height() * TwipsPerInch / std::max(1, target.resolution());
    m_headerBand = lineTwips + BandGap;
    m_footerBand = lineTwips + BandGap;
    m_layoutKnown = true;
}

CanvasIndex& PrnFlow::index()
{
    if (!m_index) {
        m_index = std::make_unique<CanvasIndex>(*m_source);
        m_renderer = std::make_unique<CanvasRenderer>(*m_source, *m_index);
    }
    return *m_index;
}

QSizeF PrnFlow::drawnExtent()
{
    QSizeF reach(m_source->ExtentWidth(), m_source->ExtentHeight());
    const CanvasIndex& where = index();
    for (const CanvasItem* item : m_source->drawingOrder()) {
        if (!item->Hidden()) {
            const QRectF drawn = where.paintBounds(item);
            reach = reach.expandedTo(QSizeF(drawn.right(), drawn.bottom()));
        }
    }
    return reach;
}

void PrnFlow::paginate()
{
    if (!m_source)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"), Source());
    const QSizeF printable = m_layout.paintRect(QPageLayout::Point).size() * TwipsPerPt;
    m_grid = ::Paginate(QSizeF(m_source->ExtentWidth(), m_source->ExtentHeight()), m_source->xZoom(),
                      m_source->yZoom(), printable, m_header.isEmpty() ? 0 : m_headerBand,
                      m_footer.isEmpty() ? 0 : m_footerBand, m_fitToPage, drawnExtent(),
                      m_windowArea ? m_windowArea(*m_source) : QSizeF());
    m_pagesKnown = true;
    m_current = std::clamp(m_current, 1, PageCount());
}

void PrnFlow::Paginate()
{
    if (!m_layoutKnown)
        setUpPage(*m_printerFor(PrinterProfile::instance().DefaultPrinterName()));
    paginate();
}

void PrnFlow::Render()
{
    const QString device = PrinterProfile::instance().DefaultPrinterName();
    const std::shared_ptr<QPrinter> target = m_printerFor(device);
    setUpPage(*target);
    paginate();
    if (m_grid.count() > MostPages)
        Raise(PrinterError,
              QStringLiteral("The diagram needs %1 pages at this zoom; at most %2 can be printed.")
                  .arg(m_grid.count())
                  .arg(MostPages),
              Source());
    if (m_preview)
        showPreview();
    else
        print(*target, device);
}

void PrnFlow::showPreview()
{
    m_previewPrinter->setPageLayout(m_layout);
    m_previewPrinter->setDocName(m_docTitle);
    m_paintError.reset();
    m_view->updatePreview();
    if (m_paintError) {
        const AppError e = *m_paintError;
        m_paintError.reset();
        throw e;
    }
    // The preview keeps its place: the page in view may be another now.
    followView();
}

void PrnFlow::print(QPrinter& target, const QString& device)
{
    // The printer object would print on a queue of its own choosing, one the user never chose.
    if (device.isEmpty() && target.outputFileName().isEmpty())
        RaisePrinterError(QStringLiteral("there is no default printer"));
    // Qt keeps its own choice of printer when it does not know the name it is given.
    if (target.outputFormat() == QPrinter::NativeFormat && !device.isEmpty() &&
        target.printerName().compare(device, Qt::CaseInsensitive) != 0)
        RaisePrinterError(QStringLiteral("the printer \"%1\" is not installed").arg(device));
    target.setDocName(m_docTitle);
    if (!target.setPageLayout(m_layout))
        RaisePrinterError(QStringLiteral("the printer refuses the page's size or margins"));
    paintPages(target);
    if (target.printerState() == QPrinter::Error)
        RaisePrinterError(QStringLiteral("the printer stopped with an error"));
}

void PrnFlow::paintPages(QPrinter& printer)
{
    if (!m_source || !m_pagesKnown)
        return;
    index();
    QPainter p;
    if (!p.begin(&printer))
        RaisePrinterError(QStringLiteral("the printer cannot be started"));
    for (qint64 page = 1; page <= m_grid.count(); ++page) {
        if (page > 1 && !printer.newPage()) {
            p.end();
            RaisePrinterError(QStringLiteral("the printer refuses a new page"));
        }
        paintPage(p, printer, page);
    }
    if (!p.end())
        RaisePrinterError(QStringLiteral("the pages could not be finished"));
}

void PrnFlow::paintPage(QPainter& p, QPrinter& printer, qint64 page)
{
    const double k = printer.resolution() / TwipsPerInch; // device units per twip of paper
    const QSizeF printable = m_layout.paintRect(QPageLayout::Point).size() * TwipsPerPt * k;

    // The diagram, clipped to the body.
    const QRectF body(m_grid.body.x() * k, m_grid.body.y() * k, m_grid.body.width() * k, m_grid.body.height() * k);
    const QRectF area = m_grid.pageArea(page);
    p.save();
    p.setClipRect(body);
    p.translate(body.topLeft());
    CanvasMapping map;
    map.origin = area.topLeft();
    map.sx = m_grid.scaleX * k;
    map.sy = m_grid.scaleY * k;
    RenderOptions options;
    options.detail = RenderOptions::Detail::Full;
    m_renderer->paint(p, map, QRectF(QPointF(0, 0), body.size()), options);
    p.restore();

    // Header and footer: plain text on one line, each part clipped to its band.
    const auto band = [&](const QString& text, const QRectF& rect, Qt::Alignment vertical) {
        if (text.isEmpty() || rect.height() <= 0)
            return;
        const BandParts parts = SplitBand(text, int(std::min<qint64>(page, std::numeric_limits<int>::max())));
        p.save();
        p.setClipRect(rect);
        p.setFont(m_bandFont.toQFont());
        p.setPen(Qt::black);
        const int flags = Qt::TextSingleLine | vertical;
        p.drawText(rect, flags | Qt::AlignLeft, parts.left);
        p.drawText(rect, flags | Qt::AlignHCenter, parts.centre);
        p.drawText(rect, flags | Qt::AlignRight, parts.right);
        p.restore();
    };
    band(m_header, QRectF(0, 0, printable.width(), m_grid.body.top() * k), Qt::AlignTop);
    band(m_footer, QRectF(0, body.bottom(), printable.width(), printable.height() - body.bottom()), Qt::AlignBottom);
}
