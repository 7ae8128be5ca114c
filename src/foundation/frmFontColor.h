#pragma once
// The font dialog with a colour: font name, size, bold, italic, underline, strikeout and the
// text colour, chosen together. Shown by the Ui service's font dialog.
#include "Font.h"
#include "OleColor.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

class frmFontColor : public QDialog {
    Q_OBJECT
public:
    explicit frmFontColor(QWidget* parent = nullptr);

    // The dialog's choice: bold when the chosen weight is 700 or more; a size typed or picked
    // in tenths of a point, the start size as it was when the size was left alone.
    Font selectedFont() const;
    void setSelectedFont(const Font& font);

    OleColor color() const { return m_color; }
    void setColor(OleColor color);

    QComboBox* cboFontName;
    QComboBox* cboFontSize;
    QCheckBox* chkBold;
    QCheckBox* chkItalic;
    QCheckBox* chkUnderline;
    QCheckBox* chkStrikethrough;
    QPushButton* cmdColor;
    QLabel* lblSample;
    QDialogButtonBox* buttons;

private:
    void cmdColor_Click();
    // The size typed or chosen, when it is one.
    bool readSize(double& points) const;
    int chosenWeight() const;
    void choiceChanged();

    OleColor m_color = 0;
    double m_startSize = 0;
    QString m_startSizeText;
};
