#pragma once
// A small, fast writer of JSON text (UTF-8), used for canvas files.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    explicit JsonWriter(size_t expectedSize = 0) { m_out.reserve(expectedSize); }
    // The text written so far.
    const std::string& text() const { return m_out; }

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);
    void string(const QString& text);
    // A string known to need no escaping (plain ASCII such as base64).
    void plainString(QByteArrayView ascii);
    void number(double v); // finite numbers only
    void integer(qint64 v);
    void boolean(bool v);
    void null();
    // A line break before the next value, so that long arrays read one item per line.
    void newline() { m_breakNext = true; }

private:
    void separate();
    std::string m_out;
    std::vector<bool> m_first;
    bool m_afterKey = false;
    bool m_breakNext = false;
};
