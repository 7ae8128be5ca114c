// The main window's templates bar and the question it asks before a template is applied.
#include "frmMain.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "Handler.h"
#include "applytemplate.h"
#include "clsRB.h"
#include "frmSaveAsTemplate.h"
#include "files.h"
#include "frmPics.h"
#include "frmSplash.h"
#include "templatesbar.h"
#include "vocabulary.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QToolBox>

bool frmMain::RHSPrompt() { return clsRB().GetDisplayPrompt(); }

void frmMain::ShowRHSPromptInEveryWindow()
{
    for (frmMain* window : Windows())
        window->setMenuChecked(QStringLiteral("mnuViewRBPrompt"), window->RHSPrompt());
}

void frmMain::LoadRadBar(bool bRebuild)
{
    PassUp("LoadRadBar", [&] {
        const QToolBox* from = nullptr;
        if (!bRebuild)
            for (frmMain* other : Windows())
                if (other != this) {
                    from = other->RB;
                    break;
                }
        ::LoadRadBar(*RB, frmPics::Load()->MilRB, from, frmSplash::SetStatus);
        for (int i = 0; i < RB->count(); ++i)
            connect(RadBar(*RB, i), &QListWidget::itemClicked, this, &frmMain::RB_ItemClick);
        // The bar that shows open is read as if the user had opened it.
        if (RB->count() > 0)
            RB_BarClick(RB->currentIndex());
    });
}

void frmMain::RB_BarClick(int index)
{
    const QString folder = RadBarFolderToFill(*RB, index);
    if (folder.isEmpty())
        return;
    tmrBar->setProperty("Tag", folder);
    tmrBar->start();
}

void frmMain::tmrBar_Timer()
{
    tmrBar->stop();
    QPointer<QListWidget> bar = RadBar(*RB, RB->currentIndex());
    if (!bar || bar->count() > 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // What ran meanwhile may have built the bars anew (a template saved from a dialog, say).
    if (!bar) {
        QApplication::restoreOverrideCursor();
        return;
    }
    try {
        // Once the window is up, the user sees the progress in its own status bar.
        FillRadBar(*bar, tmrBar->property("Tag").toString(), frmPics::Load()->MilRB,
                   [this](const QString& text) { DoStatus(text); });
        DoStatus(QString());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void frmMain::RB_ItemClick(QListWidgetItem* item)
{
    // While a map is read or written nothing may be added to it.
    if (!item || Busy())
        return;
    RunHandler(QStringLiteral("frmMain"), QStringLiteral("RB_ItemClick"), [&] {
        ApplyTemplateItem(*this, *item, *frmPics::Load()->AF, [this] { DoInsertSlice(); }, this);
    });
    // The question may have been answered for good, also by a click whose template then failed.
    RunHandler(QStringLiteral("frmMain"), QStringLiteral("RB_ItemClick"), [] { ShowRHSPromptInEveryWindow(); });
}

void frmMain::ShowSaveAsTemplate()
{
    CanvasModel* canvas = CurrentCanvas();
    if (!canvas)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("The window shows no slice"));
    frmSaveAsTemplate dialog(this);
    dialog.AF = canvas;
    dialog.RebuildBars = [] {
        for (frmMain* window : Windows())
            window->LoadRadBar(true);
    };
    dialog.Form_Load();
    dialog.exec();
}
