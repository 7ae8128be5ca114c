#pragma once
// The properties of one node of the current slice, and the look of every other selected node
// with it: seven tabs (look, texts, date, level and groups, picture, hyperlink, attachments).
// Apply writes, as one undo step that marks the map changed, the look to every selected node and
// to the clicked node, the level and groups likewise once the Level tab was visited, and the
// texts, hyperlink, attachments and, with one node selected, the date to the clicked node alone.
//
// What is not shown is not changed: a list that shows no entry keeps its property, a visited
// Level tab without a level keeps the level, and a hyperlink, attachment list or date that could
// not be loaded stays as it was unless the user sets it anew. Attachment rows keep their records'
// keys, so an embedded file stays tied to its stored bytes.
//
// Use: a new dialog for each showing; set AF and oNode (the caller selects the node alone when
// fewer than two nodes are selected), then exec(). Apply can be pressed without showing it.
#include "CanvasPicture.h"
#include "Font.h"

#include <QDialog>
#include <QList>
#include <QString>

class CanvasModel;
class CanvasNode;
class ColorSwatch;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class NodeTextBox;
class QPushButton;
class QRadioButton;
class QStackedLayout;
class QTabBar;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class DocumentWindow;
namespace dao {
class Database;
}

class frmNodeDialog : public QDialog {
    Q_OBJECT
public:
    explicit frmNodeDialog(QWidget* parent = nullptr);
    ~frmNodeDialog() override;

    // The canvas of the current slice, which holds the node.
    CanvasModel* AF = nullptr;
    // The node to edit.
    CanvasNode* oNode = nullptr;
    // The canvas's selected nodes, read when asked for; empty without a canvas.
    QList<CanvasNode*> oNodes() const;

    // Fills the dialog from the inputs, once; showing it or pressing a button loads it first.
    void Form_Load();
    // The font Apply gives the nodes; the node text box shows it.
    Font TextFont() const { return m_font; }
    // The picture Apply gives the nodes; none when empty.
    CanvasPicture Picture() const { return m_picture; }
    // The full path of the other map the hyperlink names ("" for none).
    QString HyperlinkMap() const;

    // Lists the slices of the map at path and names it as the hyperlink's map.
    void SetHyperlinkMap(const QString& path);
    // Lists the slices of an open map database, by their Index.
    void FillSliceList(dao::Database& db);

    // Handlers.
    void SSIndexTab1_ClickBefore(int tab);
    void lstLevels_ItemCheck(int row);
    void lstGroups_ItemCheck(int row);
    void tabText_Click();
    void tlbMain_ButtonClick(QAction* button);
    void cmdFont_Click();
    void txtText_GotFocus();
    void txtText_LostFocus();
    void chkDate_Click();
    void cmdBrowse_Click();
    void cmdClear_Click();
    void cmdChangeFill_Click();
    void cmdChangeBorder_Click();
    void cmdChangeFore_Click();
    void chkHyperlink_Click();
    void optLink_Click(int index);
    void cmdBrowseLink_Click();
    void cmdAttNew_Click();
    void cmdAttEdit_Click();
    void cmdAttDelete_Click();
    void cmdAttOpen_Click();
    void lvwAttachments_DblClick();
    void cmdApply_Click();
    void OKButton_Click();
    void CancelButton_Click();

    QTabWidget* SSIndexTab1 = nullptr;
    // Settings.
    QComboBox* cboShape = nullptr;
    QComboBox* cboShapeOrient = nullptr;
    QComboBox* cboDrawStyle = nullptr;
    QComboBox* cboShadow = nullptr;
    QComboBox* cboDrawWidth = nullptr;
    QComboBox* cboAutoSize = nullptr;
    ColorSwatch* picFillColor = nullptr;
    QPushButton* cmdChangeFill = nullptr;
    ColorSwatch* picBorderColor = nullptr;
    QPushButton* cmdChangeBorder = nullptr;
    ColorSwatch* picForeColor = nullptr;
    QPushButton* cmdChangeFore = nullptr;
    // Text.
    QToolBar* tlbMain = nullptr;
    QPushButton* cmdFont = nullptr;
    QComboBox* cboXMargin = nullptr;
    QComboBox* cboYMargin = nullptr;
    QComboBox* cboTextAlign = nullptr;
    QTabBar* tabText = nullptr;
    NodeTextBox* txtText = nullptr;
    NodeTextBox* txtOther = nullptr;
    // Date.
    QGroupBox* fraDate = nullptr;
    QCheckBox* chkDate = nullptr;
    QDateEdit* SSDateCombo1 = nullptr;
    // Level.
    QListWidget* lstLevels = nullptr;
    QListWidget* lstGroups = nullptr;
    // Picture.
    QLabel* picPicture = nullptr;
    QComboBox* cboPicturePosition = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdClear = nullptr;
    // Hyperlink.
    QCheckBox* chkHyperlink = nullptr;
    QGroupBox* fraHyperlink = nullptr;
    QRadioButton* optLink[2] = {nullptr, nullptr};
    QPushButton* cmdBrowseLink = nullptr;
    QLabel* lblFilename = nullptr;
    QGroupBox* fraSlice = nullptr;
    QListWidget* lstSlice = nullptr;
    // Attachments.
    QTreeWidget* lvwAttachments = nullptr;
    QPushButton* cmdAttNew = nullptr;
    QPushButton* cmdAttEdit = nullptr;
    QPushButton* cmdAttDelete = nullptr;
    QPushButton* cmdAttOpen = nullptr;
    // Buttons.
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* cmdApply = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class F>
    bool handle(const char* procedure, F&& body);
    void buildLayout();
    QWidget* buildSettingsTab();
    QWidget* buildTextTab();
    QWidget* buildDateTab();
    QWidget* buildLevelTab();
    QWidget* buildPictureTab();
    QWidget* buildHyperlinkTab();
    QWidget* buildAttachmentsTab();

    DocumentWindow& window() const;
    void loadLook();
    void loadHyperlink();
    void loadAttachments();
    void loadDate();
    void setFont(const Font& font);
    void showPicture();
    void tickOnly(QListWidget* list, int row);
    void listThisMap();
    void addAttachmentRow(const QString& key, const QString& filename, bool embed);
    void apply();
    void writeLook(CanvasNode& node, const QString* levelKey, const QString& groupKeys);
    void writeHyperlink(CanvasNode& node);
    void writeAttachments(const QString& nodeKey);
    void writeDate(CanvasNode& node);

    QStackedLayout* m_texts = nullptr;
    bool m_loaded = false;
    bool m_filling = false;
    Font m_font;
    CanvasPicture m_picture;
    // Set when loading could not read that part: Apply then leaves it as it was, until the user
    // sets it anew.
    bool m_keepHyperlink = false;
    bool m_keepAttachments = false;
    bool m_keepDate = false;
};
