/*
 * Pulls values from a byte view while m_pos only moves forward. m_first holds one flag per open
 * object or array, telling whether its next member still lacks a preceding comma. A caller opens a
 * container with beginObject or beginArray, then loops on nextKey or nextElement until it returns
 * false, which also closes the container. Every failure throws a JsonError carrying a byte offset.
 */
#include "JsonReader.h"

#include <QStringDecoder>
#include <charconv>
#include <cmath>

JsonReader::JsonReader(QByteArrayView text) : m_text(text)
{
    // A byte order mark is tolerated at the very start.
    if (m_text.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        m_pos = 3;
}

void JsonReader::fail(const char* what) const
{
    failAt(m_pos, what);
}

void JsonReader::failAt(qsizetype offset, const char* what) const
{
    throw JsonError{offset, what};
}

qsizetype JsonReader::nextOffset()
{
    // Skipping space first makes the offset point at the value's first byte, ready for a later
    // failAt.
    skipSpace();
    return m_pos;
}

void JsonReader::skipSpace()
{
    while (!atEnd()) {
        char c = current();
        // Only the four JSON white-space bytes are skipped, so a form feed or vertical tab is an
        // error.
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return;
        ++m_pos;
    }
}

void JsonReader::expect(char c)
{
    skipSpace();
    if (atEnd() || current() != c)
        fail("unexpected text");
    ++m_pos;
}

JsonReader::Token JsonReader::peek()
{
    skipSpace();
    if (atEnd())
        fail("unexpected end");
    // Only the first byte is looked at, so "tx" reports Bool here; readBool then fails when it
    // checks the whole word.
    switch (current()) {
    case '{': return Token::Object;
    case '[': return Token::Array;
    case '"': return Token::String;
    case 't': case 'f': return Token::Bool;
    case 'n': return Token::Null;
    default:
        if (current() == '-' || (current() >= '0' && current() <= '9'))
            return Token::Number;
        fail("unexpected text");
    }
}

void JsonReader::open(char c)
{
    expect(c);
    // The limit is checked after the bracket is consumed: 64 open containers are allowed and the
    // 65th fails. This also bounds skipValue's recursion.
    if (int(m_first.size()) >= MaxDepth)
        fail("nested too deeply");
    m_first.push_back(true);
}

bool JsonReader::nextMember(char close)
{
    skipSpace();
    if (atEnd())
        fail("unexpected end");
    // The closing bracket pops the container's flag, so an empty container ends at once. In "[1,]"
    // the comma is taken, and the value read that follows then fails on ']'.
    if (current() == close) {
        ++m_pos;
        m_first.pop_back();
        return false;
    }
    // The first member takes no comma and every later one needs one, so "[1 2]" fails here.
    if (!m_first.back())
        expect(',');
    m_first.back() = false;
    return true;
}

void JsonReader::beginObject()
{
    open('{');
}

bool JsonReader::nextKey(QByteArrayView& key)
{
    if (!nextMember('}'))
        return false;
    skipSpace();
    if (atEnd() || current() != '"')
        fail("a key was expected");
    // Keys go through the same unescaping as values, so a returned view may point into m_buffer.
    key = readRawString();
    expect(':');
    return true;
}

void JsonReader::beginArray()
{
    open('[');
}

bool JsonReader::nextElement()
{
    return nextMember(']');
}

void JsonReader::validUtf8(QByteArrayView bytes) const
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString unused = decoder(bytes);
            if (decoder.hasError())
                fail("invalid UTF-8");
            return;
        }
}

namespace {
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Each code point is written with one to four bytes according to its size. For example, U+00E9
// gives 0xC3 then 0xA9.
void AppendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}
}

QByteArrayView JsonReader::readRawString()
{
    ++m_pos; // the opening quote
    const qsizetype start = m_pos;
    bool escaped = false;
    for (;;) {
        if (atEnd())
            fail("unterminated string");
        const unsigned char c = static_cast<unsigned char>(current());
        if (c == '"')
            break;
        if (c < 0x20)
            fail("control character in a string");
        // Skipping two bytes keeps an escaped quote from ending the string. The escape itself is
        // checked only in the second pass below.
        if (c == '\\') {
            escaped = true;
            m_pos += 2;
            continue;
        }
        ++m_pos;
    }
    if (m_pos > m_text.size())
        fail("unterminated string");
    const QByteArrayView raw = m_text.sliced(start, m_pos - start);
    ++m_pos; // the closing quote
    // Without escapes the returned view points straight into the text, and nothing is copied.
    if (!escaped) {
        validUtf8(raw);
        return raw;
    }
    // m_buffer is reused for every escaped string, which is why an earlier view becomes invalid.
    m_buffer.clear();
    m_buffer.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\') {
            m_buffer += c;
            continue;
        }
        if (++i >= raw.size())
            fail("bad escape");
        switch (raw[i]) {
        case '"': m_buffer += '"'; break;
        case '\\': m_buffer += '\\'; break;
        case '/': m_buffer += '/'; break;
        case 'b': m_buffer += '\b'; break;
        case 'f': m_buffer += '\f'; break;
        case 'n': m_buffer += '\n'; break;
        case 'r': m_buffer += '\r'; break;
        case 't': m_buffer += '\t'; break;
        case 'u': {
            auto unit = [&](qsizetype at) {
                if (at + 4 > raw.size())
                    fail("bad escape");
                int v = 0;
                for (qsizetype k = at; k < at + 4; ++k) {
                    int d = HexDigit(raw[k]);
                    if (d < 0)
                        fail("bad escape");
                    v = v * 16 + d;
                }
                return char32_t(v);
            };
            char32_t cp = unit(i + 1);
            i += 4;
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                fail("lone surrogate");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (i + 2 >= raw.size() || raw[i + 1] != '\\' || raw[i + 2] != 'u')
                    fail("lone surrogate");
                char32_t low = unit(i + 3);
                if (low < 0xDC00 || low > 0xDFFF)
                    fail("lone surrogate");
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            AppendUtf8(m_buffer, cp);
            break;
        }
        default:
            fail("bad escape");
        }
    }
    // Unescaped bytes copied from the raw text may still be invalid UTF-8, so the whole result is
    // checked.
    validUtf8(m_buffer);
    return m_buffer;
}

QString JsonReader::readString()
{
    skipSpace();
    if (atEnd() || current() != '"')
        fail("a string was expected");
    return QString::fromUtf8(readRawString());
}

double JsonReader::readNumber()
{
    skipSpace();
    const qsizetype start = m_pos;
    auto digits = [&] {
        const qsizetype from = m_pos;
        while (!atEnd() && current() >= '0' && current() <= '9')
            ++m_pos;
        return m_pos - from;
    };
    if (!atEnd() && current() == '-')
        ++m_pos;
    if (atEnd())
        fail("a number was expected");
    // A leading zero stands alone: in "[012]" the number reads as 0, and the next member check
    // fails on '1'.
    if (current() == '0')
        ++m_pos;
    else if (digits() == 0)
        fail("a number was expected");
    // JSON needs digits after a point and in an exponent, so "1." and "1e" fail.
    if (!atEnd() && current() == '.') {
        ++m_pos;
        if (digits() == 0)
            fail("bad number");
    }
    if (!atEnd() && (current() == 'e' || current() == 'E')) {
        ++m_pos;
        if (!atEnd() && (current() == '+' || current() == '-'))
            ++m_pos;
        if (digits() == 0)
            fail("bad number");
    }
    double v = 0;
    const char* first = m_text.data() + start;
    const char* last = m_text.data() + m_pos;
    // from_chars reads exactly the span checked above, minus sign included. A value like 1e400
    // fails here and is reported at the number's start.
    auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v))
        failAt(start, "number out of range");
    return v;
}

void JsonReader::literal(const char* word)
{
    // Bytes are compared one by one while m_pos advances. Text after the word, as in "truex", is
    // left for the next call to refuse.
    for (const char* w = word; *w; ++w, ++m_pos)
        if (atEnd() || current() != *w)
            fail("unexpected text");
}

bool JsonReader::readBool()
{
    skipSpace();
    if (!atEnd() && current() == 't') {
        literal("true");
        return true;
    }
    if (!atEnd() && current() == 'f') {
        literal("false");
        return false;
    }
    fail("true or false was expected");
}

void JsonReader::readNull()
{
    skipSpace();
    literal("null");
}

void JsonReader::skipValue()
{
    // Each nesting level adds one recursive call, which open's depth limit keeps bounded.
    switch (peek()) {
    case Token::Object: {
        beginObject();
        QByteArrayView key;
        while (nextKey(key))
            skipValue();
        return;
    }
    case Token::Array:
        beginArray();
        while (nextElement())
            skipValue();
        return;
    case Token::String:
        // A string that is skipped is still fully checked for escapes and UTF-8, even though its
        // value is dropped.
        readRawString();
        return;
    case Token::Number:
        readNumber();
        return;
    case Token::Bool:
        readBool();
        return;
    case Token::Null:
        readNull();
        return;
    }
}

void JsonReader::finish()
{
    skipSpace();
    if (!atEnd())
        fail("text after the end");
}
