/*
 * Checks the color, unit and font helpers. An OleColor keeps red in its low byte, so converting to
 * or from QColor reverses the byte order. System color numbers with the high bit set are looked up
 * in the application palette. Fonts compare their sizes to four decimals and their names by case.
 */
#include "Font.h"
#include "OleColor.h"
#include "TestMain.h"
#include "Units.h"

class TestColors : public QObject {
    Q_OBJECT
private slots:
    void oleColorsRoundTrip()
    {
        QCOMPARE(RGB(255, 0, 0), OleColor(0x0000FF));
        QCOMPARE(ToQColor(0x00FF8000), QColor(0x00, 0x80, 0xFF));
        QCOMPARE(FromQColor(QColor(0x12, 0x34, 0x56)), OleColor(0x563412));
    }

    void systemColorsTranslate()
    {
        // out starts at 1, so the comparison that follows shows TranslateColor really wrote the
        // palette color into it.
        OleColor out = 1;
        QVERIFY(TranslateColor(0x80000005, out));
        QCOMPARE(out, FromQColor(QGuiApplication::palette().color(QPalette::Base)));
        QVERIFY(!TranslateColor(0x800000FF, out));
        QVERIFY(!TranslateColor(0x12000000, out));
    }

    void wholeTwipsRoundHalvesToEven()
    {
        QCOMPARE(WholeTwips(2.5), 2.0);
        QCOMPARE(WholeTwips(3.5), 4.0);
        QCOMPARE(TwipsToPixels(1500, 150), 150.0);
        QCOMPARE(PixelsToTwips(100, 200), 750.0);
    }

    void fontKeepsFourDecimalsAndTheNamesCase()
    {
        Font a;
        a.Name = QStringLiteral("Arial");
        a.setSize(8.123456);
        // setSize rounds to four decimals: 8.123456 becomes 8.1235.
        QCOMPARE(a.Size, 8.1235);
        Font b = a;
        b.Size = 8.12345001; // beyond the fourth decimal
        QVERIFY(a == b);
        b.Name = QStringLiteral("ARIAL"); // the name as the user chose it
        QVERIFY(a != b);
        b.Name = a.Name;
        b.Bold = true;
        QVERIFY(a != b);
    }
};

QM_TEST_MAIN(TestColors)
#include "test_colors.moc"
