#pragma once
// A node's text as the renderer draws it, and the size a node takes to fit it.
//
// A text is laid out in lines for the room its node gives it on the device, and kept from one
// paint to the next. Laying it out costs what can show, never the whole text: the lines stop with
// the first below the room, and they are laid out a piece of the text at a time (see laidOut). The
// last line shown ends in "…" only where letters are hidden: what follows a text's last letter,
// its spaces and line breaks, needs no room (see LettersEnd). A text that fits its node at zoom 100
// is drawn as there, to the zoom's scale, where the device's fonts, which do not grow in step with
// the zoom, would cut it.
#include "Font.h"

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextLayout;
class QTextLine;
class CanvasNode;

// The inside of a node's figure: its box less the border's inner half.
QRectF FigureInside(const QRectF& shapeBox, int drawStyle, double penWidth);
// The part of a node's figure its text keeps to: the shape's text area, off the border's inner
// half.
QRectF TextFrame(const QRectF& textBox, const QRectF& shapeBox, int drawStyle, double penWidth);

// Where a node's picture of that size (pixels at zoom 100) goes inside inner (device units: the
// inside of its border) drawn sx and sy device units a twip: where its PicturePos says, no larger
// than inner; just before the text (9), the two placed together as the text is aligned; over the
// whole of inner for AutoSize 1. full measures the text however small its font.
QRectF PictureBox(const CanvasNode& node, const QSize& image, const QRectF& inner, double sx, double sy,
                  const QPaintDevice* device, bool full);
// The box a node takes when its AutoSize asks to fit its picture (2) or its text (3), with its
// top left corner kept; any other node keeps its box. In twips. Fitting its text, the room its
// shape, border and margins leave for the text holds it as drawn at zoom 100, wherever the box
// lies; other zooms and outputs draw it whole in that box too. The text measured is the node's
// own, or the one given (the text it shows, see CanvasNode::ShownText).
QRectF AutoSizedBounds(const CanvasNode& node);
QRectF AutoSizedBounds(const CanvasNode& node, const QString& shown);
// How many characters of lines longer than ten thousand have been laid out to measure them: such a
// line is measured in parts, and a change to it lays out again only the parts it touches.
qint64 LongLineCharactersMeasured();
// How many characters have been laid out to draw node texts.
qint64 CharactersLaidOutToDraw();
// How many of those have been laid out as at zoom 100, to see whether a text fits its node there.
qint64 CharactersLaidOutAtZoom100();
// A text with a line longer than ten thousand characters as laid out at zoom 100 in rows, its long
// lines as the parts they were measured in (see NodeTextLayout.cpp).
struct LongLineRows;

// The texts of the nodes one renderer draws, laid out and kept while they stay the same.
class NodeTextLayout {
public:
    NodeTextLayout();
    ~NodeTextLayout();
    NodeTextLayout(const NodeTextLayout&) = delete;
    NodeTextLayout& operator=(const NodeTextLayout&) = delete;

    // A paint of area (device units) begins; at its end, once the cache is full, the texts it did
    // not draw go.
    void beginPaint(const QRectF& area);
    void endPaint();
    // The node's text inside frame (device units: the inside of its border within its shape's text
    // area, see TextFrame), less the text margins and what the picture takes, in fonts at scaleY
    // (device units a twip down) and the zoom as a factor; full draws every text however small.
    // inside is the inside of its figure's border (see FigureInside), where a text area too short
    // for a line grows.
    void draw(QPainter& p, const CanvasNode& node, const QRectF& frame, const QRectF& inside, const QRectF& picture,
              double scaleY, double factor, bool full);

private:
    // A node's text laid out in lines for a width, a font at a scale and a device's resolution,
    // kept from one paint to the next for as long as they stay the same. Lines stop with the first
    // past the height limit, so that a text far longer than its node is laid out only as far as
    // it can show. They are laid out a piece of the text at a time, each at most a few lines of
    // the narrowest characters long: finding where a line breaks looks no further ahead than its
    // piece, so that a text without spaces costs what its lines hold, not the rest of the text.
    struct TextPiece {
        std::unique_ptr<QTextLayout> layout;
        int lines = 0;     // its lines that are the text's (one more may start the next piece)
        qsizetype end = 0; // where its part ends in the stored text
        bool fromTheRight = false; // some of its characters, or of the line before it, are written from the right
        // Its lines follow the one line before its part, laid out again for what goes before
        // where it is written from the right (see layOut): its lines before the part's.
        int first = 0;
        QTextLine line(int i) const;
    };
    // The last line of a piece, as a text after it goes on from.
    static QString LineBefore(const TextPiece& piece);
    // The text as laid out at zoom 100 on a 96 dpi screen, unwrapped (see LayOutAtZoom100): what a
    // node sized to its text is sized for. It stays the same at every zoom. A text with a long
    // line is laid out in rows instead, its long lines drawn a part at a time as far as the paint
    // reaches.
    struct Zoom100Text {
        QString text;
        ::Font font;
        int horizontal = 0;
        std::unique_ptr<QTextLayout> layout;
        std::shared_ptr<const LongLineRows> rows;
        QSizeF size;
        int letteredLines = 0; // up to the last letter: blank lines and spaces after need no room
        QSizeF lettered;       // of those lines
        double shift = 0;
        bool fromTheRight = false; // some of its characters are written from the right
        QSizeF sizeBefore; // as nodes were sized to their texts before now (see drawWholeText)
        QSizeF fitted;     // of its lines up to the last letter as measured in parts (see AutoSizedBounds)
    };
    struct LaidOutText {
        QString text;
        ::Font font;
        double scale = 0, width = 0, limit = 0, height = 0;
        int dpi = 0, horizontal = 0;
        std::vector<TextPiece> pieces;
        int lineCount = 0;
        // The last line shown ending in an ellipsis, for the line it replaces.
        std::unique_ptr<QTextLayout> elided;
        int elidedLine = -1;
        // The text unwrapped as at zoom 100, for a node sized to it, and wrapped in its node's room
        // there.
        Zoom100Text zoom100;
        std::unique_ptr<LaidOutText> wrapped100;
        QString counted;            // the text whose lines to its last letter are counted
        int linesToLastLetter = 0;
        bool inRows = false; // it has a long line, drawn in rows at zoom 100 (see DrawnInRows)
        quint32 paint = 0; // the last paint that drew it
    };
    // The lines of a text laid out that fit a room when placed at a point, and whether letters
    // follow the last of them.
    struct Shown {
        int lines = 0;
        bool cut = false;
    };
    static Shown shownLines(const LaidOutText& laid, const QPointF& at, const QRectF& room);
    // Draws the lines shown of a text laid out, placed at a point in a room; where not one whole
    // line fits, the first cut off at the room. In a room grown past its text area (figure given)
    // the text keeps within the figure placed at corner, and its first line, the only one shown,
    // keeps its letters where only the ellipsis would fit beside them.
    struct Figure;
    void drawLines(QPainter& p, LaidOutText& laid, const Shown& shown, const QPointF& at, const QRectF& room,
                   const Figure* figure, const QPointF& corner);
    // Whether letters follow a line of a piece of a text laid out.
    static bool lettersAfter(const LaidOutText& laid, const TextPiece& piece, const QTextLine& line);
    // The node's place in the cache of texts laid out.
    LaidOutText& textOf(const CanvasNode& node);
    // Lays text out into t in lines of width for a device, in font at scale, down to limit (see
    // LaidOutText); nothing to do where t holds it so.
    void layOut(LaidOutText& t, QPaintDevice* device, const QString& text, const ::Font& font, double scale,
                double width, double limit, int horizontal);
    // The device font of a text at a scale, and its sizes (m_device).
    void useDeviceFont(QPaintDevice* device, const ::Font& font, double scale);
    // The line of the text that is shown last, cut where it must to end with an ellipsis; null
    // when not even the ellipsis fits. fromTheRight: the layout has characters written from the
    // right.
    const QTextLayout* elidedLine(const QPainter& p, LaidOutText& laid, const QTextLayout& layout, bool fromTheRight,
                                  int line, int number) const;
    // The whole text of a node that holds it at zoom 100, laid out as there and drawn to the
    // zoom's scale into box; false when the node does not hold it there. Only a node sized to its
    // text holds it unwrapped; any other, as it wraps there where wrapped is set.
    // inRows: a node sized to it draws it in rows (see Zoom100Text).
    // lines: how many lines the text breaks itself into up to its last letter (see
    // LinesToLastLetter), which it takes at the least.
    bool drawWholeText(QPainter& p, const CanvasNode& node, LaidOutText& laid, const QRectF& box, int flags,
                       double factor, bool wrapped, bool inRows, int lines);
    // Lines of a size drawn as at zoom 100 into box, to the zoom's scale (factor), those up to the
    // last letter being of the size lettered.
    // lines draws them with the painter set so, what the paint draws being shown in its units.
    void drawScaled(QPainter& p, const QRectF& box, int flags, double factor, const QSizeF& size,
                    const QSizeF& lettered, const std::function<void(QPainter&, const QRectF& shown)>& lines) const;

    // The inside of a node's figure less a gap along its outline, for a text in room (device
    // units) to keep within, and that inside within room; both empty where room lies within it.
    struct FigureKey {
        int shape = 0, orientation = 0;
        QSizeF size;
        double gap = 0;
        QRectF room;
        bool operator==(const FigureKey&) const = default;
    };
    struct Figure {
        FigureKey key;
        QPainterPath within, withinRoom;
    };
    // The figure of a node whose border's inside is inside, at that inside's corner; kept for the
    // last few shapes and sizes.
    const Figure& figureAround(const CanvasNode& node, const QRectF& inside, double gap, const QRectF& room);
    std::vector<Figure> m_figures;

    std::unordered_map<const CanvasNode*, LaidOutText> m_texts;
    LaidOutText m_spareText; // for a text the full cache has no room for
    QRectF m_area;           // what the paint draws (device units)
    quint32 m_paints = 0;
    // A font of a text on a device at a scale, with its line spacing, average character width, and
    // the height and leading of a line laid out in it.
    struct DeviceFontKey {
        ::Font font;
        double scale = 0;
        int dpi = 0;
        bool operator==(const DeviceFontKey&) const = default;
    };
    struct DeviceFontMetrics {
        DeviceFontKey key;
        QFont font;
        double lineSpacing = 0, charWidth = 0;
        double lineHeight = 0, leading = 0, textHeight = 0;
        // The least height of a text of so many lines laid out in it.
        double linesHeight(int lines) const { return (lines - 1) * (lineHeight + leading) + textHeight; }
        // The advances of the characters of the scripts that set each letter as it is, one by one,
        // as far as they have been asked for (see LeastLines).
        std::shared_ptr<std::vector<float>> advances;
    };
    // Those of the last few fonts used: most texts of a slice share one, drawn on the device and
    // measured as at zoom 100.
    const DeviceFontMetrics& fontMetrics(QPaintDevice* device, const ::Font& font, double scale);
    std::vector<DeviceFontMetrics> m_fonts;
    // How many lines a text takes at the least in lines of that width in a font (see
    // NodeTextLayout.cpp).
    static int LeastLines(const DeviceFontMetrics& font, const QString& stored, double width);
    // The room a node of its size gives its text at zoom 100 (see TextRoomAtZoom100), kept for the
    // last few sizes and looks of nodes without a picture.
    QSizeF roomAtZoom100(const CanvasNode& node);
    struct RoomKey {
        int shape = 0, orientation = 0, drawStyle = 0, xMargin = 0, yMargin = 0, autoSize = 0;
        double drawWidth = 0;
        QSizeF size;
        bool operator==(const RoomKey&) const = default;
    };
    std::vector<std::pair<RoomKey, QSizeF>> m_rooms;
    // The font of the text laid out last.
    DeviceFontMetrics m_device;
};
