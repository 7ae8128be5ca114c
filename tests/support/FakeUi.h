#pragma once
// A scripted Ui for tests: it records every prompt and answers from queues. With an empty
// queue it answers as a user who closes the box at once would (first button, cancel).
#include "Ui.h"

#include <QList>
#include <QQueue>

class FakeUi : public Ui {
public:
    struct Prompt {
        QString kind; // "MsgBox", "InputBox", "Open", "Save", "Color", "Font", "Printer", "OpenFile", "OpenFileWith", "StartProgram", "OpenUrl"
        QString text;
        QString title;
        int style = 0;
        QString extra; // default text, filter or path
        QString dialogTitle; // the title a save dialog was given
    };

    QList<Prompt> prompts;

    QQueue<int> msgBoxAnswers;
    QQueue<QString> inputAnswers;
    QQueue<QString> fileAnswers;     // open and save dialogs; "" cancels
    QQueue<int> filterIndexAnswers;  // filter index chosen on OK
    QQueue<long> colorAnswers;
    QQueue<std::optional<Font>> fontAnswers; // nullopt cancels
    QQueue<OleColor> fontColorAnswers;
    QQueue<bool> printerAnswers;
    bool openFileResult = true;
    bool openFileWithResult = true;
    bool startProgramResult = true;
    bool openUrlResult = true;
    QDateTime now = QDateTime(QDate(2026, 1, 15), QTime(12, 0));
    // The clock of beats stands still unless a test moves it, or makes each reading of it that
    // much later than the one before.
    qint64 tickCount = 0;
    qint64 tickStep = 0;
    int memoryLoad = 35;
    QStringList printers;

    int MsgBox(const QString& prompt, int style = MsgBoxStyle::OKOnly, const QString& title = {}) override;
    QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {}) override;
    QString ShowOpenFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir, long flags,
                               QWidget* owner, int& filterIndex) override;
    QString ShowSaveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir, long flags,
                               QWidget* owner, int& filterIndex, const QString& title = {}) override;
    long ShowColorDialog(QWidget* owner, bool fullOpen, long initialColor) override;
    std::optional<Font> ShowFontDialog(QWidget* owner, const std::optional<Font>& start, OleColor& color) override;
    bool ShowPrinter(QWidget* owner, long flags) override;
    bool OpenFile(const QString& path) override;
    bool OpenFileWith(const QString& path) override;
    bool StartProgram(const QString& path) override;
    bool OpenUrl(const QUrl& url) override;
    QDateTime Now() override { return now; }
    qint64 TickCount() override { return tickCount += tickStep; }
    int MemoryLoad() override { return memoryLoad; }
    QStringList Printers() override { return printers; }

    // The prompts of one kind, in order.
    QList<Prompt> promptsOf(const QString& kind) const;
    void clear();
};

// Installs a FakeUi for the life of the object and puts the previous service back after.
class ScopedFakeUi {
public:
    ScopedFakeUi();
    ~ScopedFakeUi();
    FakeUi* operator->() { return &ui; }
    FakeUi& operator*() { return ui; }
    FakeUi ui;

private:
    Ui* previous;
};
