#pragma once
// Every prompt and every effect outside the program goes through this one service, so that
// tests can script the answers: message and input boxes, the common dialogs, launching a
// file with its program, the clock, the resource probe and the printer list.
#include "Font.h"
#include "OleColor.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class QUrl;
class QWidget;

// Buttons, icon and default button of a message box, combined by adding.
namespace MsgBoxStyle {
constexpr int OKOnly = 0;
constexpr int OKCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;
}

// The button a message box was closed with.
namespace MsgBoxResult {
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
}

// Flags of the open and save dialogs, combined by adding. Others are accepted and ignored.
namespace FileDialogFlags {
constexpr long OverwritePrompt = 0x2;   // ask before a save replaces a file
constexpr long HideReadOnly = 0x4;      // no read-only box (there is none here)
constexpr long PathMustExist = 0x800;
constexpr long FileMustExist = 0x1000;  // the open dialog takes only existing files
constexpr long Explorer = 0x80000;      // the open dialog's look (the only one here)
}

class Ui {
public:
    virtual ~Ui() = default;

    // The service in use. The program's start-up and the fault box's run install the Qt one,
    // tests a scripted one; asking before one is installed ends the process with a message.
    static Ui& get();
    static void install(Ui* ui);

    // Message box. An empty title means the application title. Returns a MsgBoxResult.
    virtual int MsgBox(const QString& prompt, int style = MsgBoxStyle::OKOnly, const QString& title = {}) = 0;
    // Input box; returns the empty text when cancelled.
    virtual QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {}) = 0;

    // Common dialogs. A null owner means the active window.
    // filter: "label|pattern|label|pattern..."; filterIndex counts from 1 and is set on OK.
    // title: the save dialog's own words for what it asks; empty for the dialog's plain title.
    virtual QString ShowOpenFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir,
                                       long flags, QWidget* owner, int& filterIndex) = 0;
    virtual QString ShowSaveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir,
                                       long flags, QWidget* owner, int& filterIndex, const QString& title = {}) = 0;
    // The chosen colour, or -1 on cancel.
    virtual long ShowColorDialog(QWidget* owner, bool fullOpen, long initialColor) = 0;
    // On OK a new font, with color set to the chosen colour; on cancel the start font as given.
    virtual std::optional<Font> ShowFontDialog(QWidget* owner, const std::optional<Font>& start, OleColor& color) = 0;
    // True on OK, after the chosen printer became the current one (CurrentPrinter, printer.h)
    // with the chosen settings; false on cancel.
    virtual bool ShowPrinter(QWidget* owner, long flags) = 0;

    // Hands a file to the program that opens its kind. False when that could not be done.
    virtual bool OpenFile(const QString& path) = 0;
    // Offers the system's choice of programs for a file; false when there is none to offer.
    virtual bool OpenFileWith(const QString& path) = 0;
    // Starts the program at the path, with no arguments, and returns at once without waiting
    // for it. False when it could not be started.
    virtual bool StartProgram(const QString& path) = 0;
    // Hands a web address to the system's web browser. False when that could not be done.
    virtual bool OpenUrl(const QUrl& url) = 0;

    virtual QDateTime Now() = 0;
    // Milliseconds from some fixed start on a clock that only goes forward, whatever is done to
    // the time of day: how often a long operation reads the probe or draws its progress.
    virtual qint64 TickCount() = 0;
    // Share of physical memory in use, as a whole percentage.
    virtual int MemoryLoad() = 0;
    virtual QStringList Printers() = 0;
};
