// Opening a map into a main window: this one, or a new one.
#include "frmMain.h"

#include "AppError.h"
#include "BusyWindow.h"
#include "Handler.h"
#include "Ui.h"
#include "clsPaths.h"
#include "clsfrmMain.h"
#include "mapload.h"
#include "mapopen.h"
#include "mapsave.h"
#include "probe.h"
#include "vocabulary.h"

#include <QCoreApplication>

frmMain* frmMain::DoOpen(const QString& sFilename, bool bNewWindow)
{
    return PassUp("DoOpen", [&]() -> frmMain* {
        QString path = sFilename;
        if (path.isEmpty())
            path = GetMapFile(false);
        if (path.isEmpty())
            return nullptr;
        if (!ResourcesAllowOpening()) {
            Ui::get().MsgBox(sMemoryText, MsgBoxStyle::OKOnly, sTitle);
            return nullptr;
        }
        // A window that shows the file already comes forward; paths compare exactly.
        const QString longPath = clsPaths().LongName(path);
        for (frmMain* w : Windows()) {
            if (w->m_settings && w->m_settings->Database() == longPath) {
                w->raise();
                w->activateWindow();
                if (w->m_settings->Dirty
                    && Ui::get().MsgBox(QStringLiteral("Revert to saved?"), MsgBoxStyle::YesNo + MsgBoxStyle::Question,
                                        sTitle)
                        == MsgBoxResult::Yes)
                    w->LoadMap();
                return w;
            }
        }
        // A file that is no map and no canvas file is refused before any window changes or
        // is made, and before the save question.
        CheckMapOrCanvasFile(path);
        frmMain* target = bNewWindow ? new frmMain : this;
        if (target->clsSettings().Dirty) {
            const int answer = Ui::get().MsgBox(QStringLiteral("Save Changes"),
                                                MsgBoxStyle::YesNoCancel + MsgBoxStyle::Question, sTitle);
            if (answer == MsgBoxResult::Cancel)
                return nullptr;
            if (answer == MsgBoxResult::Yes && !DoSave(*target))
                return nullptr;
        }
        // From here until the map has loaded no command, save or close of the window may run:
        // a save in between would write the old map over the file being opened. The path
        // changes only when the loading starts.
        BusyWindow busy(*target);
        target->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        target->clsSettings().setDatabase(path);
        target->LoadMap();
        return target;
    });
}

bool frmMain::SaveForClose()
{
    try {
        return DoSave(*this);
    } catch (...) {
        ShowErrorBox(CurrentError(), QStringLiteral("frmMain"), QStringLiteral("Form_QueryUnload"));
        return false;
    }
}
