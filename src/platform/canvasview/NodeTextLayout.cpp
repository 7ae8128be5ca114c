#include "NodeTextLayout.h"

#include "CanvasNode.h"
#include "NodeShapes.h"
#include "RenderMetrics.h"
#include "Units.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

struct LongLineRows {
    // Lines of the text laid out together, or one long line as its parts, placed below the rows
    // before it at y, aligned across no width at all.
    struct Row {
        double y = 0;
        qsizetype start = 0; // in the text as laid out
        std::unique_ptr<QTextLayout> lines;
        // A long line: where each of its parts ends in the text, and how far across from the
        // line's start each begins; where the line starts across, its ascent and its height.
        std::vector<qsizetype> ends;
        std::vector<double> xs;
        double left = 0, ascent = 0, height = 0;
    };
    QString text; // as laid out
    QFont font;
    std::vector<Row> rows;
    double shift = 0; // where they are drawn from, so that the widest starts at 0
};

namespace {

// How many texts a renderer keeps laid out: more than a screen shows readably.
constexpr size_t MaxCachedTexts = 4096;
qint64 LaidOutToDraw = 0, LaidOutAtZoom100 = 0;

// A layout of a text to be drawn: it keeps its characters as shaped while laying them out, which
// drawing would otherwise do once more.
std::unique_ptr<QTextLayout> TextLayout(const QString& text, const QFont& font, QPaintDevice* device)
{
    LaidOutToDraw += text.size();
    auto layout = std::make_unique<QTextLayout>(text, font, device);
    layout->setCacheEnabled(true);
    return layout;
}

// Lays the text out in lines of that width, each placed below the one before as a painter's
// drawText places them: a line breaks between words, and inside a word only where the word alone
// is wider than the line; unwrapped, only where the text breaks it. The lines stop with the first
// whose text reaches below limit: no line after it can be shown. Returns the height of the lines
// laid out.
double LayOutText(QTextLayout& layout, double width, Qt::Alignment horizontal,
                  double limit = std::numeric_limits<double>::infinity(), bool wrap = true)
{
    QTextOption option(horizontal);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (line.lineNumber() > 0)
            height += line.leading();
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (line.naturalTextRect().bottom() > limit)
            break;
    }
    layout.endLayout();
    return height;
}

// How many characters a line of that width holds at most, in a font of that average character
// width: characters a quarter of the average width, and two more.
qsizetype MostPerLine(double width, double averageCharWidth)
{
    return qsizetype(std::min(width / std::max(0.25, averageCharWidth / 4) + 2, 1e9));
}

// How much of a text a room can show at most, in a font of that line spacing and average character
// width: lines of characters a quarter of the average width, and two lines more. A text far longer
// than its node is laid out and measured no further than that.
qsizetype ShownLength(double lineSpacing, double averageCharWidth, const QSizeF& room)
{
    const double lines = std::max(0.0, room.height()) / std::max(1.0, lineSpacing) + 2;
    return qsizetype(std::min(lines * double(MostPerLine(room.width(), averageCharWidth)), 1e9));
}

// The part of the stored text from start that is count characters long, less half of a character
// cut in two and with the whole of a CR LF at its end: its lines break as the whole text's do.
QString TextPart(const QString& text, qsizetype start, qsizetype count)
{
    qsizetype end = start + std::min(count, text.size() - start);
    if (end > start && end < text.size()) {
        if (text[end - 1].isHighSurrogate())
            --end;
        else if (text[end - 1] == QLatin1Char('\r') && text[end] == QLatin1Char('\n'))
            ++end;
    }
    return text.mid(start, end - start);
}

// The room of a node's text less what its picture (device units, null for none) takes: the text
// keeps clear of a picture at its side, above or below it.
QRectF TextBesidePicture(const CanvasNode& node, const QRectF& room, const QRectF& picture, double factor)
{
    if (picture.isNull())
        return room;
    const double padding = TextPaddingPx * factor;
    const int pos = node.PicturePos(), h = pos / 3, v = pos % 3;
    QRectF box = room;
    if (pos == 9 || h == 0)
        box.setLeft(std::max(box.left(), picture.right() + padding));
    else if (h == 1)
        box.setRight(std::min(box.right(), picture.left() - padding));
    else if (v == 0)
        box.setTop(std::max(box.top(), picture.bottom() + padding));
    else if (v == 2)
        box.setBottom(std::min(box.bottom(), picture.top() - padding));
    return box;
}

// Where the text's letters end: what follows its last letter, its spaces and line breaks, needs no
// room in its node. A text counts as cut only where letters are left out, and a text drawn as at
// zoom 100 draws its lines up to its last letter and is placed as far as its box has room for the
// rest. 0 for a text without letters.
qsizetype LettersEnd(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return end;
}

// Whether a character of a stored text ends a line, as the layout breaks lines (see TextForLayout).
bool BreaksLine(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// How many lines a stored text breaks itself into up to its last letter (0 without letters): a
// CR LF ends one line.
int LinesToLastLetter(const QString& stored)
{
    const qsizetype last = LettersEnd(stored);
    if (last == 0)
        return 0;
    int lines = 1;
    for (qsizetype i = 0; i < last; ++i)
        if (BreaksLine(stored[i]) && !(stored[i] == QLatin1Char('\r') && stored[i + 1] == QLatin1Char('\n')))
            ++lines;
    return lines;
}

// Whether any character of the text is written from the right, or may be placed so.
bool WrittenFromTheRight(QStringView text)
{
    // None of those comes before Hebrew.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        if (c.unicode() < 0x590)
            return false;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            return false;
        }
    });
}

// A line's text as laid out, ending in a line break: what a text laid out after it goes on from.
QString LineText(const QTextLayout& layout, int line)
{
    const QTextLine l = layout.lineAt(line);
    QString text = layout.text().mid(l.textStart(), l.textLength());
    if (!text.endsWith(QChar::LineSeparator))
        text += QChar::LineSeparator;
    return text;
}

// The last line of a layout.
QTextLine LastLine(const QTextLayout& layout)
{
    return layout.lineAt(layout.lineCount() - 1);
}

// Whether a line placed at at lies within room. Across, its advance counts where its ink reaches
// further: the last letter of a line set flush right may hang a little past the line's end.
bool LineFits(const QTextLine& line, const QPointF& at, const QRectF& room)
{
    const QRectF r = line.naturalTextRect().translated(at);
    const double right = std::min(r.right(), r.left() + line.horizontalAdvance());
    return r.left() >= room.left() && right <= room.right() && r.top() >= room.top() && r.bottom() <= room.bottom();
}

// The text as laid out: line breaks as such, never paragraphs.
QString TextForLayout(const QString& stored)
{
    return DisplayText(stored).replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// Where the character at index of a stored part of a text as laid out (TextForLayout) lies in the
// stored part: a CR LF is one character laid out.
qsizetype StoredIndex(const QString& stored, qsizetype index)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < index && at < stored.size(); ++i)
        at += stored[at] == QLatin1Char('\r') && at + 1 < stored.size() && stored[at + 1] == QLatin1Char('\n') ? 2 : 1;
    return at;
}

int TextFlags(int alignment)
{
    if (alignment < 0 || alignment > 8)
        alignment = 7;
    static const int horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    static const int vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[alignment / 3] | vertical[alignment % 3];
}

// The room of a node's text in its frame: less its text margins and padding, which grow with the
// zoom.
QRectF TextRoom(const CanvasNode& node, const QRectF& frame, double factor)
{
    const double mx = (std::clamp(node.xTextMargin(), 0, 1000) + NodeTextPaddingPx) * factor;
    const double my = (std::clamp(node.yTextMargin(), 0, 1000) + NodeTextPaddingPx) * factor;
    return frame.adjusted(mx, my, -mx, -my);
}

// A device whose fonts take their sizes as on a screen of 96 dpi.
QPaintDevice* Screen96()
{
    static QImage image(1, 1, QImage::Format_RGB32);
    return &image;
}

// Where a picture of size goes inside box for a PicturePos of 0 to 8.
QRectF PlaceIn(const QRectF& box, const QSizeF& size, int pos)
{
    const int h = pos / 3, v = pos % 3;
    const double x = h == 0 ? box.left() : h == 1 ? box.right() - size.width() : box.center().x() - size.width() / 2;
    const double y = v == 0 ? box.top() : v == 2 ? box.bottom() - size.height() : box.center().y() - size.height() / 2;
    return QRectF(QPointF(x, y), size);
}

// The room a node of that size (twips) gives its text at zoom 100 wherever it lies: as a box a
// pixel smaller does, for what rounding its edges to whole pixels may take; less what its picture
// takes there.
QSizeF TextRoomAtZoom100(const CanvasNode& node, const QSizeF& size)
{
    const double pen = DevicePenWidth(node.DrawWidth(), 1);
    const int drawStyle = node.DrawStyle();
    const QRectF box(0, 0, std::max(0.0, size.width() / TwipsPerPixel - 1), std::max(0.0, size.height() / TwipsPerPixel - 1));
    const QRectF shapeBox = ShapeBox(CrispBox(box, drawStyle, pen), drawStyle, pen);
    const QRectF textBox = MakeNodeShape(node.Shape(), node.ShapeOrientation(), shapeBox).textBox;
    const QRectF room = TextRoom(node, TextFrame(textBox, shapeBox, drawStyle, pen), 1);
    if (node.AutoSize() == 1)
        return room.size();
    const QImage image = node.Picture().image();
    const QRectF inner = box.adjusted(pen, pen, -pen, -pen);
    if (image.isNull() || inner.width() < 1 || inner.height() < 1)
        return room.size();
    const double scale = 1 / TwipsPerPixel;
    return TextBesidePicture(node, room, PictureBox(node, image.size(), inner, scale, scale, Screen96(), true), 1).size();
}

// Draws a line of layout at a point as QTextLine::draw does, as far across as shown (the painter's
// units) reaches.
void DrawAcross(QPainter& p, const QTextLayout& layout, bool fromTheRight, const QTextLine& line, const QPointF& at,
                const QRectF& shown)
{
    // A line far wider than what the paint draws (the margin a few characters wide) draws only the
    // characters across it, laid out on their own where the line places them; a text with
    // characters written from the right draws its lines whole.
    const double margin = 2 * line.height();
    if (line.naturalTextWidth() <= shown.width() + 4 * margin || fromTheRight) {
        line.draw(&p, at);
        return;
    }
    const QRectF r = line.naturalTextRect().translated(at);
    if (r.right() < shown.left() || r.left() > shown.right())
        return;
    const QString& text = layout.text();
    const int start = line.textStart(), end = start + line.textLength();
    int from = std::max(start, line.xToCursor(shown.left() - margin - at.x()));
    int to = std::min(end, line.xToCursor(shown.right() + margin - at.x()));
    from = std::max(start, layout.previousCursorPosition(from));
    to = std::min(end, layout.nextCursorPosition(to));
    if (to <= from)
        return;
    const auto part = TextLayout(text.mid(from, to - from), layout.font(), p.device());
    LayOutText(*part, 0, Qt::AlignLeft, std::numeric_limits<double>::infinity(), false);
    const QTextLine partLine = part->lineAt(0);
    part->draw(&p, at + QPointF(line.cursorToX(from), line.y() + line.ascent() - partLine.ascent()));
}

// The text as drawn at zoom 100 on a screen of 96 dpi, unwrapped: a line for each of its lines,
// each set as aligned across the widest when drawn from shift. Its size into size; null when
// nothing of it is drawn.
std::unique_ptr<QTextLayout> LayOutAtZoom100(const QString& stored, const ::Font& font, int horizontal, QSizeF& size,
                                             double& shift)
{
    size = QSizeF();
    shift = 0;
    QFont device;
    if (!DeviceFont(font, 1 / TwipsPerPixel, Screen96(), true, device))
        return nullptr;
    auto layout = TextLayout(TextForLayout(stored), device, Screen96());
    // Aligned across no width at all, the widest line starts furthest to the left.
    const double height = LayOutText(*layout, 0, Qt::Alignment(horizontal), std::numeric_limits<double>::infinity(), false);
    double width = 0, left = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        width = std::max(width, line.naturalTextWidth());
        left = std::min(left, line.naturalTextRect().left());
    }
    size = QSizeF(width, height);
    shift = -left;
    return layout;
}

// A line of a text laid out at zoom 100 longer than this is measured in parts (see
// LongLineMeasures), and a part is cut this long at most, between words where there are any.
constexpr qsizetype LongLine = 10000;
constexpr qsizetype LinePartLength = 1000;
// How many long lines are kept measured: those of the texts a user works on.
constexpr size_t MostMeasuredLines = 32;

// A line laid out on its own, unwrapped, in a font on a screen of 96 dpi.
struct LineMeasure {
    double advance = 0, ascent = 0, descent = 0, leading = 0;
    // Its height as a line of a layout takes it: in whole pixels.
    double height() const { return std::ceil(ascent + descent); }
};

LineMeasure MeasureLine(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font, Screen96());
    LayOutText(layout, 0, Qt::AlignLeft, std::numeric_limits<double>::infinity(), false);
    const QTextLine line = layout.lineAt(0);
    return {line.horizontalAdvance(), line.ascent(), line.descent(), line.leading()};
}

qint64 MeasuredInParts = 0;

// Long lines measured at zoom 100 as the sum of their parts, each laid out on its own: the width
// of the letters, the height of the tallest, as one layout of the whole line gives them, less the
// kerning at the joins (a part ends after a space where it can). The parts of the lines measured
// last are kept, so that a line changed in one place is measured again only there: the parts
// before and after the change are taken as they were where their texts are the same.
class LongLineMeasures {
public:
    // The parts' ends and where each begins across into row, the line starting at start in the
    // text.
    LineMeasure measure(QStringView line, const QFont& font, LongLineRows::Row* row = nullptr, qsizetype start = 0)
    {
        std::vector<Part> parts;
        qsizetype from = 0, to = line.size();
        std::vector<Part> tail;
        Line* kept = closest(line, font);
        if (kept) {
            for (const Part& part : kept->parts) {
                if (part.end > line.size() || Hash(line.mid(from, part.end - from)) != part.hash)
                    break;
                parts.push_back(part);
                from = part.end;
            }
            const qsizetype shift = line.size() - kept->size;
            for (size_t i = kept->parts.size(); i-- > 0;) {
                const qsizetype start = (i > 0 ? kept->parts[i - 1].end : 0) + shift;
                const qsizetype end = kept->parts[i].end + shift;
                if (start < from || start >= to || Hash(line.mid(start, end - start)) != kept->parts[i].hash)
                    break;
                tail.push_back({end, kept->parts[i].hash, kept->parts[i].measure});
                to = start;
            }
            std::reverse(tail.begin(), tail.end());
        }
        while (from < to) {
            const qsizetype end = to - from <= LinePartLength ? to : PartEnd(line, from);
            const QStringView text = line.mid(from, end - from);
            parts.push_back({end, Hash(text), MeasureLine(text.toString(), font)});
            MeasuredInParts += text.size();
            from = end;
        }
        parts.insert(parts.end(), tail.begin(), tail.end());
        LineMeasure sum;
        for (const Part& part : parts) {
            if (row) {
                row->ends.push_back(start + part.end);
                row->xs.push_back(sum.advance);
            }
            sum.advance += part.measure.advance;
            sum.ascent = std::max(sum.ascent, part.measure.ascent);
            sum.descent = std::max(sum.descent, part.measure.descent);
            sum.leading = std::max(sum.leading, part.measure.leading);
        }
        // It takes the place of the line it was measured from: most often the same text before a change.
        Line measured{font, line.size(), std::move(parts), ++m_uses};
        if (kept)
            *kept = std::move(measured);
        else
            keep(std::move(measured));
        return sum;
    }

private:
    struct Part {
        qsizetype end = 0; // in the line
        size_t hash = 0;
        LineMeasure measure;
    };
    struct Line {
        QFont font;
        qsizetype size = 0;
        std::vector<Part> parts;
        quint64 used = 0;
    };
    static size_t Hash(QStringView text) { return qHash(text); }
    // Where a part from start ends: after the last space of its second half, or else between two
    // characters.
    static qsizetype PartEnd(QStringView line, qsizetype start)
    {
        qsizetype end = start + LinePartLength;
        for (qsizetype i = end; i > start + LinePartLength / 2; --i)
            if (line[i - 1] == QLatin1Char(' '))
                return i;
        while (end > start + 1 && (line[end].isLowSurrogate() || line[end].isMark()))
            --end;
        return end;
    }
    // The kept line in that font whose first or last part this line begins or ends with.
    Line* closest(QStringView line, const QFont& font)
    {
        Line* best = nullptr;
        for (Line& kept : m_lines) {
            if (kept.font != font || kept.parts.empty())
                continue;
            const qsizetype firstEnd = kept.parts.front().end;
            const qsizetype lastStart = kept.parts.size() > 1 ? kept.parts[kept.parts.size() - 2].end : 0;
            const qsizetype lastLength = kept.size - lastStart;
            const bool begins = firstEnd <= line.size() && Hash(line.left(firstEnd)) == kept.parts.front().hash;
            const bool ends = lastLength <= line.size() && Hash(line.right(lastLength)) == kept.parts.back().hash;
            if ((begins || ends) && (!best || kept.used > best->used))
                best = &kept;
        }
        return best;
    }
    void keep(Line line)
    {
        if (m_lines.size() >= MostMeasuredLines)
            m_lines.erase(std::min_element(m_lines.begin(), m_lines.end(),
                                           [](const Line& a, const Line& b) { return a.used < b.used; }));
        m_lines.push_back(std::move(line));
    }
    std::vector<Line> m_lines;
    quint64 m_uses = 0;
};

// Whether a stored text is drawn at zoom 100 in rows (see LongLinesAtZoom100): one with a long
// line, but none with a tab (as where it is measured), nor characters written from the right,
// which are placed as the whole text orders them.
bool DrawnInRows(QStringView stored)
{
    if (stored.size() <= LongLine)
        return false;
    bool longLine = false, tab = false;
    qsizetype run = 0;
    for (const QChar c : stored) {
        if (BreaksLine(c)) {
            run = 0;
            tab = false;
            continue;
        }
        tab = tab || c == QLatin1Char('\t');
        if (++run > LongLine) {
            if (tab)
                return false;
            longLine = true;
        }
    }
    return longLine && !WrittenFromTheRight(stored);
}

// The size of a text as LayOutAtZoom100 lays it out, and that of its lines up to its last letter,
// where one of its lines is long: its long lines are measured in parts (the letters of each, the
// spaces after them taking no width), the lines between them laid out together as before. False
// for a text without a long line, or with a tab in one (where the tab goes depends on what is
// before it). rows, where given, takes the text laid out so, aligned as horizontal says, to be
// drawn (see DrawRows).
bool LongLinesAtZoom100(const QString& stored, const ::Font& textFont, QSizeF& size, QSizeF& lettered,
                        LongLineRows* rows = nullptr, int horizontal = Qt::AlignLeft)
{
    qsizetype longest = 0, run = 0;
    for (const QChar c : stored) {
        run = BreaksLine(c) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    QFont font;
    if (longest <= LongLine || !DeviceFont(textFont, 1 / TwipsPerPixel, Screen96(), true, font))
        return false;
    static LongLineMeasures measures;
    const QString laidOut = TextForLayout(stored);
    auto breaks = [](QChar c) { return c == QChar::LineSeparator || c == QChar::ParagraphSeparator; };
    std::vector<std::pair<qsizetype, qsizetype>> lines; // start and end of each
    bool longLine = false;
    for (qsizetype start = 0;;) {
        qsizetype end = start;
        while (end < laidOut.size() && !breaks(laidOut[end]))
            ++end;
        if (end - start > LongLine) {
            if (QStringView(laidOut).mid(start, end - start).contains(QLatin1Char('\t')))
                return false;
            longLine = true;
        }
        lines.emplace_back(start, end);
        if (end == laidOut.size())
            break;
        start = end + 1;
    }
    if (!longLine)
        return false;
    const qsizetype letters = LettersEnd(laidOut);
    lettered = QSizeF();
    double width = 0, height = 0, left = 0;
    bool first = true;
    // A line placed below those before it, at the top it returns.
    auto add = [&](double lineWidth, double lineHeight, double leading, qsizetype start) {
        if (!first)
            height += leading;
        first = false;
        const double top = height;
        height += lineHeight;
        width = std::max(width, lineWidth);
        if (start < letters)
            lettered = QSizeF(width, height);
        return top;
    };
    for (size_t i = 0; i < lines.size();) {
        const auto [start, end] = lines[i];
        if (end - start > LongLine) {
            qsizetype last = end;
            while (last > start && laidOut[last - 1] == QLatin1Char(' '))
                --last;
            LongLineRows::Row row;
            LineMeasure line = measures.measure(QStringView(laidOut).mid(start, last - start), font, rows ? &row : nullptr, start);
            if (last < end) {
                // The spaces after the letters take their height, and their width only at the
                // text's end (a layout leaves those before a line break out of a line's width).
                const qsizetype some = std::min<qsizetype>(end - last, 64);
                QTextLayout probe(laidOut.mid(last, some + (end < laidOut.size() ? 1 : 0)), font, Screen96());
                LayOutText(probe, 0, Qt::AlignLeft, std::numeric_limits<double>::infinity(), false);
                line.advance += probe.lineAt(0).naturalTextWidth() * double(end - last) / double(some);
                const LineMeasure spaces = MeasureLine(laidOut.mid(last, some), font);
                line.ascent = std::max(line.ascent, spaces.ascent);
                line.descent = std::max(line.descent, spaces.descent);
                line.leading = std::max(line.leading, spaces.leading);
            }
            row.y = add(line.advance, line.height(), line.leading, start);
            if (rows) {
                row.start = start;
                row.ascent = line.ascent;
                row.height = line.height();
                row.left = horizontal & Qt::AlignRight ? -line.advance : horizontal & Qt::AlignHCenter ? -line.advance / 2 : 0;
                left = std::min(left, row.left);
                rows->rows.push_back(std::move(row));
            }
            ++i;
            continue;
        }
        // The short lines up to the next long one, laid out together.
        size_t next = i;
        while (next < lines.size() && lines[next].second - lines[next].first <= LongLine)
            ++next;
        const qsizetype runEnd = lines[next - 1].second;
        const QString runText = laidOut.mid(start, runEnd - start);
        auto run = rows ? TextLayout(runText, font, Screen96()) : std::make_unique<QTextLayout>(runText, font, Screen96());
        LayOutText(*run, 0, Qt::Alignment(horizontal), std::numeric_limits<double>::infinity(), false);
        double top = 0;
        for (int l = 0; l < run->lineCount(); ++l) {
            const QTextLine line = run->lineAt(l);
            const double y = add(line.naturalTextWidth(), line.height(), line.leading(), start + line.textStart());
            if (l == 0)
                top = y;
            left = std::min(left, line.naturalTextRect().left());
        }
        if (rows) {
            LongLineRows::Row row;
            row.y = top;
            row.start = start;
            row.lines = std::move(run);
            rows->rows.push_back(std::move(row));
        }
        i = next;
    }
    size = QSizeF(width, height);
    if (rows) {
        rows->text = laidOut;
        rows->font = font;
        rows->shift = -left;
    }
    return true;
}

// Draws the rows of a text (see LongLinesAtZoom100) up to its last letter, as far as shown reaches
// (the margin a few characters wide): a long line draws the parts it was measured in that come
// into it, each laid out on its own where the sum of the parts before it places it.
void DrawRows(QPainter& p, const LongLineRows& rows, const QRectF& shown)
{
    const qsizetype letters = LettersEnd(rows.text);
    for (const LongLineRows::Row& row : rows.rows) {
        if (row.start >= letters)
            break;
        if (row.lines) {
            for (int i = 0; i < row.lines->lineCount(); ++i) {
                const QTextLine line = row.lines->lineAt(i);
                if (row.start + line.textStart() >= letters)
                    break;
                DrawAcross(p, *row.lines, false, line, QPointF(rows.shift, row.y), shown);
            }
            continue;
        }
        const double margin = 2 * row.height, x = rows.shift + row.left;
        if (row.y + row.height < shown.top() - margin || row.y > shown.bottom() + margin)
            continue;
        // From the last part that begins before what is shown to the last that begins in it.
        const auto from = std::upper_bound(row.xs.begin(), row.xs.end(), shown.left() - margin - x);
        for (size_t i = std::max<ptrdiff_t>(0, from - row.xs.begin() - 1); i < row.ends.size() && x + row.xs[i] <= shown.right() + margin; ++i) {
            const qsizetype start = i > 0 ? row.ends[i - 1] : row.start;
            const auto part = TextLayout(rows.text.mid(start, row.ends[i] - start), rows.font, Screen96());
            LayOutText(*part, 0, Qt::AlignLeft, std::numeric_limits<double>::infinity(), false);
            part->draw(&p, QPointF(x + row.xs[i], row.y + row.ascent - part->lineAt(0).ascent()));
        }
    }
}
}

qint64 LongLineCharactersMeasured()
{
    return MeasuredInParts;
}

qint64 CharactersLaidOutToDraw()
{
    return LaidOutToDraw;
}

qint64 CharactersLaidOutAtZoom100()
{
    return LaidOutAtZoom100;
}

QRectF FigureInside(const QRectF& shapeBox, int drawStyle, double penWidth)
{
    const double lineInside = drawStyle == 5 ? 0 : penWidth / 2;
    return shapeBox.adjusted(lineInside, lineInside, -lineInside, -lineInside);
}

QRectF TextFrame(const QRectF& textBox, const QRectF& shapeBox, int drawStyle, double penWidth)
{
    return textBox & FigureInside(shapeBox, drawStyle, penWidth);
}

QRectF PictureBox(const CanvasNode& node, const QSize& image, const QRectF& inner, double sx, double sy,
                  const QPaintDevice* device, bool full)
{
    if (node.AutoSize() == 1)
        return inner;
    QSizeF size(image.width() * sx * TwipsPerPixel, image.height() * sy * TwipsPerPixel);
    if (size.width() > inner.width() || size.height() > inner.height())
        size = size.scaled(inner.size(), Qt::KeepAspectRatio);
    const int pos = node.PicturePos();
    if (pos != 9)
        return PlaceIn(inner, size, pos >= 0 && pos <= 8 ? pos : 7);
    // Just before the text, the two placed together as the text is aligned.
    QFont font;
    double textWidth = 0;
    if (DeviceFont(node.Font(), sy, device, full, font)) {
        const QFontMetricsF metrics(font, device);
        const qsizetype most = ShownLength(metrics.lineSpacing(), metrics.averageCharWidth(), inner.size());
        textWidth = metrics.size(0, DisplayText(TextPart(node.ShownText(), 0, most))).width();
    }
    const double gap = TextPaddingPx * (std::min(sx, sy) * TwipsPerPixel);
    const QSizeF block(std::min(inner.width(), size.width() + gap + textWidth), size.height());
    const int a = node.Alignment() >= 0 && node.Alignment() <= 8 ? node.Alignment() : 7;
    return QRectF(PlaceIn(inner, block, a).topLeft(), size);
}

NodeTextLayout::NodeTextLayout() = default;

NodeTextLayout::~NodeTextLayout() = default;

void NodeTextLayout::beginPaint(const QRectF& area)
{
    ++m_paints;
    m_area = area;
}

void NodeTextLayout::endPaint()
{
    if (m_texts.size() >= MaxCachedTexts)
        std::erase_if(m_texts, [&](const auto& kept) { return kept.second.paint != m_paints; });
}

NodeTextLayout::LaidOutText& NodeTextLayout::textOf(const CanvasNode& node)
{
    auto it = m_texts.find(&node);
    LaidOutText& t = it != m_texts.end() ? it->second : m_texts.size() < MaxCachedTexts ? m_texts[&node] : m_spareText;
    t.paint = m_paints;
    return t;
}

const NodeTextLayout::DeviceFontMetrics& NodeTextLayout::fontMetrics(QPaintDevice* device, const ::Font& font, double scale)
{
    const DeviceFontKey key{font, scale, device ? device->logicalDpiY() : 96};
    auto kept = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const DeviceFontMetrics& m) { return m.key == key; });
    if (kept != m_fonts.end())
        return *kept;
    if (m_fonts.size() >= 4)
        m_fonts.erase(m_fonts.begin());
    DeviceFontMetrics m;
    m.key = key;
    DeviceFont(font, scale, device, true, m.font);
    const QFontMetricsF metrics(m.font, device);
    m.lineSpacing = metrics.lineSpacing();
    m.charWidth = metrics.averageCharWidth();
    // A line as the layout makes it, for the least room a text of so many lines takes (a line has
    // its size once it has its width).
    QTextLayout one(QStringLiteral("x"), m.font, device);
    one.beginLayout();
    QTextLine line = one.createLine();
    line.setLineWidth(std::numeric_limits<double>::max());
    m.lineHeight = line.height();
    m.leading = line.leading();
    m.textHeight = line.naturalTextRect().height();
    one.endLayout();
    m.advances = std::make_shared<std::vector<float>>();
    m_fonts.push_back(std::move(m));
    return m_fonts.back();
}

// Characters below this (Latin, Greek, Cyrillic, Armenian, with their digits, signs and
// punctuation) are set each as it is, its advance as alone, but for kerning and the odd ligature.
constexpr char16_t SetAsItIs = 0x590;

int NodeTextLayout::LeastLines(const DeviceFontMetrics& font, const QString& stored, double width)
{
    // A line holds letters of at most its width: a line of text whose letters come to more than
    // that takes as many lines more. Kerning and ligatures take far less than a quarter of the
    // letters' advances one by one, so that three quarters of them are less than the text's width
    // as laid out, wherever they are of those scripts. Spaces are left out (a line ends at them);
    // a line with other characters counts as one.
    const qsizetype letters = LettersEnd(stored);
    std::vector<float>& advances = *font.advances;
    const QFontMetricsF metrics(font.font, Screen96());
    int lines = 0;
    double sum = 0;
    bool known = true;
    auto endLine = [&] {
        lines += known ? std::max(1, int(std::ceil(0.75 * sum / std::max(width, 1.0)))) : 1;
        sum = 0;
        known = true;
    };
    for (qsizetype i = 0; i < letters; ++i) {
        const QChar c = stored[i];
        if (BreaksLine(c)) {
            if (!(c == QLatin1Char('\r') && stored[i + 1] == QLatin1Char('\n')))
                endLine();
            continue;
        }
        if (!known || c.isSpace())
            continue;
        if (c.unicode() >= SetAsItIs || !(c.isLetterOrNumber() || c.isPunct() || c.isSymbol())) {
            known = false;
            continue;
        }
        if (advances.size() <= c.unicode())
            advances.resize(SetAsItIs, -1);
        float& advance = advances[c.unicode()];
        if (advance < 0)
            advance = float(metrics.horizontalAdvance(c));
        sum += advance;
    }
    if (letters > 0)
        endLine();
    return lines;
}

QSizeF NodeTextLayout::roomAtZoom100(const CanvasNode& node)
{
    const QSizeF size = node.bounds().normalized().size();
    if (!node.Picture().isNull())
        return TextRoomAtZoom100(node, size);
    const RoomKey key{node.Shape(), node.ShapeOrientation(), node.DrawStyle(), node.xTextMargin(), node.yTextMargin(),
                      node.AutoSize(), node.DrawWidth(), size};
    auto kept = std::find_if(m_rooms.begin(), m_rooms.end(), [&](const auto& r) { return r.first == key; });
    if (kept != m_rooms.end())
        return kept->second;
    if (m_rooms.size() >= 8)
        m_rooms.erase(m_rooms.begin());
    m_rooms.emplace_back(key, TextRoomAtZoom100(node, size));
    return m_rooms.back().second;
}

void NodeTextLayout::useDeviceFont(QPaintDevice* device, const ::Font& font, double scale)
{
    if (!(m_device.key == DeviceFontKey{font, scale, device ? device->logicalDpiY() : 96}))
        m_device = fontMetrics(device, font, scale);
}

void NodeTextLayout::layOut(LaidOutText& t, QPaintDevice* device, const QString& text, const ::Font& font, double scale,
                            double width, double limit, int horizontal)
{
    const int dpi = device ? device->logicalDpiY() : 96;
    if (!t.pieces.empty() && t.text == text && t.font == font && t.scale == scale && t.width == width && t.limit == limit
        && t.dpi == dpi && t.horizontal == horizontal)
        return;
    useDeviceFont(device, font, scale);
    t.text = text;
    t.font = font;
    t.scale = scale;
    t.width = width;
    t.limit = limit;
    t.dpi = dpi;
    t.horizontal = horizontal;
    t.elided.reset();
    t.elidedLine = -1;
    t.pieces.clear();
    t.lineCount = 0;
    // A piece's lines are the text's up to the last that ends well before the piece does: a line
    // breaks before the first word that does not fit it, and a word cut short by the piece's end
    // that does not fit does not fit whole either. Each piece takes as much text as the room left
    // can show (see ShownLength), up to a few lines of the narrowest characters.
    constexpr qsizetype After = 64;
    constexpr int PieceLines = 16;
    const qsizetype most = PieceLines * MostPerLine(width, m_device.charWidth);
    auto shows = [&](double room) { return ShownLength(m_device.lineSpacing, m_device.charWidth, QSizeF(width, room)); };
    QTextOption option(Qt::Alignment{horizontal});
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qsizetype start = 0, take = shows(limit), cap = most;
    double height = 0;
    for (;;) {
        const QString stored = TextPart(text, start, std::min(take, cap) + After);
        const bool last = start + stored.size() >= text.size();
        TextPiece piece;
        // A piece of a text with characters written from the right goes on from the line before
        // it, laid out again first, so that its lines run and are ordered as within the whole
        // text, not as the start of a text of their own. Lines written from the left run so after
        // a line break all the same.
        const QString part = TextForLayout(stored);
        QString before = t.pieces.empty() ? QString() : LineBefore(t.pieces.back());
        piece.fromTheRight = WrittenFromTheRight(part) || WrittenFromTheRight(before);
        if (!piece.fromTheRight)
            before.clear();
        piece.layout = TextLayout(before + part, m_device.font, device);
        piece.end = start + stored.size();
        piece.layout->setTextOption(option);
        const qsizetype size = piece.layout->text().size();
        qsizetype next = -1; // where the next piece starts, in this one
        bool below = false;
        double y = height;
        piece.layout->beginLayout();
        for (QTextLine line = piece.layout->createLine(); line.isValid(); line = piece.layout->createLine()) {
            line.setLineWidth(width);
            if (line.textStart() < before.size()) {
                ++piece.first;
                continue;
            }
            const double lineTop = t.lineCount + piece.lines > 0 ? y + line.leading() : y;
            line.setPosition(QPointF(0, lineTop));
            below = line.naturalTextRect().bottom() > limit;
            if (!last && !below && line.textStart() + line.textLength() + After > size) {
                next = line.textStart();
                break;
            }
            y = lineTop + line.height();
            ++piece.lines;
            if (below)
                break;
        }
        piece.layout->endLayout();
        if (next >= 0 && piece.lines == 0) {
            // Not one line of it is sure: lines of characters narrower than were allowed for.
            cap = take = 4 * (std::min(take, cap) + After);
            continue;
        }
        height = y;
        t.lineCount += piece.lines;
        t.pieces.push_back(std::move(piece));
        if (next < 0)
            break;
        start += StoredIndex(stored, next - before.size());
        take = shows(limit - height);
        cap = most;
    }
    t.height = height;
}

const QTextLayout* NodeTextLayout::elidedLine(const QPainter& p, LaidOutText& laid, const QTextLayout& layout,
                                              bool fromTheRight, int line, int number) const
{
    if (laid.elidedLine == number)
        return laid.elided.get();
    laid.elidedLine = number;
    laid.elided.reset();
    const QTextLine shown = layout.lineAt(line);
    const QString& text = layout.text();
    const int start = shown.textStart();
    const int end = start + int(LettersEnd(QStringView(text).mid(start, shown.textLength())));
    // As much of the line as fits with the ellipsis after it, cut between two characters as the
    // cursor moves.
    std::vector<int> cuts{start};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, QStringView(text).mid(start, end - start).toString());
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary())
        cuts.push_back(start + int(at));
    const QChar ellipsis(0x2026);
    // After the line before it, as the line runs within the text, where it has characters written
    // from the right (see layOut).
    const QString before = line > 0 && fromTheRight ? LineText(layout, line - 1) : QString();
    const QRectF room(-0.5, -0.5, laid.width + 1, std::numeric_limits<double>::max());
    auto fits = [&](size_t cut) -> std::unique_ptr<QTextLayout> {
        if (cut >= cuts.size())
            return nullptr;
        auto elided = TextLayout(before + text.mid(start, cuts[cut] - start) + ellipsis, layout.font(), p.device());
        LayOutText(*elided, laid.width, Qt::Alignment(laid.horizontal), std::numeric_limits<double>::infinity(), false);
        return LineFits(LastLine(*elided), QPointF(), room) ? std::move(elided) : nullptr;
    };
    // The cut where the line's own letters and the ellipsis after them come to the width, as
    // the line measures them: the one to try first.
    const double ellipsisWidth = QFontMetricsF(layout.font(), p.device()).horizontalAdvance(ellipsis);
    const double x0 = shown.cursorToX(start);
    size_t guess = 0, over = cuts.size();
    while (over - guess > 1) {
        const size_t mid = (guess + over) / 2;
        if (std::abs(shown.cursorToX(cuts[mid]) - x0) + ellipsisWidth <= laid.width + 0.5)
            guess = mid;
        else
            over = mid;
    }
    std::unique_ptr<QTextLayout> best = fits(guess);
    if (best && !fits(guess + 1)) {
        laid.elided = std::move(best);
        return laid.elided.get();
    }
    // Else the cuts halved in turn.
    size_t low = 0, high = cuts.size(); // cuts[low] may fit, cuts[high] and beyond do not
    best = fits(0);
    if (!best)
        return nullptr;
    while (high - low > 1) {
        const size_t mid = (low + high) / 2;
        if (auto candidate = fits(mid)) {
            best = std::move(candidate);
            low = mid;
        } else {
            high = mid;
        }
    }
    laid.elided = std::move(best);
    return laid.elided.get();
}

NodeTextLayout::Shown NodeTextLayout::shownLines(const LaidOutText& laid, const QPointF& at, const QRectF& room)
{
    Shown shown;
    const TextPiece* lastPiece = nullptr;
    QTextLine lastLine;
    for (const TextPiece& piece : laid.pieces) {
        int i = 0;
        for (; i < piece.lines && LineFits(piece.line(i), at, room); ++i) {
            lastPiece = &piece;
            lastLine = piece.line(i);
            ++shown.lines;
        }
        if (i < piece.lines)
            break;
    }
    shown.cut = lastPiece ? lettersAfter(laid, *lastPiece, lastLine) : LettersEnd(laid.text) > 0;
    return shown;
}


QTextLine NodeTextLayout::TextPiece::line(int i) const
{
    return layout->lineAt(first + i);
}

QString NodeTextLayout::LineBefore(const TextPiece& piece)
{
    return LineText(*piece.layout, piece.first + piece.lines - 1);
}

bool NodeTextLayout::lettersAfter(const LaidOutText& laid, const TextPiece& piece, const QTextLine& line)
{
    return line.textStart() + line.textLength() < LettersEnd(piece.layout->text()) || piece.end < LettersEnd(laid.text);
}

void NodeTextLayout::drawScaled(QPainter& p, const QRectF& box, int flags, double factor, const QSizeF& size,
                                const QSizeF& lettered, const std::function<void(QPainter&, const QRectF&)>& lines) const
{
    // At other zooms and resolutions the fonts do not grow in step with the zoom, nor the border's
    // width and the box's whole pixels: the text is drawn as at zoom 100 to the zoom's scale, or a
    // little smaller where the box came out smaller, as far as into its padding.
    const double padding = 2 * NodeTextPaddingPx * factor;
    const double scale = std::min({factor, (box.width() + padding) / lettered.width(), (box.height() + padding) / lettered.height()});
    // What follows the last letter is placed as far as the box has room for it.
    const QSizeF drawn(std::min(size.width() * scale, std::max(box.width(), lettered.width() * scale)),
                       std::min(size.height() * scale, std::max(box.height(), lettered.height() * scale)));
    // Placed as aligned, or centred where it is the larger.
    auto place = [](double room, double size, bool start, bool end) {
        return size > room || !(start || end) ? (room - size) / 2 : start ? 0 : room - size;
    };
    const QPointF corner(place(box.width(), drawn.width(), flags & Qt::AlignLeft, flags & Qt::AlignRight),
                         place(box.height(), drawn.height(), flags & Qt::AlignTop, flags & Qt::AlignBottom));
    p.save();
    const QPointF origin = box.topLeft() + corner;
    p.translate(origin);
    p.scale(scale, scale);
    lines(p, QRectF((m_area.topLeft() - origin) / scale, m_area.size() / scale));
    p.restore();
}

bool NodeTextLayout::drawWholeText(QPainter& p, const CanvasNode& node, LaidOutText& laid, const QRectF& box, int flags,
                                   double factor, bool wrapped, bool inRows, int lines)
{
    struct Counted {
        qint64 start = LaidOutToDraw;
        ~Counted() { LaidOutAtZoom100 += LaidOutToDraw - start; }
    } counted;
    Zoom100Text& z = laid.zoom100;
    const QString text = node.ShownText();
    const ::Font font = node.Font();
    const int horizontal = flags & Qt::AlignHorizontal_Mask;
    const bool sized = node.AutoSize() == 3;
    // Its lines up to the last letter take at least so many lines' height at zoom 100: a text that
    // does not follow its node is not laid out there for a room too short for them, nor is the
    // room worked out where the node's whole height is.
    const DeviceFontMetrics font100 = fontMetrics(Screen96(), font, 1 / TwipsPerPixel);
    const QRectF box100(QPointF(0, 0), node.bounds().normalized().size() / TwipsPerPixel);
    if (!sized && (!wrapped || font100.linesHeight(lines) > TextRoom(node, box100, 1).height() + 0.5))
        return false;
    const QSizeF room = roomAtZoom100(node);
    if (sized) {
        // A node sized to its text is sized for it unwrapped (see AutoSizedBounds), and holds it
        // when its room at zoom 100 does. Nodes sized before now were measured in the screen's font
        // of whole pixels and its line spacing: they are taken as sized too, a pixel given for
        // their edges.
        if (!(z.text == text && z.font == font && z.horizontal == horizontal && (z.layout || z.rows))) {
            z.text = text;
            z.font = font;
            z.horizontal = horizontal;
            z.sizeBefore = QSizeF();
            z.rows.reset();
            // Laid out in rows, its long lines take the size they were fitted to, measured in parts.
            auto rows = inRows ? std::make_shared<LongLineRows>() : nullptr;
            if (rows && LongLinesAtZoom100(text, font, z.size, z.lettered, rows.get(), horizontal)) {
                z.layout.reset();
                z.rows = std::move(rows);
                z.shift = z.rows->shift;
                z.fitted = z.lettered;
                z.letteredLines = 0;
                z.fromTheRight = false;
            } else {
                z.layout = LayOutAtZoom100(text, font, horizontal, z.size, z.shift);
                z.fromTheRight = z.layout && WrittenFromTheRight(z.layout->text());
                z.lettered = z.size;
                const qsizetype letters = z.layout ? LettersEnd(z.layout->text()) : 0;
                int lines = 0;
                while (z.layout && lines < z.layout->lineCount() && z.layout->lineAt(lines).textStart() < letters)
                    ++lines;
                z.letteredLines = lines;
                if (z.layout && lines < z.layout->lineCount()) {
                    double width = 0;
                    for (int i = 0; i < lines; ++i)
                        width = std::max(width, z.layout->lineAt(i).naturalTextWidth());
                    const QTextLine last = lines > 0 ? z.layout->lineAt(lines - 1) : QTextLine();
                    z.lettered = last.isValid() ? QSizeF(width, last.y() + last.height()) : QSizeF();
                }
                // A text with a long line holds as far as it was fitted, measured in parts; laid
                // out whole, it may be a little wider, and is drawn a little smaller.
                QSizeF size;
                z.fitted = QSizeF();
                if (z.layout)
                    LongLinesAtZoom100(text, font, size, z.fitted);
            }
        }
        if (!(z.layout || z.rows) || z.lettered.isEmpty())
            return false;
        auto holds = [&](const QSizeF& size) { return room.width() >= size.width() && room.height() >= size.height(); };
        bool whole = holds(z.lettered) || (!z.fitted.isEmpty() && holds(z.fitted));
        if (!whole) {
            if (z.sizeBefore.isEmpty())
                z.sizeBefore = QFontMetricsF(ScreenFont(font)).size(0, DisplayText(text.left(LettersEnd(text)))) - QSizeF(1, 1);
            whole = holds(z.sizeBefore);
        }
        if (whole) {
            drawScaled(p, box, flags, factor, z.size, z.lettered, [&](QPainter& painter, const QRectF& shown) {
                if (z.rows)
                    DrawRows(painter, *z.rows, shown);
                for (int i = 0; i < z.letteredLines; ++i)
                    DrawAcross(painter, *z.layout, z.fromTheRight, z.layout->lineAt(i), QPointF(z.shift, 0), shown);
            });
            return true;
        }
    }
    // Any other text shows whole where it fits its node's room at zoom 100 as it wraps there.
    if (room.width() < 1 || room.height() < 1 || !wrapped)
        return false;
    if (!laid.wrapped100)
        laid.wrapped100 = std::make_unique<LaidOutText>();
    LaidOutText& whole = *laid.wrapped100;
    const QRectF at100 = QRectF(QPointF(0, 0), room).adjusted(-0.5, -0.5, 0.5, 0.5);
    // Nor where it takes more lines there than the room holds.
    if (font100.linesHeight(std::max(lines, LeastLines(font100, text, at100.width()))) > at100.bottom())
        return false;
    layOut(whole, Screen96(), text, font, 1 / TwipsPerPixel, room.width(), at100.bottom(), horizontal);
    const Shown shown = shownLines(whole, QPointF(0, 0), at100);
    if (shown.cut || shown.lines == 0)
        return false;
    // Its lines, set as aligned across the widest, and those up to the last letter.
    QSizeF size, lettered;
    double left = std::numeric_limits<double>::infinity();
    int number = 0, letteredLines = 0;
    for (const TextPiece& piece : whole.pieces)
        for (int i = 0; i < piece.lines && number < shown.lines; ++i, ++number) {
            const QTextLine line = piece.line(i);
            size = QSizeF(std::max(size.width(), line.naturalTextWidth()), line.y() + line.height());
            left = std::min(left, line.naturalTextRect().left());
            if (LettersEnd(QStringView(piece.layout->text()).mid(line.textStart(), line.textLength())) > 0) {
                lettered = size;
                letteredLines = number + 1;
            }
        }
    if (lettered.isEmpty())
        return false;
    drawScaled(p, box, flags, factor, size, lettered, [&](QPainter& painter, const QRectF& shown) {
        int drawn = 0;
        for (const TextPiece& piece : whole.pieces)
            for (int i = 0; i < piece.lines && drawn < letteredLines; ++i, ++drawn)
                DrawAcross(painter, *piece.layout, piece.fromTheRight, piece.line(i), QPointF(-left, 0), shown);
    });
    return true;
}

void NodeTextLayout::draw(QPainter& p, const CanvasNode& node, const QRectF& frame, const QRectF& inside,
                          const QRectF& picture, double scaleY, double factor, bool full)
{
    const QString text = node.ShownText();
    if (text.isEmpty())
        return;
    const ::Font font = node.Font();
    if (!TextShows(font, scaleY, full))
        return;
    // The room of the figure's text area, where the text is drawn as at zoom 100 where it fits
    // there.
    const QRectF area = TextBesidePicture(node, TextRoom(node, frame, factor), picture, factor);
    if (area.width() < 1)
        return;
    const int flags = TextFlags(node.Alignment());
    p.setPen(ToQColor(node.ForeColor()));
    useDeviceFont(p.device(), font, scaleY);
    // A text area too short for a line (a pointed figure not much taller than its text) grows to
    // a line's height about its middle, as far as the inside of the border leaves room, so that
    // the text shows how it begins, kept within the figure.
    QRectF box = area;
    if (area.height() + 1 < m_device.textHeight) {
        const QRectF most = TextBesidePicture(node, TextRoom(node, inside, factor), picture, factor);
        const double height = std::min(m_device.textHeight, most.height());
        if (height > area.height())
            box = QRectF(area.left(), std::clamp(area.center().y() - height / 2, most.top(), most.bottom() - height),
                         area.width(), height);
    }
    if (box.height() < 1)
        return;
    // What does not fit inside the margins is left out, a line at a time: nothing of the text
    // comes near the border, whatever the paint engine does with a clip.
    const QRectF room = box.adjusted(-0.5, -0.5, 0.5, 0.5);
    const double limit = room.bottom() - box.top();
    // A text that fits its node at zoom 100 shows whole at every zoom, unless it is longer than its
    // box can show at all. Where the device's font, which does not grow in step with the zoom,
    // makes its lines too tall for the box, it is drawn as at zoom 100 without laying it out for
    // the device.
    // As it wraps at zoom 100, where that is not what the device does already (fonts there as at
    // zoom 100 fit no more in the room), nor too small to read.
    const bool wrapped = !(factor == 1 && scaleY * TwipsPerPixel == 1 && m_device.key.dpi == 96)
                         && TextShows(font, scaleY, false);
    const bool mayShowWhole = area.height() >= 1 && text.size() <= ShownLength(m_device.lineSpacing, m_device.charWidth, area.size());
    LaidOutText& laid = textOf(node);
    if (mayShowWhole && laid.counted != text) {
        laid.counted = text;
        laid.linesToLastLetter = LinesToLastLetter(text);
        laid.inRows = DrawnInRows(text);
    }
    const int lines = mayShowWhole ? laid.linesToLastLetter : 0;
    // A node sized to a text with a long line is sized for it as measured in parts, which the line
    // laid out whole for the device need not fit: it is drawn so at once, in rows. The spaces at
    // the end of a long line are not drawn there, so an underlined or struck out font draws it whole.
    const bool inRows = lines > 0 && laid.inRows && node.AutoSize() == 3 && !font.Underline && !font.Strikethrough;
    // As the text area's room holds it: a room grown for a line stands where that one holds none.
    // It is tried once: its verdict stays the same.
    bool tried = false;
    const double areaLimit = area.height() + 0.5;
    if (lines > 0 && (inRows || m_device.linesHeight(lines) > areaLimit)) {
        if (drawWholeText(p, node, laid, area, flags, factor, wrapped, inRows, lines))
            return;
        tried = true;
    }
    layOut(laid, p.device(), text, font, scaleY, box.width(), limit, flags & Qt::AlignHorizontal_Mask);
    const double height = laid.height;
    // A text that fits is placed as aligned; a longer one starts at the top, so that it is read
    // from its beginning.
    double top = box.top();
    if (height <= box.height()) {
        if (flags & Qt::AlignVCenter)
            top += (box.height() - height) / 2;
        else if (flags & Qt::AlignBottom)
            top += box.height() - height;
    }
    const QPointF at(box.left(), top);
    // The lines that fit the room, and whether letters follow the last of them.
    const Shown shown = shownLines(laid, at, room);
    const bool grown = box != area;
    if (shown.cut && lines > 0 && !tried && !grown && drawWholeText(p, node, laid, area, flags, factor, wrapped, inRows, lines))
        return;
    // A room grown past the text area keeps the text half the padding off the inside of the
    // figure's border.
    drawLines(p, laid, shown, at, room, grown ? &figureAround(node, inside, NodeTextPaddingPx * factor / 2, room) : nullptr,
              inside.topLeft());
}

const NodeTextLayout::Figure& NodeTextLayout::figureAround(const CanvasNode& node, const QRectF& inside, double gap,
                                                           const QRectF& room)
{
    // Worked out at the inside's corner: nodes of a size and look share it, and most of a slice's
    // are of a few.
    const FigureKey key{node.Shape(), node.ShapeOrientation(), inside.size(), gap, room.translated(-inside.topLeft())};
    auto kept = std::find_if(m_figures.begin(), m_figures.end(), [&](const Figure& f) { return f.key == key; });
    if (kept == m_figures.end()) {
        if (m_figures.size() >= 16)
            m_figures.pop_back();
        Figure f;
        f.key = key;
        const QPainterPath outline = MakeNodeShape(key.shape, key.orientation, QRectF(QPointF(0, 0), key.size)).outline;
        QPainterPathStroker edge;
        edge.setWidth(2 * gap);
        const QPainterPath within = outline.subtracted(edge.createStroke(outline));
        // A room that lies within it needs no clip but its own.
        if (!within.contains(key.room)) {
            f.within = within;
            QPainterPath box;
            box.addRect(key.room);
            f.withinRoom = within.intersected(box);
        }
        m_figures.insert(m_figures.begin(), std::move(f));
        kept = m_figures.begin();
    }
    return *kept;
}

void NodeTextLayout::drawLines(QPainter& p, LaidOutText& laid, const Shown& shown, const QPointF& at, const QRectF& room,
                               const Figure* figure, const QPointF& corner)
{
    const bool keepFirst = figure;
    // Within the figure, where the room crosses its outline.
    const bool clipped = figure && !figure->within.isEmpty();
    // A line, the last of a text cut short saying so: where only the ellipsis fits, a line that
    // keeps its letters keeps them instead.
    auto drawLine = [&](const TextPiece& piece, int i, int number, bool cut, bool keepLetters) {
        const QTextLine line = piece.line(i);
        const QTextLayout* elided = cut ? elidedLine(p, laid, *piece.layout, piece.fromTheRight, piece.first + i, number) : nullptr;
        const QTextLine shortened = elided ? LastLine(*elided) : QTextLine();
        if (keepLetters && shortened.isValid() && shortened.textLength() == 1)
            elided = nullptr;
        if (elided)
            shortened.draw(&p, at + QPointF(0, line.y() + line.ascent() - shortened.y() - shortened.ascent()));
        else
            DrawAcross(p, *piece.layout, piece.fromTheRight, line, at, m_area);
    };
    if (shown.lines == 0 && !laid.pieces.empty() && laid.pieces.front().lines > 0) {
        // Not one whole line fits: the first shows all the same, cut off at the room, so that the
        // node shows how its text begins.
        const TextPiece& first = laid.pieces.front();
        p.save();
        if (clipped)
            p.setClipPath(figure->withinRoom.translated(corner), Qt::IntersectClip);
        else
            p.setClipRect(room, Qt::IntersectClip);
        drawLine(first, 0, 0, lettersAfter(laid, first, first.line(0)), true);
        p.restore();
        return;
    }
    if (clipped) {
        p.save();
        p.setClipPath(figure->within.translated(corner), Qt::IntersectClip);
    }
    int number = 0;
    for (const TextPiece& piece : laid.pieces)
        for (int i = 0; i < piece.lines && number < shown.lines; ++i, ++number) {
            // Lines above or below what is painted are left out: a node far taller than the screen
            // draws the lines the screen shows.
            const QTextLine line = piece.line(i);
            const double top = at.y() + line.y();
            if (top + line.ascent() + line.descent() < m_area.top() || top > m_area.bottom())
                continue;
            drawLine(piece, i, number, shown.cut && number == shown.lines - 1, keepFirst && number == 0);
        }
    if (clipped)
        p.restore();
}

QRectF AutoSizedBounds(const CanvasNode& node) { return AutoSizedBounds(node, node.Description()); }

QRectF AutoSizedBounds(const CanvasNode& node, const QString& shown)
{
    const QRectF box = node.bounds().normalized();
    const double border = 2 * NodePenWidth(node);
    if (node.AutoSize() == 2) {
        const QImage image = node.Picture().image();
        if (image.isNull())
            return box;
        return QRectF(box.topLeft(), QSizeF(image.width() * TwipsPerPixel + border, image.height() * TwipsPerPixel + border));
    }
    if (node.AutoSize() != 3)
        return box;
    // The text as it is drawn at zoom 100, or the room of a few characters for none.
    QSizeF text;
    if (shown.isEmpty()) {
        const QFontMetricsF metrics(ScreenFont(node.Font()));
        text = QSizeF(metrics.averageCharWidth() * 4, metrics.height());
    } else if (QSizeF lettered; !LongLinesAtZoom100(shown, node.Font(), text, lettered)) {
        double shift;
        LayOutAtZoom100(shown, node.Font(), TextFlags(node.Alignment()) & Qt::AlignHorizontal_Mask, text, shift);
    }
    // First the text with its margins, padding and a pixel for rounding, over the part of the box
    // the shape's text area takes, with the border.
    const NodeShape unit = MakeNodeShape(node.Shape(), node.ShapeOrientation(), QRectF(0, 0, 1000, 1000));
    const double fx = std::max(0.2, unit.textBox.width() / 1000), fy = std::max(0.2, unit.textBox.height() / 1000);
    const double mx = 2 * (std::clamp(node.xTextMargin(), 0, 1000) + NodeTextPaddingPx) + 1;
    const double my = 2 * (std::clamp(node.yTextMargin(), 0, 1000) + NodeTextPaddingPx) + 1;
    // A picture beside the text takes its width from the text's room, and one above or below it
    // its height, with the padding between them; the box holds the whole picture inside its
    // border, a pixel given for rounding (see PictureBox).
    QSizeF beside(0, 0), least(0, 0);
    const QImage image = node.Picture().image();
    if (!image.isNull()) {
        const QSizeF picture = QSizeF(image.size()) * TwipsPerPixel;
        const double gap = TextPaddingPx * TwipsPerPixel;
        const int pos = node.PicturePos(), h = pos / 3, v = pos % 3;
        if (pos == 9 || h == 0 || h == 1)
            beside.setWidth(picture.width() + gap);
        else if (v == 0 || v == 2)
            beside.setHeight(picture.height() + gap);
        least = picture + QSizeF(border + TwipsPerPixel, border + TwipsPerPixel);
    }
    QSizeF size(std::ceil((text.width() + mx) * TwipsPerPixel / fx + border + beside.width()),
                std::ceil((text.height() + my) * TwipsPerPixel / fy + border + beside.height()));
    size = size.expandedTo(QSizeF(std::ceil(least.width()), std::ceil(least.height())));
    // Then larger wherever the text's room falls short: a shape's text area is not everywhere the
    // same part of its box. A side whose growth gives the room nothing (a circle's text area
    // follows the shorter side) leaves its growth to the other; and a room still short is made
    // larger on both sides alike, which every text area follows.
    for (int i = 0; i < 16; ++i) {
        const QSizeF room = TextRoomAtZoom100(node, size);
        const double shortW = text.width() - room.width(), shortH = text.height() - room.height();
        if (shortW <= 0 && shortH <= 0)
            break;
        if (i >= 8) {
            size = QSizeF(std::ceil(size.width() * 1.1), std::ceil(size.height() * 1.1));
            continue;
        }
        const double growW = shortW > 0 ? std::ceil(shortW * TwipsPerPixel / fx) : 0;
        const double growH = shortH > 0 ? std::ceil(shortH * TwipsPerPixel / fy) : 0;
        const QSizeF grown = size + QSizeF(growW, growH);
        const QSizeF after = TextRoomAtZoom100(node, grown);
        if (growW > 0 && after.width() < room.width() + 1)
            size = QSizeF(size.width(), grown.height() + growW);
        else if (growH > 0 && after.height() < room.height() + 1)
            size = QSizeF(grown.width() + growH, size.height());
        else
            size = grown;
    }
    return QRectF(box.topLeft(), size);
}
