// LibreOffice Impress opens a written presentation and prints it to PDF; poppler's tools read
// the PDF back. The first slide is kept as impress-slide1.png in the test's build folder.
#include "OfficeTools.h"
#include "PngBytes.h"
#include "Presentation.h"
#include "TestMain.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace slides;

namespace {

// A picture that shows whether it is stretched or cut: a frame, diagonals and a caption.
QByteArray Picture(const QString& caption, QColor fill)
{
    QImage image(1600, 1000, QImage::Format_RGB32);
    image.fill(fill);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 12));
    painter.drawRect(image.rect().adjusted(6, 6, -6, -6));
    painter.drawLine(image.rect().topLeft(), image.rect().bottomRight());
    painter.drawLine(image.rect().topRight(), image.rect().bottomLeft());
    QFont font = painter.font();
    font.setPixelSize(120);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, caption);
    painter.end();
    return PngBytes(image);
}

}

class TestSlidesImpress : public QObject {
    Q_OBJECT

private slots:
    void impressPrintsThreeWidescreenSlides()
    {
        QCOMPARE(MissingOfficeTools(), QStringList()); // scripts/install-deps test installs them

        QTemporaryDir dir;
        Presentation p;
        // Titled slides put the picture in the content box as the export does: 20 points lower
        // and 20 less wide, proportions kept.
        const QRectF area = Presentation::contentBox().adjusted(0, 20, 0, 0);
        const double width = area.width() - 20;
        const double height = std::min(width * 1000 / 1600, area.height() - 20);
        const QRectF titled(area.left(), area.top(), height * 1600 / 1000, height);
        p.addPicture(p.addSlide(SlideLayout::Title, QStringLiteral("First slice")), Picture(QStringLiteral("one"), Qt::yellow), titled);
        p.addPicture(p.addSlide(SlideLayout::Blank), Picture(QStringLiteral("two"), Qt::cyan), {0, 0, 832, 520});
        p.addPicture(p.addSlide(SlideLayout::Title, QStringLiteral("A & B <c>")), Picture(QStringLiteral("three"), Qt::green), titled);
        const QString pptx = dir.filePath(QStringLiteral("three.pptx"));
        p.saveAs(pptx);

        QByteArray log;
        const QString pdf = PresentationToPdf(pptx, dir.path(), &log);
        QVERIFY2(!pdf.isEmpty(), log.constData());

        QCOMPARE(WidescreenPdfProblems(ReadPdf(pdf), 3, {QStringLiteral("First slice"), QStringLiteral("A & B <c>")}, 3), QStringList());
        // The yellow picture is where it was put, and the slide's corners stay white.
        const QImage slide = PdfPageImage(pdf, 1, dir.path());
        QCOMPARE(SlideImageProblems(slide, titled, Qt::yellow), QStringList());
        QVERIFY(slide.save(QStringLiteral(QM_TEST_BINARY_DIR "/impress-slide1.png")));
    }
};

QM_TEST_MAIN(TestSlidesImpress)
#include "test_slides_impress.moc"
