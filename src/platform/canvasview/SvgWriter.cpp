/*
 * Implements SvgWriter's paint engine, which turns QPainter calls into SVG elements appended to a
 * byte buffer and written to the output device in chunks. begin writes the root element and resets
 * the cached state. updateState turns each pen, brush, transform, opacity or clip change into
 * ready-made attribute strings. Each draw call opens an element through open, which first starts
 * any pending clip group and then copies those strings in; close ends the element and flushes once
 * FlushAt bytes have gathered. end closes any open clip group and the root and flushes the rest.
 * m_ok stays false after the first short write.
 */
#include "SvgWriter.h"

#include "PngBytes.h"
#include "xmltext.h"

#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {
// The output goes to the device in pieces of about this size.
constexpr size_t FlushAt = 64 * 1024;

// QPainter draws gradients, pattern brushes and perspective in pictures of its own for an engine
// without them.
QPaintEngine::PaintEngineFeatures Features()
{
    using F = QPaintEngine::PaintEngineFeatures;
    // Leaving out PorterDuff and BlendModes as well leaves composition modes to QPainter, as open
    // writes no attribute for them.
    return F(QPaintEngine::AllFeatures)
         & ~(F(QPaintEngine::PatternBrush) | QPaintEngine::PerspectiveTransform | QPaintEngine::LinearGradientFill
             | QPaintEngine::RadialGradientFill | QPaintEngine::ConicalGradientFill | QPaintEngine::PorterDuff
             | QPaintEngine::BlendModes);
}
}

class SvgPaintEngine : public QPaintEngine {
public:
    // out may be null or not writable; begin then reports false and nothing is written.
    SvgPaintEngine(QIODevice* out, const QSize& size) : QPaintEngine(Features()), m_out(out), m_size(size) {}

    bool ok() const { return m_ok; }

    bool begin(QPaintDevice*) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawEllipse(const QRectF& r) override;
    void drawTextItem(const QPointF& at, const QTextItem& item) override;
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override;
    Type type() const override { return QPaintEngine::SVG; }

private:
    // Which paint attributes open writes: fill and stroke for shapes, stroke with no fill for
    // lines, and the pen colour as fill for text.
    enum class Paint { Shape, StrokeOnly, Text };

    void put(std::string_view s) { m_buf.append(s); }
    void put(char c) { m_buf.push_back(c); }
    void number(double v);
    // The current translation is added here. between is ',' inside polygon points and ' ' inside
    // path data.
    void point(const QPointF& p, char between)
    {
        number(p.x() + m_dx);
        put(between);
        number(p.y() + m_dy);
    }
    // name="value", after a space.
    void attribute(std::string_view name, double value)
    {
        put(' ');
        put(name);
        put("=\"");
        number(value);
        put('"');
    }
    // The x, y, width and height of a rectangle.
    void box(const QRectF& r)
    {
        attribute("x", r.x() + m_dx);
        attribute("y", r.y() + m_dy);
        attribute("width", r.width());
        attribute("height", r.height());
    }
    void pathData(const QPainterPath& path);
    void escaped(const QString& text);
    static std::string colorAttributes(const char* paint, const QColor& color);
    // "<tag" with the paint, transform and opacity attributes of the current state.
    void open(std::string_view tag, Paint paint);
    // "/>" and a line end; the output goes to the device once enough has gathered.
    void close();
    void flush();
    void useClip();
    void setPen(const QPen& pen);

    // Not owned by the engine; it must outlive the painting.
    QIODevice* m_out;
    QSize m_size;
    std::string m_buf;
    // Becomes false when begin finds no writable device or when a write comes up short, and is
    // never set back to true until the next begin.
    bool m_ok = true;
    // The current state as attributes.
    std::string m_stroke, m_fill, m_textFill, m_matrix, m_opacity;
    // A cosmetic pen keeps its width on screen, so it gets vector-effect whenever a transform
    // attribute is written.
    bool m_cosmetic = false;
    // Set when the pen draws nothing; drawLines and text are then skipped entirely.
    bool m_noPen = false;
    // A translation is added to the coordinates; any other transform is written out.
    double m_dx = 0, m_dy = 0;
    // The last font used, with its attributes cached in m_fontAttributes, so that a run of texts
    // in one font escapes and formats the family only once.
    QFont m_font;
    std::string m_fontAttributes;
    // Set by updateState and consumed by useClip before the next element, so a clip change costs
    // nothing until something is drawn.
    bool m_clipChanged = false;
    // Whether a clip group is open and must be closed before the next clip or at end.
    bool m_clipOpen = false;
    // Counts clips so that each clipPath gets its own id: clip1, clip2 and so on.
    int m_clips = 0;
};

bool SvgPaintEngine::begin(QPaintDevice*)
{
    // Each begin starts over, so the same engine can paint again after end.
    m_ok = m_out && m_out->isWritable();
    if (!m_ok)
        return false;
    // Room for one chunk plus the element that pushes the buffer past FlushAt.
    m_buf.reserve(FlushAt + 4096);
    // QPainter tells an engine only what changes from its first state.
    setPen(QPen());
    // QPainter's first brush is NoBrush, so the fill starts as none, matching what updateState
    // writes for NoBrush.
    m_fill = " fill=\"none\"";
    m_matrix.clear();
    m_dx = m_dy = 0;
    m_opacity.clear();
    m_fontAttributes.clear();
    m_clipChanged = m_clipOpen = false;
    m_clips = 0;
    // Its physical size as at 96 dpi.
    auto mm = [](int px) { return QByteArray::number(px * 25.4 / 96, 'f', 3).toStdString(); };
    put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg width=\"");
    // The physical size is given in mm while the viewBox is in pixels, so one unit is one pixel at
    // 96 dpi, as metric reports.
    put(mm(m_size.width()) + "mm\" height=\"" + mm(m_size.height()) + "mm\" viewBox=\"0 0 ");
    number(m_size.width());
    put(' ');
    number(m_size.height());
    put("\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\">\n");
    return true;
}

bool SvgPaintEngine::end()
{
    // Any clip group must be closed before the root element.
    if (m_clipOpen)
        put("</g>\n");
    m_clipOpen = false;
    put("</svg>\n");
    flush();
    // False when any write since begin came up short.
    return m_ok;
}

void SvgPaintEngine::flush()
{
    // After a failed write, later chunks are dropped without writing. The buffer is cleared either
    // way, so it never grows past about one chunk.
    if (m_ok && !m_buf.empty())
        m_ok = m_out->write(m_buf.data(), qint64(m_buf.size())) == qint64(m_buf.size());
    m_buf.clear();
}

// Three decimals at most, which is a thousandth of a pixel: plenty, and short.
void SvgPaintEngine::number(double v)
{
    // Example: 12.3456 rounds to k = 12346 and is written "12.346"; -0.5 gives "-0.5"; 1.05 gives
    // "1.05". Trailing zeros of the fraction are left out.
    char text[32];
    char* end;
    // NaN and infinities are written as 0, so the output stays a number.
    if (!std::isfinite(v)) {
        end = std::to_chars(text, text + sizeof text, 0).ptr;
    } else if (std::abs(v) < 1e12) {
        long long k = std::llround(v * 1000);
        char* at = text;
        if (k < 0) {
            *at++ = '-';
            k = -k;
        }
        end = std::to_chars(at, text + sizeof text, k / 1000).ptr;
        if (int fraction = int(k % 1000)) {
            *end++ = '.';
            *end++ = char('0' + fraction / 100);
            fraction %= 100;
            if (fraction) {
                *end++ = char('0' + fraction / 10);
                if (fraction % 10)
                    *end++ = char('0' + fraction % 10);
            }
        }
    } else {
        // Larger magnitudes are written in general format with 9 significant digits, which may use
        // an exponent.
        end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9).ptr;
    }
    m_buf.append(text, size_t(end - text));
}

// What XML cannot hold goes first, as in every XML the program writes.
void SvgPaintEngine::escaped(const QString& text)
{
    const QByteArray utf8 = XmlSafeText(text).toUtf8();
    // Escaping byte by byte is enough because the bytes of a multibyte UTF-8 character never match
    // these ASCII characters. The single quote is left alone since every attribute is written in
    // double quotes.
    for (const char c : utf8) {
        switch (c) {
        case '&': put("&amp;"); break;
        case '<': put("&lt;"); break;
        case '>': put("&gt;"); break;
        case '"': put("&quot;"); break;
        default: put(c);
        }
    }
}

std::string SvgPaintEngine::colorAttributes(const char* paint, const QColor& color)
{
    char hex[8];
    // "#rrggbb" is 7 characters plus the terminating null, which fills hex exactly.
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", color.red(), color.green(), color.blue());
    std::string s = std::string(" ") + paint + "=\"" + hex + '"';
    // A fully opaque colour gets no opacity attribute. Alpha 128 gives "0.502".
    if (color.alpha() != 255)
        s += std::string(" ") + paint + "-opacity=\"" + QByteArray::number(color.alphaF(), 'g', 4).toStdString() + '"';
    return s;
}

void SvgPaintEngine::setPen(const QPen& pen)
{
    // m_textFill is set before the early return below, although text is skipped while m_noPen
    // holds.
    m_noPen = pen.style() == Qt::NoPen || pen.brush().style() == Qt::NoBrush;
    m_cosmetic = pen.isCosmetic();
    m_textFill = colorAttributes("fill", pen.color());
    if (m_noPen) {
        m_stroke = " stroke=\"none\"";
        return;
    }
    // A pen width of 0, which Qt draws one pixel wide, is written as 1.
    const double width = pen.widthF() > 0 ? pen.widthF() : 1;
    m_stroke = colorAttributes("stroke", pen.color());
    m_stroke += " stroke-width=\"" + QByteArray::number(width, 'g', 6).toStdString() + '"';
    switch (pen.capStyle()) {
    case Qt::SquareCap: m_stroke += " stroke-linecap=\"square\""; break;
    case Qt::RoundCap: m_stroke += " stroke-linecap=\"round\""; break;
    default: m_stroke += " stroke-linecap=\"butt\""; break;
    }
    switch (pen.joinStyle()) {
    case Qt::BevelJoin: m_stroke += " stroke-linejoin=\"bevel\""; break;
    case Qt::RoundJoin: m_stroke += " stroke-linejoin=\"round\""; break;
    default:
        // Qt limits the reach of a miter from the middle of the line, SVG its length across it.
        m_stroke += " stroke-linejoin=\"miter\" stroke-miterlimit=\""
                  + QByteArray::number(std::max(1.0, 2 * pen.miterLimit()), 'g', 6).toStdString() + '"';
        break;
    }
    if (pen.style() != Qt::SolidLine) {
        // Qt counts dashes in line widths, SVG in units.
        std::string dashes;
        // Each dash and gap is multiplied by the pen width: a pattern 4, 2 at width 3 becomes
        // "12,6". The offset is scaled the same way.
        for (const double d : pen.dashPattern())
            dashes += (dashes.empty() ? "" : ",") + QByteArray::number(d * width, 'g', 6).toStdString();
        if (!dashes.empty())
            m_stroke += " stroke-dasharray=\"" + dashes + "\" stroke-dashoffset=\""
                      + QByteArray::number(pen.dashOffset() * width, 'g', 6).toStdString() + '"';
    }
}

void SvgPaintEngine::updateState(const QPaintEngineState& state)
{
    // Only the parts QPainter marks as changed are converted; the other cached attributes stay as
    // they were.
    const DirtyFlags dirty = state.state();
    if (dirty & DirtyPen)
        setPen(state.pen());
    if (dirty & DirtyBrush) {
        const QBrush brush = state.brush();
        m_fill = brush.style() == Qt::NoBrush ? std::string(" fill=\"none\"") : colorAttributes("fill", brush.color());
    }
    if (dirty & DirtyTransform) {
        const QTransform t = state.transform();
        m_matrix.clear();
        m_dx = m_dy = 0;
        // A translation alone, or no transform, is folded into the coordinates. The element then
        // carries no transform attribute, and a cosmetic pen needs no vector-effect.
        if (t.type() <= QTransform::TxTranslate) {
            m_dx = t.dx();
            m_dy = t.dy();
        } else {
            m_matrix = " transform=\"matrix(";
            for (const double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
                m_matrix += QByteArray::number(v, 'g', 9).toStdString() + ' ';
            // Turns the space after the last of the six numbers into the closing parenthesis.
            m_matrix.back() = ')';
            m_matrix += '"';
        }
    }
    if (dirty & DirtyOpacity) {
        const double opacity = state.opacity();
        // Full opacity writes no attribute at all.
        m_opacity = opacity < 1 ? " opacity=\"" + QByteArray::number(opacity, 'g', 4).toStdString() + '"' : std::string();
    }
    if (dirty & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled))
        m_clipChanged = true;
}

// A clip is a group around the elements it cuts, its outline in the picture's units.
void SvgPaintEngine::useClip()
{
    if (!m_clipChanged)
        return;
    m_clipChanged = false;
    // The open group is closed before any new one, so groups never nest and each element lies
    // inside at most one clip.
    if (m_clipOpen)
        put("</g>\n");
    m_clipOpen = false;
    const QPainter* p = painter();
    if (!p || !p->hasClipping())
        return;
    // The clip path is in the painter's logical coordinates. Mapping it with the combined
    // transform puts it in picture units, because the group it applies to carries no transform.
    const QPainterPath clip = p->combinedTransform().map(p->clipPath());
    const std::string id = "clip" + std::to_string(++m_clips);
    put("<clipPath id=\"" + id + "\"><path");
    put(clip.fillRule() == Qt::OddEvenFill ? " clip-rule=\"evenodd\"" : " clip-rule=\"nonzero\"");
    // The clip is already mapped, so the translation is cleared while its path is written and then
    // restored for the elements that follow.
    const double dx = m_dx, dy = m_dy;
    m_dx = m_dy = 0;
    pathData(clip);
    m_dx = dx;
    m_dy = dy;
    put("/></clipPath>\n<g clip-path=\"url(#" + id + ")\">\n");
    m_clipOpen = true;
}

void SvgPaintEngine::open(std::string_view tag, Paint paint)
{
    // Must come before '<': useClip may write "</g>" and a new clipPath, which cannot go inside a
    // tag.
    useClip();
    put('<');
    put(tag);
    switch (paint) {
    case Paint::Shape:
        put(m_fill);
        put(m_stroke);
        break;
    case Paint::StrokeOnly:
        put(" fill=\"none\"");
        put(m_stroke);
        break;
    case Paint::Text:
        put(m_textFill);
        put(" stroke=\"none\"");
        break;
    }
    put(m_matrix);
    // With a translation only there is no matrix, and the stroke width is not scaled, so no
    // vector-effect is needed.
    if (m_cosmetic && !m_matrix.empty() && paint != Paint::Text)
        put(" vector-effect=\"non-scaling-stroke\"");
    put(m_opacity);
}

void SvgPaintEngine::close()
{
    put("/>\n");
    if (m_buf.size() >= FlushAt)
        flush();
}

void SvgPaintEngine::pathData(const QPainterPath& path)
{
    put(" d=\"");
    for (int i = 0; i < path.elementCount(); ++i) {
        // A CurveToElement writes "C" and the first control point, and the two CurveToDataElements
        // after it add their points after a space. A curve therefore comes out as "M0 0C1 1 2 2 3
        // 3".
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: put('M'); break;
        case QPainterPath::LineToElement: put('L'); break;
        case QPainterPath::CurveToElement: put('C'); break;
        case QPainterPath::CurveToDataElement: put(' '); break;
        }
        point(e, ' ');
    }
    put('"');
}

void SvgPaintEngine::drawPath(const QPainterPath& path)
{
    // An empty path writes no element at all.
    if (path.isEmpty())
        return;
    open("path", Paint::Shape);
    put(path.fillRule() == Qt::OddEvenFill ? " fill-rule=\"evenodd\"" : " fill-rule=\"nonzero\"");
    pathData(path);
    close();
}

void SvgPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    if (count < 1)
        return;
    // A polyline is stroked only; a polygon is filled with the rule QPainter passes.
    if (mode == PolylineMode) {
        open("polyline", Paint::StrokeOnly);
    } else {
        open("polygon", Paint::Shape);
        put(mode == OddEvenMode ? " fill-rule=\"evenodd\"" : " fill-rule=\"nonzero\"");
    }
    put(" points=\"");
    for (int i = 0; i < count; ++i) {
        if (i)
            put(' ');
        point(points[i], ',');
    }
    put('"');
    close();
}

void SvgPaintEngine::drawRects(const QRectF* rects, int count)
{
    for (int i = 0; i < count; ++i) {
        open("rect", Paint::Shape);
        box(rects[i].normalized());
        close();
    }
}

void SvgPaintEngine::drawLines(const QLineF* lines, int count)
{
    // All the lines go into one path, each as its own "M ... L" subpath. Without a pen nothing
    // would show, so nothing is written.
    if (count < 1 || m_noPen)
        return;
    open("path", Paint::StrokeOnly);
    put(" d=\"");
    for (int i = 0; i < count; ++i) {
        put(i ? " M" : "M");
        point(lines[i].p1(), ' ');
        put('L');
        point(lines[i].p2(), ' ');
    }
    put('"');
    close();
}

void SvgPaintEngine::drawEllipse(const QRectF& r)
{
    // Normalizing keeps both radii non-negative.
    const QRectF e = r.normalized();
    open("ellipse", Paint::Shape);
    attribute("cx", e.center().x() + m_dx);
    attribute("cy", e.center().y() + m_dy);
    attribute("rx", e.width() / 2);
    attribute("ry", e.height() / 2);
    close();
}

void SvgPaintEngine::drawTextItem(const QPointF& at, const QTextItem& item)
{
    const QString text = item.text();
    // The base class turns the glyphs into paths and sends them back through drawPath.
    if (text.isEmpty()) {
        // Glyphs without their characters: drawn as their outlines.
        QPaintEngine::drawTextItem(at, item);
        return;
    }
    // Text takes its colour from the pen, so with no pen it is not drawn.
    if (m_noPen)
        return;
    const QFont font = item.font();
    if (m_fontAttributes.empty() || font != m_font) {
        m_font = font;
        // One unit is a pixel at 96 dpi, as the device tells QPainter.
        const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
        std::string s = " font-family=\"";
        // escaped writes into m_buf, so the buffer is swapped out for the prefix while the family
        // name is escaped after it. Swapping back returns the buffer untouched and leaves s with
        // the prefix plus the family.
        std::swap(s, m_buf);
        escaped(font.family());
        std::swap(s, m_buf);
        s += "\" font-size=\"" + QByteArray::number(px, 'g', 6).toStdString() + '"';
        // The weight is written as QFont's number; the normal weight writes nothing.
        if (font.weight() != QFont::Normal)
            s += " font-weight=\"" + std::to_string(int(font.weight())) + '"';
        if (font.style() != QFont::StyleNormal)
            s += font.style() == QFont::StyleItalic ? " font-style=\"italic\"" : " font-style=\"oblique\"";
        m_fontAttributes = std::move(s);
    }
    open("text", Paint::Text);
    attribute("x", at.x() + m_dx);
    attribute("y", at.y() + m_dy);
    put(m_fontAttributes);
    // Keeps runs of spaces as they are. This element has content, so close is not used, and the
    // flush check is repeated by hand.
    put(" xml:space=\"preserve\">");
    escaped(text);
    put("</text>\n");
    if (m_buf.size() >= FlushAt)
        flush();
}

void SvgPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr)
{
    // Pixmaps go through the image path, so both are embedded the same way.
    drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
}

void SvgPaintEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags)
{
    // Only the source part that lies within the image is encoded. The whole image is used without
    // a copy when the part covers all of it.
    const QRect part = sr.toAlignedRect() & image.rect();
    const QByteArray png = PngBytes(part == image.rect() ? image : image.copy(part));
    // If PNG encoding gives nothing, no element is written.
    if (png.isEmpty())
        return;
    // Images take the clip, transform and opacity but no fill or stroke.
    useClip();
    put("<image");
    put(m_matrix);
    put(m_opacity);
    box(r.normalized());
    put(" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,");
    // The buffer goes out first so that bytes stay in order. The large base64 data is then written
    // straight to the device, bypassing the buffer, and only while earlier writes succeeded.
    flush();
    const QByteArray base64 = png.toBase64();
    if (m_ok)
        m_ok = m_out->write(base64) == base64.size();
    put('"');
    close();
}

// The engine is made at once and kept for the writer's life; m_size serves metric.
SvgWriter::SvgWriter(QIODevice* out, const QSize& size)
    : m_size(size), m_engine(std::make_unique<SvgPaintEngine>(out, size))
{
}

SvgWriter::~SvgWriter() = default;

QPaintEngine* SvgWriter::paintEngine() const
{
    return m_engine.get();
}

bool SvgWriter::ok() const
{
    return m_engine->ok();
}

// Reports 96 dpi and a size in millimetres at that resolution, the same figures begin writes into
// the root element.
int SvgWriter::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    case PdmWidthMM: return qRound(m_size.width() * 25.4 / 96);
    case PdmHeightMM: return qRound(m_size.height() * 25.4 / 96);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmNumColors: return 0xffffff;
    case PdmDepth: return 32;
    case PdmDevicePixelRatio: return 1;
    // The ratio is 1, so the scaled ratio is the scale itself.
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}
