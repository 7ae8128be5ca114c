/*
 * Converts colours kept as 32-bit values, with red in the low byte, then green, then blue, to and
 * from QColor. Values that IsSystemColor flags carry an index in their low byte, which is looked
 * up in the application palette. TranslateColor decides whether a value is valid and gives its
 * plain RGB form. ToQColor uses black for any value it rejects, and FromQColor keeps no alpha.
 */
#include "OleColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
// Windows system colour indexes mapped onto the nearest palette role.
bool SystemColor(int index, QColor& out)
{
    // Without an application instance, a default-constructed palette supplies the colours.
    QPalette pal = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
    switch (index) {
    case 0: out = pal.color(QPalette::Window); return true;            // scroll bar
    case 1: out = pal.color(QPalette::Shadow); return true;            // desktop
    case 2: case 3: out = pal.color(QPalette::Highlight); return true; // captions
    case 4: out = pal.color(QPalette::Window); return true;            // menu
    case 5: out = pal.color(QPalette::Base); return true;              // window background
    case 6: out = pal.color(QPalette::Shadow); return true;            // window frame
    case 7: out = pal.color(QPalette::WindowText); return true;        // menu text
    case 8: out = pal.color(QPalette::Text); return true;              // window text
    case 9: out = pal.color(QPalette::HighlightedText); return true;   // caption text
    case 10: case 11: out = pal.color(QPalette::Mid); return true;     // borders
    case 12: out = pal.color(QPalette::Dark); return true;             // MDI background
    case 13: out = pal.color(QPalette::Highlight); return true;
    case 14: out = pal.color(QPalette::HighlightedText); return true;
    case 15: out = pal.color(QPalette::Button); return true;           // button face
    case 16: out = pal.color(QPalette::Dark); return true;             // button shadow
    case 17: out = pal.color(QPalette::PlaceholderText); return true;  // grey text
    case 18: out = pal.color(QPalette::ButtonText); return true;
    case 19: out = pal.color(QPalette::WindowText); return true;       // inactive caption text
    case 20: out = pal.color(QPalette::Light); return true;            // button highlight
    case 21: out = pal.color(QPalette::Shadow); return true;           // 3D dark shadow
    case 22: out = pal.color(QPalette::Midlight); return true;         // 3D light
    case 23: out = pal.color(QPalette::ToolTipText); return true;
    case 24: out = pal.color(QPalette::ToolTipBase); return true;
    default: return false;
    }
}
}

bool TranslateColor(OleColor in, OleColor& out)
{
    if (IsSystemColor(in)) {
        QColor c;
        // The index comes from the low byte. Indexes above 24, or any bits set in the middle two
        // bytes, make the value invalid.
        if (!SystemColor(int(in & 0xFF), c) || (in & 0x00FFFF00u) != 0)
            return false;
        out = FromQColor(c);
        return true;
    }
    // A value that is not a system colour must have an empty high byte; otherwise it is rejected.
    if (in & 0xFF000000u)
        return false;
    out = in;
    return true;
}

QColor ToQColor(OleColor c)
{
    OleColor plain = 0;
    if (!TranslateColor(c, plain))
        plain = 0;
    // Red comes from the low byte, so 0x00FF0000 gives blue 255 and 0x000000FF gives red 255.
    return QColor(int(plain & 0xFF), int((plain >> 8) & 0xFF), int((plain >> 16) & 0xFF));
}

OleColor FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}
