/*
 * Turns file bytes into a table in one pass. Decode makes text from the bytes (byte order mark
 * skipped, UTF-8 where well formed, single bytes otherwise). Parser then walks that text with a
 * position and a line count. Parse reads the first record as the column names, then every further
 * record, checking each field count against the header. One CsvHeader is shared by the table and
 * all its records. Any problem raises ExternalFormat through RaiseCsv before a table is returned.
 */
#include "CsvTable.h"

#include "AppError.h"
#include "RegularFile.h"

namespace {

// Windows-1252 for the bytes 0x80 to 0x9F; the five it leaves undefined keep their own value.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of the well-formed UTF-8 sequence at p (no overlong forms, surrogates or values beyond
// U+10FFFF), 0 when there is none; code receives its value.
int Utf8Sequence(const unsigned char* p, const unsigned char* end, char32_t& code)
{
    const unsigned char b = p[0];
    int len;
    char32_t min;
    // Lead bytes C0 and C1 are left out: they could only start overlong two-byte forms.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, min = 0x80, code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, min = 0x800, code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, min = 0x10000, code = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data yields 0, so its bytes are read one by one as
    // Windows-1252.
    if (end - p < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Example: E2 82 AC starts with code 2, becomes 0x82 and then 0x20AC, which is at least
        // 0x800, so the length is 3.
        code = (code << 6) | (p[i] & 0x3F);
    }
    // The min test refuses overlong three- and four-byte forms; the surrogate test refuses encoded
    // surrogates such as ED A0 80.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return len;
}

// UTF-8, with every byte that is not part of a well-formed sequence read as Windows-1252.
QString Decode(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    // The mark is dropped before either path, so it never reaches the text.
    if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        p += 3;
    const QByteArrayView rest(p, end - p);
    // When the whole rest is valid, one library call decodes it and the byte loop is skipped.
    if (rest.isValidUtf8())
        return QString::fromUtf8(rest);
    QString out;
    out.reserve(end - p);
    while (p < end) {
        if (*p < 0x80) {
            out += QChar(char16_t(*p++));
            continue;
        }
        char32_t code = 0;
        if (const int len = Utf8Sequence(p, end, code)) {
            // Code points above U+FFFF need two UTF-16 units.
            if (QChar::requiresSurrogates(code)) {
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            } else {
                out += QChar(char16_t(code));
            }
            p += len;
        } else {
            // Only 0x80 to 0x9F go through the table; 0xA0 to 0xFF keep their own value, so a lone
            // E9 becomes U+00E9.
            out += QChar(*p < 0xA0 ? Cp1252High[*p - 0x80] : char16_t(*p));
            ++p;
        }
    }
    return out;
}

// Holds references to the text and file name, so both must outlive it; Parse keeps the decoded
// text in a local for that reason.
class Parser {
public:
    Parser(const QString& text, const QString& file)
        : s(text)
        , file(file)
    {
        // Blank lines at the very end are no records.
        contentEnd = s.size();
        // For "a,b\r\n\r\n", contentEnd stops right after b, so atEnd() is true once that record
        // is read. Only line breaks are trimmed, not spaces.
        while (contentEnd > 0 && (s[contentEnd - 1] == u'\r' || s[contentEnd - 1] == u'\n'))
            --contentEnd;
    }

    bool atEnd() const { return pos >= contentEnd; }
    int line() const { return lineNo; }

    // One record from pos: its fields one after another in text, where each ends in ends, and
    // (when asked) whether each was quoted.
    void record(QString& text, std::vector<qsizetype>& ends, QList<bool>* quoted = nullptr)
    {
        for (;;) {
            bool wasQuoted = false;
            field(text, wasQuoted);
            ends.push_back(text.size());
            if (quoted)
                quoted->append(wasQuoted);
            // A comma always starts another field, so a trailing comma adds one empty field.
            if (pos < s.size() && s[pos] == u',') {
                ++pos;
                continue;
            }
            if (pos < s.size()) // a line end: CR LF, LF or CR
                lineEnd();
            return;
        }
    }

private:
    [[noreturn]] void fail(int line, const QString& problem) const
    {
        RaiseCsv(ErrNo::ExternalFormat, file, line, problem);
    }

    [[noreturn]] void nul() const { fail(lineNo, QStringLiteral("the file holds a NUL character")); }

    void lineEnd()
    {
        // CR LF counts as a single line break.
        if (s[pos] == u'\r' && pos + 1 < s.size() && s[pos + 1] == u'\n')
            ++pos;
        ++pos;
        ++lineNo;
    }

    static bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

    void field(QString& value, bool& quoted)
    {
        // Leading blanks are skipped only to look for a quote; an unquoted field starts at pos and
        // keeps its blanks.
        qsizetype p = pos;
        while (p < s.size() && isBlank(s[p]))
            ++p;
        quoted = p < s.size() && s[p] == u'"';
        if (!quoted)
            return unquoted(value);
        pos = p + 1;
        // An unclosed quote is reported at the line where it opened, not at the end of the file.
        const int opened = lineNo;
        for (;;) {
            const qsizetype quote = s.indexOf(u'"', pos);
            if (quote < 0)
                fail(opened, QStringLiteral("a quoted field is not closed"));
            // Line breaks inside quotes are part of the value, as written.
            for (qsizetype i = pos; i < quote; ++i) {
                const char16_t c = s[i].unicode();
                if (c == 0)
                    nul();
                // A CR is counted only when no LF follows, so CR LF inside a value adds one line,
                // not two.
                if (c == u'\n' || (c == u'\r' && !(i + 1 < s.size() && s[i + 1] == u'\n')))
                    ++lineNo;
            }
            value += QStringView(s).mid(pos, quote - pos);
            pos = quote + 1;
            // For "a""b", the text up to the first quote gives a, the doubled quote gives one
            // quote, and the loop continues to read b.
            if (pos < s.size() && s[pos] == u'"') { // a doubled quote stands for one
                value += u'"';
                ++pos;
                continue;
            }
            break;
        }
        while (pos < s.size() && isBlank(s[pos]))
            ++pos;
        // After a quoted field and any blanks, only a comma, a line end or the end of the text may
        // follow.
        if (pos < s.size() && s[pos] != u',' && s[pos] != u'\r' && s[pos] != u'\n')
            fail(lineNo, QStringLiteral("text after a closing quote"));
    }

    void unquoted(QString& value)
    {
        const qsizetype start = pos;
        for (; pos < s.size(); ++pos) {
            const QChar c = s[pos];
            if (c == u',' || c == u'\r' || c == u'\n')
                break;
            // Quotes are allowed only in a field that starts with one.
            if (c == u'"')
                fail(lineNo, QStringLiteral("a quote inside a field that does not start with one"));
            if (c.isNull())
                nul();
        }
        value += QStringView(s).mid(start, pos - start);
    }

    const QString& s;
    const QString& file;
    qsizetype pos = 0;
    qsizetype contentEnd = 0;
    int lineNo = 1;
};

}

CsvTable CsvTable::Parse(const QByteArray& bytes, const QString& fileName)
{
    const QString decoded = Decode(bytes);
    Parser parser(decoded, fileName);
    // The text is empty or holds nothing but line breaks.
    if (parser.atEnd())
        RaiseCsv(ErrNo::ExternalFormat, fileName, 1, QStringLiteral("the file is empty; its first line must name the columns"));

    auto header = std::make_shared<CsvHeader>();
    header->file = fileName;
    QList<bool> quoted;
    QString text;
    std::vector<qsizetype> ends;
    parser.record(text, ends, &quoted);
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const qsizetype start = i == 0 ? 0 : ends[size_t(i - 1)];
        const QStringView written = QStringView(text).mid(start, ends[size_t(i)] - start);
        // Quoted names are kept exactly as written; unquoted ones lose surrounding blanks.
        const QString name = (quoted[i] ? written : written.trimmed()).toString();
        if (name.isEmpty())
            RaiseCsv(ErrNo::ExternalFormat, fileName, 1, QStringLiteral("column %1 has no name").arg(i + 1));
        if (!header->columns.add(name))
            RaiseCsv(ErrNo::ExternalFormat, fileName, 1, QStringLiteral("the column \"%1\" is named twice").arg(name));
    }

    CsvTable table;
    const qsizetype columns = header->columns.size();
    qsizetype hint = 0;
    while (!parser.atEnd()) {
        // The line is read before record() runs, because record() advances the count past any line
        // breaks inside quotes.
        const int line = parser.line();
        text = QString();
        // The previous record's length serves as a size guess for this one.
        text.reserve(hint + 16);
        ends.clear();
        ends.reserve(size_t(columns));
        parser.record(text, ends, nullptr);
        if (qsizetype(ends.size()) != columns)
            RaiseCsv(ErrNo::ExternalFormat, fileName, line,
                     QStringLiteral("the record has %1 fields where the header names %2 columns").arg(ends.size()).arg(columns));
        hint = text.size();
        table.m_records.emplace_back(header, line, std::move(text), std::move(ends));
    }
    table.m_header = std::move(header);
    return table;
}

CsvTable CsvTable::ReadFile(const QString& path)
{
    // The file's path names it in every message.
    return Parse(ReadRegularFile(path, MaxFileBytes, QStringLiteral("Csv")), path);
}
