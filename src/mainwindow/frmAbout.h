#pragma once
// The about window: the application title, the version, a short notice, the program's icon, and
// a button that starts the system information program named in the machine-wide registry.
#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Starts the system information program, or says that it is unavailable.
    void StartSysInfo();
    // Reads the value SubKeyRef of the key KeyName under the root KeyRoot into KeyVal: a string
    // as it is, a DWORD as its decimal text, any other type leaves KeyVal as it was. False, with
    // KeyVal empty, when the key or the value cannot be read.
    bool GetKeyValue(qint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QLabel* picIcon = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    void Form_Load();
};
