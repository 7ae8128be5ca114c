/*
 * Checks the PNG encoder against Qt's own decoder. PngBytes encodes a whole image. PngWriter is
 * given a size, an alpha flag and a resolution, takes the picture band by band and returns the
 * bytes from finish. The antialiased, partly see-through drawings must decode to the same pixels,
 * the same alpha presence and the same resolution. A band of the wrong width, or too few rows in
 * all, makes finish return an empty array.
 */
#include "PngBytes.h"
#include "TestMain.h"

#include <QPainter>

namespace {
// A drawing with smoothed edges, some of it see-through.
QImage Drawing(QImage::Format format, const QSize& size = QSize(97, 61))
{
    QImage image(size, format);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(QPoint(0, 0), size), QColor(255, 255, 255, 255));
    p.setBrush(QColor(30, 120, 200, 140));
    p.setPen(QPen(Qt::darkRed, 3));
    p.drawEllipse(QRectF(5, 5, size.width() - 20, size.height() - 12));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Source mode stores the green with its alpha of 90 instead of blending it over the white, so
    // one corner stays partly see-through.
    p.fillRect(QRect(size.width() - 10, 0, 10, 10), QColor(0, 200, 0, 90));
    return image;
}

// Undecodable bytes give a null image, which then fails the comparisons instead of throwing.
QImage Decoded(const QByteArray& png)
{
    QImage image;
    if (!image.loadFromData(png, "PNG"))
        return {};
    return image;
}
}

class TestPngBytes : public QObject {
    Q_OBJECT
private slots:
    void fastPicturesKeepEveryPixel_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("opaque") << int(QImage::Format_RGB32) << false;
        QTest::newRow("see-through, premultiplied") << int(QImage::Format_ARGB32_Premultiplied) << true;
        QTest::newRow("see-through") << int(QImage::Format_ARGB32) << true;
        QTest::newRow("three bytes a pixel") << int(QImage::Format_RGB888) << false;
    }
    void fastPicturesKeepEveryPixel()
    {
        QFETCH(int, format);
        QFETCH(bool, alpha);
        QImage image = Drawing(QImage::Format(format));
        image.setDotsPerMeterX(7559);
        image.setDotsPerMeterY(7559);
        const QImage back = Decoded(PngBytes(image, PngCompression::Fast));
        QCOMPARE(back.hasAlphaChannel(), alpha);
        // Both images are converted to one format, so premultiplied and three-byte inputs are
        // compared by their pixel values alone.
        const QImage::Format common = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        QCOMPARE(back.convertToFormat(common), image.convertToFormat(common));
        QCOMPARE(back.dotsPerMeterX(), 7559);
    }

    void aPictureIsWrittenBandByBand()
    {
        const QImage whole = Drawing(QImage::Format_RGB32, QSize(64, 100));
        // The size of the whole picture, no alpha channel, and 3780 dots per meter, which the
        // decoded image must report.
        PngWriter png(whole.size(), false, 3780);
        // Bands of 40 rows, the last one cut short; the middle one from a larger image.
        QVERIFY(png.add(whole.copy(0, 0, 64, 40), 0, 40));
        // This band copies rows 35 to 84 and starts 5 rows into it, so it supplies rows 40 to 79
        // of the whole.
        QVERIFY(png.add(whole.copy(0, 35, 64, 50), 5, 40));
        QVERIFY(png.add(whole.copy(0, 80, 64, 40), 0, 40));
        const QImage back = Decoded(png.finish());
        QCOMPARE(back.convertToFormat(QImage::Format_RGB32), whole);
        QCOMPARE(back.dotsPerMeterX(), 3780);
    }

    void aBandThatDoesNotFitSpoilsThePicture()
    {
        PngWriter png(QSize(64, 100), false, 3780);
        // A band one pixel narrower than the picture is refused, and the writer stays spoiled.
        QVERIFY(!png.add(Drawing(QImage::Format_RGB32, QSize(63, 100)), 0, 100));
        QVERIFY(png.finish().isEmpty());
        PngWriter shortOfRows(QSize(64, 100), false, 3780);
        // The band itself fits, but only 60 of the 100 rows ever arrive, so finish still yields
        // nothing.
        QVERIFY(shortOfRows.add(Drawing(QImage::Format_RGB32, QSize(64, 60)), 0, 60));
        QVERIFY(shortOfRows.finish().isEmpty());
    }
};

QM_TEST_MAIN(TestPngBytes)
#include "test_pngbytes.moc"
