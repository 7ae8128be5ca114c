#pragma once
// The settings file (Settings.nml in the application folder) and the words it gives the
// program: read once at start-up, then only read.
#include <QString>

class QDomDocument;

extern QString sTitle;
extern QString sSliceWord;
extern QString sMapWord;
extern QString sMapExt;
extern QString sTemplateExt;
extern QString sNodeWord;
extern QString sLinkWord;
extern QString sFlatWord;
extern QString sFlatExt;
extern bool bAuthor;
extern QString sMemoryText;
extern qint32 lMemory;
extern bool bExportBold;
extern bool bExportItalic;
extern bool bExportUnderline;
extern double dExportSize;
extern QString sExportFont;
extern bool bExportHeaderBold;
extern bool bExportHeaderItalic;
extern bool bExportHeaderUnderline;
extern double dExportHeaderSize;
extern QString sExportHeaderFont;
extern bool bExportDataBold;
extern bool bExportDataItalic;
extern bool bExportDataUnderline;
extern double dExportDataSize;
extern QString sExportDataFont;
// The maker's web site, opened by Help > Visit Website; empty when none is set up.
extern QString sWebAddress;

// The text of the first element at "SETTINGS/" + key ("EXPORT/HEADER/FONT" goes two levels
// down); the empty text when there is none.
QString GetXMLNodeText(const QString& key, const QDomDocument& doc);
// Reads the title alone, which makes it the application title.
void LoadTitle();
// Reads every key of the settings file. A missing or broken file leaves every value as it was.
void LoadSettings();
// The application title, which message boxes carry when they name no title of their own: sTitle,
// or the program's built-in name while no title has been read. Qt is not told it as the
// application's display name, which it would add to every window's caption once more.
QString ApplicationTitle();

// The number at the start of a text, read leniently: blanks are skipped, the point is the
// decimal separator, "&H" and "&O" read hexadecimal and octal whole numbers, and the reading
// stops at the first character that cannot go on; 0 when no number leads the text.
double Val(const QString& text);

// Replaces "@MAP" and "@BOOK" by the map word, "@SLICE" and "@SHEET" by the slice word,
// "@NODE" by the node word and "@LINK" by the link word (every occurrence, exact case).
QString ReplaceVocabulary(QString text);
