#pragma once
// A small, fast writer of JSON text into a byte array (UTF-8), used for canvas files.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    explicit JsonWriter(QByteArray& out) : m_out(out) {}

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
    QByteArray& m_out;
    std::vector<bool> m_first;
    bool m_afterKey = false;
    bool m_breakNext = false;
};
