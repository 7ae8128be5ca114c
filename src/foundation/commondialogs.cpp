/*
 * Calls the Ui service's dialogs in the program's own terms. The font and path dialogs turn any
 * exception into a cancel. The colour dialog translates its start colour and passes errors up
 * through PassUp. ConfirmReplace builds the replace question.
 */
#include "commondialogs.h"

#include "AppError.h"
#include "Ui.h"
#include "vocabulary.h"

std::optional<Font> ShowFontDialog(QWidget* owner, const std::optional<Font>& start, OleColor& color)
{
    // Saved because color is passed by reference, so if Ui throws after changing it, the caller
    // still gets back the colour it gave.
    const OleColor before = color;
    try {
        return Ui::get().ShowFontDialog(owner, start, color);
    } catch (...) {
        // A dialog that cannot be shown answers as a cancel does.
        color = before;
        return start;
    }
}

long ShowColorDialog(QWidget* owner, bool fullOpen, long initialColor)
{
    return PassUp("ShowColorDialog", [&] {
        long start = initialColor;
        // Zero goes through as it is; any other value is translated to a plain colour first, and a
        // value that does not translate opens the dialog with -1.
        if (start != 0) {
            OleColor plain = 0;
            start = TranslateColor(OleColor(initialColor), plain) ? long(plain) : -1;
        }
        return Ui::get().ShowColorDialog(owner, fullOpen, start);
    });
}

namespace {
template <class Show>
QString AskForPath(int& filterIndex, Show show)
{
    // Works on a copy, so a cancel (empty path) or an exception leaves the caller's filterIndex as
    // it was.
    int index = filterIndex;
    try {
        QString path = show(index);
        if (!path.isEmpty())
            filterIndex = index;
        return path;
    } catch (...) {
        return {};
    }
}
}

QString ShowOpenFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir, long flags,
                           QWidget* owner, int& filterIndex)
{
    return AskForPath(filterIndex, [&](int& index) {
        return Ui::get().ShowOpenFileDialog(filter, defaultExt, initialDir, flags | FileDialogFlags::Explorer, owner,
                                            index);
    });
}

QString ShowSaveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir, long flags,
                           QWidget* owner, int& filterIndex, const QString& title)
{
    return AskForPath(filterIndex, [&](int& index) {
        return Ui::get().ShowSaveFileDialog(filter, defaultExt, initialDir, flags, owner, index, title);
    });
}

bool ShowPrinter(QWidget* owner, long flags) { return Ui::get().ShowPrinter(owner, flags); }

bool ConfirmReplace(const QString& path, const QString& loses)
{
    const QString exists = QStringLiteral("The file '") + path + QStringLiteral("' already exists.");
    const QString ask = QStringLiteral("Do you want to replace it?");
    // With no loss to name, one line break and the Question icon; with one, a blank line before
    // the question and the Exclamation icon. DefaultButton2 makes No the default in both cases.
    if (loses.isEmpty())
        return Ui::get().MsgBox(exists + QStringLiteral("\r\n") + ask,
                                MsgBoxStyle::YesNo + MsgBoxStyle::Question + MsgBoxStyle::DefaultButton2, sTitle)
            == MsgBoxResult::Yes;
    return Ui::get().MsgBox(exists + QLatin1Char(' ') + loses + QStringLiteral("\r\n\r\n") + ask,
                            MsgBoxStyle::YesNo + MsgBoxStyle::Exclamation + MsgBoxStyle::DefaultButton2, sTitle)
        == MsgBoxResult::Yes;
}
