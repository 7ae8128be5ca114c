// The presentation export: the options dialog, the slides it makes from a window's slices (read
// back with libzip), where the pictures go, and what a failed write leaves.
#include "CanvasPictures.h"
#include "FailureHelpers.h"
#include "PackageReader.h"
#include "PowerPointTestKit.h"
#include "Presentation.h"
#include "TestMain.h"
#include "TextInk.h"
#include "modPowerPoint.h"
#include "vocabulary.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>

using slides::EmuPerPoint;
using slides::Presentation;

namespace {
const QString ErrorTitle = QStringLiteral("Error in Report: Sub cmdExpPP1_Click");
const QString TitleLayout = QStringLiteral("ppt/slideLayouts/slideLayout1.xml");
const QString BlankLayout = QStringLiteral("ppt/slideLayouts/slideLayout2.xml");
// A picture is drawn at twice its size on the slide: two pixels a point.
constexpr double PixelsPerPoint = 2;
}

class TestPowerPoint : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void init() { TestUi().clear(); }

    void dialogStartsAsDesigned()
    {
        const QString word = sSliceWord;
        sSliceWord = QStringLiteral("Sheet");
        frmPowerPoint dialog;
        sSliceWord = word;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("PowerPoint Export Options"));
        QCOMPARE(dialog.chkAll->text(), QStringLiteral("Export All Sheet's"));
        QVERIFY(dialog.chkAll->isChecked());
        QCOMPARE(dialog.chkTitle->text(), QStringLiteral("Include title in slide"));
        QVERIFY(!dialog.chkTitle->isChecked());
        QCOMPARE(dialog.cmdOK->text(), QStringLiteral("&OK"));
        QVERIFY(dialog.cmdOK->isDefault());
        QCOMPARE(dialog.cmdCancel->text(), QStringLiteral("&Cancel"));

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Tab walks the boxes, then OK, then Cancel.
        dialog.chkAll->setFocus();
        for (QWidget* next : {static_cast<QWidget*>(dialog.chkTitle), static_cast<QWidget*>(dialog.cmdOK),
                              static_cast<QWidget*>(dialog.cmdCancel), static_cast<QWidget*>(dialog.chkAll)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        for (QWidget* w : {static_cast<QWidget*>(dialog.chkAll), static_cast<QWidget*>(dialog.chkTitle)})
            QVERIFY(w->width() >= w->sizeHint().width());
        QVERIFY(dialog.width() > dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));
        // A title bar as the style lays one out over the dialog's width, with the window's icon and
        // its three buttons, shows the caption whole in bold, as window managers draw it.
        QStyleOptionTitleBar bar;
        bar.initFrom(&dialog);
        bar.text = dialog.windowTitle();
        bar.icon = dialog.windowIcon();
        bar.titleBarFlags = Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        bar.rect = QRect(0, 0, dialog.width(), dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, &dialog));
        QFont bold = dialog.font();
        bold.setBold(true);
        const QRect label = dialog.style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &dialog);
        QVERIFY2(label.width() >= QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()),
                 qPrintable(QStringLiteral("%1 of %2").arg(label.width()).arg(dialog.width())));
        QVERIFY(dialog.grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/powerpoint-dialog.png")));
    }

    void cancelWritesNothing()
    {
        HeadlessWindow w;
        FillThreeSlices(w, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        const QString file = dir.filePath(QStringLiteral("cancelled.pptx"));
        frmPowerPoint dialog;
        dialog.frmForm = &w;
        dialog.Filename = file;
        ModalDriver driver([&](QWidget*) { QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(TestUi().prompts.isEmpty());
    }

    // Every slice or the selected one, titled or blank: the slides follow the tabs, the package is
    // whole, the file opens in its program and the map is left as it was.
    void exportFollowsTheOptions_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("title");
        QTest::addColumn<QStringList>("titles"); // per slide; "" for a blank slide
        QTest::addColumn<QList<int>>("slices");  // the slice each slide shows
        const QStringList three{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("A & B <c>")};
        QTest::newRow("all, titled") << true << true << three << QList<int>{0, 1, 2};
        QTest::newRow("all, blank") << true << false << QStringList(3) << QList<int>{0, 1, 2};
        QTest::newRow("selected tab, titled") << false << true << QStringList{QStringLiteral("Second")} << QList<int>{1};
        QTest::newRow("selected tab, blank") << false << false << QStringList(1) << QList<int>{1};
    }
    void exportFollowsTheOptions()
    {
        QFETCH(bool, all);
        QFETCH(bool, title);
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, slices);

        HeadlessWindow w;
        // A character XML cannot hold is dropped from the caption.
        FillThreeSlices(w, {QStringLiteral("First"), QStringLiteral("Sec\x01ond"), QStringLiteral("A & B <c>")});
        w.currentTab = 1;
        QList<QByteArray> before;
        for (CanvasModel* canvas : w.canvases)
            before.append(canvas->saveToBytes());

        const QString file = dir.filePath(QStringLiteral("%1.pptx").arg(QTest::currentDataTag()));
        QCOMPARE(RunPowerPointDialog(w, file, all, title), int(QDialog::Accepted));

        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 0);
        const PackageReader zip(file);
        QCOMPARE(zip.problems(), QStringList());
        const QStringList order = zip.slideOrder();
        QCOMPARE(order.size(), slices.size());
        for (int i = 0; i < order.size(); ++i) {
            const QString& slide = order[i];
            QCOMPARE(zip.relationships(slide).value(QStringLiteral("rId1")), title ? TitleLayout : BlankLayout);
            QCOMPARE(zip.texts(slide), titles[i].isEmpty() ? QStringList() : QStringList{titles[i]});
            // The picture is of that slice: its proportions are the slice picture's.
            const QRect box = SlidePictureBox(zip.part(slide));
            const QRectF area = CanvasPictureArea(*w.AddFlow1(slices[i]));
            QVERIFY2(std::abs(box.height() - box.width() * area.height() / area.width()) <= 1, qPrintable(slide));
        }

        // The written file is handed to its program.
        const QList<FakeUi::Prompt> opened = TestUi().promptsOf(QStringLiteral("OpenFile"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].extra, file);

        // Nothing of the map changed.
        QVERIFY(!w.document.Dirty);
        for (int i = 0; i < w.CanvasCount(); ++i) {
            QCOMPARE(w.AddFlow1(i)->saveToBytes(), before[i]);
            QCOMPARE(w.AddFlow1(i)->undoStack()->count(), 0);
        }
        QVERIFY(!w.busy);
    }

    void nameGetsTheExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "talk" << "talk.pptx";
        QTest::newRow("the dialog's extension") << "talk.ppt" << "talk.pptx";
        QTest::newRow("the dialog's extension in capitals") << "TALK.PPT" << "TALK.PPTX";
        QTest::newRow("another extension") << "talk.odp" << "talk.odp.pptx";
        QTest::newRow("upper case") << "Talk.PPTX" << "Talk.PPTX";
    }
    void nameGetsTheExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QTemporaryDir out;
        HeadlessWindow w;
        CreatePowerpoint(out.filePath(name), w, LayoutBlank, false);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(TestUi().promptsOf(QStringLiteral("OpenFile")).value(0).extra, out.filePath(written));
    }

    // Where a wide and a tall picture go on a titled and on a blank slide: fitted to the width,
    // or, when that makes it taller than the area, to the height; proportions kept.
    void pictureGeometry_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QSizeF>("node"); // twips
        QTest::addColumn<QPoint>("at");   // EMU
        QTest::addColumn<int>("width");   // EMU, 0: follows from the height
        QTest::addColumn<int>("height");  // EMU, 0: follows from the width
        // The title layout's content box is 66, 144, 828 by 342 points: the area starts 20 lower
        // and is 20 less high; the picture is 20 less than the area.
        QTest::newRow("wide, titled") << LayoutTitled << QSizeF(9000, 1500) << QPoint(66 * 12700, 164 * 12700) << 808 * 12700 << 0;
        QTest::newRow("tall, titled") << LayoutTitled << QSizeF(1500, 9000) << QPoint(66 * 12700, 164 * 12700) << 0 << 302 * 12700;
        QTest::newRow("wide, blank") << LayoutBlank << QSizeF(9000, 1500) << QPoint(0, 0) << 940 * 12700 << 0;
        QTest::newRow("tall, blank") << LayoutBlank << QSizeF(1500, 9000) << QPoint(0, 0) << 0 << 520 * 12700;
    }
    void pictureGeometry()
    {
        QFETCH(int, layout);
        QFETCH(QSizeF, node);
        QFETCH(QPoint, at);
        QFETCH(int, width);
        QFETCH(int, height);

        CanvasModel canvas;
        canvas.Nodes().Add(500, 500, node.width(), node.height());
        Presentation presentation;
        AddPictureSlide(canvas, layout, presentation, QStringLiteral("Title"));
        const QString file = dir.filePath(QStringLiteral("geometry.pptx"));
        presentation.saveAs(file);

        const PackageReader zip(file);
        const QString slide = zip.slideOrder().value(0);
        const QRect box = SlidePictureBox(zip.part(slide));
        QCOMPARE(box.topLeft(), at);
        const QRectF area = CanvasPictureArea(canvas);
        const double aspect = area.height() / area.width();
        if (width) {
            QCOMPARE(box.width(), width);
            QVERIFY(std::abs(box.height() - width * aspect) <= 1);
        } else {
            QCOMPARE(box.height(), height);
            QVERIFY(std::abs(box.width() - height / aspect) <= 1);
        }

        // The picture holds twice the pixels of its size on the slide.
        const QString blip = XmlAttribute(zip.part(slide), QStringLiteral("a:blip"), QStringLiteral("r:embed"));
        const QImage picture = QImage::fromData(zip.part(zip.relationships(slide).value(blip)), "PNG");
        QVERIFY(!picture.isNull());
        QVERIFY(std::abs(picture.width() - box.width() / EmuPerPoint * PixelsPerPoint) <= 1);
        QVERIFY(std::abs(picture.height() - box.height() / EmuPerPoint * PixelsPerPoint) <= 1);
    }

    // A node's text longer than the node stays inside it on the slide's picture.
    void aLongNodeTextStaysInsideItsNodeOnTheSlide()
    {
        CanvasModel canvas;
        textink::LongTextNode(canvas, 8);
        Presentation presentation;
        AddPictureSlide(canvas, LayoutBlank, presentation, QString());
        const QString file = dir.filePath(QStringLiteral("longtext.pptx"));
        presentation.saveAs(file);
        const PackageReader zip(file);
        const QString slide = zip.slideOrder().value(0);
        const QString blip = XmlAttribute(zip.part(slide), QStringLiteral("a:blip"), QStringLiteral("r:embed"));
        const QImage picture = QImage::fromData(zip.part(zip.relationships(slide).value(blip)), "PNG");
        QVERIFY(textink::TextBands(picture).size() >= 2);
        QCOMPARE(textink::TextInkOutsideTheFill(picture), 0);
    }

    // A slice with nothing to show still gets its slide, titled when asked, without a picture.
    void emptySliceGivesSlideWithoutPicture_data()
    {
        QTest::addColumn<bool>("hiddenNode");
        QTest::newRow("no nodes") << false;
        QTest::newRow("a hidden node only") << true;
    }
    void emptySliceGivesSlideWithoutPicture()
    {
        QFETCH(bool, hiddenNode);
        HeadlessWindow w;
        w.tabs.captions = QStringList{QStringLiteral("Empty")};
        if (hiddenNode)
            w.AddFlow1(0)->Nodes().Add(0, 0, 1000, 1000)->setHidden(true);
        const QString file = dir.filePath(QStringLiteral("empty.pptx"));
        QCOMPARE(RunPowerPointDialog(w, file, true, true), int(QDialog::Accepted));
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 0);
        const PackageReader zip(file);
        QCOMPARE(zip.problems(), QStringList());
        const QString slide = zip.slideOrder().value(0);
        QCOMPARE(zip.texts(slide), QStringList{QStringLiteral("Empty")});
        QVERIFY(!zip.part(slide).contains("<p:pic"));
    }

    // A write that cannot be done shows the export's error box and leaves nothing behind; the
    // dialog closes as after an export.
    void failedWriteLeavesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("sizeLimit"); // 0: none
        QTest::addColumn<int>("error");
        QTest::newRow("missing folder") << "missing/talk.pptx" << qint64(0) << 76;
        QTest::newRow("a folder of that name") << "taken.pptx" << qint64(0) << 75;
        QTest::newRow("disk full") << "full.pptx" << qint64(4096) << 75;
    }
    void failedWriteLeavesNothing()
    {
        QFETCH(QString, name);
        QFETCH(qint64, sizeLimit);
        QFETCH(int, error);
        QTemporaryDir out;
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("taken.pptx")));
        const QStringList before = QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        HeadlessWindow w;
        FillThreeSlices(w, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});

        int result = -1;
        const auto run = [&] { result = RunPowerPointDialog(w, out.filePath(name), true, true); };
        if (sizeLimit)
            WithFileSizeLimit(sizeLimit, run);
        else
            run();

        QCOMPARE(result, int(QDialog::Accepted));
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, ErrorTitle);
        QVERIFY2(boxes[0].text.endsWith(QStringLiteral("(Error #%1)").arg(error)), qPrintable(boxes[0].text));
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QVERIFY(QDir(out.filePath(QStringLiteral("taken.pptx"))).isEmpty());
        QVERIFY(TestUi().promptsOf(QStringLiteral("OpenFile")).isEmpty());
        QVERIFY(!w.busy);
    }

    void selectedTabWithoutCanvasIsAnError()
    {
        HeadlessWindow w;
        w.tabs.captions = QStringList{QStringLiteral("One"), QStringLiteral("Two")};
        w.currentTab = 1; // a tab whose canvas the window does not have
        const QString file = dir.filePath(QStringLiteral("nocanvas.pptx"));
        CreatePowerpoint(file, w, LayoutTitled, true);
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, ErrorTitle);
        QVERIFY(!QFileInfo::exists(file));
    }
};

QM_TEST_MAIN(TestPowerPoint)
#include "test_powerpoint.moc"
