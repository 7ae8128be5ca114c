#pragma once
// The export dialog ("Export Settings"): the user picks RTF or HTML and what goes into the report,
// then OK exports the slice of cExp's canvas, or every slice of its window (HTML: one page a slice,
// an index page and the frameset from Default.htm; RTF: one document, a page break between
// slices), closes the dialog and opens the result. A run cannot be interrupted: the buttons and
// the close box do nothing until it ends; a failure shows the handler's box and closes the dialog.
#include <QDialog>

class CanvasModel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedLayout;
class RichDocument;
class clsExport;

class frmExport : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog for the export object, whose Filename chooses the output kind.
    explicit frmExport(clsExport& exp, QWidget* parent = nullptr);

    clsExport* cExp = nullptr;

    QGroupBox* fraOutput = nullptr;
    // Element 0 "&Rich Text Format (RTF)", element 1 "&HTML".
    QRadioButton* optOutput[2] = {nullptr, nullptr};
    QCheckBox* chkNodes = nullptr;
    QCheckBox* chkDetails = nullptr;
    QCheckBox* chkAll = nullptr;
    QCheckBox* chkMap = nullptr;
    // The progress panel that takes the options' place while an export runs.
    QWidget* picDoing = nullptr;
    QLabel* lblDoing = nullptr;
    QProgressBar* prg1 = nullptr;
    QLabel* lblMap = nullptr;
    QProgressBar* prg2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Writes the slice of the canvas to path as the dialog's choices say (RTF or HTML page).
    void ExportSlice(CanvasModel& AF, const QString& filename);
    // Makes the label font (header true) or the value font of the settings file current.
    static void SetExportFont(bool header, RichDocument& doc);

    // True while OK's export runs.
    bool Running() const { return m_running; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void chkNodes_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The document of one slice (everything but the saving), with its status texts and progress.
    RichDocument SliceDocument(CanvasModel& AF);
    void ExportAllHtml(CanvasModel& AF, const QString& target);
    void ExportAllRtf(CanvasModel& AF, const QString& target);
    void DoStatus(const QString& text);

    QStackedLayout* m_panels = nullptr;
    bool m_running = false;
};
