#pragma once
// The service of Ui.h on Qt's widgets and the machine's own facilities.
#include "Ui.h"

class QObject;

// While it is installed, no modal window or box of the program shows under the application's
// override cursor: a command's hourglass is lifted while one is open and comes back when it closes.
class QtUi : public Ui {
public:
    QtUi();
    ~QtUi() override;
    QtUi(const QtUi&) = delete;
    QtUi& operator=(const QtUi&) = delete;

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
    QDateTime Now() override;
    qint64 TickCount() override;
    int MemoryLoad() override;
    QStringList Printers() override;

    // The name filters of a file dialog for a filter "label|pattern|label|pattern...": one
    // "label (patterns)" per pair, the patterns of a pair separated by ";" in the filter and by
    // spaces here, and "*.*" turned into "*" so that it takes names without a dot too.
    static QStringList QtNameFilters(const QString& filter);
    // The share of physical memory in use (total less available) from the text of
    // /proc/meminfo, as a whole percentage (fractions dropped); 0 when the text lacks the figures.
    static int MemoryLoadFromMeminfo(const QByteArray& meminfo);

private:
    QObject* m_modalCursor = nullptr;
};
