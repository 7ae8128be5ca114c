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

    QSize sizeHint() const override { return {48, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OleColor m_color = RGB(255, 255, 255);
};
