#pragma once
// Outside text on its way into XML (a presentation's parts, an SVG picture): XML 1.0 cannot hold
// most control characters, lone surrogates or U+FFFE/U+FFFF (QXmlStreamWriter would drop them and
// flag an error, a reader refuses the file), so they go. Escaping is the writer's.
#include <QString>

QString XmlSafeText(const QString& text);
