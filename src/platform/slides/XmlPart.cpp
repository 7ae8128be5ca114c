/*
 * Builds one XML part in memory: QXmlStreamWriter writes through a QBuffer into m_bytes, the
 * chained calls open and close elements in document order, and bytes() ends the document and
 * returns the text.
 */
#include "XmlPart.h"

#include "AppError.h"
#include "xmltext.h"

// m_bytes is declared before m_buffer, and m_buffer before m_xml, so each one exists by the time
// the next is built on it.
XmlPart::XmlPart()
    : m_buffer(&m_bytes)
{
    m_buffer.open(QIODevice::WriteOnly);
    m_xml.setDevice(&m_buffer);
    m_xml.writeStartDocument(QStringLiteral("1.0"), true);
}

void XmlPart::start(const char* name, const Attributes& attributes)
{
    m_xml.writeStartElement(QLatin1String(name));
    for (const auto& [key, value] : attributes)
        m_xml.writeAttribute(QLatin1String(key), XmlSafeText(value));
}

XmlPart& XmlPart::open(const char* name, const Attributes& attributes)
{
    start(name, attributes);
    return *this;
}

XmlPart& XmlPart::close()
{
    m_xml.writeEndElement();
    return *this;
}

XmlPart& XmlPart::empty(const char* name, const Attributes& attributes)
{
    start(name, attributes);
    m_xml.writeEndElement();
    return *this;
}

XmlPart& XmlPart::text(const char* name, const QString& value, const Attributes& attributes)
{
    start(name, attributes);
    m_xml.writeCharacters(XmlSafeText(value));
    m_xml.writeEndElement();
    return *this;
}

QByteArray XmlPart::bytes()
{
    // Ending the document closes any element still open, so a missing close() still gives
    // well-formed text.
    m_xml.writeEndDocument();
    if (m_xml.hasError())
        Raise(ErrNo::InternalError, QStringLiteral("A part of the presentation could not be written."),
              QStringLiteral("XmlPart"));
    m_buffer.close();
    return m_bytes;
}
