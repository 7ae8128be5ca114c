#pragma once
// The look and the text of the links of one slice: filled from the clicked link, written by
// Apply to every link handed over in oLinks and then to the clicked link. Apply is one undo step
// and marks the map changed; a list that shows no entry leaves its property as it was.
//
// Use: a new dialog for each showing; set AF, oLink and, when the clicked link is selected,
// oLinks (the selected links); then exec(). Apply can also be pressed without showing it.
#include "Font.h"

#include <QDialog>
#include <QList>

class CanvasLink;
class CanvasModel;
class ColorSwatch;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class frmLinkDialog : public QDialog {
    Q_OBJECT
public:
    explicit frmLinkDialog(QWidget* parent = nullptr);
    ~frmLinkDialog() override;

    // The canvas that holds the links; its undo history gets Apply's step.
    CanvasModel* AF = nullptr;
    // The links Apply changes besides oLink, in this order; empty when none were handed over.
    QList<CanvasLink*> oLinks;
    // The clicked link: it fills the dialog and Apply changes it last. May be none.
    CanvasLink* oLink = nullptr;

    // Fills the dialog from the inputs, once; showing it or pressing a button loads it first.
    void Form_Load();
    // The font Apply gives the links: the text box shows its text in it.
    Font TextFont() const { return m_font; }

    // Handlers.
    void cmdApply_Click();
    void OKButton_Click();
    void CancelButton_Click();
    void cmdChangeFill_Click();
    void cmdChangeFore_Click();
    void cmdFont_Click();

    QComboBox* cboArrowOrigin = nullptr;
    QComboBox* cboArrowMiddle = nullptr;
    QComboBox* cboArrowDest = nullptr;
    QComboBox* cboArrowOriginSize = nullptr;
    QComboBox* cboArrowMiddleSize = nullptr;
    QComboBox* cboArrowSizeDest = nullptr;
    QComboBox* cboLinkStyle = nullptr;
    QComboBox* cboDrawStyle = nullptr;
    QComboBox* cboDrawWidth = nullptr;
    QComboBox* cboJumpStyle = nullptr;
    QLineEdit* txtText = nullptr;
    ColorSwatch* picFillColor = nullptr;
    QPushButton* cmdChangeFill = nullptr;
    ColorSwatch* picForeColor = nullptr;
    QPushButton* cmdChangeFore = nullptr;
    QPushButton* cmdFont = nullptr;
    QCheckBox* chkOriented = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    template <class F>
    bool handle(const char* procedure, F&& body);
    void buildLayout();
    void fill();
    void apply();
    void write(CanvasLink& link);
    void setTextFont(const Font& font);

    bool m_loaded = false;
    Font m_font;
};
