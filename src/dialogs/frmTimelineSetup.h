#pragma once
// The look of new nodes or of the timeline's month nodes, chosen on a sample node, and the
// timeline's own settings. Timeline mode edits a canvas's "TIMELINE TEMPLATE NODE" with the date
// format of the month texts, the arrangement and whether missing months are added; default-node
// mode edits its "TEMPLATE NODE" and keeps the default fill colour equal to the colour of the
// map's first level. OK writes the choices into the marker node and the canvas as one undo step
// and marks the map changed; "&Default" writes them into the application folder's default node
// file of the mode, for every new map, and in default-node mode also rewrites the default levels.
//
// Use: a new dialog for each showing; set the mode (RunAsTemplate or RunAsTimeline), AF and
// oTemplateNode, then exec(); or press OKButton_Click() without showing it. A list whose stored
// value has no entry shows nothing selected, and OK then leaves that value as it was.
#include <QDialog>
#include <QString>

class CanvasModel;
class CanvasNode;
class ColorSwatch;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TimelineSampleView;

class frmTimelineSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmTimelineSetup(QWidget* parent = nullptr);
    ~frmTimelineSetup() override;

    // The canvas whose marker node and settings are edited; OK needs it.
    CanvasModel* AF = nullptr;
    // The marker node to edit: the "TIMELINE TEMPLATE NODE" in timeline mode, the "TEMPLATE NODE"
    // in default-node mode; may be none.
    CanvasNode* oTemplateNode = nullptr;

    // Default-node mode: the timeline's own settings are hidden (still loaded and stored).
    void RunAsTemplate();
    // Timeline mode, the mode of a new dialog.
    void RunAsTimeline();
    bool RunsAsTemplate() const { return m_template; }

    // Fills the dialog from the inputs, once; showing it or pressing a button loads it first.
    void Form_Load();
    // Puts the chosen look on the sample node while the dialog is shown.
    void UpdateSample();
    // The sample node; nullptr before loading.
    CanvasNode* SampleNode() const;

    // Handlers.
    void Form_Activate();
    void cboDateFormat_Click();
    void cmdChangeFill_Click();
    void cmdChangeBorder_Click();
    void cmdChangeFore_Click();
    void cmdFont_Click();
    void TimelineSample_AfterResize();
    void CancelButton_Click();
    void OKButton_Click();
    void cmdDefault_Click();

    QLabel* lblSample = nullptr;
    TimelineSampleView* TimelineSample = nullptr;
    QGroupBox* fraSettings = nullptr;
    QComboBox* cboShape = nullptr;
    QComboBox* cboShapeOrient = nullptr;
    QComboBox* cboShadow = nullptr;
    QComboBox* cboTextAlign = nullptr;
    QComboBox* cboDrawStyle = nullptr;
    QComboBox* cboDrawWidth = nullptr;
    QComboBox* cboAutoSize = nullptr;
    QComboBox* cboXMargin = nullptr;
    QComboBox* cboYMargin = nullptr;
    QLabel* lblTimelineArrangement = nullptr;
    QComboBox* cboArrangement = nullptr;
    QCheckBox* chkMissingDates = nullptr;
    QComboBox* cboDateFormat = nullptr;
    ColorSwatch* picFillColor = nullptr;
    ColorSwatch* picBorderColor = nullptr;
    ColorSwatch* picForeColor = nullptr;
    QPushButton* cmdChangeFill = nullptr;
    QPushButton* cmdChangeBorder = nullptr;
    QPushButton* cmdChangeFore = nullptr;
    QPushButton* cmdFont = nullptr;
    QPushButton* cmdDefault = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    template <class F>
    bool handle(const char* procedure, F&& body);
    void buildLayout();
    void applyMode();
    void loadFromInputs();
    void recentre();
    // The sample node; raises 91 when there is none.
    CanvasNode& sample() const;
    void changeColor(const char* procedure, ColorSwatch* swatch);
    void store();
    void writeDefaultFile();
    // The arrangement to store: the selected entry's value, else the one loaded.
    QString arrangementText() const;

    bool m_template = false;
    bool m_loaded = false;
    bool m_activated = false;
    QString m_loadedArrangement = QStringLiteral("4");
};
