#include "vocabulary.h"

#include "errnumbers.h"
#include "AppFolder.h"
#include "RegularFile.h"

#include <QDomDocument>
#include <QCoreApplication>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>

QString sTitle;
QString sSliceWord;
QString sMapWord;
QString sMapExt;
QString sTemplateExt;
QString sNodeWord;
QString sLinkWord;
QString sFlatWord;
QString sFlatExt;
bool bAuthor = false;
QString sMemoryText;
qint32 lMemory = 1048576;
bool bExportBold = false;
bool bExportItalic = false;
bool bExportUnderline = false;
double dExportSize = 0;
QString sExportFont;
bool bExportHeaderBold = false;
bool bExportHeaderItalic = false;
bool bExportHeaderUnderline = false;
double dExportHeaderSize = 0;
QString sExportHeaderFont;
bool bExportDataBold = false;
bool bExportDataItalic = false;
bool bExportDataUnderline = false;
double dExportDataSize = 0;
QString sExportDataFont;
QString sWebAddress;

namespace {

// The first element, in document order, at the path below node.
QDomElement FindFirst(const QDomElement& node, const QStringList& path, qsizetype depth)
{
    if (depth == path.size())
        return node;
    for (QDomElement child = node.firstChildElement(path[depth]); !child.isNull();
         child = child.nextSiblingElement(path[depth])) {
        QDomElement found = FindFirst(child, path, depth + 1);
        if (!found.isNull())
            return found;
    }
    return {};
}

// The settings file is small by nature. A huge or deeply nested one would stall start-up in the
// document parse (its time grows with the square of the depth), so it is refused beforehand like
// a broken one.
constexpr qint64 MaxSettingsBytes = 1024 * 1024;
constexpr int MaxSettingsDepth = 64;

// True when the bytes are well-formed XML nested no deeper than the limit. The streaming reader
// stops at the first element too deep, so a refused file costs next to nothing.
bool WithinLimits(const QByteArray& bytes)
{
    QXmlStreamReader reader(bytes);
    // As the document parse reads it: prefixes are part of the names.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > MaxSettingsDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return !reader.hasError();
}

// The settings file, or nothing when it is missing, too big or too deep, or no well-formed XML.
std::optional<QDomDocument> OpenSettings()
{
    // A named pipe or a device is no settings file either: refused at once, never waited on.
    QByteArray bytes;
    try {
        const QString path = AppFile(QStringLiteral("Settings.nml"));
        bytes = ReadRegularFile(path, MaxSettingsBytes, QStringLiteral("OpenSettings"));
    } catch (const AppError&) {
        return std::nullopt;
    }
    if (!WithinLimits(bytes))
        return std::nullopt;
    QDomDocument doc;
    if (!doc.setContent(bytes))
        return std::nullopt;
    return doc;
}

bool Flag(const QString& key, const QDomDocument& doc) { return Val(GetXMLNodeText(key, doc)) != 0; }

int DigitOf(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

QString GetXMLNodeText(const QString& key, const QDomDocument& doc)
{
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("SETTINGS"))
        return {};
    return FindFirst(root, key.split(QLatin1Char('/')), 0).text();
}

double Val(const QString& text)
{
    // The characters that make the number, blanks left out.
    QString s;
    for (QChar c : text)
        if (!IsBlank(c))
            s += c;

    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const int base = s.at(1).toUpper() == QLatin1Char('H') ? 16 : 8;
        double n = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const int digit = DigitOf(s.at(i));
            if (digit < 0 || digit >= base)
                break;
            n = n * base + digit;
        }
        return n;
    }

    qsizetype i = 0;
    // Moves the characters of s from at on that pass the test (takeOne: at most one) to out;
    // true when there were any.
    auto takeOne = [&s](qsizetype& at, QString& out, auto test) {
        if (at >= s.size() || !test(s.at(at)))
            return false;
        out += s.at(at++);
        return true;
    };
    auto take = [&takeOne](qsizetype& at, QString& out, auto test) {
        bool any = false;
        while (takeOne(at, out, test))
            any = true;
        return any;
    };
    auto sign = [](QChar c) { return c == QLatin1Char('+') || c == QLatin1Char('-'); };

    QString number;
    takeOne(i, number, sign);
    bool digits = take(i, number, IsDigit);
    if (takeOne(i, number, [](QChar c) { return c == QLatin1Char('.'); }))
        digits |= take(i, number, IsDigit);
    if (!digits)
        return 0;
    // An exponent counts only when digits follow it.
    QString exponent;
    qsizetype j = i;
    if (takeOne(j, exponent, [](QChar c) { return QStringLiteral("EeDd").contains(c); })) {
        exponent = QStringLiteral("e");
        takeOne(j, exponent, sign);
        if (take(j, exponent, IsDigit))
            number += exponent;
    }
    bool ok = false;
    double n = number.toDouble(&ok);
    return ok ? n : 0;
}

namespace {

// The font of one part of an export, as the settings file gives it.
struct ExportFontValues {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double size = 0;
    QString font;

    // prefix: the path of the part's keys, ending in "/".
    static ExportFontValues Read(const QString& prefix, const QDomDocument& d)
    {
        ExportFontValues f;
        f.bold = Flag(prefix + QStringLiteral("BOLD"), d);
        f.italic = Flag(prefix + QStringLiteral("ITALIC"), d);
        f.underline = Flag(prefix + QStringLiteral("UNDERLINE"), d);
        f.size = Val(GetXMLNodeText(prefix + QStringLiteral("SIZE"), d));
        f.font = GetXMLNodeText(prefix + QStringLiteral("FONT"), d);
        return f;
    }

    void AssignTo(bool& b, bool& i, bool& u, double& s, QString& name) const
    {
        b = bold;
        i = italic;
        u = underline;
        s = size;
        name = font;
    }
};

// Every value of the settings file; memory is empty when the file keeps the preset.
struct SettingsValues {
    QString title, sliceWord, mapWord, mapExt, templateExt, nodeWord, linkWord, flatWord, flatExt;
    bool author = false;
    QString memoryText, webAddress;
    std::optional<qint32> memory;
    ExportFontValues body, header, data;
};

SettingsValues ReadSettings(const QDomDocument& d)
{
    SettingsValues v;
    v.title = GetXMLNodeText(QStringLiteral("TITLE"), d);
    v.sliceWord = GetXMLNodeText(QStringLiteral("SLICE"), d);
    v.mapWord = GetXMLNodeText(QStringLiteral("MAP"), d);
    v.mapExt = GetXMLNodeText(QStringLiteral("EXT"), d);
    v.templateExt = GetXMLNodeText(QStringLiteral("TEMPLATE"), d);
    v.nodeWord = GetXMLNodeText(QStringLiteral("NODE"), d);
    v.linkWord = GetXMLNodeText(QStringLiteral("LINK"), d);
    v.flatWord = GetXMLNodeText(QStringLiteral("FLAT"), d);
    v.flatExt = GetXMLNodeText(QStringLiteral("FLATEXT"), d);
    v.author = Flag(QStringLiteral("AUTHOR"), d);
    v.memoryText = GetXMLNodeText(QStringLiteral("MEMORYTEXT"), d).replace(QStringLiteral("/n"), QStringLiteral("\r\n"));
    if (const double memory = Val(GetXMLNodeText(QStringLiteral("MEMORY"), d)); memory != 0) {
        const double whole = std::nearbyint(memory);
        if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
            Raise(ErrNo::Overflow, QStringLiteral("Overflow"));
        v.memory = qint32(whole);
    }
    v.webAddress = GetXMLNodeText(QStringLiteral("WEB"), d);
    v.body = ExportFontValues::Read(QStringLiteral("EXPORT/"), d);
    v.header = ExportFontValues::Read(QStringLiteral("EXPORT/HEADER/"), d);
    v.data = ExportFontValues::Read(QStringLiteral("EXPORT/DATA/"), d);
    return v;
}

} // namespace

void LoadTitle()
{
    PassUp("LoadTitle", [] {
        std::optional<QDomDocument> doc = OpenSettings();
        if (!doc)
            return;
        sTitle = GetXMLNodeText(QStringLiteral("TITLE"), *doc);
    });
}

void LoadSettings()
{
    PassUp("LoadSettings", [] {
        std::optional<QDomDocument> doc = OpenSettings();
        if (!doc)
            return;
        // Every value is read before any is set: a bad value leaves all of them as they were.
        const SettingsValues v = ReadSettings(*doc);
        sTitle = v.title;
        sSliceWord = v.sliceWord;
        sMapWord = v.mapWord;
        sMapExt = v.mapExt;
        sTemplateExt = v.templateExt;
        sNodeWord = v.nodeWord;
        sLinkWord = v.linkWord;
        sFlatWord = v.flatWord;
        sFlatExt = v.flatExt;
        bAuthor = v.author;
        sMemoryText = v.memoryText;
        sWebAddress = v.webAddress;
        if (v.memory)
            lMemory = *v.memory;
        v.body.AssignTo(bExportBold, bExportItalic, bExportUnderline, dExportSize, sExportFont);
        v.header.AssignTo(bExportHeaderBold, bExportHeaderItalic, bExportHeaderUnderline, dExportHeaderSize,
                          sExportHeaderFont);
        v.data.AssignTo(bExportDataBold, bExportDataItalic, bExportDataUnderline, dExportDataSize, sExportDataFont);
    });
}

QString ApplicationTitle() { return sTitle.isEmpty() ? QCoreApplication::applicationName() : sTitle; }

QString ReplaceVocabulary(QString text)
{
    text.replace(QStringLiteral("@MAP"), sMapWord);
    text.replace(QStringLiteral("@BOOK"), sMapWord);
    text.replace(QStringLiteral("@SLICE"), sSliceWord);
    text.replace(QStringLiteral("@SHEET"), sSliceWord);
    text.replace(QStringLiteral("@NODE"), sNodeWord);
    text.replace(QStringLiteral("@LINK"), sLinkWord);
    return text;
}
