// LibreOffice Impress opens a written presentation and prints it to PDF; poppler's tools read
// the PDF back. The first slide is kept as impress-slide1.png in the test's build folder.
#include "PngBytes.h"
#include "Presentation.h"
#include "TestMain.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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

struct Run {
    int exitCode = -1;
    QByteArray out;
};

Run Tool(const QString& program, const QStringList& arguments, const QString& home = {})
{
    QProcess process;
    if (!home.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        process.setProcessEnvironment(env);
    }
    process.start(program, arguments);
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput() + process.readAllStandardError()};
}

}

class TestSlidesImpress : public QObject {
    Q_OBJECT

private slots:
    void impressPrintsThreeWidescreenSlides()
    {
        for (const char* tool : {"soffice", "pdfinfo", "pdftotext", "pdfimages", "pdftoppm"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     qPrintable(QStringLiteral("%1 is missing: scripts/install-deps installs it").arg(QLatin1String(tool))));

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

        const Run convert = Tool(QStringLiteral("soffice"),
                                 {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nolockcheck"),
                                  QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                                  QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), pptx},
                                 dir.path());
        const QString pdf = dir.filePath(QStringLiteral("three.pdf"));
        QVERIFY2(convert.exitCode == 0 && QFile::exists(pdf), convert.out.constData());

        const QString info = QString::fromUtf8(Tool(QStringLiteral("pdfinfo"), {pdf}).out);
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
        // Impress keeps lengths in hundredths of a millimetre: 960 points come back as 960.009.
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        QVERIFY2(std::abs(size.captured(1).toDouble() - 960) < 0.05 && std::abs(size.captured(2).toDouble() - 540) < 0.05,
                 qPrintable(info));

        const QString text = QString::fromUtf8(Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).out);
        QVERIFY2(text.contains(QLatin1String("First slice")) && text.contains(QLatin1String("A & B <c>")), qPrintable(text));
        QCOMPARE(text.count(QLatin1Char('\f')), 3);

        // Two heading lines, then one line per image.
        const QStringList images = QString::fromUtf8(Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).out)
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(images.size(), 2 + 3);

        const QString stem = dir.filePath(QStringLiteral("slide"));
        QCOMPARE(Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                   QStringLiteral("-singlefile"), pdf, stem})
                     .exitCode,
                 0);
        const QImage slide(stem + QStringLiteral(".png"));
        QVERIFY2(std::abs(slide.width() - 960) <= 1 && slide.height() == 540, qPrintable(QStringLiteral("%1 x %2").arg(slide.width()).arg(slide.height())));
        // The yellow picture is where it was put (away from its diagonals and caption), and the
        // slide's corners stay white.
        const QPoint inside = (titled.center() + QPointF(titled.width() / 4, 0)).toPoint();
        const auto near = [&](QPoint at, QColor colour) {
            const QColor c(slide.pixel(at));
            return std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 12;
        };
        QVERIFY(near(inside, Qt::yellow));
        QVERIFY(near({5, 5}, Qt::white));
        QVERIFY(near({slide.width() - 6, slide.height() - 6}, Qt::white));
        QFile::remove(QStringLiteral(QM_TEST_BINARY_DIR "/impress-slide1.png"));
        QVERIFY(QFile::copy(stem + QStringLiteral(".png"), QStringLiteral(QM_TEST_BINARY_DIR "/impress-slide1.png")));
    }
};

QM_TEST_MAIN(TestSlidesImpress)
#include "test_slides_impress.moc"
