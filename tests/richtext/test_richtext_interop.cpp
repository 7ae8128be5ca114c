// Our RTF as a word processor reads it: LibreOffice Writer's own document of it, in its flat XML
// form, holds our text, font names and links.
#include "TestMain.h"
#include "WriterKit.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace {

// What Writer made of the document: each paragraph's text, a line break in one written "\n", and
// the names of its fonts and the targets of its links, in order.
struct WriterDocument {
    QStringList paragraphs;
    QStringList fonts;
    QStringList links;
    QString error;

    explicit WriterDocument(const QString& flatXml)
    {
        QFile file(flatXml);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("no document: ") + flatXml;
            return;
        }
        QXmlStreamReader xml(&file);
        bool inBody = false;
        int inParagraph = 0; // depth of paragraphs and headings, which may hold one another
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            const QStringView name = xml.qualifiedName();
            if (token == QXmlStreamReader::StartElement) {
                if (name == u"style:font-face") {
                    fonts << xml.attributes().value(QLatin1String("style:name")).toString();
                } else if (name == u"office:text") {
                    inBody = true;
                } else if (!inBody) {
                    continue;
                } else if (name == u"draw:frame") {
                    // A picture's frame: its title and description are no text of the page.
                    xml.skipCurrentElement();
                } else if (name == u"text:p" || name == u"text:h") {
                    if (inParagraph++ == 0)
                        paragraphs << QString();
                } else if (name == u"text:a") {
                    links << xml.attributes().value(QLatin1String("xlink:href")).toString();
                } else if (inParagraph && name == u"text:s") {
                    const QStringView count = xml.attributes().value(QLatin1String("text:c"));
                    paragraphs.last() += QString(count.isEmpty() ? 1 : count.toInt(), u' ');
                } else if (inParagraph && name == u"text:tab") {
                    paragraphs.last() += u'\t';
                } else if (inParagraph && name == u"text:line-break") {
                    paragraphs.last() += u'\n';
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (name == u"office:text")
                    inBody = false;
                else if (inBody && (name == u"text:p" || name == u"text:h"))
                    --inParagraph;
            } else if (token == QXmlStreamReader::Characters && inParagraph) {
                paragraphs.last() += xml.text();
            }
        }
        if (xml.hasError())
            error = xml.errorString();
    }
};

}

class TestRichTextInterop : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString flat; // Writer's document of the fixture

private slots:
    void initTestCase()
    {
        kit::RequirePrograms({QStringLiteral("soffice")});
        const QString rtf = dir.filePath("report.rtf");
        kit::WholeMapFixture(RichDocument::Paper::A4).saveRtf(rtf);
        flat = kit::ConvertWithWriter(dir, {rtf}, QStringLiteral("fodt"), QStringLiteral("fodt")).value(0);
    }

    void writerReadsTheText()
    {
        const WriterDocument doc(flat);
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        const QStringList expected = {
            QString::fromUtf8("Text: <b>Tag</b> & \"quotes\" {braces} \\ caf\xc3\xa9 \xf0\x9f\x98\x80"),
            "second line",
            "Other: tab\there",
            "Links To:",
            "05 March 2004",
            "",
            " ",
            " ",
            "Map Picture (Overview): ",
            "", // the picture's paragraph
            "Text: second slice",
            "Overview",
        };
        QCOMPARE(doc.paragraphs, expected);
    }

    void writerReadsTheFontNamesAndLinks()
    {
        const WriterDocument doc(flat);
        QVERIFY2(doc.error.isEmpty(), qPrintable(doc.error));
        // The ";" of the name cannot be written; the rest arrives whole.
        QVERIFY2(doc.fonts.contains(QStringLiteral("Odd {Font} \\Name")), qPrintable(doc.fonts.join(u'|')));
        // The link keeps its target (Writer writes it as "./" and the name).
        QCOMPARE(doc.links.size(), 1);
        QCOMPARE(QUrl(doc.links.front()).fileName(), QStringLiteral("my report_0.htm"));
    }
};

QM_TEST_MAIN(TestRichTextInterop)
#include "test_richtext_interop.moc"
