#pragma once
// The page setup dialog: edits the header, footer, orientation and fit-to-one-page setting of the
// print window's print control (loading that window hidden when it is not loaded). It keeps nothing
// of its own: the fields come from the control when it loads and go back to it on OK; they reach
// the registry when the print window unloads. The orientation shown and set is the application
// printer's, which OK gives the control too.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmPageSetup : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog's fields; an error (the print window's loading among them) passes up.
    explicit frmPageSetup(QWidget* parent = nullptr);

    QLabel* lblHeader = nullptr;
    QLineEdit* txtHeader = nullptr;
    QLabel* lblFooter = nullptr;
    QLineEdit* txtFooter = nullptr;
    QGroupBox* fraOrientation = nullptr;
    // Element 0 "Portrait", element 1 "Landscape".
    QRadioButton* optOri[2] = {nullptr, nullptr};
    QCheckBox* chkFit = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
};
