#include "placement.h"

#include "Units.h"
#include "cRegistry.h"
#include "vocabulary.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
constexpr int Normal = 0;
constexpr int Minimised = 1;
constexpr int Maximised = 2;
// A missing WindowState reads as Maximised. The coordinates, whose default of 2 would be tiny, are
// read only for the normal state.
constexpr int ReadDefault = 2;

cRegistry WindowValue(const QString& name)
{
    cRegistry reg;
    reg.ClassKey = HKEY_CURRENT_USER;
    reg.SectionKey = QStringLiteral("SOFTWARE\\") + sTitle;
    reg.ValueKey = name;
    reg.ValueType = REG_DWORD;
    reg.Default = ReadDefault;
    return reg;
}

int ReadDword(const QString& name)
{
    cRegistry reg = WindowValue(name);
    const QVariant v = reg.Value();
    // A value whose type after the read is neither DWORD form gives the default.
    if (reg.ValueType != REG_DWORD && reg.ValueType != REG_DWORD_BIG_ENDIAN)
        return ReadDefault;
    return v.toInt();
}

void WriteDword(const QString& name, double value)
{
    cRegistry reg = WindowValue(name);
    reg.setValue(qint32(WholeTwips(value)));
}

int ToPixels(int twips) { return int(std::lround(TwipsToPixels(twips))); }

QRect AvailableArea(const QRect& window)
{
    if (QScreen* screen = QGuiApplication::screenAt(window.center()))
        return screen->availableGeometry();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return window;
}
}

// The size is grown to the minimum, then shrunk to the area, and the corner is moved so the window
// fits. For example, 1200 by 800 at (900, 100) in a 1920 by 1040 area moves to x = 720, the
// largest x that still fits.
QRect ClampToArea(const QRect& window, const QRect& available, const QSize& minimum)
{
    const int w = std::min(std::max(window.width(), minimum.width()), available.width());
    const int h = std::min(std::max(window.height(), minimum.height()), available.height());
    const int x = std::clamp(window.x(), available.left(), available.left() + available.width() - w);
    const int y = std::clamp(window.y(), available.top(), available.top() + available.height() - h);
    return QRect(x, y, w, h);
}

void ReadPlacement(QWidget& window)
{
    const int state = ReadDword(QStringLiteral("WindowState"));
    // Only 0 restores a rectangle and only 1 minimises. Every other value, the default among them,
    // maximises.
    if (state == Normal) {
        const QRect stored(ToPixels(ReadDword(QStringLiteral("Left"))), ToPixels(ReadDword(QStringLiteral("Top"))),
                           ToPixels(ReadDword(QStringLiteral("Width"))), ToPixels(ReadDword(QStringLiteral("Height"))));
        const QRect placed = ClampToArea(stored, AvailableArea(stored));
        window.setWindowState(Qt::WindowNoState);
        window.move(placed.topLeft());
        window.resize(placed.size());
    } else if (state == Minimised) {
        window.setWindowState(Qt::WindowMinimized);
    } else {
        window.setWindowState(Qt::WindowMaximized);
    }
}

void WritePlacement(const QWidget& window)
{
    // A minimised window writes nothing, so the last placement that was not minimised stays
    // stored.
    if (window.isMinimized())
        return;
    // A full-screen window is stored as maximised.
    WriteDword(QStringLiteral("WindowState"), window.isMaximized() || window.isFullScreen() ? Maximised : Normal);
    WriteDword(QStringLiteral("Left"), PixelsToTwips(window.x()));
    WriteDword(QStringLiteral("Top"), PixelsToTwips(window.y()));
    WriteDword(QStringLiteral("Height"), PixelsToTwips(window.height()));
    WriteDword(QStringLiteral("Width"), PixelsToTwips(window.width()));
}
