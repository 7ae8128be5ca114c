/*
 * Tests RichDocument together with WriteRtf, WriteHtml and the two save methods: paper chosen from
 * the locale, page setup, how each character and font is spelled in RTF, picture sizes and errors,
 * appending one document to another, links, and HTML that stays well-formed with hostile input.
 * RtfBody cuts the body out of the RTF text so expected bytes can be compared whole, ReadHtml
 * turns a page into an HtmlPage through an XML parser, and CssStringAt decodes a quoted CSS value
 * for comparison. The temporary folder member is shared by every test that writes files, so each
 * uses its own file names or subfolder.
 */
#include "AppError.h"
#include "FailureHelpers.h"
#include "RichDocument.h"
#include "RichTestKit.h"
#include "HtmlWriter.h"
#include "RtfWriter.h"
#include "TestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using kit::MakeFont;
using kit::Png;

namespace {

// What stands between the page setup and the closing brace.
QByteArray RtfBody(const RichDocument& doc)
{
    // The body is what follows the first "\pard\plain\r\n", minus the last three bytes; the
    // "nothing left" row expects an empty result, so exactly three bytes follow that marker when
    // no text was written.
    const QByteArray rtf = WriteRtf(doc);
    const QByteArray start = "\\pard\\plain\r\n";
    const qsizetype from = rtf.indexOf(start) + start.size();
    return rtf.mid(from, rtf.size() - from - 3);
}

// The HTML page as read by an XML parser: the lines of text (a br ends one), each span's style,
// each img's attributes. Fails the test when the page is not well-formed.
struct HtmlPage {
    // Starts with one empty line so text before the first br has somewhere to go; each br adds the
    // next line.
    QStringList lines{QString()};
    // The style attribute of every span in document order, an empty string when a span has none.
    QStringList styles;
    QList<QXmlStreamAttributes> images;
    QList<QXmlStreamAttributes> anchors;
    // Counts every div start tag; the picture test expects one per page, two after a single page
    // break.
    int pageDivs = 0;
};

// Text is taken only while the most recently opened element is a span, and any end tag clears
// that, so text directly inside other elements is ignored.
HtmlPage ReadHtml(const QByteArray& html)
{
    HtmlPage page;
    QXmlStreamReader xml(html);
    QString element;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            element = xml.name().toString();
            if (element == u"br")
                page.lines.append(QString());
            else if (element == u"span")
                page.styles.append(xml.attributes().value(QLatin1String("style")).toString());
            else if (element == u"img")
                page.images.append(xml.attributes());
            else if (element == u"div")
                ++page.pageDivs;
            else if (element == u"a")
                page.anchors.append(xml.attributes());
        } else if (xml.isCharacters() && element == u"span") {
            // Several spans on one line run together, so one line can be built from runs in
            // different fonts.
            page.lines.last() += xml.text();
        } else if (xml.isEndElement()) {
            element.clear();
        }
    }
    if (xml.hasError())
        qWarning() << "not well-formed:" << xml.errorString() << "at line" << xml.lineNumber();
    // An empty HtmlPage still has one empty line and no styles, images or anchors, so every
    // comparison that follows fails after a parse error.
    return xml.hasError() ? HtmlPage{} : page;
}

// The value of a CSS string starting at the quote at text[at], hexadecimal escapes decoded.
QString CssStringAt(const QString& text, qsizetype at)
{
    // at must be the index of the opening quote; reading stops at the next unescaped copy of the
    // same quote character or at the end of the text.
    const QChar quote = text[at];
    QString out;
    for (qsizetype i = at + 1; i < text.size() && text[i] != quote; ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        qsizetype j = i + 1;
        // A backslash is followed by at most six hexadecimal digits, the limit j < i + 7 checks.
        while (j < text.size() && j < i + 7 && QStringLiteral("0123456789abcdefABCDEF").contains(text[j]))
            ++j;
        // The code point is narrowed to one UTF-16 unit; for example "\5c" yields a backslash.
        out += QChar(char16_t(text.mid(i + 1, j - i - 1).toUInt(nullptr, 16)));
        // One space after the digits ends the escape and is consumed: for "\5c x" i moves onto the
        // space, so the next character read is x; without the space, i lands on the last digit and
        // the loop's ++i moves past it.
        i = (j < text.size() && text[j] == u' ') ? j : j - 1;
    }
    return out;
}

}

class TestRichDocument : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void paperFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("letter");
        // Of these rows only the United States locale expects Letter; the C locale falls in with
        // A4.
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << true;
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << false;
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << false;
        QTest::newRow("C") << QLocale::c() << false;
    }

    void paperFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, letter);
        QCOMPARE(RichDocument::PaperForLocale(locale) == RichDocument::Paper::Letter, letter);
    }

    void pageSetupInDocumentAndSection_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QByteArray>("setup");
        QTest::newRow("A4 landscape")
            << int(RichDocument::Paper::A4) << true
            << QByteArray("\\paperw16838\\paperh11906\\margl1440\\margr1440\\margt1440\\margb1440\\landscape\r\n"
                          "\\sectd\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\marglsxn1440\\margrsxn1440\\margtsxn1440"
                          "\\margbsxn1440\r\n");
        QTest::newRow("Letter landscape")
            << int(RichDocument::Paper::Letter) << true
            << QByteArray("\\paperw15840\\paperh12240\\margl1440\\margr1440\\margt1440\\margb1440\\landscape\r\n"
                          "\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\marglsxn1440\\margrsxn1440\\margtsxn1440"
                          "\\margbsxn1440\r\n");
        QTest::newRow("A4 portrait")
            << int(RichDocument::Paper::A4) << false
            << QByteArray("\\paperw11906\\paperh16838\\margl1440\\margr1440\\margt1440\\margb1440\r\n"
                          "\\sectd\\pgwsxn11906\\pghsxn16838\\marglsxn1440\\margrsxn1440\\margtsxn1440\\margbsxn1440\r\n");
    }

    void pageSetupInDocumentAndSection()
    {
        QFETCH(int, paper);
        QFETCH(bool, landscape);
        QFETCH(QByteArray, setup);
        RichDocument doc{RichDocument::Paper(paper)};
        doc.setLandscape(landscape);
        const QByteArray rtf = WriteRtf(doc);
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi"));
        // The setup sits between the brace that closes the preceding group and the empty body,
        // written once for the document and once for the section.
        QVERIFY2(rtf.contains("}\r\n" + setup + "\\pard\\plain\r\n}"), rtf.constData());
        // The printable area is what the inch on every side leaves.
        QCOMPARE(doc.printableSize(), doc.pageSize() - QSizeF(2880, 2880));
    }

    void rtfSpellsEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("body");
        // Arial at 12 pt is font 0 at 24 half points.
        QTest::newRow("plain") << "Text: 12" << QByteArray("{\\f0\\fs24 Text: 12}");
        QTest::newRow("rtf specials") << "a\\b{c}" << QByteArray("{\\f0\\fs24 a\\\\b\\{c\\}}");
        QTest::newRow("markup stays text") << "<b>&amp;\"'" << QByteArray("{\\f0\\fs24 <b>&amp;\"'}");
        QTest::newRow("latin") << QString::fromUtf8("caf\xc3\xa9") << QByteArray("{\\f0\\fs24 caf\\u233?}");
        QTest::newRow("above 32767") << QString(QChar(0xFB01)) << QByteArray("{\\f0\\fs24 \\u-1279?}");
        // U+1F600 is the pair D83D DE00, written as 55357 - 65536 = -10179 and 56832 - 65536 =
        // -8704.
        QTest::newRow("emoji as surrogate pair")
            << QString::fromUtf8("\xf0\x9f\x98\x80") << QByteArray("{\\f0\\fs24 \\u-10179?\\u-8704?}");
        QTest::newRow("CR LF, CR and LF each one break")
            << "a\r\nb\rc\nd" << QByteArray("{\\f0\\fs24 a}\\par\r\n{\\f0\\fs24 b}\\par\r\n{\\f0\\fs24 c}\\par\r\n{\\f0\\fs24 d}");
        QTest::newRow("break at the end") << "a\r\n" << QByteArray("{\\f0\\fs24 a}\\par\r\n");
        // C0 controls, DEL, U+0085 and U+FFFF are all removed, the text around them joined.
        QTest::newRow("control characters dropped")
            << QStringLiteral("a\x01\x1b\x7f") + QChar(0x85) + QChar(0xFFFF) + u'b' << QByteArray("{\\f0\\fs24 ab}");
        QTest::newRow("unpaired surrogates dropped")
            << QString(QChar(0xD800)) + u'x' + QChar(0xDC00) << QByteArray("{\\f0\\fs24 x}");
        QTest::newRow("tab") << "a\tb" << QByteArray("{\\f0\\fs24 a\\tab b}");
        // When every character is dropped no empty font group is written.
        QTest::newRow("nothing left") << QStringLiteral("\x01") << QByteArray();
    }

    void rtfSpellsEveryCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, body);
        RichDocument doc;
        doc.setFont(MakeFont("Arial", 12));
        doc.insertText(text);
        QCOMPARE(RtfBody(doc), body);
    }

    void rtfFontTableAndStyles()
    {
        RichDocument doc;
        doc.setFont(MakeFont("Arial", 12, true));
        doc.insertText("Text: ");
        // The font name carries every RTF special plus ";", which the table entry must drop
        // because ";" ends the entry.
        doc.setFont(MakeFont(QString::fromUtf8("Times {New}; \\R\xc3\xb6man"), 10.25, false, true, true));
        doc.insertText("v");
        // "ARIAL" differs from "Arial" only in case and reuses font 0, so the table has two
        // entries and not three.
        doc.setFont(MakeFont("ARIAL", 10.75));
        doc.insertText("w");
        const QByteArray rtf = WriteRtf(doc);
        // One entry per name in order of first use, names escaped, ";" dropped.
        QVERIFY2(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
                              "{\\f1\\fnil\\fcharset0 Times \\{New\\} \\\\R\\u246?man;}}"),
                 rtf.constData());
        // Half points, halves to even: 10.25 pt is 20.5 half points, 10.75 pt is 21.5.
        QCOMPARE(RtfBody(doc), QByteArray("{\\f0\\fs24\\b Text: }{\\f1\\fs20\\i\\ul v}{\\f0\\fs22 w}"));
    }

    void emptyDocumentNamesTheCurrentFont()
    {
        RichDocument doc;
        doc.setFont(MakeFont("Verdana", 9));
        // The table names the current font even when no text has been inserted.
        QVERIFY(WriteRtf(doc).contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Verdana;}}"));
        QVERIFY(doc.isEmpty());
    }

    void pageBreakClosesTheParagraph()
    {
        RichDocument doc;
        doc.insertPicture(Png(2, 2));
        doc.insertPageBreak();
        doc.insertText("next");
        // The picture's group closes before \par\page, so the break starts a new paragraph.
        QVERIFY(RtfBody(doc).contains("}\\par\\page\r\n{\\f0"));
    }

    void pictureSizes_data()
    {
        QTest::addColumn<int>("dotsPerMeter");
        QTest::addColumn<QSizeF>("twips");
        // 40 by 20 pixels at 96 dpi is 40 / 96 * 1440 = 600 by 300 twips; 7559 dots per metre is
        // about 192 dpi, which halves that to 300 by 150.
        QTest::newRow("no resolution: 96 dpi") << 0 << QSizeF(600, 300);
        QTest::newRow("192 dpi") << 7559 << QSizeF(300, 150);
    }

    void pictureSizes()
    {
        QFETCH(int, dotsPerMeter);
        QFETCH(QSizeF, twips);
        RichDocument doc;
        const QByteArray png = Png(40, 20, Qt::darkCyan, dotsPerMeter);
        const int n = doc.insertPicture(png);
        // Picture numbers start at 1.
        QCOMPARE(n, 1);
        QCOMPARE(doc.pictureSize(n), twips);
        QCOMPARE(doc.pictures().front().png, png);
        // Shrunk by three quarters, whole twips, halves to even.
        doc.setPictureSize(n, QSizeF(450.5, 225.5));
        // 450.5 rounds down to the even 450 and 225.5 up to the even 226.
        QCOMPARE(doc.pictureSize(n), QSizeF(450, 226));
        const QByteArray body = RtfBody(doc);
        QVERIFY2(body.startsWith("{\\pict\\pngblip\\picw40\\pich20\\picwgoal450\\pichgoal226\r\n"), body.constData());
        // The hex starts at the first CRLF, which ends the \pict header; the chopped byte is the
        // picture group's closing brace, and the CRLFs inside the hex are removed before decoding.
        QByteArray hex = body.mid(body.indexOf("\r\n"));
        hex.chop(1);
        QCOMPARE(QByteArray::fromHex(hex.replace("\r\n", "")), png);
    }

    void pictureErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("number");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<long>("error");
        // A rejected picture throws from insertPicture, so setPictureSize never runs and the
        // document stays empty.
        QTest::newRow("not a picture") << QByteArray("GIF89a....") << 0 << QSizeF() << ErrNo::InvalidPicture;
        QTest::newRow("empty bytes") << QByteArray() << 0 << QSizeF() << ErrNo::InvalidPicture;
        // Only picture 1 exists, so both 0 and 2 are out of range.
        QTest::newRow("no picture 2") << Png(4, 4) << 2 << QSizeF(10, 10) << ErrNo::SubscriptOutOfRange;
        QTest::newRow("no picture 0") << Png(4, 4) << 0 << QSizeF(10, 10) << ErrNo::SubscriptOutOfRange;
        // A zero or NaN width is refused and the picture keeps the size it was given on insertion.
        QTest::newRow("zero width") << Png(4, 4) << 1 << QSizeF(0, 10) << ErrNo::InvalidProcedureCall;
        QTest::newRow("not a number") << Png(4, 4) << 1 << QSizeF(qQNaN(), 10) << ErrNo::InvalidProcedureCall;
    }

    void pictureErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, number);
        QFETCH(QSizeF, size);
        QFETCH(long, error);
        RichDocument doc;
        const AppError e = ErrorOf([&] {
            doc.insertPicture(bytes);
            doc.setPictureSize(number, size);
        });
        QCOMPARE(e.Number, error);
        if (error != ErrNo::InvalidPicture)
            QCOMPARE(doc.pictureSize(1), QSizeF(60, 60));
        else
            QVERIFY(doc.isEmpty());
    }

    void appendKeepsOrderAndRenumbersPictures()
    {
        RichDocument first{RichDocument::Paper::A4};
        first.setLandscape(true);
        first.insertPicture(Png(2, 2));
        first.insertText("one");
        RichDocument second{RichDocument::Paper::Letter};
        second.insertText("two");
        const QByteArray png = Png(3, 3);
        second.insertPicture(png);
        second.insertLink("three", "t.htm", "lk3", "RHS");
        first.insertLink("one", "o.htm", "lk1", "RHS");
        first.insertPageBreak();
        first.append(second);
        // The appended picture becomes number 2 and its link is counted after first's, with the
        // items of second after the page break.
        QCOMPARE(first.pictures().size(), size_t(2));
        QCOMPARE(first.links().size(), size_t(2));
        QCOMPARE(first.items().back().kind, RichDocument::Item::Link);
        QCOMPARE(first.links()[size_t(first.items().back().link)].name, QStringLiteral("lk3"));
        QCOMPARE(first.items()[first.items().size() - 2].picture, 2);
        QCOMPARE(first.pictures()[1].png, png);
        // Paper and orientation stay those of the document appended to; second's Letter paper is
        // dropped.
        QCOMPARE(first.paper(), RichDocument::Paper::A4);
        QVERIFY(first.landscape());
        // first's link field and font group close, then the page break, then second's text begins.
        QVERIFY(RtfBody(first).contains("one}}}\\par\\page\r\n{\\f0\\fs"));
    }

    void htmlIsWellFormedAndEscapesEverything()
    {
        RichDocument doc;
        doc.setLandscape(true);
        // A name with quotes, a semicolon, a brace, a closing style tag, a script and a trailing
        // backslash: it has to stay inside one quoted CSS value.
        const QString hostileFont = QStringLiteral("Evil'\"; } </style><script>x</script>\\");
        doc.setFont(MakeFont(hostileFont, 12, true, true, true));
        doc.insertText("Text: ");
        doc.setFont(MakeFont("Times New Roman", 10));
        doc.insertText(QString::fromUtf8("<b>Tag</b> & \"quotes\" {braces} \\ ]]> caf\xc3\xa9 \xf0\x9f\x98\x80\r\nline 2")
                       + QChar(0x01) + QChar(0xFFFE) + QChar(0xD800) + u'!');
        doc.insertLineBreak();
        doc.insertText(" ");
        // The title holds markup characters and a control character that must neither break the
        // XML nor remain.
        const QByteArray html = WriteHtml(doc, QStringLiteral("a <title> & more\x01"), QStringLiteral("03x"));
        QVERIFY(html.startsWith("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"));
        QVERIFY(html.contains("<meta charset=\"utf-8\"/>"));
        QVERIFY(!html.contains("<script"));
        const HtmlPage page = ReadHtml(html);
        QCOMPARE(page.lines,
                 QStringList({QString::fromUtf8("Text: <b>Tag</b> & \"quotes\" {braces} \\ ]]> caf\xc3\xa9 \xf0\x9f\x98\x80"),
                              "line 2!", " "}));
        // Four spans: "Text: ", the two pieces of the second run split at its CRLF, and the final
        // space.
        QCOMPARE(page.styles.size(), 4);
        const QString style = page.styles.front();
        QVERIFY2(style.startsWith("font-family: '"), qPrintable(style));
        // Decoding the CSS string gives back the exact name, so escaping lost nothing.
        QCOMPARE(CssStringAt(style, style.indexOf(u'\'')), hostileFont);
        QVERIFY2(style.endsWith("; font-size: 12pt; font-weight: bold; font-style: italic; text-decoration: underline"),
                 qPrintable(style));
        QCOMPARE(page.styles[1], QStringLiteral("font-family: 'Times New Roman'; font-size: 10pt"));
    }

    void linksInBothForms()
    {
        RichDocument doc;
        doc.setFont(MakeFont("Arial", 12));
        doc.insertLink(QStringLiteral("Slice <1> & \"one\"\r\n"), QStringLiteral("my report #1\"_0.htm"), "lk1", "RHS");
        doc.insertLineBreak();
        doc.insertLink(QStringLiteral("Two"), QStringLiteral("r_1.htm"), "", "");
        // The target's space, "#" and double quote are percent-encoded, and the trailing CRLF of
        // the link text is dropped rather than written as a break.
        QCOMPARE(RtfBody(doc), QByteArray("{\\field{\\*\\fldinst HYPERLINK \"my%20report%20%231%22_0.htm\"}"
                                          "{\\fldrslt {\\f0\\fs24 Slice <1> & \"one\"}}}\\par\r\n"
                                          "{\\field{\\*\\fldinst HYPERLINK \"r_1.htm\"}{\\fldrslt {\\f0\\fs24 Two}}}"));
        const HtmlPage page = ReadHtml(WriteHtml(doc, "index", ""));
        QCOMPARE(page.lines, QStringList({"Slice <1> & \"one\"", "Two"}));
        QCOMPARE(page.anchors.size(), 2);
        QCOMPARE(page.anchors[0].value(QLatin1String("href")).toString(), QStringLiteral("my%20report%20%231%22_0.htm"));
        QCOMPARE(page.anchors[0].value(QLatin1String("id")).toString(), QStringLiteral("lk1"));
        QCOMPARE(page.anchors[0].value(QLatin1String("target")).toString(), QStringLiteral("RHS"));
        // An empty name and an empty target leave out the id and target attributes altogether.
        QVERIFY(!page.anchors[1].hasAttribute(QLatin1String("id")));
        QVERIFY(!page.anchors[1].hasAttribute(QLatin1String("target")));
    }

    void htmlPicturesAreFilesBesideThePage()
    {
        RichDocument doc;
        doc.insertText("Map Picture (Overview): ");
        doc.insertLineBreak();
        const QByteArray first = Png(40, 20);
        const QByteArray second = Png(8, 8);
        doc.setPictureSize(doc.insertPicture(first), QSizeF(450, 225));
        doc.insertPageBreak();
        doc.insertPicture(second);
        const QString sub = dir.filePath("html");
        QVERIFY(QDir().mkpath(sub));
        const QString pagePath = sub + "/report_3.htm";
        doc.saveHtml(pagePath, QStringLiteral("03 #"));
        // Pictures are written beside the page as prefix, number and ".png", numbered in insertion
        // order.
        QCOMPARE(QDir(sub).entryList(QDir::Files, QDir::Name), QStringList({"03 #1.png", "03 #2.png", "report_3.htm"}));
        QFile f1(sub + "/03 #1.png");
        QVERIFY(f1.open(QIODevice::ReadOnly));
        QCOMPARE(f1.readAll(), first);

        QFile page(pagePath);
        QVERIFY(page.open(QIODevice::ReadOnly));
        const HtmlPage read = ReadHtml(page.readAll());
        QCOMPARE(read.images.size(), 2);
        // The file name is percent-encoded in src, since it holds a space and "#".
        QCOMPARE(read.images[0].value(QLatin1String("src")).toString(), QStringLiteral("03%20%231.png"));
        // Width and height are in pixels at 15 twips each: 450 / 15 = 30 and 225 / 15 = 15, while
        // the second picture keeps its 8 pixels.
        QCOMPARE(read.images[0].value(QLatin1String("width")).toString(), QStringLiteral("30"));
        QCOMPARE(read.images[0].value(QLatin1String("height")).toString(), QStringLiteral("15"));
        QCOMPARE(read.images[1].value(QLatin1String("width")).toString(), QStringLiteral("8"));
        QCOMPARE(read.pageDivs, 2);
    }

    void htmlPrefixIsAFileNamePiece()
    {
        RichDocument doc;
        doc.insertPicture(Png(2, 2));
        const QString sub = dir.filePath("prefix");
        QVERIFY(QDir().mkpath(sub));
        // Both a relative path and a backslash are refused as prefixes.
        for (const QString& prefix : {QStringLiteral("../x"), QStringLiteral("a\\b")}) {
            const AppError e = ErrorOf([&] { doc.saveHtml(sub + "/page.htm", prefix); });
            QCOMPARE(e.Number, ErrNo::InvalidProcedureCall);
        }
        // The refusal comes before any file is written: nothing in the folder, and no x1.png one
        // level up where "../x" would have put it.
        QVERIFY(QDir(sub).isEmpty());
        QVERIFY(QDir(dir.path()).entryList({"x1.png"}).isEmpty());
    }

    void failedWriteNamesThePathAndKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("html");
        QTest::newRow("rtf") << false;
        QTest::newRow("html") << true;
    }

    void failedWriteNamesThePathAndKeepsTheOldFile()
    {
        QFETCH(bool, html);
        RichDocument doc;
        doc.insertText("x");
        const QString missing = dir.filePath("no/such/folder/out.rtf");
        // A folder that does not exist gives a path and file access error whose description names
        // the path.
        AppError e = ErrorOf([&] { html ? doc.saveHtml(missing, "p") : doc.saveRtf(missing); });
        QCOMPARE(e.Number, ErrNo::PathFileAccess);
        QVERIFY(e.Description.contains(missing));

        // A write cut short leaves what was there.
        const QString kept = dir.filePath(html ? "kept.htm" : "kept.rtf");
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        doc.insertText(QString(20000, u'y'));
        // The 4096-byte limit makes a write of more than 20000 characters fail part way.
        WithFileSizeLimit(4096, [&] { e = ErrorOf([&] { html ? doc.saveHtml(kept, "p") : doc.saveRtf(kept); }); });
        QCOMPARE(e.Number, ErrNo::PathFileAccess);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The failed save leaves the earlier contents whole.
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
};

QM_TEST_MAIN(TestRichDocument)
#include "test_richdocument.moc"
