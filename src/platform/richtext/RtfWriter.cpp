#include "RtfWriter.h"

#include "RichDocument.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

void Number(QByteArray& out, qint64 n) { out += QByteArray::number(n); }

// Text of a run or a font name: RTF's special characters escaped, everything beyond ASCII as
// a signed 16-bit \u with "?" for readers that know no Unicode. The text is already clean.
void Escaped(QByteArray& out, const QString& text, bool fontName)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (fontName && c == u';') {
            // Ends the name in the font table, escaped or not: no font's name holds one.
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            out += "\\u";
            Number(out, qint16(c));
            out += '?';
        }
    }
}

// Control words for the sheet, for the document (section == false) or its section.
void PageSetup(QByteArray& out, const RichDocument& doc, bool section)
{
    const QSizeF page = doc.pageSize();
    const qint64 margin = qint64(RichDocument::MarginTwips);
    const char* suffix = section ? "sxn" : "";
    if (section)
        out += doc.landscape() ? "\\sectd\\lndscpsxn" : "\\sectd";
    out += section ? "\\pgwsxn" : "\\paperw";
    Number(out, qint64(page.width()));
    out += section ? "\\pghsxn" : "\\paperh";
    Number(out, qint64(page.height()));
    for (const char* side : {"\\margl", "\\margr", "\\margt", "\\margb"}) {
        out += side;
        out += suffix;
        Number(out, margin);
    }
    if (!section && doc.landscape())
        out += "\\landscape";
    out += "\r\n";
}

// One run in its own group, so that its font ends with it.
void Run(QByteArray& out, int fontNumber, const Font& f, const QString& text)
{
    out += "{\\f";
    Number(out, fontNumber);
    out += "\\fs";
    Number(out, qint64(std::nearbyint(f.Size * 2)));
    if (f.Bold)
        out += "\\b";
    if (f.Italic)
        out += "\\i";
    if (f.Underline)
        out += "\\ul";
    if (f.Strikethrough)
        out += "\\strike";
    out += ' ';
    Escaped(out, text, false);
    out += '}';
}

void Picture(QByteArray& out, const RichDocument::PictureData& pic)
{
    out += "{\\pict\\pngblip\\picw";
    Number(out, pic.pixels.width());
    out += "\\pich";
    Number(out, pic.pixels.height());
    out += "\\picwgoal";
    Number(out, qint64(pic.size.width()));
    out += "\\pichgoal";
    Number(out, qint64(pic.size.height()));
    const QByteArray hex = pic.png.toHex();
    constexpr qsizetype Line = 128;
    for (qsizetype i = 0; i < hex.size(); i += Line) {
        out += "\r\n";
        out.append(hex.constData() + i, std::min(Line, hex.size() - i));
    }
    out += "}";
}

}

QByteArray WriteRtf(const RichDocument& doc)
{
    // Font table: one entry per name in order of first use; without any text, the current font.
    QList<QString> names;
    QHash<QString, int> index; // by case-folded name
    auto fontNumber = [&](const QString& name) {
        const QString key = name.toCaseFolded();
        auto it = index.constFind(key);
        if (it != index.constEnd())
            return *it;
        names.append(name);
        return *index.insert(key, int(names.size()) - 1);
    };
    for (const RichDocument::Item& item : doc.items())
        if (item.kind == RichDocument::Item::Text || item.kind == RichDocument::Item::Link)
            fontNumber(item.font.Name);
    if (names.isEmpty())
        fontNumber(doc.font().Name);

    QByteArray out;
    qsizetype estimate = 512;
    for (const RichDocument::PictureData& pic : doc.pictures())
        estimate += pic.png.size() * 2 + pic.png.size() / 64 + 100;
    for (const RichDocument::Item& item : doc.items())
        estimate += item.text.size() + 24;
    out.reserve(estimate);

    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    for (qsizetype i = 0; i < names.size(); ++i) {
        out += "{\\f";
        Number(out, i);
        out += "\\fnil\\fcharset0 ";
        Escaped(out, names[i], true);
        out += ";}";
    }
    out += "}\r\n";
    PageSetup(out, doc, false);
    PageSetup(out, doc, true);
    out += "\\pard\\plain\r\n";

    for (const RichDocument::Item& item : doc.items()) {
        switch (item.kind) {
        case RichDocument::Item::Text: Run(out, fontNumber(item.font.Name), item.font, item.text); break;
        case RichDocument::Item::Link:
            // The target is percent-encoded: nothing in it can end the quoted argument.
            out += "{\\field{\\*\\fldinst HYPERLINK \"";
            out += EncodedFileUrl(doc.links()[size_t(item.link)].target).toLatin1();
            out += "\"}{\\fldrslt ";
            Run(out, fontNumber(item.font.Name), item.font, item.text);
            out += "}}";
            break;
        case RichDocument::Item::LineBreak: out += "\\par\r\n"; break;
        // A bare \page would carry a picture standing before it over to the next page.
        case RichDocument::Item::PageBreak: out += "\\par\\page\r\n"; break;
        case RichDocument::Item::Picture: Picture(out, doc.pictures()[size_t(item.picture - 1)]); break;
        }
    }
    out += "}\r\n";
    return out;
}
