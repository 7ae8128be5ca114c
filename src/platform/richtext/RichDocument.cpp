/*
 * Builds the report document item by item and writes it through the RTF and HTML writers. Each
 * insert cleans its text with CleanRichText before storing it, so no writer cleans again. Text
 * runs in one font merge into one item, while each link, break and picture adds an item of its
 * own. Pictures are kept by 1-based number and links by 0-based index into their own lists; append
 * shifts these numbers, and the writers and saveHtml look them up.
 */
#include "RichDocument.h"

#include "AppError.h"
#include "HtmlWriter.h"
#include "ReplaceFile.h"
#include "RtfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <cmath>

namespace {

const QString Source = QStringLiteral("RichText");

// Portrait sheets in twips.
constexpr QSizeF A4Twips(11906, 16838);
// US Letter is 8.5 by 11 inches at 1440 twips an inch, which gives 12240 by 15840.
constexpr QSizeF LetterTwips(12240, 15840);

bool Dropped(char16_t c)
{
    // CR and LF fall in the dropped range too. insertText splits on them first, so they become
    // line breaks instead of vanishing.
    return (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF;
}

}

QString CleanRichText(QStringView line)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A surrogate pair is copied as two code units together. A high surrogate with no low one
        // after it is dropped, and so is a low surrogate met on its own.
        if (c.isHighSurrogate()) {
            if (i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
                out += c;
                out += line[++i];
            }
        } else if (!c.isLowSurrogate() && !Dropped(c.unicode())) {
            out += c;
        }
    }
    return out;
}

namespace {

// A link at the name is replaced, never written through: an export's files have names anyone
// can foresee.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    if (!WriteReplacing(path, bytes, nullptr, AtLink::Replace))
        Raise(ErrNo::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(path), Source);
}

}

RichDocument::Paper RichDocument::PaperForLocale(const QLocale& locale)
{
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? Paper::Letter : Paper::A4;
}

RichDocument::RichDocument(Paper paper)
    : m_paper(paper)
{
}

QSizeF RichDocument::pageSize() const
{
    const QSizeF portrait = m_paper == Paper::Letter ? LetterTwips : A4Twips;
    // Landscape swaps the sides: A4 becomes 16838 by 11906.
    return m_landscape ? portrait.transposed() : portrait;
}

QSizeF RichDocument::printableSize() const
{
    // One inch comes off each side, so A4 portrait leaves 9026 by 13958 twips.
    return pageSize() - QSizeF(2 * MarginTwips, 2 * MarginTwips);
}

void RichDocument::setFont(const Font& f)
{
    m_font = f;
    // CleanRichText keeps tabs, so they are removed here as well.
    m_font.Name = CleanRichText(f.Name).remove(u'\t');
}

void RichDocument::insertText(const QString& text)
{
    qsizetype start = 0;
    // The loop runs one step past the end so that the last piece is flushed too, whether or not a
    // break comes before it.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text[i] != u'\r' && text[i] != u'\n')
            continue;
        const QString piece = CleanRichText(QStringView(text).mid(start, i - start));
        if (!piece.isEmpty()) {
            // A piece in the same font as the text item before it joins that item, so "a" then "b"
            // in one font make one run. Link items never merge.
            if (!m_items.empty() && m_items.back().kind == Item::Text && m_items.back().font == m_font)
                m_items.back().text += piece;
            else
                m_items.push_back(Item{Item::Text, piece, m_font, 0});
        }
        if (end)
            break;
        // CR LF counts as one break, so "a\r\nb" gives Text a, LineBreak, Text b. "a\n\nb" gives
        // two breaks, because an empty piece adds no item.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        insertLineBreak();
        start = i + 1;
    }
}

void RichDocument::insertLink(const QString& text, const QString& target, const QString& name, const QString& frame)
{
    m_links.push_back(LinkData{target, CleanRichText(name), CleanRichText(frame)});
    Item item{Item::Link, CleanRichText(text), m_font, 0};
    item.link = int(m_links.size()) - 1;
    m_items.push_back(std::move(item));
}

void RichDocument::insertLineBreak() { m_items.push_back(Item{Item::LineBreak, {}, {}, 0}); }

void RichDocument::insertPageBreak() { m_items.push_back(Item{Item::PageBreak, {}, {}, 0}); }

int RichDocument::insertPicture(const QByteArray& png)
{
    const QImage image = QImage::fromData(png, "PNG");
    if (image.isNull())
        Raise(ErrNo::InvalidPicture, QStringLiteral("Invalid picture: the bytes are not a PNG image"), Source);
    // Dots per metre times 0.0254 gives dots per inch. An image with no resolution counts as 96
    // dpi.
    const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 96.0;
    // Twips are pixels × 1440 / dpi, rounded, with 1 as the floor: 96 pixels at 96 dpi is 1440
    // twips, one inch.
    const QSizeF size(std::max(1.0, std::nearbyint(image.width() * 1440.0 / dpiX)),
                      std::max(1.0, std::nearbyint(image.height() * 1440.0 / dpiY)));
    m_pictures.push_back(PictureData{png, image.size(), size});
    const int number = int(m_pictures.size());
    m_items.push_back(Item{Item::Picture, {}, {}, number});
    return number;
}

const RichDocument::PictureData& RichDocument::pictureAt(int number) const
{
    if (number < 1 || number > int(m_pictures.size()))
        Raise(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range: no picture %1").arg(number), Source);
    return m_pictures[size_t(number - 1)];
}

QSizeF RichDocument::pictureSize(int number) const { return pictureAt(number).size; }

void RichDocument::setPictureSize(int number, const QSizeF& twips)
{
    // Called only for its range check, so a bad number raises before the size is looked at.
    pictureAt(number);
    // The test is written as !(x > 0) so that NaN, for which every comparison is false, is
    // rejected too.
    if (!(twips.width() > 0) || !(twips.height() > 0) || !std::isfinite(twips.width())
        || !std::isfinite(twips.height()))
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument: picture size"), Source);
    // Sizes are rounded to whole twips with 1 as the floor, so 0.4 becomes 1.
    m_pictures[size_t(number - 1)].size
        = QSizeF(std::max(1.0, std::nearbyint(twips.width())), std::max(1.0, std::nearbyint(twips.height())));
}

void RichDocument::append(const RichDocument& other)
{
    // The offsets renumber other's references. With two pictures here, other's picture 1 becomes
    // 3, and its link 0 becomes the first index past this document's links.
    const int pictureOffset = int(m_pictures.size());
    const int linkOffset = int(m_links.size());
    m_pictures.insert(m_pictures.end(), other.m_pictures.begin(), other.m_pictures.end());
    m_links.insert(m_links.end(), other.m_links.begin(), other.m_links.end());
    m_items.reserve(m_items.size() + other.m_items.size());
    for (Item item : other.m_items) {
        if (item.kind == Item::Picture)
            item.picture += pictureOffset;
        else if (item.kind == Item::Link)
            item.link += linkOffset;
        m_items.push_back(std::move(item));
    }
}

void RichDocument::saveRtf(const QString& path) const { WriteFile(path, WriteRtf(*this)); }

QString EncodedFileUrl(const QString& fileName)
{
    // Only "/" joins the characters that stay unencoded, so "my file.png" becomes "my%20file.png".
    return QString::fromLatin1(QUrl::toPercentEncoding(fileName, "/"));
}

QString RichDocument::pictureName(const QString& prefix, int number)
{
    // The prefix "fig" and the number 3 give "fig3.png".
    return prefix + QString::number(number) + QStringLiteral(".png");
}

void RichDocument::saveHtml(const QString& path, const QString& picturePrefix) const
{
    // A separator or a NUL in the prefix would put picture files outside the page's folder or cut
    // their names short.
    if (picturePrefix.contains(u'/') || picturePrefix.contains(u'\\') || picturePrefix.contains(QChar(0)))
        Raise(ErrNo::InvalidProcedureCall,
              QStringLiteral("Invalid procedure call or argument: picture name prefix \"%1\"").arg(picturePrefix), Source);
    const QFileInfo page(path);
    // Pictures first: the page never names a file that is not there.
    for (int n = 1; n <= int(m_pictures.size()); ++n)
        WriteFile(page.dir().filePath(pictureName(picturePrefix, n)), m_pictures[size_t(n - 1)].png);
    // The page's title is its file name without the last extension, so report.v2.html gives
    // report.v2.
    WriteFile(path, WriteHtml(*this, page.completeBaseName(), picturePrefix));
}
