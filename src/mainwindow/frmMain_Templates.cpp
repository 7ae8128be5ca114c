// The main window's templates bar and the question it asks before a template is applied.
#include "frmMain.h"

#include "AppError.h"
#include "Handler.h"
#include "cRegistry.h"
#include "files.h"
#include "frmPics.h"
#include "frmSplash.h"
#include "templatesbar.h"
#include "vocabulary.h"

#include <QApplication>
#include <QTimer>
#include <QToolBox>

bool frmMain::RHSPrompt()
{
    cRegistry reg;
    reg.ClassKey = HKEY_CURRENT_USER;
    reg.SectionKey = QStringLiteral("SOFTWARE\\") + sTitle;
    reg.ValueKey = QStringLiteral("RB_Bar");
    reg.ValueType = REG_DWORD;
    reg.Default = -1;
    const QVariant v = reg.Value();
    // A value of another type is no answer: the question is still asked.
    if (reg.ValueType != REG_DWORD && reg.ValueType != REG_DWORD_BIG_ENDIAN)
        return true;
    return v.toInt() == -1;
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
    QListWidget* bar = RadBar(*RB, RB->currentIndex());
    if (!bar || bar->count() > 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
