#pragma once
// The HTML page of a rich-text document: UTF-8 HTML5 in well-formed XML syntax, a span per
// text run carrying its font, an a around the span of a link (its name as the id), a br per
// line break, each picture an img of a PNG file beside the
// page named RichDocument::pictureName(picturePrefix, number). Every text is escaped; font names
// are escaped as CSS strings before the attribute is.
#include <QByteArray>
#include <QString>

class RichDocument;

QByteArray WriteHtml(const RichDocument& doc, const QString& title, const QString& picturePrefix);
