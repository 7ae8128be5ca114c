/*
 * Checks the .pptx that Presentation writes by reading it back with PackageReader, without any
 * office program. Each test builds a presentation, saves it through Save into the class's
 * temporary folder, and inspects the parts: that every named part is present and typed, slide
 * order, titles and layouts, geometry in EMU, stored picture bytes, how titles are made fit for
 * XML, which pictures addPicture refuses, and that a failed saveAs leaves the folder as it was.
 * ThreeSlides and Picture are the shared fixtures.
 */
#include "FailureHelpers.h"
#include "PackageReader.h"
#include "PngBytes.h"
#include "Presentation.h"
#include "TestMain.h"
#include "xmltext.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace slides;

namespace {

// Colours are 0xRRGGBB; the result is the PNG bytes of a solid image of that size.
QByteArray Picture(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return PngBytes(image);
}

// A presentation of three slides: two titled, one blank, four pictures.
Presentation ThreeSlides()
{
    Presentation p;
    // addSlide returns the slide's index for addPicture; boxes are x, y, width and height in
    // points.
    const int a = p.addSlide(SlideLayout::Title, QStringLiteral("First"));
    p.addPicture(a, Picture(40, 30, 0xff0000), {66, 164, 808, 300});
    // The title given to a Blank slide is expected to be dropped, as
    // slidesKeepTheirOrderTitlesAndLayouts checks.
    const int b = p.addSlide(SlideLayout::Blank, QStringLiteral("ignored"));
    p.addPicture(b, Picture(30, 40, 0x00ff00), {0, 0, 940, 520});
    p.addPicture(b, Picture(10, 10, 0x0000ff), {10, 10, 50, 50});
    // A title holding markup characters, for the escaping checks.
    const int c = p.addSlide(SlideLayout::Title, QStringLiteral("A & B <c>"));
    p.addPicture(c, Picture(20, 20, 0xffffff), {66, 164, 300, 300});
    return p;
}

}

class TestSlides : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Every save under the default name overwrites the same out.pptx, so each test reads its
    // package back straight after saving.
    QString Save(const Presentation& p, const QString& name = QStringLiteral("out.pptx"))
    {
        const QString path = dir.filePath(name);
        p.saveAs(path);
        return path;
    }

private slots:
    void packageHoldsEveryPartItNames_data()
    {
        QTest::addColumn<int>("slides");
        QTest::newRow("no slides") << 0;
        QTest::newRow("three slides, four pictures") << 3;
    }

    void packageHoldsEveryPartItNames()
    {
        QFETCH(int, slides);
        // An empty presentation must also make a whole package.
        const PackageReader zip(Save(slides ? ThreeSlides() : Presentation()));
        int relationships = 0;
        QCOMPARE(zip.problems(&relationships), QStringList());

        // The parts a presentation needs are there, each with its own content type.
        QXmlStreamReader types(zip.part(QStringLiteral("[Content_Types].xml")));
        QStringList overrides;
        while (!types.atEnd()) {
            types.readNext();
            if (types.isStartElement() && types.name() == QLatin1String("Override"))
                overrides.append(types.attributes().value(QLatin1String("PartName")).toString().mid(1));
        }
        for (const char* part : {"ppt/presentation.xml", "ppt/slideMasters/slideMaster1.xml", "ppt/slideLayouts/slideLayout1.xml",
                                 "ppt/slideLayouts/slideLayout2.xml", "ppt/theme/theme1.xml", "ppt/presProps.xml",
                                 "ppt/viewProps.xml", "ppt/tableStyles.xml", "docProps/core.xml", "docProps/app.xml"})
            QVERIFY2(overrides.contains(QLatin1String(part)), part);
        // A floor, not an exact count: thirteen relationships with no slides plus two for each
        // slide.
        QVERIFY(relationships >= 13 + 2 * slides);
        // One p:sldId per slide, so the order's length is the slide count.
        QCOMPARE(zip.slideOrder().size(), slides);
    }

    void slidesKeepTheirOrderTitlesAndLayouts()
    {
        const PackageReader zip(Save(ThreeSlides()));
        const QStringList slides = zip.slideOrder();
        QCOMPARE(slides.size(), 3);
        // The Blank slide is expected to carry no text at all.
        const QStringList titles{QStringLiteral("First"), QString(), QStringLiteral("A & B <c>")};
        const QStringList layouts{QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), QStringLiteral("ppt/slideLayouts/slideLayout2.xml"),
                                  QStringLiteral("ppt/slideLayouts/slideLayout1.xml")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(zip.texts(slides[i]), titles[i].isEmpty() ? QStringList() : QStringList{titles[i]});
            // rId1 must name the slide's layout: Title slides use slideLayout1, the Blank one
            // slideLayout2.
            QCOMPARE(zip.relationships(slides[i]).value(QStringLiteral("rId1")), layouts[i]);
        }
        // texts compares unescaped text; the raw bytes must hold the escaped form.
        QVERIFY(zip.part(slides[2]).contains("A &amp; B &lt;c&gt;"));
        // The first placeholder on a titled slide is the title; the Blank slide has none.
        QCOMPARE(XmlAttribute(zip.part(slides[0]), QStringLiteral("p:ph"), QStringLiteral("type")), QStringLiteral("title"));
        QVERIFY(!zip.part(slides[1]).contains("<p:ph"));
        QVERIFY(zip.part(QStringLiteral("docProps/app.xml")).contains("<Slides>3</Slides>"));
    }

    void titlesLoseWhatXmlCannotHold_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("kept");
        // XML 1.0 forbids control characters other than tab, line feed and carriage return, so
        // these are dropped and tab is kept.
        QTest::newRow("control characters") << QStringLiteral("a\x01" "b\x0b" "c\x1f" "d") << QStringLiteral("abcd");
        QTest::newRow("tab kept") << QStringLiteral("a\tb") << QStringLiteral("a\tb");
        QTest::newRow("non-characters") << QString::fromUtf16(u"x\uFFFEy\uFFFF") << QStringLiteral("xy");
        QTest::newRow("lone surrogates") << (QStringLiteral("p") + QChar(0xD800) + QStringLiteral("q") + QChar(0xDC00)) << QStringLiteral("pq");
        // A valid surrogate pair is one code point and survives, unlike the lone halves above.
        QTest::newRow("surrogate pair kept") << QString::fromUcs4(U"note \U0001F4A1") << QString::fromUcs4(U"note \U0001F4A1");
        QTest::newRow("accents and quotes") << QString::fromUtf16(u"Überblick \"1\" 'a'") << QString::fromUtf16(u"Überblick \"1\" 'a'");
        // Markup characters stay in the text; escaping happens only when written.
        QTest::newRow("markup") << QStringLiteral("a&<>\"b") << QStringLiteral("a&<>\"b");
        QTest::newRow("all at once") << (QString::fromUcs4(U"\U0001F600&<>\"\x01") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xDC00))
                                     << QString::fromUcs4(U"\U0001F600&<>\"");
    }

    void titlesLoseWhatXmlCannotHold()
    {
        QFETCH(QString, title);
        QFETCH(QString, kept);
        // Checked on XmlSafeText directly, then through a saved package.
        QCOMPARE(XmlSafeText(title), kept);
        Presentation p;
        p.addSlide(SlideLayout::Title, title);
        const PackageReader zip(Save(p));
        // Every part reads as XML.
        QCOMPARE(zip.problems(), QStringList());
        QCOMPARE(zip.texts(zip.slideOrder().value(0)), QStringList{kept});
    }

    void geometryIsWrittenInEmu()
    {
        const PackageReader zip(Save(ThreeSlides()));
        const QByteArray presentation = zip.part(QStringLiteral("ppt/presentation.xml"));
        // One point is 12700 EMU: 960 by 540 points give 12192000 by 6858000.
        QCOMPARE(XmlAttribute(presentation, QStringLiteral("p:sldSz"), QStringLiteral("cx")), QStringLiteral("12192000"));
        QCOMPARE(XmlAttribute(presentation, QStringLiteral("p:sldSz"), QStringLiteral("cy")), QStringLiteral("6858000"));
        QCOMPARE(Presentation::slideSize(), QSizeF(960, 540));

        // The picture of slide 1 at (66, 164), 808 by 300 points.
        const QByteArray slide = zip.part(zip.slideOrder().value(0));
        // Occurrence 1 is the slide's second a:off and a:ext: 66, 164, 808 and 300 points times
        // 12700 give 838200, 2082800, 10261600 and 3810000.
        QCOMPARE(XmlAttribute(slide, QStringLiteral("a:off"), QStringLiteral("x"), 1), QStringLiteral("838200"));
        QCOMPARE(XmlAttribute(slide, QStringLiteral("a:off"), QStringLiteral("y"), 1), QStringLiteral("2082800"));
        QCOMPARE(XmlAttribute(slide, QStringLiteral("a:ext"), QStringLiteral("cx"), 1), QStringLiteral("10261600"));
        QCOMPARE(XmlAttribute(slide, QStringLiteral("a:ext"), QStringLiteral("cy"), 1), QStringLiteral("3810000"));

        // The title layout's placeholder 2 is the content box: below the title, inside the slide.
        const QRectF content = Presentation::contentBox();
        const QRectF title = Presentation::titleBox();
        QVERIFY(QRectF(QPointF(), Presentation::slideSize()).contains(content));
        QVERIFY(content.top() >= title.bottom());
        QCOMPARE(content.left(), title.left());
        QCOMPARE(content.width(), title.width());
        const QByteArray layout = zip.part(QStringLiteral("ppt/slideLayouts/slideLayout1.xml"));
        // Layout 1's second placeholder is idx 2, whose box is the third a:off and a:ext; the
        // expected EMU is truncated to an integer by qint64.
        QCOMPARE(XmlAttribute(layout, QStringLiteral("p:ph"), QStringLiteral("idx"), 1), QStringLiteral("2"));
        QCOMPARE(XmlAttribute(layout, QStringLiteral("a:off"), QStringLiteral("y"), 2), QString::number(qint64(content.y() * 12700)));
        QCOMPARE(XmlAttribute(layout, QStringLiteral("a:ext"), QStringLiteral("cy"), 2), QString::number(qint64(content.height() * 12700)));
    }

    void picturesAreStoredAsGiven()
    {
        const QByteArray red = Picture(40, 30, 0xff0000);
        Presentation p;
        // A box 700 points tall overruns the 540 point slide and is still accepted, unlike the
        // malformed boxes refused below.
        p.addPicture(p.addSlide(SlideLayout::Blank), red, {0, 0, 940, 700});
        const PackageReader zip(Save(p));
        const QString slide = zip.slideOrder().value(0);
        const QString rel = XmlAttribute(zip.part(slide), QStringLiteral("a:blip"), QStringLiteral("r:embed"));
        // r:embed is followed through the slide's relationships to the media part, whose bytes
        // must equal the input exactly.
        QCOMPARE(zip.part(zip.relationships(slide).value(rel)), red);
    }

    void badPicturesAreRefused_data()
    {
        QTest::addColumn<int>("slide");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<int>("error");
        const QByteArray png = Picture(4, 4, 0);
        // With one slide only index 0 exists, so 1 and -1 are out of range.
        QTest::newRow("no such slide") << 1 << png << QRectF(0, 0, 10, 10) << int(ErrNo::SubscriptOutOfRange);
        QTest::newRow("negative slide") << -1 << png << QRectF(0, 0, 10, 10) << int(ErrNo::SubscriptOutOfRange);
        QTest::newRow("not a PNG") << 0 << QByteArray("GIF89a....") << QRectF(0, 0, 10, 10) << int(ErrNo::InvalidProcedureCall);
        QTest::newRow("empty bytes") << 0 << QByteArray() << QRectF(0, 0, 10, 10) << int(ErrNo::InvalidProcedureCall);
        QTest::newRow("zero width") << 0 << png << QRectF(0, 0, 0, 10) << int(ErrNo::InvalidProcedureCall);
        QTest::newRow("negative height") << 0 << png << QRectF(0, 0, 10, -1) << int(ErrNo::InvalidProcedureCall);
        QTest::newRow("not a number") << 0 << png << QRectF(std::nan(""), 0, 10, 10) << int(ErrNo::InvalidProcedureCall);
        // NaN and absurdly large sizes are refused along with empty and negative ones.
        QTest::newRow("absurdly large") << 0 << png << QRectF(0, 0, 1e30, 10) << int(ErrNo::InvalidProcedureCall);
    }

    void badPicturesAreRefused()
    {
        QFETCH(int, slide);
        QFETCH(QByteArray, bytes);
        QFETCH(QRectF, box);
        QFETCH(int, error);
        Presentation p;
        p.addSlide(SlideLayout::Title, QStringLiteral("t"));
        // ErrorOf runs the call and returns the error it raised; Number is compared as a long.
        QCOMPARE(ErrorOf([&] { p.addPicture(slide, bytes, box); }).Number, long(error));
        // The slide stays without a picture.
        const PackageReader zip(Save(p));
        // No p:pic remains, so a refused picture leaves the slide unchanged.
        QVERIFY(!zip.part(zip.slideOrder().value(0)).contains("<p:pic"));
    }

    void failedSaveLeavesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder/x.pptx") << int(ErrNo::PathNotFound) << false;
        QTest::newRow("target is a folder") << QStringLiteral("folder.pptx") << 75 << false;
        QTest::newRow("disk full, new file") << QStringLiteral("new.pptx") << 75 << true;
        QTest::newRow("disk full, over an old file") << QStringLiteral("old.pptx") << 75 << true;
    }

    void failedSaveLeavesNothing()
    {
        QFETCH(QString, target);
        QFETCH(int, error);
        QFETCH(bool, diskFull);
        QTemporaryDir here;
        // folder.pptx is a directory so saving onto it fails; old.pptx holds 11 bytes that must
        // survive.
        QVERIFY(QDir(here.path()).mkdir(QStringLiteral("folder.pptx")));
        QFile old(here.filePath(QStringLiteral("old.pptx")));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old content") == 11);
        old.close();
        // The snapshot includes hidden entries, so any leftover file from the failed save shows up
        // in the comparison below.
        const QStringList before = QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        const Presentation p = ThreeSlides();
        AppError e;
        if (diskFull)
            WithFileSizeLimit(1000, [&] { e = ErrorOf([&] { p.saveAs(here.filePath(target)); }); });
        else
            e = ErrorOf([&] { p.saveAs(here.filePath(target)); });
        QCOMPARE(e.Number, long(error));
        // The description must name the file by its last path segment: "no/such/folder/x.pptx"
        // gives "x.pptx".
        QVERIFY(e.Description.contains(target.section(QLatin1Char('/'), -1)));
        // The folder's listing is unchanged and old.pptx keeps its content, even when it was the
        // save's target.
        QCOMPARE(QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old content"));
    }
};

QM_TEST_MAIN(TestSlides)
#include "test_slides.moc"
