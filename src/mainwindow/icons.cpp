/*
 * Supplies the toolbar, template and program icons. A key is first looked up in the theme-name
 * table and returned as the theme's icon. Otherwise it is looked up among the drawing functions,
 * which DrawnIcon renders at several sizes on a 22-unit grid. The two tables share no key, and
 * between them they cover all 33 keys of ToolbarImageKeys. UseIconTheme sets the search folders
 * and theme names that QIcon::fromTheme then uses, so it has to run before the first lookup, as
 * the frmPics constructor does.
 */
#include "icons.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>
#include <QtMath>

#include <cmath>

namespace {
// Drawing coordinates lie in 0 to 22. Half-unit positions such as 3.5 put a one-pixel line on
// pixel centres at the 22-pixel size, where the scale is 1.
constexpr double Grid = 22.0;

// The theme's names of the standard actions; the keys not here are drawn below.
const QHash<QString, QString>& ThemeNames()
{
    static const QHash<QString, QString> names{
        {QStringLiteral("ITALIC"), QStringLiteral("format-text-italic")},
        {QStringLiteral("BOLD"), QStringLiteral("format-text-bold")},
        {QStringLiteral("CENTER"), QStringLiteral("format-justify-center")},
        {QStringLiteral("COPY"), QStringLiteral("edit-copy")},
        {QStringLiteral("CUT"), QStringLiteral("edit-cut")},
        {QStringLiteral("DELETE"), QStringLiteral("edit-delete")},
        {QStringLiteral("PREVIEW"), QStringLiteral("document-print-preview")},
        {QStringLiteral("HELP"), QStringLiteral("help-contents")},
        {QStringLiteral("JUSTIFY"), QStringLiteral("format-justify-fill")},
        {QStringLiteral("LEFT"), QStringLiteral("format-justify-left")},
        {QStringLiteral("NEW"), QStringLiteral("document-new")},
        {QStringLiteral("OPEN"), QStringLiteral("document-open")},
        {QStringLiteral("ASC"), QStringLiteral("view-sort-ascending")},
        {QStringLiteral("DESC"), QStringLiteral("view-sort-descending")},
        {QStringLiteral("BULLETS"), QStringLiteral("format-list-unordered")},
        {QStringLiteral("NUMBER"), QStringLiteral("format-list-ordered")},
        {QStringLiteral("PASTE"), QStringLiteral("edit-paste")},
        {QStringLiteral("PRINT"), QStringLiteral("document-print")},
        {QStringLiteral("REDO"), QStringLiteral("edit-redo")},
        {QStringLiteral("RIGHT"), QStringLiteral("format-justify-right")},
        {QStringLiteral("SAVE"), QStringLiteral("document-save")},
        {QStringLiteral("SPELL"), QStringLiteral("tools-check-spelling")},
        {QStringLiteral("ULINE"), QStringLiteral("format-text-underline")},
        {QStringLiteral("UNDO"), QStringLiteral("edit-undo")},
    };
    return names;
}

void Line(QPainter& p, double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }

// A solid arrow head with its tip at (x, y), pointing left (-1) or right (1).
void ArrowHead(QPainter& p, double x, double y, int direction)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(IconInk::Outline);
    p.drawPolygon(QPolygonF{{x, y}, {x - direction * 4.0, y - 4}, {x - direction * 4.0, y + 4}});
    p.restore();
}

// A new node of a shape: a box and an ellipse on top of it.
void DrawShapes(QPainter& p)
{
    // The box is drawn first, so the ellipse overlaps it.
    p.setBrush(IconInk::Paper);
    p.drawRect(QRectF(3.5, 8.5, 10, 10));
    p.setBrush(IconInk::Accent);
    p.drawEllipse(QRectF(9.5, 3.5, 9, 9));
}

// A page of text in two columns.
void DrawColumns(QPainter& p)
{
    // There are five rows, each with a left column from 3 to 10 and a right one from 12 to 19,
    // leaving a 2-unit gutter.
    for (double y : {4.5, 7.5, 10.5, 13.5, 16.5}) {
        Line(p, 3, y, 10, y);
        Line(p, 12, y, 19, y);
    }
}

// The pages stacked: the front one blue or the back one.
void DrawStack(QPainter& p, bool frontHighlighted)
{
    // The back page is drawn first, so the front one covers the overlap. The flag only decides
    // which page takes the accent.
    const QRectF back(3.5, 3.5, 10, 10);
    const QRectF front(8.5, 8.5, 10, 10);
    p.setBrush(frontHighlighted ? IconInk::Paper : IconInk::Accent);
    p.drawRect(back);
    p.setBrush(frontHighlighted ? IconInk::Accent : IconInk::Paper);
    p.drawRect(front);
}

// A node box showing its text and, below it in blue, its second text.
void DrawBothTexts(QPainter& p)
{
    p.drawRoundedRect(QRectF(2.5, 4.5, 17, 13), 2, 2);
    Line(p, 5, 8.5, 17, 8.5);
    // The pen keeps its width and changes only its colour, so both strokes are equally thick.
    p.setPen(QPen(IconInk::AccentDark, p.pen().widthF()));
    Line(p, 5, 13.5, 14, 13.5);
}

// A month node between two arrows, pointing away from it or at it.
void DrawStretch(QPainter& p, bool outwards)
{
    // Outwards, a 7-unit-wide box has arrow tips at x = 1 and 21 pointing away. Inwards, a 3-unit
    // box from 9.5 to 12.5 has tips at 8 and 14 pointing at it.
    if (outwards) {
        p.drawRect(QRectF(7.5, 5.5, 7, 11));
        ArrowHead(p, 1, 11, -1);
        ArrowHead(p, 21, 11, 1);
    } else {
        p.drawRect(QRectF(9.5, 5.5, 3, 11));
        ArrowHead(p, 8, 11, 1);
        ArrowHead(p, 14, 11, -1);
    }
}

// A paper clip: one wire, three bends.
void DrawPaperClip(QPainter& p)
{
    // Each arc starts exactly where the previous straight line ends, so arcTo adds no joining
    // segment. Each arc's width equals the horizontal step it makes: 12.5 to 9.5 is 3, 9.5 to 15.5
    // is 6, and 15.5 to 6.5 is 9.
    QPainterPath clip;
    clip.moveTo(12.5, 7);
    clip.lineTo(12.5, 14);
    clip.arcTo(QRectF(9.5, 12.5, 3, 3), 0, -180);
    clip.lineTo(9.5, 5);
    clip.arcTo(QRectF(9.5, 2, 6, 6), 180, -180);
    clip.lineTo(15.5, 16);
    clip.arcTo(QRectF(6.5, 11.5, 9, 9), 0, -180);
    clip.lineTo(6.5, 8);
    p.drawPath(clip);
}

// A sheet of properties: a title bar and rows of names and values.
void DrawProperties(QPainter& p)
{
    p.setBrush(IconInk::Paper);
    p.drawRect(QRectF(3.5, 3.5, 15, 15));
    // The title bar is filled inside the outline, from 4 to 18, so the border stays visible around
    // it.
    p.fillRect(QRectF(4, 4, 14, 3), IconInk::Accent);
    for (double y : {9.5, 12.5, 15.5}) {
        Line(p, 6, y, 9, y);
        Line(p, 11, y, 16, y);
    }
}

// A canvas page with a folded corner holding two boxes joined by a line.
void DrawFlatTemplate(QPainter& p)
{
    // The page outline cuts its top right corner from (14.5, 1.5) to (18.5, 5.5), and the polyline
    // below draws the fold.
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(14.5, 1.5);
    page.lineTo(18.5, 5.5);
    page.lineTo(18.5, 20.5);
    page.lineTo(3.5, 20.5);
    page.closeSubpath();
    p.setBrush(IconInk::Paper);
    p.drawPath(page);
    p.drawPolyline(QPolygonF{{14.5, 1.5}, {14.5, 5.5}, {18.5, 5.5}});
    // The link is drawn before the boxes, and its ends lie inside them, so the boxes cover the
    // ends.
    Line(p, 9, 8.5, 11, 15);
    p.setBrush(IconInk::Accent);
    p.drawRect(QRectF(5.5, 5.5, 6, 4));
    p.setBrush(IconInk::Paper);
    p.drawRect(QRectF(8.5, 14.5, 7, 4));
}

// The program: three nodes joined on a blue tile.
void DrawProgram(QPainter& p)
{
    // The base pen width is kept before the pen is switched off for the tile. The links then use
    // 1.5 times that width with round caps.
    const double w = p.pen().widthF();
    QLinearGradient tile(0, 1, 0, 21);
    tile.setColorAt(0, IconInk::Accent);
    tile.setColorAt(1, IconInk::AccentDark);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, 20, 20), 4, 4);
    p.setPen(QPen(IconInk::Paper, w * 1.5, Qt::SolidLine, Qt::RoundCap));
    Line(p, 7, 7, 15, 11);
    Line(p, 7, 7, 8, 16);
    Line(p, 15, 11, 8, 16);
    // The nodes are drawn after the links, so each link ends beneath a node.
    p.setPen(QPen(IconInk::Outline, w));
    p.setBrush(IconInk::Paper);
    p.drawEllipse(QPointF(7, 7), 3, 3);
    p.drawRoundedRect(QRectF(12, 8.5, 6, 5), 1, 1);
    p.drawRect(QRectF(5.5, 14, 5, 4));
}

const QHash<QString, IconDrawing>& Drawings()
{
    static const QHash<QString, IconDrawing> drawings{
        {QStringLiteral("NEWE"), DrawShapes},
        {QStringLiteral("COLUMNS"), DrawColumns},
        {QStringLiteral("ATTACH"), DrawPaperClip},
        {QStringLiteral("PROPS"), DrawProperties},
        {QStringLiteral("FRONT"), [](QPainter& p) { DrawStack(p, true); }},
        {QStringLiteral("BACK"), [](QPainter& p) { DrawStack(p, false); }},
        {QStringLiteral("DISPLAY"), DrawBothTexts},
        {QStringLiteral("EXPAND"), [](QPainter& p) { DrawStretch(p, true); }},
        {QStringLiteral("COMPRESS"), [](QPainter& p) { DrawStretch(p, false); }},
    };
    return drawings;
}
}

void UseIconTheme()
{
    // Platforms without a desktop (offscreen, minimal) search no system folder for themes.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList system = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory);
    for (const QString& folder : system)
        if (!paths.contains(folder))
            paths << folder;
    QIcon::setThemeSearchPaths(paths);

    const QString breeze = QStringLiteral("breeze");
    const QString named = QIcon::themeName();
    // An empty theme name, or hicolor, is replaced by Breeze. A theme the desktop names otherwise
    // is left as it is.
    if (named.isEmpty() || named == QLatin1String("hicolor"))
        QIcon::setThemeName(breeze);
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(breeze);
}

const QStringList& ToolbarImageKeys()
{
    static const QStringList keys{
        QStringLiteral("ITALIC"), QStringLiteral("BOLD"),    QStringLiteral("CENTER"),   QStringLiteral("COLUMNS"),
        QStringLiteral("COPY"),   QStringLiteral("CUT"),     QStringLiteral("DELETE"),   QStringLiteral("PREVIEW"),
        QStringLiteral("HELP"),   QStringLiteral("ATTACH"),  QStringLiteral("JUSTIFY"),  QStringLiteral("LEFT"),
        QStringLiteral("NEW"),    QStringLiteral("NEWE"),    QStringLiteral("OPEN"),     QStringLiteral("ASC"),
        QStringLiteral("DESC"),   QStringLiteral("BULLETS"), QStringLiteral("NUMBER"),   QStringLiteral("PASTE"),
        QStringLiteral("PRINT"),  QStringLiteral("PROPS"),   QStringLiteral("REDO"),     QStringLiteral("RIGHT"),
        QStringLiteral("SAVE"),   QStringLiteral("SPELL"),   QStringLiteral("ULINE"),    QStringLiteral("UNDO"),
        QStringLiteral("BACK"),   QStringLiteral("FRONT"),   QStringLiteral("DISPLAY"),  QStringLiteral("EXPAND"),
        QStringLiteral("COMPRESS"),
    };
    return keys;
}

QIcon ToolbarImage(const QString& key)
{
    // A key in the theme table returns the theme's icon and is never drawn, even when no theme
    // folder has that name.
    if (const auto theme = ThemeNames().constFind(key); theme != ThemeNames().constEnd())
        return QIcon::fromTheme(*theme);
    if (const auto drawing = Drawings().constFind(key); drawing != Drawings().constEnd())
        return DrawnIcon(*drawing);
    return QIcon();
}

// The window icon also gets the large sizes up to 256.
QIcon ProgramIcon() { return DrawnIcon(DrawProgram, {16, 22, 32, 48, 64, 128, 256}); }

QIcon FlatTemplateIcon() { return DrawnIcon(DrawFlatTemplate); }

// An empty size list gives a null icon.
QIcon DrawnIcon(const IconDrawing& draw, const QList<int>& sizes)
{
    QIcon icon;
    for (int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen width is rounded to whole device pixels and then divided back into grid units.
        // At 16: scale 0.727 gives 1 pixel, a pen 1.375 units wide. At 22: 1 pixel, 1 unit. At 64:
        // scale 2.909 gives 3 pixels, about 1.03 units.
        const double scale = size / Grid;
        p.scale(scale, scale);
        // One device pixel up to the grid's own size, then thicker in step with the picture.
        const double pixels = std::max(1.0, std::round(scale));
        p.setPen(QPen(IconInk::Outline, pixels / scale, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        draw(p);
        // The painter is ended before the image is read, so all painting is finished first.
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
