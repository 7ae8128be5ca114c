/*
 * Keeps the separator's two lines in twips, recomputes them on construction, on resize and when
 * the orientation changes, and turns them into pixels only when painting.
 */
#include "ucEctchedLines.h"

#include "Units.h"

#include <QPainter>

namespace {
constexpr double Gap = 20.0; // twips between the grey line and the white one

QLineF InPixels(const QLineF& twips)
{
    // Each end is floored to a whole pixel on its own.
    auto px = [](double t) { return std::floor(TwipsToPixels(t)); };
    return QLineF(px(twips.x1()), px(twips.y1()), px(twips.x2()), px(twips.y2()));
}
}

ucEctchedLines::ucEctchedLines(QWidget* parent) : QWidget(parent) { layOut(); }

void ucEctchedLines::setVertical(bool vertical)
{
    m_vertical = vertical;
    layOut();
}

void ucEctchedLines::resizeEvent(QResizeEvent*) { layOut(); }

void ucEctchedLines::layOut()
{
    const double w = PixelsToTwips(width());
    const double h = PixelsToTwips(height());
    // The grey line runs along the left edge when vertical, else along the top; the white one lies
    // Gap twips further in.
    if (m_vertical) {
        m_lin1 = QLineF(0, 0, 0, h);
        m_lin2 = QLineF(Gap, 0, Gap, h);
    } else {
        m_lin1 = QLineF(0, 0, w, 0);
        m_lin2 = QLineF(0, Gap, w, Gap);
    }
    update();
}

void ucEctchedLines::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A pen width of 0 draws a cosmetic one-pixel line at any scale.
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0));
    p.drawLine(InPixels(m_lin1));
    p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 0));
    p.drawLine(InPixels(m_lin2));
}
