#pragma once
// One XML part of a package, written with QXmlStreamWriter: UTF-8, a standalone declaration,
// qualified names spelled out with their prefixes (the root declares the namespaces).
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>

#include <utility>

class XmlPart {
public:
    using Attributes = QList<std::pair<const char*, QString>>;

    XmlPart();
    // An element left open for children.
    XmlPart& open(const char* name, const Attributes& attributes = {});
    XmlPart& close();
    // An element without children.
    XmlPart& empty(const char* name, const Attributes& attributes = {});
    // An element holding text; the text is cleaned of what XML cannot hold.
    XmlPart& text(const char* name, const QString& value, const Attributes& attributes = {});
    // The finished part; raises AppError when the writer met a fault.
    QByteArray bytes();

private:
    void start(const char* name, const Attributes& attributes);

    QByteArray m_bytes;
    QBuffer m_buffer;
    QXmlStreamWriter m_xml;
};
