#pragma once
// The templates bar's question: does the template go into the current slice or a new one? The
// answer, and whether to remember it, go to the clsRB that shows the window; closing the window
// any other way than by New or Update is Cancel.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class clsRB;

class frmRB : public QDialog {
    Q_OBJECT
public:
    explicit frmRB(QWidget* parent = nullptr);

    // Caption and label in the user's words; the answer starts as Cancel.
    void Form_Load();

    clsRB* cRB = nullptr;

    QLabel* Label1 = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdCancel = nullptr;
    QCheckBox* chkRemember = nullptr;

private:
    void Answer(int choice);
    void cmdCancel_Click();
};
