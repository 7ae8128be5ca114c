#pragma once
// A colour swatch of a property dialog: a small framed box filled with one colour, kept as the
// Windows colour value that the dialog reads back and writes into nodes.
#include "OleColor.h"

#include <QFrame>

class ColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    OleColor BackColor() const { return m_color; }
    void setBackColor(OleColor color);
    // Opens the colour dialog, fully expanded, on the swatch's colour; the colour chosen becomes
    // the swatch's, a cancel leaves it. Errors of the dialog pass up.
    void chooseColor(QWidget* owner);

    QSize sizeHint() const override { return {48, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OleColor m_color = RGB(255, 255, 255);
};
