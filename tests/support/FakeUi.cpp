/*
 * Each call appends a Prompt naming its kind and arguments to prompts, then answers from the front
 * of that kind's queue, falling back to a cancel-like answer when the queue is empty. Tests fill
 * the queues before running the code under test and read prompts or promptsOf afterwards. The four
 * launch calls answer from fixed flags rather than queues, and clear leaves those flags and the
 * clock fields as they are.
 */
#include "FakeUi.h"

#include <QUrl>

namespace {
// Only the low three bits of style pick the answer. For example, a YesNo style with other bits set
// still gives Yes, and any other button set gets OK.
int FirstButton(int style)
{
    switch (style & 0x7) {
    case MsgBoxStyle::AbortRetryIgnore: return MsgBoxResult::Abort;
    case MsgBoxStyle::YesNoCancel:
    case MsgBoxStyle::YesNo: return MsgBoxResult::Yes;
    case MsgBoxStyle::RetryCancel: return MsgBoxResult::Retry;
    default: return MsgBoxResult::OK;
    }
}
}

int FakeUi::MsgBox(const QString& prompt, int style, const QString& title)
{
    prompts << Prompt{QStringLiteral("MsgBox"), prompt, title, style, {}};
    return msgBoxAnswers.isEmpty() ? FirstButton(style) : msgBoxAnswers.dequeue();
}

QString FakeUi::InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    prompts << Prompt{QStringLiteral("InputBox"), prompt, title, 0, defaultText};
    // An empty queue gives a null QString, which callers see as a cancelled box.
    return inputAnswers.isEmpty() ? QString() : inputAnswers.dequeue();
}

QString FakeUi::ShowOpenFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir,
                                   long flags, QWidget*, int& filterIndex)
{
    // The Prompt fields are reused here: text holds initialDir, title holds defaultExt, style
    // holds the flags and extra holds the filter.
    prompts << Prompt{QStringLiteral("Open"), initialDir, defaultExt, int(flags), filter};
    QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    // The filter index is taken only when a path was answered. A cancel leaves the caller's index
    // alone and keeps the queued indexes for the next accepted dialog.
    if (!answer.isEmpty() && !filterIndexAnswers.isEmpty())
        filterIndex = filterIndexAnswers.dequeue();
    return answer;
}

QString FakeUi::ShowSaveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir,
                                   long flags, QWidget*, int& filterIndex, const QString& title)
{
    prompts << Prompt{QStringLiteral("Save"), initialDir, defaultExt, int(flags), filter, title};
    QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
    if (!answer.isEmpty() && !filterIndexAnswers.isEmpty())
        filterIndex = filterIndexAnswers.dequeue();
    return answer;
}

long FakeUi::ShowColorDialog(QWidget*, bool fullOpen, long initialColor)
{
    // The initial colour is recorded as decimal text, and style records fullOpen as 1.
    prompts << Prompt{QStringLiteral("Color"), QString::number(initialColor), {}, fullOpen ? 1 : 0, {}};
    return colorAnswers.isEmpty() ? -1 : colorAnswers.dequeue();
}

std::optional<Font> FakeUi::ShowFontDialog(QWidget*, const std::optional<Font>& start, OleColor& color)
{
    prompts << Prompt{QStringLiteral("Font"), start ? start->Name : QString(), {}, 0, QString::number(color)};
    // Both an empty queue and a queued nullopt return start unchanged and leave color alone. A
    // font colour is dequeued only for an accepted font.
    if (fontAnswers.isEmpty())
        return start;
    std::optional<Font> answer = fontAnswers.dequeue();
    if (!answer)
        return start;
    if (!fontColorAnswers.isEmpty())
        color = fontColorAnswers.dequeue();
    return answer;
}

bool FakeUi::ShowPrinter(QWidget*, long flags)
{
    prompts << Prompt{QStringLiteral("Printer"), {}, {}, int(flags), {}};
    return printerAnswers.isEmpty() ? false : printerAnswers.dequeue();
}

bool FakeUi::OpenFile(const QString& path)
{
    prompts << Prompt{QStringLiteral("OpenFile"), path, {}, 0, path};
    // This takes nothing from a queue, so every call gets the same result until the test changes
    // openFileResult.
    return openFileResult;
}

bool FakeUi::OpenFileWith(const QString& path)
{
    prompts << Prompt{QStringLiteral("OpenFileWith"), path, {}, 0, path};
    return openFileWithResult;
}

bool FakeUi::StartProgram(const QString& path)
{
    prompts << Prompt{QStringLiteral("StartProgram"), path, {}, 0, path};
    return startProgramResult;
}

bool FakeUi::OpenUrl(const QUrl& url)
{
    prompts << Prompt{QStringLiteral("OpenUrl"), url.toString(), {}, 0, url.toString()};
    return openUrlResult;
}

QList<FakeUi::Prompt> FakeUi::promptsOf(const QString& kind) const
{
    QList<Prompt> r;
    for (const Prompt& p : prompts)
        if (p.kind == kind)
            r << p;
    return r;
}

void FakeUi::clear()
{
    // Only the record and the queues are emptied; the fixed results, now, tickCount and printers
    // keep their values.
    prompts.clear();
    msgBoxAnswers.clear();
    inputAnswers.clear();
    fileAnswers.clear();
    filterIndexAnswers.clear();
    colorAnswers.clear();
    fontAnswers.clear();
    fontColorAnswers.clear();
    printerAnswers.clear();
}

// The current service is saved before ours is installed, so nested scopes put services back in
// reverse order.
ScopedFakeUi::ScopedFakeUi() : previous(&Ui::get()) { Ui::install(&ui); }
ScopedFakeUi::~ScopedFakeUi() { Ui::install(previous); }
