#pragma once
// Start-up: from nothing to one visible main window, with the splash window shown meanwhile; then
// the map named on the command line, or the offer of a map from the application folder's Startup
// folder. Also the setting that switches that offer off (DontStartup).
#include <QString>
#include <QStringList>
#include <functional>

class frmMain;

// The command-line text made of the program's arguments: joined with single blanks, as a shell
// would have passed them unsplit. The exception filter's own mode (--fault-box) is never a map.
QString CommandLineText(const QStringList& arguments);
// The command-line text start-up works with; main() sets it before Main runs.
QString Command();
void SetCommand(const QString& text);

// The clock of the splash wait: seconds since midnight, with fractions; by default the Ui
// service's clock. Tests and the benchmark put another in its place.
extern std::function<double()> StartupClock;
// Keeps pumping window messages while the clock reads at least r0 and less than r0 rounded to a
// whole second (halves to even) plus one: the splash stays up from half a second to one and a
// half after r0, less the time already spent. A clock below r0 has passed midnight: the wait ends.
void SplashWait(double r0, const std::function<void()>& pump);

// The process's entry: settings, splash, the first main window, then the command line and the
// start-up offer. Errors end it with the box "Error in MM_Source: Sub Main"; windows already
// shown stay.
void Main();
// The first main window Main made, while it lives.
frmMain* FirstMainWindow();

// Opens the map the command line names in the first window (in a new one when the first holds
// unsaved changes). Quotes at either end are dropped; a missing file or a folder is ignored
// without a word.
void ProcessCommand(frmMain& first, const QString& command);
// With an empty command line and the offer on: offers the first map of the Startup folder. Then,
// in every main window, View > Show Template Prompt shows whether that question is still asked.
void ProcessStartup(frmMain& first, const QString& command);

// Whether the start-up offer is on: DontStartup missing, or reading 0.
bool StartupPromptEnabled();
// Stores the offer's switch and sets View > Show Startup in every main window.
void SetStartupPrompt(bool bShow);
