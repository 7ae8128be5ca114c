/*
 * Builds JSON text in m_out with no indentation. Each value or key writer first calls separate,
 * which puts a comma before every member of the open container but its first, using one flag per
 * open container in m_first. separate also adds a line break when m_breakNext is set. Begin and
 * end calls must pair, and inside an object a key comes before each value.
 */
#include "JsonWriter.h"

#include <charconv>

void JsonWriter::separate()
{
    // A value right after its key takes neither a comma nor a break, since the key already wrote
    // them.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back())
            m_out += ',';
        m_first.back() = false;
    }
    if (m_breakNext) {
        m_out += '\n';
        m_breakNext = false;
    }
}

void JsonWriter::beginObject()
{
    separate();
    m_out += '{';
    m_first.push_back(true);
}

void JsonWriter::endObject()
{
    // End calls skip separate, so no comma ever comes before a closing bracket.
    m_first.pop_back();
    m_out += '}';
}

void JsonWriter::beginArray()
{
    separate();
    m_out += '[';
    m_first.push_back(true);
}

void JsonWriter::endArray()
{
    m_first.pop_back();
    m_out += ']';
}

void JsonWriter::key(std::string_view name)
{
    separate();
    m_out += '"';
    // Unlike string(), the name is copied as given, without escaping.
    m_out.append(name);
    m_out += "\":";
    m_afterKey = true;
}

void JsonWriter::string(const QString& text)
{
    separate();
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    m_out += '"';
    qsizetype plain = 0; // start of the run not yet copied
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Bytes of 0x80 and above pass unchanged, so text stays UTF-8. Only quotes, backslashes
        // and control bytes are escaped, and each run between them is copied with one append.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        m_out.append(utf8.constData() + plain, size_t(i - plain));
        plain = i + 1;
        switch (c) {
        case '"': m_out += "\\\""; break;
        case '\\': m_out += "\\\\"; break;
        case '\n': m_out += "\\n"; break;
        case '\r': m_out += "\\r"; break;
        case '\t': m_out += "\\t"; break;
        default: {
            const char esc[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            m_out.append(esc, 6);
        }
        }
    }
    m_out.append(utf8.constData() + plain, size_t(utf8.size() - plain));
    m_out += '"';
}

void JsonWriter::plainString(QByteArrayView ascii)
{
    separate();
    m_out += '"';
    // The bytes are written without escaping.
    m_out.append(ascii.data(), size_t(ascii.size()));
    m_out += '"';
}

void JsonWriter::number(double v)
{
    separate();
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v); // shortest text that reads back the same
    m_out.append(buf, size_t(r.ptr - buf));
}

void JsonWriter::integer(qint64 v)
{
    separate();
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    m_out.append(buf, size_t(r.ptr - buf));
}

void JsonWriter::boolean(bool v)
{
    separate();
    m_out += v ? "true" : "false";
}

void JsonWriter::null()
{
    separate();
    m_out += "null";
}
