#pragma once
// The attachment dialog: the file (shown shortened, kept whole) and whether to embed it. A new
// attachment starts in the file picker; OK stays disabled until a file is chosen. OK writes the
// answer into cData; Cancel and the close box leave cData as it was (Cancel true).
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class cfrmAttachment;
class ucEctchedLines;

class frmAttachment : public QDialog {
    Q_OBJECT
public:
    explicit frmAttachment(QWidget* parent = nullptr);
    ~frmAttachment() override;

    // The question being answered; set before the dialog is shown.
    cfrmAttachment* cData = nullptr;

    // The chosen file's full path; "" while none is chosen.
    QString FilePath() const;

    // Handlers.
    void Form_Load();
    void Form_Activate();
    void cmdBrowseLink_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* lblFilenameCap = nullptr;
    QLabel* lblFilename = nullptr;
    QPushButton* cmdBrowseLink = nullptr;
    QCheckBox* chkEmbed = nullptr;
    ucEctchedLines* ucEctchedLines1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    template <class F>
    bool handle(const char* procedure, F&& body);
    void setFilePath(const QString& path);

    bool m_loaded = false;
    bool m_activated = false;
};
