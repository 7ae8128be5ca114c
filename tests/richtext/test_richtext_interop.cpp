// Our RTF as a word processor reads it: LibreOffice Writer converts it to text and to PDF, and
// poppler tells the PDF's pages, paper and pictures.
#include "RichDocument.h"
#include "RichTestKit.h"
#include "TestMain.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

using kit::MakeFont;

namespace {

// Two slices as a whole-map report writes them: a node block and the slice picture, a page
// break, the second slice's block.
RichDocument Fixture(RichDocument::Paper paper)
{
    const Font label = MakeFont(QStringLiteral("DejaVu Sans"), 12, true);
    const Font value = MakeFont(QStringLiteral("Odd {Font}; \\Name"), 10, false);
    RichDocument doc(paper);
    doc.setLandscape(true);
    auto line = [&](const QString& l, const QString& v) {
        doc.setFont(label);
        doc.insertText(l);
        doc.setFont(value);
        doc.insertText(v + QStringLiteral("\r\n"));
    };
    line("Text: ", QString::fromUtf8("<b>Tag</b> & \"quotes\" {braces} \\ caf\xc3\xa9 \xf0\x9f\x98\x80\r\nsecond line"));
    line("Other: ", QStringLiteral("tab\there") + QChar(0x07));
    line("Links To:", QString());
    line("", "05 March 2004");
    doc.insertText(QStringLiteral("\r\n \r\n \r\n"));
    line("Map Picture (Overview): ", QString());
    const int n = doc.insertPicture(kit::Png(40, 20, Qt::red));
    doc.setPictureSize(n, doc.pictureSize(n) * 0.75);
    // The picture stays on the page before the break.
    doc.insertPageBreak();
    line("Text: ", "second slice");
    doc.insertLink(QStringLiteral("Overview"), QStringLiteral("my report_0.htm"), "lk1", "RHS");
    return doc;
}

}

class TestRichTextInterop : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString soffice;

    // Runs a program to its end; its standard output.
    QByteArray run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, args);
        if (!p.waitForFinished(240000)) {
            p.kill();
            p.waitForFinished();
            qWarning() << program << "did not finish";
            return {};
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            qWarning() << program << args << "failed with" << p.exitCode();
        return p.readAllStandardOutput();
    }

    // LibreOffice's conversion of file into format; the path of the result.
    QString convert(const QString& file, const QString& format, const QString& extension)
    {
        run(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"), "--headless",
                      "--convert-to", format, "--outdir", dir.path(), file});
        return dir.filePath(QFileInfo(file).completeBaseName() + u'.' + extension);
    }

private slots:
    void initTestCase()
    {
        soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        QVERIFY2(!soffice.isEmpty(), "LibreOffice (libreoffice-writer-nogui) is not installed: scripts/install-deps test");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(),
                 "poppler-utils is not installed: scripts/install-deps test");
    }

    void writerReadsTheText()
    {
        const QString rtf = dir.filePath("text.rtf");
        Fixture(RichDocument::Paper::A4).saveRtf(rtf);
        QFile txt(convert(rtf, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt")));
        QVERIFY2(txt.open(QIODevice::ReadOnly), qPrintable(txt.fileName()));
        QString text = QString::fromUtf8(txt.readAll());
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (text.endsWith(u'\n'))
            text.chop(1);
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
        QCOMPARE(text.split(u'\n'), expected);
    }

    void writerReadsTheFontNamesAndLinks()
    {
        const QString rtf = dir.filePath("fonts.rtf");
        Fixture(RichDocument::Paper::A4).saveRtf(rtf);
        QFile flat(convert(rtf, QStringLiteral("fodt"), QStringLiteral("fodt")));
        QVERIFY2(flat.open(QIODevice::ReadOnly), qPrintable(flat.fileName()));
        QStringList names;
        QStringList links;
        QXmlStreamReader xml(&flat);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"font-face")
                names.append(xml.attributes().value(QLatin1String("style:name")).toString());
            else if (xml.qualifiedName() == u"text:a")
                links.append(xml.attributes().value(QLatin1String("xlink:href")).toString());
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // The ";" of the name cannot be written; the rest arrives whole.
        QVERIFY2(names.contains(QStringLiteral("Odd {Font} \\Name")), qPrintable(names.join(u'|')));
        // The link keeps its target (Writer writes it as "./" and the name).
        QCOMPARE(links.size(), 1);
        QCOMPARE(QUrl(links.front()).fileName(), QStringLiteral("my report_0.htm"));
    }

    void pdfHasLandscapePagesAndThePicture_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("size");
        QTest::newRow("A4") << int(RichDocument::Paper::A4) << "841.89 x 595.304";
        QTest::newRow("Letter") << int(RichDocument::Paper::Letter) << "792 x 612";
    }

    void pdfHasLandscapePagesAndThePicture()
    {
        QFETCH(int, paper);
        QFETCH(QString, size);
        const QString rtf = dir.filePath(QStringLiteral("pages%1.rtf").arg(paper));
        Fixture(RichDocument::Paper(paper)).saveRtf(rtf);
        const QString pdf = convert(rtf, QStringLiteral("pdf"), QStringLiteral("pdf"));
        const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {"-l", "2", pdf}));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages: +2$"), QRegularExpression::MultilineOption)),
                 qPrintable(info));
        for (const QString page : {"1", "2"})
            QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Page +%1 size: +%2 pts").arg(page, QRegularExpression::escape(size)),
                                                      QRegularExpression::MultilineOption)),
                     qPrintable(info));
        // One picture, on page 1, of its own 40 by 20 pixels.
        const QStringList images = QString::fromUtf8(run(QStringLiteral("pdfimages"), {"-list", pdf}))
                                       .split(u'\n', Qt::SkipEmptyParts)
                                       .mid(2);
        QCOMPARE(images.size(), 1);
        const QStringList columns = images.front().simplified().split(u' ');
        QCOMPARE(columns.mid(0, 1), QStringList{"1"});
        QCOMPARE(columns.mid(3, 2), QStringList({"40", "20"}));
    }
};

QM_TEST_MAIN(TestRichTextInterop)
#include "test_richtext_interop.moc"
