#include "vocabulary.h"

#include "AppError.h"
#include "AppFolder.h"

#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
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

namespace {

constexpr long Overflow = 6;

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

// The settings file, or nothing when it is missing or no well-formed XML.
std::optional<QDomDocument> OpenSettings()
{
    QFile file(AppFile(QStringLiteral("Settings.nml")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDomDocument doc;
    if (!doc.setContent(&file))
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

void LoadTitle()
{
    PassUp("LoadTitle", [] {
        std::optional<QDomDocument> doc = OpenSettings();
        if (!doc)
            return;
        sTitle = GetXMLNodeText(QStringLiteral("TITLE"), *doc);
        QGuiApplication::setApplicationDisplayName(sTitle);
    });
}

void LoadSettings()
{
    PassUp("LoadSettings", [] {
        std::optional<QDomDocument> doc = OpenSettings();
        if (!doc)
            return;
        const QDomDocument& d = *doc;
        sTitle = GetXMLNodeText(QStringLiteral("TITLE"), d);
        sSliceWord = GetXMLNodeText(QStringLiteral("SLICE"), d);
        sMapWord = GetXMLNodeText(QStringLiteral("MAP"), d);
        sMapExt = GetXMLNodeText(QStringLiteral("EXT"), d);
        sTemplateExt = GetXMLNodeText(QStringLiteral("TEMPLATE"), d);
        sNodeWord = GetXMLNodeText(QStringLiteral("NODE"), d);
        sLinkWord = GetXMLNodeText(QStringLiteral("LINK"), d);
        sFlatWord = GetXMLNodeText(QStringLiteral("FLAT"), d);
        sFlatExt = GetXMLNodeText(QStringLiteral("FLATEXT"), d);
        bAuthor = Flag(QStringLiteral("AUTHOR"), d);
        sMemoryText = GetXMLNodeText(QStringLiteral("MEMORYTEXT"), d).replace(QStringLiteral("/n"), QStringLiteral("\r\n"));
        if (const double memory = Val(GetXMLNodeText(QStringLiteral("MEMORY"), d)); memory != 0) {
            const double whole = std::nearbyint(memory);
            if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
                Raise(Overflow, QStringLiteral("Overflow"));
            lMemory = qint32(whole);
        }
        bExportBold = Flag(QStringLiteral("EXPORT/BOLD"), d);
        bExportItalic = Flag(QStringLiteral("EXPORT/ITALIC"), d);
        bExportUnderline = Flag(QStringLiteral("EXPORT/UNDERLINE"), d);
        dExportSize = Val(GetXMLNodeText(QStringLiteral("EXPORT/SIZE"), d));
        sExportFont = GetXMLNodeText(QStringLiteral("EXPORT/FONT"), d);
        bExportHeaderBold = Flag(QStringLiteral("EXPORT/HEADER/BOLD"), d);
        bExportHeaderItalic = Flag(QStringLiteral("EXPORT/HEADER/ITALIC"), d);
        bExportHeaderUnderline = Flag(QStringLiteral("EXPORT/HEADER/UNDERLINE"), d);
        dExportHeaderSize = Val(GetXMLNodeText(QStringLiteral("EXPORT/HEADER/SIZE"), d));
        sExportHeaderFont = GetXMLNodeText(QStringLiteral("EXPORT/HEADER/FONT"), d);
        bExportDataBold = Flag(QStringLiteral("EXPORT/DATA/BOLD"), d);
        bExportDataItalic = Flag(QStringLiteral("EXPORT/DATA/ITALIC"), d);
        bExportDataUnderline = Flag(QStringLiteral("EXPORT/DATA/UNDERLINE"), d);
        dExportDataSize = Val(GetXMLNodeText(QStringLiteral("EXPORT/DATA/SIZE"), d));
        sExportDataFont = GetXMLNodeText(QStringLiteral("EXPORT/DATA/FONT"), d);
        QGuiApplication::setApplicationDisplayName(sTitle);
    });
}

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
