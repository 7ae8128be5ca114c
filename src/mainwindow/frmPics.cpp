#include "frmPics.h"

#include "CanvasModel.h"
#include "Font.h"
#include "Handler.h"
#include "icons.h"
#include "windowend.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTimer>

namespace {
frmPics* s_loaded = nullptr;

// The windows that go with the last main window, found among the loaded windows by name.
const char* const SharedWindowNames[] = {"frmToc", "frmPrint", "frmSplash"};

// Windows of Qt's own making that come and go with the widgets they serve.
bool IsTransient(const QWidget* w)
{
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop;
}
}

frmPics* frmPics::Load()
{
    if (!s_loaded)
        s_loaded = new frmPics;
    return s_loaded;
}

frmPics* frmPics::Loaded() { return s_loaded; }

frmPics::frmPics()
{
    setObjectName(QStringLiteral("frmPics"));
    cboFont = new QComboBox(this);
    cboFontSize = new QComboBox(this);
    AF = new CanvasModel(this);
    tmrEnd = new QTimer(this);
    tmrEnd->setSingleShot(true);
    tmrEnd->setInterval(500);
    connect(tmrEnd, &QTimer::timeout, this,
            [this] { RunHandler(QStringLiteral("frmPics"), QStringLiteral("tmrEnd_Timer"), [this] { tmrEnd_Timer(); }); });

    UseIconTheme();
    for (const QString& key : ToolbarImageKeys())
        ilsMain.AddIconHandle(key, ToolbarImage(key));
    MilRB.AddIconHandle(QStringLiteral("FLAT"), FlatTemplateIcon());
    setWindowIcon(ProgramIcon());
    Form_Load();
}

frmPics::~frmPics()
{
    if (s_loaded == this)
        s_loaded = nullptr;
    Form_Unload();
}

void frmPics::Form_Load()
{
    m_usage = 0;
    // Printers and the screen draw from the one font list of the system here.
    cboFont->addItems(FontFamilies());
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cboFontSize->addItem(QString::number(size));
}

void frmPics::AddUsage() { ++m_usage; }

void frmPics::RemoveUsage()
{
    --m_usage;
    if (m_usage < 1 || OnlyLoadedWindow()) {
        delete this;
        return;
    }
    tmrEnd->start();
}

void frmPics::tmrEnd_Timer()
{
    Form_Unload();
    tmrEnd->stop();
    if (OnlyLoadedWindow()) {
        // The timer that is calling here belongs to this window: it goes once the call is over.
        s_loaded = nullptr;
        deleteLater();
    }
}

void frmPics::Form_Unload()
{
    // Destroying one window may take others with it: hold them by guarded pointers.
    QList<QPointer<QWidget>> doomed;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        for (const char* name : SharedWindowNames) {
            if (w->objectName() == QLatin1String(name))
                doomed.append(w);
        }
    }
    // One that shows a modal dialog or box goes once that has returned.
    for (const QPointer<QWidget>& w : doomed)
        EndWindow(w.data());
}

bool frmPics::OnlyLoadedWindow() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows) {
        if (w != this && !IsTransient(w))
            return false;
    }
    return true;
}
