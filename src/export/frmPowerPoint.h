#pragma once
// The presentation export's options: all slices or the selected one, titled slides or blank
// ones. The caller sets frmForm (the window whose map is exported) and Filename (the file to
// write) and shows the dialog modally; OK exports and closes, whatever the outcome, Cancel closes.
#include <QDialog>
#include <QString>

class DocumentWindow;
class QCheckBox;
class QPushButton;

class frmPowerPoint : public QDialog {
    Q_OBJECT
public:
    explicit frmPowerPoint(QWidget* parent = nullptr);

    DocumentWindow* frmForm = nullptr;
    QString Filename;

    QCheckBox* chkAll = nullptr;
    QCheckBox* chkTitle = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
};
