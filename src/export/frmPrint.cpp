/*
 * The print preview window: one PrnFlow control lays out and draws the slice canvas m_AF in pages,
 * under a toolbar (print, orientation, paging, fit to one page, pages across and down), a zoom
 * list and three status panels. At most one window is loaded, held in s_loaded: Load creates it
 * hidden and runs Form_Load, while Unload or destruction clears it. Form_Load reads the control's
 * settings from the stored settings, and Form_Unload writes them back after the canvas zoom is
 * reset. Pages across or down work by zooming the canvas itself until the control's page count
 * reaches the number asked for. Printing goes through the printer dialog, after which the window
 * unloads.
 */
#include "frmPrint.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "Handler.h"
#include "PrnFlow.h"
#include "canvasops.h"
#include "commondialogs.h"
#include "lists.h"
#include "modDefPrinter.h"
#include "printer.h"
#include "regsettings.h"
#include "vocabulary.h"
#include "windowend.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace {
// The loaded window; Load sets it, Loaded reads it, and Unload and the destructor clear it only
// when it points at themselves.
frmPrint* s_loaded = nullptr;

const QString Owner = QStringLiteral("frmPrint");
// Caps FitPagesLoop's passes, so a canvas whose page count never reaches the wanted number still
// ends.
constexpr int MostFittingTries = 20;
// Turns style pixels into twips, the canvas size's unit: a 16-pixel scroll bar is 240 twips.
constexpr double TwipsPerScreenPixel = 15;
// Far beyond any zoom the canvas shows; keeps the number whole.
constexpr double LargestZoom = 1e6;

// A stored value that is not one of the two the window writes counts as absent.
bool ReadFitToPage(const QString& text, bool fallback)
{
    // Case is ignored, so "true" reads as true; "yes" or "1" give the fallback.
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

int ReadOri(const QString& text, int fallback)
{
    // Trimmed first, so " 2 " reads as landscape; "0", "3" or an empty text give the fallback.
    const QString t = text.trimmed();
    if (t == QLatin1String("1"))
        return 1;
    if (t == QLatin1String("2"))
        return 2;
    return fallback;
}

// The device the application printer prints on: the queue the print dialog chose.
QString DeviceName() { return CurrentPrinter().printerName(); }

// Puts the application printer on the device and the file (or none) it had.
void SetApplicationPrinter(const QString& device, const QString& file)
{
    // Only what differs is set, so a printer already on that device and file is left as it is.
    QPrinter& app = CurrentPrinter();
    if (app.outputFileName() != file)
        app.setOutputFileName(file);
    if (app.printerName() != device)
        app.setPrinterName(device);
}

void SetApplicationOrientation(int ori)
{
    CurrentPrinter().setPageOrientation(ori == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Shows the wait cursor for the object's life and restores it when the scope ends, on an exception
// too; copying is deleted so each set gets exactly one restore.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}

QSizeF VisibleCanvasArea(CanvasModel& canvas)
{
    // The control's size less one scroll bar extent on each axis, in twips: 9000 by 6000 with a
    // 16-pixel bar gives 8760 by 5760.
    const QSizeF control = WindowOf(canvas).CanvasSize(canvas);
    const double bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) * TwipsPerScreenPixel;
    return QSizeF(control.width() - bar, control.height() - bar);
}

std::shared_ptr<QPrinter> PrintTargetFor(const QString& device)
{
    // The application printer itself is returned, under a deleter that does nothing, when no
    // device is named, when it prints to a file, or when it is already on the device (names
    // compared without case). Otherwise a new high-resolution printer on the device takes its
    // settings, and only that one is owned.
    QPrinter& app = CurrentPrinter();
    if (device.isEmpty() || !app.outputFileName().isEmpty() ||
        app.printerName().compare(device, Qt::CaseInsensitive) == 0)
        return std::shared_ptr<QPrinter>(&app, [](QPrinter*) {});
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (!device.isEmpty())
        printer->setPrinterName(device);
    CopyPrinterSettings(app, *printer);
    return printer;
}

int ZoomForPages(double extentWidth, double extentHeight, double visibleWidth, double visibleHeight, int n)
{
    // A zero extent gives 0, which ZoomToPages takes as leaving the zoom unchanged.
    const float w = float(extentWidth), h = float(extentHeight);
    if (w == 0 || h == 0)
        return 0;
    // The percent at which n visible areas hold the extent, rounded; the smaller axis wins so both
    // fit, clamped to 1..LargestZoom. Visible 8760 by 5760, extent 17520 by 5760, n 2: zx 100, zy
    // 200, result 100.
    const double zx = std::nearbyint(visibleWidth * (n * 100.0) / w);
    const double zy = std::nearbyint(visibleHeight * (n * 100.0) / h);
    return int(std::clamp(std::min(zx, zy), 1.0, LargestZoom));
}

int FitPagesLoop(int wanted, const std::function<int()>& followedPages, const std::function<void()>& paginate,
                 const std::function<void(int)>& zoomToPages)
{
    // Before each pass the followed count is read; a pass paginates, zooms for n pages and raises
    // n by one. It stops when the count reaches wanted or after MostFittingTries passes, and
    // returns the passes made: none when the count already reaches wanted.
    int n = wanted;
    int tries = 0;
    while (tries < MostFittingTries && followedPages() < wanted) {
        paginate();
        zoomToPages(n);
        ++n;
        ++tries;
    }
    return tries;
}

frmPrint* frmPrint::Load()
{
    // The window is created only on the first call. If Form_Load fails, m_unloaded is set first so
    // the destructor does not run Form_Unload and store a half-loaded window's settings; s_loaded
    // stays null, so the next call tries again.
    if (!s_loaded) {
        auto* w = new frmPrint;
        try {
            PassUp("Form_Load", [&] { w->Form_Load(); });
        } catch (...) {
            w->m_unloaded = true;
            delete w;
            throw;
        }
        s_loaded = w;
    }
    return s_loaded;
}

frmPrint* frmPrint::Loaded() { return s_loaded; }

frmPrint::frmPrint()
{
    setObjectName(Owner);
    setWindowTitle(QStringLiteral("Print"));

    PrnFlow1 = new PrnFlow(this);
    PrnFlow1->setObjectName(QStringLiteral("PrnFlow1"));
    // The control's starting settings.
    PrnFlow1->setBandFont(::Font{QStringLiteral("Arial"), 8.25});
    // 1440 twips, an inch, on each side.
    PrnFlow1->setMargins(QMarginsF(1440, 1440, 1440, 1440));
    PrnFlow1->setHeader(QString());
    PrnFlow1->setFooter(QStringLiteral("|<PAGE>|"));
    PrnFlow1->setPrinterFor(PrintTargetFor);
    // Only a zoom fitted to the window gives each page a window's view; any other zoom prints at
    // true size, whatever the window's size.
    PrnFlow1->setWindowArea([this](CanvasModel& canvas) {
        const bool fitted = &canvas == m_AF && m_fittedZoom > 0 && canvas.xZoom() == m_fittedZoom &&
                            canvas.yZoom() == m_fittedZoom;
        return fitted ? VisibleCanvasArea(canvas) : QSizeF();
    });
    setCentralWidget(PrnFlow1);
    // The status names the page in view, wherever the preview is scrolled or stepped to.
    connect(PrnFlow1, &PrnFlow::currentPageChanged, this,
            [this] { RunHandler(Owner, QStringLiteral("UpdatePageStatus"), [&] { UpdatePageStatus(); }); });

    cbaPrint = new QWidget(this);
    cbaPrint->setObjectName(QStringLiteral("cbaPrint"));
    auto* band = new QHBoxLayout(cbaPrint);
    band->setContentsMargins(2, 2, 2, 2);
    tlbPint = new QToolBar(cbaPrint);
    tlbPint->setObjectName(QStringLiteral("tlbPint"));
    tlbPint->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    band->addWidget(tlbPint);

    struct Button {
        const char* key;
        const char* text;
        const char* tip;
        const char* icon;
    };
    // Each entry gives the action's name (the key the handlers test), its text, tooltip and theme
    // icon; FIT is made checkable, and DOWN and WIDE get menus of 1 to 10.
    const Button buttons[] = {
        {"PRINT", "Print", "Print", "document-print"},
        {"PORTRAIT", "Portrait", "Portrait", nullptr},
        {"LANDSCAPE", "Landscape", "Landscape", nullptr},
        {"PRIOR", "Previous Page", "Previous Page", "go-previous"},
        {"NEXT", "Next Page", "Next Page", "go-next"},
        {"FIT", "Fit to one page", "Fit to one page", "zoom-fit-best"},
        {"DOWN", "Pages Down", nullptr, nullptr},
        {"WIDE", "Pages Across", nullptr, nullptr},
    };
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        auto* action = new QAction(QString::fromLatin1(b.text), tlbPint);
        action->setObjectName(key);
        if (b.icon)
            action->setIcon(QIcon::fromTheme(QString::fromLatin1(b.icon)));
        action->setToolTip(b.tip ? QString::fromLatin1(b.tip) : QString());
        if (key == QLatin1String("FIT"))
            action->setCheckable(true);
        if (key == QLatin1String("DOWN") || key == QLatin1String("WIDE")) {
            auto* menu = new QMenu(this);
            // Each item's text is its number, which tlbPint_ButtonMenuClick reads back with toInt.
            for (int i = 1; i <= 10; ++i) {
                QAction* item = menu->addAction(QString::number(i));
                connect(item, &QAction::triggered, this, [this, key, item] {
                    RunHandler(Owner, QStringLiteral("tlbPint_ButtonMenuClick"),
                               [&] { tlbPint_ButtonMenuClick(key, item->text()); });
                });
            }
            action->setMenu(menu);
        }
        connect(action, &QAction::triggered, this, [this, key] {
            RunHandler(Owner, QStringLiteral("tlbPint_ButtonClick"), [&] { tlbPint_ButtonClick(key); });
        });
        tlbPint->addAction(action);
        // With MenuButtonPopup the button itself triggers tlbPint_ButtonClick and its arrow opens
        // the number menu.
        if (auto* button = qobject_cast<QToolButton*>(tlbPint->widgetForAction(action)); button && action->menu())
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }

    pic = new QWidget(cbaPrint);
    pic->setObjectName(QStringLiteral("pic"));
    auto* zoomRow = new QHBoxLayout(pic);
    zoomRow->setContentsMargins(8, 0, 0, 0);
    lblZoom = new QLabel(QStringLiteral("Zoom:"), pic);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    cboZoom = new QComboBox(pic);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    // 10% to 200% in steps of 10, each item's data its percent; index -1 leaves none selected
    // until Form_Activate picks one.
    for (int percent = 10; percent <= 200; percent += 10)
        cboZoom->addItem(QStringLiteral("%1%").arg(percent), percent);
    cboZoom->setCurrentIndex(-1);
    lblZoom->setBuddy(cboZoom);
    zoomRow->addWidget(lblZoom);
    zoomRow->addWidget(cboZoom);
    band->addWidget(pic);
    band->addStretch(1);
    setMenuWidget(cbaPrint);
    // An entry without data, as at index -1, leaves the control's zoom alone in cboZoom_Click.
    connect(cboZoom, &QComboBox::currentIndexChanged, this,
            [this] { RunHandler(Owner, QStringLiteral("cboZoom_Click"), [&] { cboZoom_Click(); }); });

    staPrint = new QStatusBar(this);
    staPrint->setObjectName(QStringLiteral("staPrint"));
    // The panel names PAGE, VPAGE and HPAGE are the ones UpdatePageStatus looks up.
    for (const char* key : {"PAGE", "VPAGE", "HPAGE"}) {
        auto* panel = new QLabel(staPrint);
        panel->setObjectName(QString::fromLatin1(key));
        staPrint->addWidget(panel, 1);
    }
    setStatusBar(staPrint);
    setTabOrder(cboZoom, PrnFlow1);
    // Wide enough for every button of the band, which would otherwise hide behind its overflow
    // arrow.
    resize(qMax(900, cbaPrint->sizeHint().width() + 16), 640);
}

frmPrint::~frmPrint()
{
    // Destruction without Unload still runs Form_Unload, so the settings are stored; a failed Load
    // or an earlier Unload has set m_unloaded and skips it.
    if (s_loaded == this)
        s_loaded = nullptr;
    if (!m_unloaded) {
        m_unloaded = true;
        RunHandler(Owner, QStringLiteral("Form_Unload"), [&] { Form_Unload(); });
    }
}

void frmPrint::Unload()
{
    // Set before any other step, so a call reached again while the steps below run returns at
    // once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (s_loaded == this)
        s_loaded = nullptr;
    hide();
    // A handler of this window may be the caller: the window goes once control has left it.
    EndWindow(this, true);
    // Runs after the window is hidden and handed to EndWindow; an error passes up to the caller.
    PassUp("Form_Unload", [&] { Form_Unload(); });
}

void frmPrint::setAF(CanvasModel* canvas)
{
    // The previous canvas's connection goes first; the fitted zoom is cleared only for another
    // canvas, since it belongs to the old one.
    disconnect(m_afGone);
    if (canvas != m_AF)
        m_fittedZoom = 0;
    m_AF = canvas;
    if (canvas) {
        m_afGone = connect(canvas, &QObject::destroyed, this, [this] {
            // The slice or its window went: the preview has nothing left to show.
            RunHandler(Owner, QStringLiteral("Form_Unload"), [&] { Unload(); });
        });
    }
}

CanvasModel& frmPrint::requireAF() const
{
    if (!m_AF)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"), Owner);
    return *m_AF;
}

void frmPrint::Form_Load()
{
    // Landscape and fit to page are set first so they are the fallbacks for stored values that are
    // absent or unreadable: a stored Ori of "x" leaves 2. The printer then follows the final
    // orientation.
    PrnFlow1->setDocTitle(sTitle);
    PrnFlow1->setDisplayFlag(true);
    PrnFlow1->setFitToPage(true);
    SetApplicationOrientation(2);
    PrnFlow1->setOri(2);
    PrnFlow1->setFitToPage(ReadFitToPage(GetSet(QStringLiteral("FitToPage"), PrnFlow1->FitToPage()),
                                         PrnFlow1->FitToPage()));
    PrnFlow1->setFooter(GetSet(QStringLiteral("Footer"), PrnFlow1->Footer()));
    PrnFlow1->setHeader(GetSet(QStringLiteral("Header"), PrnFlow1->Header()));
    PrnFlow1->setOri(ReadOri(GetSet(QStringLiteral("Ori"), PrnFlow1->Ori()), PrnFlow1->Ori()));
    SetApplicationOrientation(PrnFlow1->Ori());
}

void frmPrint::Form_Activate()
{
    // Each activation brings the FIT check, the zoom list (100 when the control's zoom is 0) and
    // the status in line with the control.
    tlbPint->findChild<QAction*>(QStringLiteral("FIT"))->setChecked(PrnFlow1->FitToPage());
    DoSetIndex(cboZoom, PrnFlow1->Zoom() == 0 ? 100 : PrnFlow1->Zoom());
    UpdatePageStatus();
}

void frmPrint::Form_Unload()
{
    // The canvas goes back to 100% so a fitted zoom does not stay on it.
    if (m_AF)
        ResetZoom(*m_AF);
    // Written as "True"/"False" and "1"/"2", the forms ReadFitToPage and ReadOri accept.
    SaveSet(QStringLiteral("FitToPage"), PrnFlow1->FitToPage() ? QStringLiteral("True") : QStringLiteral("False"));
    SaveSet(QStringLiteral("Footer"), PrnFlow1->Footer());
    SaveSet(QStringLiteral("Header"), PrnFlow1->Header());
    SaveSet(QStringLiteral("Ori"), QString::number(PrnFlow1->Ori()));
}

bool frmPrint::event(QEvent* e)
{
    // Only while loaded, so an unloading window is not filled again.
    if (e->type() == QEvent::WindowActivate && !m_unloaded)
        RunHandler(Owner, QStringLiteral("Form_Activate"), [&] { Form_Activate(); });
    return QMainWindow::event(e);
}

void frmPrint::closeEvent(QCloseEvent* e)
{
    // The close box takes the same path as Unload; the event is always accepted.
    RunHandler(Owner, QStringLiteral("Form_Unload"), [&] { Unload(); });
    e->accept();
}

void frmPrint::cboZoom_Click()
{
    const QVariant data = cboZoom->currentData();
    if (data.isValid())
        PrnFlow1->setZoom(data.toInt());
}

void frmPrint::UpdatePageStatus()
{
    staPrint->findChild<QLabel*>(QStringLiteral("PAGE"))
        ->setText(QStringLiteral("Pages: %1/%2").arg(PrnFlow1->CurrentPage()).arg(PrnFlow1->PageCount()));
    staPrint->findChild<QLabel*>(QStringLiteral("VPAGE"))
        ->setText(QStringLiteral("Vertical Pages: %1").arg(PrnFlow1->VertPages()));
    staPrint->findChild<QLabel*>(QStringLiteral("HPAGE"))
        ->setText(QStringLiteral("Horizontal Pages: %1").arg(PrnFlow1->HorzPages()));
}

void frmPrint::ZoomToPages(int n)
{
    CanvasModel& canvas = requireAF();
    const QSizeF visible = VisibleCanvasArea(canvas);
    // Both axes get the same zoom, recorded as fitted so the control's window area gives the
    // visible area; a zero result leaves the canvas as it was.
    const int zoom = ZoomForPages(canvas.ExtentWidth(), canvas.ExtentHeight(), visible.width(), visible.height(), n);
    if (zoom == 0)
        return;
    canvas.setxZoom(zoom);
    canvas.setyZoom(zoom);
    m_fittedZoom = zoom;
}

void frmPrint::ResetZoom(CanvasModel& canvas)
{
    // 100% on both axes and no fitted zoom, so the control prints at true size.
    canvas.setxZoom(100);
    canvas.setyZoom(100);
    m_fittedZoom = 0;
}

void frmPrint::tlbPint_ButtonClick(const QString& key)
{
    // Keys are compared in upper case.
    const QString k = key.toUpper();
    if (k == QLatin1String("PRINT")) {
        DoPrintFromPreview();
    } else if (k == QLatin1String("PORTRAIT") || k == QLatin1String("LANDSCAPE")) {
        // Only the control changes here; printing sets the application printer from the control's
        // Ori.
        PrnFlow1->setOri(k == QLatin1String("PORTRAIT") ? 1 : 2);
        PrnFlow1->Render();
        UpdatePageStatus();
    } else if (k == QLatin1String("NEXT")) {
        PrnFlow1->NextPage();
    } else if (k == QLatin1String("PRIOR")) {
        PrnFlow1->PrevPage();
    } else if (k == QLatin1String("FIT")) {
        PrnFlow1->setFitToPage(tlbPint->findChild<QAction*>(QStringLiteral("FIT"))->isChecked());
        PrnFlow1->Render();
        UpdatePageStatus();
    } else if (k == QLatin1String("DOWN") || k == QLatin1String("WIDE")) {
        // Clicking DOWN or WIDE itself, not an item of its menu, returns the pages to true size.
        ResetZoom(requireAF());
        PrnFlow1->Render();
        UpdatePageStatus();
    }
}

void frmPrint::tlbPint_ButtonMenuClick(const QString& key, const QString& item)
{
    const WaitCursor wait;
    ResetZoom(requireAF());
    // Pages asked for across or down take the place of one fitted page.
    if (PrnFlow1->FitToPage()) {
        PrnFlow1->setFitToPage(false);
        tlbPint->findChild<QAction*>(QStringLiteral("FIT"))->setChecked(false);
    }
    // The item's text as a number: "3" asks for three pages.
    const int wanted = item.trimmed().toInt();
    const bool wide = key.toUpper() == QLatin1String("WIDE");
    // The pages are only worked out until the last step, which draws them.
    PrnFlow1->Paginate();
    UpdatePageStatus();
    // The count is read at the test, from the canvas at the zoom it has then: a count from before
    // the pass's zoom would let the loop zoom once more than the pages asked for need.
    const auto followed = [&] {
        PrnFlow1->Paginate();
        return wide ? PrnFlow1->HorzPages() : PrnFlow1->VertPages();
    };
    // A first zoom for exactly the pages wanted; while the count falls short, the loop zooms for
    // one more page each pass, at most MostFittingTries times.
    ZoomToPages(wanted);
    PrnFlow1->Paginate();
    FitPagesLoop(wanted, followed, [&] { PrnFlow1->Paginate(); }, [&](int n) { ZoomToPages(n); });
    // The pages are drawn once, at the final zoom.
    PrnFlow1->Render();
    UpdatePageStatus();
}

void frmPrint::DoPrintFromPreview()
{
    // Tracks whether the window still exists after the printer dialog.
    const QPointer<frmPrint> self(this);
    std::exception_ptr failure;
    try {
        PrnFlow1->setPreview(false);
        PrnFlow1->setDisplayFlag(false);
        SetApplicationOrientation(PrnFlow1->Ori());
        // Device and file are noted before the dialog so the guard can put them back.
        const QString noted = DeviceName();
        const QString notedFile = CurrentPrinter().outputFileName();
        const bool confirmed = ShowPrinter(this, 0);
        // A file chosen in the dialog is for this print alone: afterwards the application printer
        // prints where it printed before, so that no later print writes that file again unasked.
        const auto printerBack =
            qScopeGuard([&, toFile = confirmed && !CurrentPrinter().outputFileName().isEmpty()] {
                if (toFile)
                    SetApplicationPrinter(noted, notedFile);
            });
        // The dialog lets other events run: the window may have been destroyed meanwhile.
        if (!self)
            return;
        if (confirmed) {
            // Preview, print and the stored setting follow the orientation chosen in the dialog.
            PrnFlow1->setOri(CurrentPrinter().pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1);
            // SetDefaultPrinterWinNT gets the chosen device for the render and the noted one after
            // it, whether Render succeeds or throws.
            SetDefaultPrinterWinNT(DeviceName());
            try {
                PrnFlow1->Render();
            } catch (...) {
                SetDefaultPrinterWinNT(noted);
                throw;
            }
            SetDefaultPrinterWinNT(noted);
        }
    } catch (...) {
        // The failure is kept so the window still unloads; it is rethrown afterwards, and an
        // Unload error is dropped when an earlier failure is kept.
        failure = std::current_exception();
    }
    // The window unloads after printing, confirmed or not, when it still exists.
    if (self) {
        try {
            Unload();
        } catch (...) {
            if (!failure)
                throw;
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}
