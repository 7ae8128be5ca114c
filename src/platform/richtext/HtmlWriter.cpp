/*
 * Turns a RichDocument into one page in XHTML syntax, and reads back the picture records such a
 * page carries. WriteHtml walks the items in order: text and link runs become spans whose style
 * attribute SpanStyles caches per font, and the head gets one meta per picture with its file name
 * and SHA-256. PicturesRecordedIn parses exactly that meta form again and undoes the four escapes
 * Xml applies, so the two must change together.
 */
#include "HtmlWriter.h"

#include "RichDocument.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <cmath>

namespace {

// Text for XML content or a double-quoted attribute value.
QString Xml(const QString& text)
{
    QString out;
    // Reserves an eighth more than the input, room for some escapes without growing again.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        // The single quote stays as it is, because every attribute written here is double-quoted.
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// A CSS string: letters, digits, space, "-" and "_" stand as they are, characters beyond ASCII
// too; anything else becomes a hexadecimal escape, so no quote, backslash or markup survives.
QString CssString(const QString& text)
{
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The space after each escape ends it, so a following hex digit is not read into it: "A;B"
        // becomes 'A\3b B'. Characters beyond ASCII pass unchanged; none of them can close the
        // string or the attribute.
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' '
            || u == u'-' || u == u'_' || u >= 0x80)
            out += c;
        else
            out += QStringLiteral("\\%1 ").arg(unsigned(u), 0, 16);
    }
    out += u'\'';
    return out;
}

// The shortest form that reads back as the same number: 10.5 gives "10.5", and 12 gives "12".
QString Points(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

QString Style(const Font& f)
{
    QString s = QStringLiteral("font-family: %1; font-size: %2pt").arg(CssString(f.Name), Points(f.Size));
    if (f.Bold)
        s += QLatin1String("; font-weight: bold");
    if (f.Italic)
        s += QLatin1String("; font-style: italic");
    // Both decorations go into one text-decoration property, because a second declaration would
    // override the first.
    if (f.Underline || f.Strikethrough) {
        s += QLatin1String("; text-decoration:");
        if (f.Underline)
            s += QLatin1String(" underline");
        if (f.Strikethrough)
            s += QLatin1String(" line-through");
    }
    return s;
}

// The style attribute of a font, worked out once for a run of spans in one font: a report holds
// hundreds of thousands of spans in a handful of fonts.
class SpanStyles {
public:
    // Only the last font is kept. A span in another font recomputes the string and replaces it, so
    // fonts that alternate span by span gain nothing. The returned reference changes on the next
    // call with a different font.
    const QString& of(const Font& font)
    {
        if (!m_known || font != m_font) {
            m_font = font;
            m_style = Xml(Style(font));
            m_known = true;
        }
        return m_style;
    }

private:
    bool m_known = false;
    Font m_font;
    QString m_style;
};

void Span(QString& html, SpanStyles& styles, const Font& font, const QString& text)
{
    html += QLatin1String("<span style=\"") + styles.of(font) + QLatin1String("\">") + Xml(text) + QLatin1String("</span>");
}

// The head's record of a picture file: <meta name="quillmere-picture" content="name sha256"/>.
const QString PictureMeta = QStringLiteral("quillmere-picture");

// CSS pixels of a length in twips (15 twips a pixel at 96 dpi).
QString Pixels(double twips) { return QString::number(qint64(std::nearbyint(twips / 15.0))); }

}

QByteArray WriteHtml(const RichDocument& doc, const QString& title, const QString& picturePrefix)
{
    QString html;
    // About 96 characters per item plus 1 KiB for the head and tail, so the string rarely grows
    // while writing.
    html.reserve(1024 + qsizetype(doc.items().size()) * 96);
    html += QLatin1String("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                          "<meta charset=\"utf-8\"/>\n<title>");
    // The title is cleaned like document text before it is escaped, so control characters in a
    // file name never reach the page.
    html += Xml(CleanRichText(title));
    html += QLatin1String("</title>\n");
    // Numbers run from 1, the numbers that Picture items carry and saveHtml uses for file names,
    // so each meta names the file written for pictures()[n - 1].
    for (int n = 1; n <= int(doc.pictures().size()); ++n)
        html += QLatin1String("<meta name=\"") + PictureMeta + QLatin1String("\" content=\"")
            + Xml(RichDocument::pictureName(picturePrefix, n)) + u' '
            + QString::fromLatin1(QCryptographicHash::hash(doc.pictures()[size_t(n - 1)].png, QCryptographicHash::Sha256).toHex())
            + QLatin1String("\"/>\n");
    html += QLatin1String("<style>@page { size: ");
    html += doc.landscape() ? QLatin1String("landscape") : QLatin1String("portrait");
    html += QLatin1String("; margin: 1in; } .page { white-space: pre-wrap; } "
                          ".break { break-before: page; }</style>\n</head>\n<body>\n"
                          // Inside the div white space shows as written: no layout breaks in it.
                          "<div class=\"page\">");
    SpanStyles styles;
    for (const RichDocument::Item& item : doc.items()) {
        switch (item.kind) {
        case RichDocument::Item::Text: Span(html, styles, item.font, item.text); break;
        case RichDocument::Item::Link: {
            // item.link is a 0-based index into links(), while item.picture below counts from 1.
            const RichDocument::LinkData& link = doc.links()[size_t(item.link)];
            html += QLatin1String("<a href=\"") + Xml(EncodedFileUrl(link.target)) + u'"';
            if (!link.name.isEmpty())
                html += QLatin1String(" id=\"") + Xml(link.name) + u'"';
            if (!link.frame.isEmpty())
                html += QLatin1String(" target=\"") + Xml(link.frame) + u'"';
            html += u'>';
            Span(html, styles, item.font, item.text);
            html += QLatin1String("</a>");
            break;
        }
        case RichDocument::Item::LineBreak: html += QLatin1String("<br/>"); break;
        // Closes the current page div and opens the next one, whose break class starts a new
        // printed page. The body always holds at least one div, even for an empty document.
        case RichDocument::Item::PageBreak: html += QLatin1String("</div>\n<div class=\"page break\">"); break;
        case RichDocument::Item::Picture: {
            // Width and height come from the display size in twips, not from the image's pixels:
            // 1440 twips is 96 CSS pixels.
            const RichDocument::PictureData& pic = doc.pictures()[size_t(item.picture - 1)];
            const QString name = RichDocument::pictureName(picturePrefix, item.picture);
            html += QLatin1String("<img src=\"") + Xml(EncodedFileUrl(name))
                + QLatin1String("\" width=\"") + Pixels(pic.size.width()) + QLatin1String("\" height=\"")
                + Pixels(pic.size.height()) + QLatin1String("\" alt=\"\"/>");
            break;
        }
        }
    }
    html += QLatin1String("</div>\n</body>\n</html>\n");
    return html.toUtf8();
}

QList<RecordedPicture> PicturesRecordedIn(const QByteArray& html)
{
    // Static, so the pattern is compiled once. The greedy name reaches the last space that is
    // followed by 64 lowercase hex digits, so a name that holds spaces is still read whole.
    static const QRegularExpression record(QStringLiteral("<meta name=\"%1\" content=\"([^\"]+) ([0-9a-f]{64})\"/>")
                                               .arg(PictureMeta));
    QList<RecordedPicture> pictures;
    // A meta in any other form, such as one with its attributes in another order, is skipped
    // rather than treated as an error.
    for (auto it = record.globalMatch(QString::fromUtf8(html)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString name = m.captured(1);
        // What Xml() escaped; "&amp;" last, so that no escape is read twice.
        name.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&lt;"), QLatin1String("<"));
        // For example, a name written as "&amp;lt;" comes back as "&lt;", not as "<".
        name.replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        pictures.append({name, m.captured(2).toLatin1()});
    }
    return pictures;
}
