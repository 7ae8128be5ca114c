/*
 * Rebuilds the text keeping only code points XML 1.0 allows: a surrogate pair is judged as the
 * code point it forms, and a lone surrogate is dropped.
 */
#include "xmltext.h"

namespace {

bool AllowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

}

QString XmlSafeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Both halves of the pair go or stay together.
            if (AllowedInXml(QChar::surrogateToUcs4(c, text[i + 1])))
                out.append(c).append(text[i + 1]);
            ++i;
        } else if (!c.isSurrogate() && AllowedInXml(c.unicode())) {
            out.append(c);
        }
    }
    return out;
}
