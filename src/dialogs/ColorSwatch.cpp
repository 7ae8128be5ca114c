/*
 * Fills the frame's contents with the stored colour and opens the colour dialog on it; each colour
 * set through setBackColor repaints the swatch.
 */
#include "ColorSwatch.h"

#include "commondialogs.h"

#include <QPainter>

ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMinimumSize(32, 20);
}

void ColorSwatch::setBackColor(OleColor color)
{
    m_color = color;
    update();
}

void ColorSwatch::chooseColor(QWidget* owner)
{
    // A result of -1 means the dialog gave no colour, so the swatch keeps its own.
    const long chosen = ShowColorDialog(owner, true, long(m_color));
    if (chosen != -1)
        setBackColor(OleColor(chosen));
}

void ColorSwatch::paintEvent(QPaintEvent* event)
{
    {
        // The painter ends with its block, before QFrame::paintEvent draws the sunken border with
        // a painter of its own.
        QPainter p(this);
        p.fillRect(contentsRect(), ToQColor(m_color));
    }
    QFrame::paintEvent(event);
}
