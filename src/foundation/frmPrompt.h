#pragma once
// The start-up question: "Would you like to open %FILE%?" (the caller puts the file in the
// label), Yes or No, and "Don't show me again".
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

class frmPrompt : public QDialog {
    Q_OBJECT
public:
    explicit frmPrompt(QWidget* parent = nullptr);

    // Whether the user answered Yes; false until then.
    bool ClickYes() const { return m_clickYes; }
    void setClickYes(bool yes) { m_clickYes = yes; }

    // Called with false when the user answers either way with "Don't show me again" ticked;
    // start-up points it at the setting that switches the offer off.
    std::function<void(bool)> SetStartupPrompt;

    QLabel* lbl;
    QCheckBox* chkNotAgain;
    QPushButton* cmdYes;
    QPushButton* cmdNo;

private:
    void cmdYes_Click();
    void cmdNo_Click();
    void switchOffWhenTicked();

    bool m_clickYes = false;
};
