#include "printcommands.h"

#include "AppError.h"
#include "CanvasModel.h"
#include "PrnFlow.h"
#include "Ui.h"
#include "frmPageSetup.h"
#include "frmPrint.h"

#include <QCoreApplication>
#include <QPointer>

void DoPrintPreview(CanvasModel& canvas)
{
    PassUp("DoPrintPreview", [&] {
        const QPointer<frmPrint> window = frmPrint::Load();
        const QPointer<CanvasModel> shown = &canvas;
        window->PrnFlow1->setSourceHwnd(&canvas);
        window->PrnFlow1->setPreview(true);
        window->show();
        window->raise();
        window->activateWindow();
        window->setAF(&canvas);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Whatever ran meanwhile may have closed the window or taken the slice away.
        if (!window || !shown || window != frmPrint::Loaded())
            return;
        window->PrnFlow1->Render();
        // The status panels tell the pages just drawn, not those of before.
        window->UpdatePageStatus();
    });
}

void DoPrint(CanvasModel& canvas)
{
    PassUp("DoPrint", [&] {
        frmPrint* window = frmPrint::Load();
        window->PrnFlow1->setSourceHwnd(&canvas);
        window->PrnFlow1->setPreview(false);
        window->PrnFlow1->Render();
        window->Unload();
    });
}

void DoPageSetup(QWidget* owner)
{
    PassUp("DoPageSetup", [&] {
        // The owner may go while the dialog is open, and take the dialog with it.
        const QPointer<frmPageSetup> dialog = new frmPageSetup(owner);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        delete dialog.data();
        // An open preview shows the new settings at once.
        frmPrint* window = frmPrint::Loaded();
        if (accepted && window && window->isVisible() && window->PrnFlow1->SourceHwnd()) {
            window->PrnFlow1->Render();
            window->UpdatePageStatus();
        }
    });
}

bool PrinterInstalled() { return !Ui::get().Printers().isEmpty(); }
