// LibreOffice Impress opens an exported three-slice map and prints it to PDF; poppler's tools
// read the PDF back. The first slide is kept as powerpoint-slide1.png in the test's build folder.
#include "OfficeTools.h"
#include "PackageReader.h"
#include "PowerPointTestKit.h"
#include "Presentation.h"
#include "TestMain.h"
#include "modPowerPoint.h"

#include <QTemporaryDir>

class TestPowerPointImpress : public QObject {
    Q_OBJECT

private slots:
    void impressPrintsTheExportedSlices()
    {
        QCOMPARE(MissingOfficeTools(), QStringList()); // scripts/install-deps test installs them

        QTemporaryDir dir;
        HeadlessWindow w;
        FillThreeSlices(w, {QStringLiteral("First slice"), QStringLiteral("Tall one"), QStringLiteral("A & B <c>")});
        const QString pptx = dir.filePath(QStringLiteral("map.pptx"));
        QCOMPARE(RunPowerPointDialog(w, pptx, true, true), int(QDialog::Accepted));
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 0);

        QByteArray log;
        const QString pdf = PresentationToPdf(pptx, dir.path(), &log);
        QVERIFY2(!pdf.isEmpty(), log.constData());

        QCOMPARE(WidescreenPdfProblems(ReadPdf(pdf), 3, {QStringLiteral("First slice"), QStringLiteral("Tall one"), QStringLiteral("A & B <c>")}, 3),
                 QStringList());

        // Slide 1 at one pixel a point: the picture lies below the title, inside the slide, and
        // shows the yellow node; the slide's corners stay white.
        const PackageReader zip(pptx);
        const QRect emu = SlidePictureBox(zip.part(zip.slideOrder().value(0)));
        const QRectF points(QRectF(emu).topLeft() / slides::EmuPerPoint, QRectF(emu).size() / slides::EmuPerPoint);
        QVERIFY(points.top() > slides::Presentation::titleBox().bottom());
        QVERIFY(QRectF(0, 0, 960, 540).contains(points));
        const QImage slide = PdfPageImage(pdf, 1, dir.path());
        QCOMPARE(SlideImageProblems(slide, points, Qt::yellow), QStringList());
        QVERIFY(slide.save(QStringLiteral(QM_TEST_BINARY_DIR "/powerpoint-slide1.png")));
        // A sharper copy to look at.
        PdfPageImage(pdf, 1, dir.path(), 200).save(QStringLiteral(QM_TEST_BINARY_DIR "/powerpoint-slide1-200dpi.png"));
    }
};

QM_TEST_MAIN(TestPowerPointImpress)
#include "test_powerpoint_impress.moc"
