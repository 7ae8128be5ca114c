#pragma once
// The RTF form of a rich-text document: plain ASCII, every other character as \uN? (two of them
// for a character beyond 16 bits), a font table of the fonts the runs use, the paper and its
// one-inch margins both for the document and for its one section, a \par per line break,
// \par\page per page break, PNG pictures sized in twips and links as HYPERLINK fields.
#include <QByteArray>

class RichDocument;

QByteArray WriteRtf(const RichDocument& doc);
