/*
 * Runs start-up in a fixed order: random seed, exception filter, title, splash, settings, then the
 * first main window. That window stays hidden until the splash wait ends. Only then is the command
 * line opened and the Startup-folder offer made. The command text and the first window live in
 * file-scope state that main() and Main share, and each helper runs its body inside PassUp under
 * its own name.
 */
#include "startup.h"

#include "AppFolder.h"
#include "Handler.h"
#include "Ui.h"
#include "clsfrmMain.h"
#include "exceptionfilter.h"
#include "files.h"
#include "frmMain.h"
#include "frmPrompt.h"
#include "frmSplash.h"
#include "keys.h"
#include "regsettings.h"
#include "vocabulary.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <cmath>

namespace {
QString TheCommand;
// QPointer turns null when the window is destroyed, so FirstMainWindow never hands out a dangling
// pointer.
QPointer<frmMain> TheFirstWindow;

double UiClock()
{
    const QTime t = Ui::get().Now().time();
    return t.msecsSinceStartOfDay() / 1000.0;
}
}

std::function<double()> StartupClock = UiClock;

QString CommandLineText(const QStringList& arguments)
{
    // An argument list led by FaultBoxArgument gives an empty command, so no map is opened from
    // it.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String(FaultBoxArgument))
        return QString();
    return arguments.join(QLatin1Char(' '));
}

QString Command() { return TheCommand; }
void SetCommand(const QString& text) { TheCommand = text; }

frmMain* FirstMainWindow() { return TheFirstWindow; }

void SplashWait(double r0, const std::function<void()>& pump)
{
    // r0 = 100.3 rounds to 100, so pumping stops at 101, 0.7 s on. r0 = 100.5 rounds to even 100,
    // giving 0.5 s. r0 = 100.7 rounds to 101, giving 1.3 s.
    const double t0 = std::nearbyint(r0);
    for (double now = StartupClock(); now < t0 + 1 && now >= r0; now = StartupClock())
        pump();
}

void Main()
{
    try {
        lMemory = 1048576;
        SeedRandom();
        InstallExceptionFilter();
        InstallTempFolderCleanup();
        LoadTitle();
        frmSplash::Load()->show();
        QCoreApplication::processEvents();
        // The clock is read before settings load and the window is made, so their time counts
        // against the splash wait.
        const double r0 = StartupClock();
        LoadSettings();
        TheFirstWindow = new frmMain;
        // Pumping keeps the splash painted and responsive; the 10 ms sleep keeps the loop from
        // spinning the processor.
        SplashWait(r0, [] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        });
        TheFirstWindow->show();
        frmSplash::Unload();
        ProcessCommand(*TheFirstWindow, Command());
        ProcessStartup(*TheFirstWindow, Command());
    } catch (...) {
        // The error is taken from the exception in flight before the handler does anything else.
        const AppError e = CurrentError();
        frmSplash::Unload();
        ShowErrorBox(e, QStringLiteral("MM_Source"), QStringLiteral("Main"));
    }
}

void ProcessCommand(frmMain& first, const QString& command)
{
    PassUp("ProcessCommand", [&] {
        QString path = command;
        if (path.isEmpty())
            return;
        // Only one quote is removed at each end, so "a b.map" in quotes opens a b.map; a quote
        // inside the path stays.
        if (path.endsWith(QLatin1Char('"')))
            path.chop(1);
        if (path.startsWith(QLatin1Char('"')))
            path.remove(0, 1);
        if (!FileExists(path))
            return;
        // The window's Dirty flag is passed to DoOpen as its second argument.
        first.DoOpen(path, first.clsSettings().Dirty);
    });
}

void ProcessStartup(frmMain& first, const QString& command)
{
    PassUp("ProcessStartup", [&] {
        if (command.isEmpty() && StartupPromptEnabled()) {
            // Storing the switch again also sets the View > Show Startup check in every open
            // window.
            SetStartupPrompt(true);
            const QString folder = AddBackslash(AppFile(QStringLiteral("Startup")), QStringLiteral("/"));
            // Only the first file GetFiles returns is offered; the others are never looked at.
            const QStringList maps = GetFiles(folder + QStringLiteral("*.") + sMapExt);
            if (!maps.isEmpty()) {
                frmPrompt prompt(&first);
                prompt.lbl->setText(prompt.lbl->text().replace(QStringLiteral("%FILE%"), maps.first()));
                // The prompt gets this file's setter as a callback, so it can switch the offer
                // from its own window.
                prompt.SetStartupPrompt = SetStartupPrompt;
                prompt.exec();
                if (prompt.ClickYes())
                    first.DoOpen(folder + maps.first(), false);
            }
        }
        frmMain::ShowRHSPromptInEveryWindow();
    });
}

// Any stored value whose Val is not 0 switches the offer off; SetStartupPrompt itself writes only
// "0" or "1".
bool StartupPromptEnabled() { return Val(GetSet(QStringLiteral("DontStartup"))) == 0; }

void SetStartupPrompt(bool bShow)
{
    PassUp("SetStartupPrompt", [&] {
        SaveSet(QStringLiteral("DontStartup"), bShow ? QStringLiteral("0") : QStringLiteral("1"));
        for (frmMain* window : frmMain::Windows())
            window->setMenuChecked(QStringLiteral("mnuViewStartup"), bShow);
    });
}
