#pragma once
// A strict JSON reader (RFC 8259) that walks the text without building a tree: the caller asks
// for what it expects next and any other text fails. Input is untrusted: nesting is limited and
// every error is a JsonError, never a crash.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

struct JsonError {
    qsizetype offset;
    const char* what;
};

class JsonReader {
public:
    enum class Token { Object, Array, String, Number, Bool, Null };
    static constexpr int MaxDepth = 64;

    explicit JsonReader(QByteArrayView text);

    // The kind of the next value.
    Token peek();
    void beginObject();
    // The next key of the current object, or false at its end. The view stays valid until the
    // next call on the reader.
    bool nextKey(QByteArrayView& key);
    void beginArray();
    // True when the current array has another element, false at its end.
    bool nextElement();
    QString readString();
    double readNumber();
    bool readBool();
    void readNull();
    void skipValue();
    // Only white space may follow the last value.
    void finish();

    // Where the next value begins, after any white space.
    qsizetype nextOffset();
    // Fails where the reader stands, or at the offset given.
    [[noreturn]] void fail(const char* what) const;
    [[noreturn]] void failAt(qsizetype offset, const char* what) const;

private:
    void skipSpace();
    bool atEnd() const { return m_pos >= m_text.size(); }
    char current() const { return m_text[m_pos]; }
    void expect(char c);
    void open(char c);
    bool nextMember(char close);
    void literal(const char* word);
    // Reads a string; the raw bytes when there is no escape, else the unescaped bytes in m_buffer.
    QByteArrayView readRawString();
    void validUtf8(QByteArrayView bytes) const;
    QByteArrayView m_text;
    qsizetype m_pos = 0;
    std::vector<bool> m_first;
    QByteArray m_buffer;
};
