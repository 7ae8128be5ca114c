#pragma once
// A report document for one export: text runs in a font, links, line breaks, PNG pictures with a
// display size, page breaks and one section that may be landscape. Text goes in at a moving cursor (the
// end) in the current font; the document is then written as RTF or as an HTML page.
// Inserted text is cleaned once here, so that every writer sees the same characters: CR LF, CR
// and LF become line breaks; control characters other than the tab, the two non-characters
// U+FFFE and U+FFFF and unpaired surrogates are dropped.
#include "Font.h"

#include <QByteArray>
#include <QLocale>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <vector>

class RichDocument {
public:
    enum class Paper { A4, Letter };
    // Letter where the locale measures in inches (the United States system), else A4.
    static Paper PaperForLocale(const QLocale& locale = QLocale());
    static constexpr double MarginTwips = 1440; // one inch on every side

    struct Item {
        enum Kind { Text, Link, LineBreak, Picture, PageBreak };
        Kind kind = Text;
        QString text;    // Text, Link: the cleaned characters, no line breaks (never empty for Text)
        Font font;       // Text, Link: the font it is set in
        int picture = 0; // Picture: its number (1 for the first)
        int link = 0;    // Link: its place in links()
    };
    struct LinkData {
        QString target; // a file's name relative to the page
        QString name;   // may be empty
        QString frame;  // the frame it opens in; may be empty
    };
    struct PictureData {
        QByteArray png; // the PNG file's bytes as given
        QSize pixels;   // the image's own size
        QSizeF size;    // display size in twips
    };

    explicit RichDocument(Paper paper = PaperForLocale());

    Paper paper() const { return m_paper; }
    bool landscape() const { return m_landscape; }
    void setLandscape(bool on) { m_landscape = on; }
    // The sheet as it lies (landscape swaps the sides), and what the margins leave of it; twips.
    QSizeF pageSize() const;
    QSizeF printableSize() const;

    // The font of the text inserted next; its name is cleaned like text, tabs dropped too.
    const Font& font() const { return m_font; }
    void setFont(const Font& f);

    void insertText(const QString& text);
    // A link at the cursor in the current font. target is a file name relative to the page (the
    // writers percent-encode it); the name and the frame only show in HTML.
    void insertLink(const QString& text, const QString& target, const QString& name, const QString& frame);
    void insertLineBreak();
    void insertPageBreak();
    // Adds the picture at the cursor in its own size (its resolution, 96 dpi when it has none) and
    // returns its number. Raises InvalidPicture for bytes that are not a readable PNG image.
    int insertPicture(const QByteArray& png);
    // Display size in twips of picture number; raises SubscriptOutOfRange for a number not in use.
    QSizeF pictureSize(int number) const;
    // Sizes are whole twips, at least one; raises for a number not in use or a size not above 0.
    void setPictureSize(int number, const QSizeF& twips);

    // Everything of other goes in at the cursor; this document keeps its paper, section and font.
    void append(const RichDocument& other);

    bool isEmpty() const { return m_items.empty(); }
    const std::vector<Item>& items() const { return m_items; }
    const std::vector<PictureData>& pictures() const { return m_pictures; }
    const std::vector<LinkData>& links() const { return m_links; }

    // Writes the RTF document; raises PathFileAccess naming the path when it cannot. The files
    // of both saves replace a symbolic link at their names instead of writing through it.
    void saveRtf(const QString& path) const;
    // Writes the HTML page and beside it each picture as pictureName(prefix, number). The prefix is
    // a piece of a file name: one with a folder separator raises InvalidProcedureCall.
    void saveHtml(const QString& path, const QString& picturePrefix) const;
    static QString pictureName(const QString& prefix, int number);

private:
    const PictureData& pictureAt(int number) const;

    Paper m_paper;
    bool m_landscape = false;
    Font m_font;
    std::vector<Item> m_items;
    std::vector<PictureData> m_pictures;
    std::vector<LinkData> m_links;
};

// The characters of one line that a document keeps: control characters other than the tab,
// U+FFFE, U+FFFF and unpaired surrogates go.
QString CleanRichText(QStringView line);

// A relative file name as a URL path: every character but letters, digits, "-._~" and "/"
// percent-encoded (UTF-8).
QString EncodedFileUrl(const QString& fileName);
