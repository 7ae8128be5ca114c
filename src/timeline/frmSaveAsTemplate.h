#pragma once
// Saves a slice as a template database: the canvas, with its background carried by a hidden
// "DIAGRAM" marker node, and an icon file chosen by the user. The template file is complete
// before it takes the place of one at the output path; afterwards every open window's templates
// bar is rebuilt (RebuildBars). After a failure the dialog stays open and usable.
#include <QDialog>

#include <functional>

class CanvasModel;
class QLabel;
class QPushButton;

// The file name a tab caption gives: "/", "\" and control characters become "_", leading dots
// go, and an empty name becomes "Template".
QString TemplateFileName(const QString& caption);

class frmSaveAsTemplate : public QDialog {
    Q_OBJECT
public:
    explicit frmSaveAsTemplate(QWidget* parent = nullptr);

    // The default output path (the Templates folder, the current tab's caption) and the first
    // icon of the Templates folder. Call it once AF is set.
    void Form_Load();

    // The canvas to save; its window gives the default name.
    CanvasModel* AF = nullptr;
    // Rebuilds the templates bar of every open main window.
    std::function<void()> RebuildBars;

    // The full paths chosen (the labels show them shortened).
    QString OutputPath() const;
    QString IconPath() const;

    QLabel* lblOutput = nullptr;
    QLabel* lblOutputPath = nullptr;
    QPushButton* cmdPath = nullptr;
    QLabel* lblIcon = nullptr;
    QLabel* lblIconPath = nullptr;
    QPushButton* cmdIcon = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void cmdPath_Click();
    void cmdIcon_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The bodies of the pickers, which OK runs too.
    void PickOutput();
    void PickIcon();
    void SetPath(QLabel* label, const QString& path);
    // Writes the template; errors pass up.
    void WriteTemplate();

    // The output path the save dialog has just confirmed, replacing included.
    QString m_confirmedOutput;
};
