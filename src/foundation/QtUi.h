#pragma once
// The service of Ui.h on Qt's widgets and the machine's own facilities.
#include "Ui.h"

class QtUi : public Ui {
public:
    int MsgBox(const QString& prompt, int style = MsgBoxStyle::OKOnly, const QString& title = {}) override;
    QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {}) override;
    QString ShowOpenFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir, long flags,
                               QWidget* owner, int& filterIndex) override;
    QString ShowSaveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir, long flags,
                               QWidget* owner, int& filterIndex) override;
    long ShowColorDialog(QWidget* owner, bool fullOpen, long initialColor) override;
    std::optional<Font> ShowFontDialog(QWidget* owner, const std::optional<Font>& start, OleColor& color) override;
    bool ShowPrinter(QWidget* owner, long flags) override;
    bool OpenFile(const QString& path) override;
    bool OpenFileWith(const QString& path) override;
    QDateTime Now() override;
    int MemoryLoad() override;
    QStringList Printers() override;
};
