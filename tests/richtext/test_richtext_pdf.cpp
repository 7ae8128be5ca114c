// Our RTF as a word processor prints it: LibreOffice Writer converts it to PDF, and poppler tells
// the PDF's pages, paper and pictures.
#include "TestMain.h"
#include "WriterKit.h"

#include <QRegularExpression>

class TestRichTextPdf : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Keyed by int(RichDocument::Paper); filled once in initTestCase and read by every row of the
    // data-driven test below.
    QHash<int, QString> pdfs; // by paper

private slots:
    void initTestCase()
    {
        kit::RequirePrograms({QStringLiteral("soffice"), QStringLiteral("pdfinfo"), QStringLiteral("pdfimages")});
        QStringList rtfs;
        // One RTF per paper, named by the paper's number, so the two files never collide in the
        // shared folder.
        for (const RichDocument::Paper paper : {RichDocument::Paper::A4, RichDocument::Paper::Letter}) {
            rtfs << dir.filePath(QStringLiteral("pages%1.rtf").arg(int(paper)));
            kit::WholeMapFixture(paper).saveRtf(rtfs.last());
        }
        // Both files go to Writer in one call and come back by position, so value(0) is A4 and
        // value(1) Letter, in the order rtfs was built; value() gives an empty path if fewer came
        // back.
        const QStringList converted = kit::ConvertWithWriter(dir, rtfs, QStringLiteral("pdf"), QStringLiteral("pdf"));
        pdfs.insert(int(RichDocument::Paper::A4), converted.value(0));
        pdfs.insert(int(RichDocument::Paper::Letter), converted.value(1));
    }

    void pdfHasLandscapePagesAndThePicture_data()
    {
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("size");
        // Landscape sizes in points, width first: A4 (297 by 210 mm) prints as 841.89 x 595.304,
        // Letter (11 by 8.5 inches) as 792 x 612.
        QTest::newRow("A4") << int(RichDocument::Paper::A4) << "841.89 x 595.304";
        QTest::newRow("Letter") << int(RichDocument::Paper::Letter) << "792 x 612";
    }

    void pdfHasLandscapePagesAndThePicture()
    {
        QFETCH(int, paper);
        QFETCH(QString, size);
        const QString pdf = pdfs.value(paper);
        // "-l 2" makes pdfinfo print a size line for each page up to page 2, which the loop below
        // checks.
        const QString info = QString::fromUtf8(kit::RunToEnd(QStringLiteral("pdfinfo"), {"-l", "2", pdf}));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Pages: +2$"), QRegularExpression::MultilineOption)),
                 qPrintable(info));
        for (const QString page : {"1", "2"})
            QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Page +%1 size: +%2 pts").arg(page, QRegularExpression::escape(size)),
                                                      QRegularExpression::MultilineOption)),
                     qPrintable(info));
        // One picture, on page 1, of its own 40 by 20 pixels.
        const QStringList images = QString::fromUtf8(kit::RunToEnd(QStringLiteral("pdfimages"), {"-list", pdf}))
                                       .split(u'\n', Qt::SkipEmptyParts)
                                       .mid(2);
        // pdfimages -list starts with two heading lines, dropped by mid(2); each remaining line is
        // one image.
        QCOMPARE(images.size(), 1);
        const QStringList columns = images.front().simplified().split(u' ');
        // After simplified() collapses the padding, column 0 is the page and columns 3 and 4 are
        // width and height in pixels.
        QCOMPARE(columns.mid(0, 1), QStringList{"1"});
        QCOMPARE(columns.mid(3, 2), QStringList({"40", "20"}));
    }
};

QM_TEST_MAIN(TestRichTextPdf)
#include "test_richtext_pdf.moc"
