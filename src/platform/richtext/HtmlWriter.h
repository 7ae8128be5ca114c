#pragma once
// The HTML page of a rich-text document: UTF-8 HTML5 in well-formed XML syntax, a span per
// text run carrying its font, an a around the span of a link (its name as the id), a br per
// line break, each picture an img of a PNG file beside the
// page named RichDocument::pictureName(picturePrefix, number). Every text is escaped; font names
// are escaped as CSS strings before the attribute is. The head records each picture file the page
// was written with (see PicturesRecordedIn).
#include <QByteArray>
#include <QList>
#include <QString>

class RichDocument;

QByteArray WriteHtml(const RichDocument& doc, const QString& title, const QString& picturePrefix);

// A picture file as a page's head records it: its name beside the page and the SHA-256 of the
// bytes written to it (hexadecimal), so that whoever replaces the page can tell the files it wrote
// from those of anyone else.
struct RecordedPicture {
    QString name;
    QByteArray sha256;
};
// The pictures WriteHtml recorded in a page; none for a page it did not write.
QList<RecordedPicture> PicturesRecordedIn(const QByteArray& html);
