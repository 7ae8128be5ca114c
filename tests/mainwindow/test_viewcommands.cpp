// The View menu's commands through the dispatcher: grid, snapping and zoom of one slice, the
// checks following the slice on a tab change, the background, the timeline settings and default
// node windows, the level and group lists, the start-up offer, and which of them mark the map
// changed.
#include "CanvasModel.h"
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "cLevels.h"
#include "menucommands.h"
#include "startup.h"
#include "tags.h"
#include "timelinenodes.h"
#include "arrange.h"
#include "../timeline/TimelineTestKit.h"

#include <QBuffer>
#include <QDataStream>
#include <QDialog>
#include <QImage>

namespace {
// A window of two slices, the first one current.
frmMain* TwoSlices()
{
    frmMain* w = NewWindow();
    w->LoadCanvas();
    w->SSTab().setTabCount(2);
    w->SSTab().setTheTab(0);
    return w;
}

// Closes the next modal window with OK (accepted) or Cancel, after noting what it was.
struct CloseModal {
    ModalDriver driver;
    QString shown;
    CloseModal(bool ok)
        : driver([this, ok](QWidget* w) {
              shown = QString::fromLatin1(w->metaObject()->className());
              auto* dialog = qobject_cast<QDialog*>(w);
              ok ? dialog->accept() : dialog->reject();
          })
    {
    }
};

// The head of a Windows bitmap of a size no image reader will decode, and nothing after it.
QByteArray HugeBitmap()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54) << quint32(0) << quint32(54);
    out << quint32(40) << qint32(60000) << qint32(60000) << quint16(1) << quint16(24) << quint32(0) << quint32(0)
        << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}
}

class TestViewCommands : public MainWindowTest {
    Q_OBJECT
    QTemporaryDir dir;

    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

private slots:

    // Each zoom is the current slice's alone; fit stores 0. Zoom, grid and snapping leave the map
    // unchanged.
    void settingsOfOneSlice_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("snap");
        QTest::newRow("zoom 75") << "mnuViewZoom75" << 75 << false << false;
        QTest::newRow("zoom 150") << "mnuViewZoom150" << 150 << false << false;
        QTest::newRow("zoom 100") << "mnuViewZoom100" << 100 << false << false;
        QTest::newRow("fit in window") << "mnuViewZoomFit" << 0 << false << false;
        QTest::newRow("grid") << "mnuViewGrid" << 33 << true << false;
        QTest::newRow("snap") << "mnuViewSnapGrid" << 33 << false << true;
    }

    void settingsOfOneSlice()
    {
        QFETCH(QString, key);
        QFETCH(int, zoom);
        QFETCH(bool, grid);
        QFETCH(bool, snap);
        frmMain* w = TwoSlices();
        for (int i : {0, 1}) {
            w->AddFlow1(i)->setxZoom(33);
            w->AddFlow1(i)->setyZoom(33);
        }
        w->SSTab().setTheTab(1);
        // The menu has set its check before the command runs.
        w->setMenuChecked(key, true);
        RunCommand(*w, key);
        CanvasModel& current = *w->AddFlow1(1);
        CanvasModel& other = *w->AddFlow1(0);
        QCOMPARE(current.xZoom(), zoom);
        QCOMPARE(current.yZoom(), zoom);
        QCOMPARE(current.GridLines(), grid);
        QCOMPARE(current.SnapToGrid(), snap);
        QCOMPARE(other.xZoom(), 33);
        QVERIFY(!other.GridLines() && !other.SnapToGrid());
        QVERIFY(!w->clsSettings().Dirty);
    }

    // The grid and snap checks show the slice's own settings after each tab change.
    void checksFollowTheSlice()
    {
        frmMain* w = TwoSlices();
        w->AddFlow1(0)->setGridLines(true);
        w->AddFlow1(1)->setSnapToGrid(true);
        const auto checks = [w] {
            return QPair<bool, bool>(w->MenuChecked(QStringLiteral("mnuViewGrid")),
                                     w->MenuChecked(QStringLiteral("mnuViewSnapGrid")));
        };
        w->SSTab().setTheTab(1);
        QCOMPARE(checks(), qMakePair(false, true));
        w->SSTab().setTheTab(0);
        QCOMPARE(checks(), qMakePair(true, false));
    }

    // Clear gives white and no picture (also when it was white already) and marks the map changed.
    void clearBackground_data()
    {
        QTest::addColumn<bool>("withPicture");
        QTest::newRow("picture on grey") << true;
        QTest::newRow("white already") << false;
    }

    void clearBackground()
    {
        QFETCH(bool, withPicture);
        frmMain* w = NewWindow();
        CanvasModel& c = *w->CurrentCanvas();
        if (withPicture) {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            c.setPicture(CanvasPicture::fromImage(image));
            c.setBackColor(RGB(128, 128, 128));
        }
        RunCommand(*w, QStringLiteral("mnuViewBackgroundClear"));
        QCOMPARE(c.BackColor(), RGB(255, 255, 255));
        QVERIFY(c.Picture().isNull());
        QVERIFY(w->clsSettings().Dirty);
    }

    // A picture the file holds becomes the background; anything else is reported naming the file,
    // and the background stays.
    void backgroundPicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        const auto encoded = [](const char* format) {
            QImage image(8, 6, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format);
            return bytes;
        };
        QTest::newRow("JPEG") << "photo.jpg" << encoded("JPEG") << true;
        QTest::newRow("bitmap") << "photo.bmp" << encoded("BMP") << true;
        QTest::newRow("PNG") << "photo.png" << encoded("PNG") << true;
        QTest::newRow("GIF") << "dot.gif"
                             << QByteArray::fromHex("47494638396101000100800000000000ffffff21f904010000000"
                                                    "02c00000000010001000002024401003b")
                             << true;
        QTest::newRow("text named .jpg") << "notes.jpg" << QByteArray("just some words\n") << false;
        QTest::newRow("empty file") << "empty.jpg" << QByteArray() << false;
        QTest::newRow("beyond the size limit") << "huge.bmp" << HugeBitmap() << false;
        QTest::newRow("missing") << "gone.jpg" << QByteArray("*") << false;
    }

    void backgroundPicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        const QString path = bytes == "*" ? dir.filePath(name) : Write(name, bytes);
        frmMain* w = NewWindow();
        CanvasModel& c = *w->CurrentCanvas();
        TestUi().fileAnswers << path;
        RunCommand(*w, QStringLiteral("mnuViewBackgroundPicture"));
        const FakeUi::Prompt open = TestUi().prompts.first();
        QCOMPARE(open.kind, QStringLiteral("Open"));
        QCOMPARE(c.Picture().isNull(), !taken);
        QCOMPARE(w->clsSettings().Dirty, taken);
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), taken ? 0 : 1);
        if (taken)
            QCOMPARE(c.Picture().data(), bytes);
        else
            QVERIFY2(boxes.first().text.contains(path), qPrintable(boxes.first().text));
    }

    void backgroundPictureCancelled()
    {
        frmMain* w = NewWindow();
        RunCommand(*w, QStringLiteral("mnuViewBackgroundPicture"));
        QCOMPARE(TestUi().prompts.size(), 1);
        QVERIFY(!w->clsSettings().Dirty);
    }

    // The colour dialog starts at the slice's colour; cancelled, it changes nothing.
    void backgroundColor_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<long>("color");
        QTest::newRow("chosen") << long(RGB(10, 20, 30)) << long(RGB(10, 20, 30));
        QTest::newRow("cancelled") << -1L << long(RGB(200, 200, 100));
    }

    void backgroundColor()
    {
        QFETCH(long, answer);
        QFETCH(long, color);
        frmMain* w = NewWindow();
        CanvasModel& c = *w->CurrentCanvas();
        c.setBackColor(RGB(200, 200, 100));
        TestUi().colorAnswers << answer;
        RunCommand(*w, QStringLiteral("mnuViewBackgroundColor"));
        QCOMPARE(TestUi().prompts.first().text, QString::number(RGB(200, 200, 100)));
        QCOMPARE(long(c.BackColor()), color);
        QCOMPARE(w->clsSettings().Dirty, answer != -1);
    }

    // The filter runs again after either list closes, and the level list recolours the slice's
    // nodes, also after Cancel; the group list does not. Only OK marks the map changed.
    void listEditors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("recoloured");
        QTest::newRow("levels, OK") << "mnuViewLevels" << true << "frmLevels" << true;
        QTest::newRow("levels, Cancel") << "mnuViewLevels" << false << "frmLevels" << true;
        QTest::newRow("groups, OK") << "mnuViewGroups" << true << "frmGroups" << false;
        QTest::newRow("groups, Cancel") << "mnuViewGroups" << false << "frmGroups" << false;
    }

    void listEditors()
    {
        QFETCH(QString, key);
        QFETCH(bool, ok);
        QFETCH(QString, window);
        QFETCH(bool, recoloured);
        frmMain* w = NewWindow();
        cLevels& levels = w->clsSettings().Levels();
        QVERIFY(levels.count() > 0);
        CanvasNode* node = w->CurrentCanvas()->Nodes().Add(0, 0, 500, 500);
        node->setFillColor(RGB(1, 2, 3));
        SetTag(*node, QStringLiteral("LEVEL"), levels.Item(1)->Key);
        SetTag(*node, QStringLiteral("GROUP"), w->clsSettings().Groups().Item(1)->Key);
        w->clsSettings().Groups().Item(1)->Selected = true;
        // Its level unticked: the filter hides it once it runs.
        levels.Item(1)->Selected = false;
        CloseModal close(ok);
        RunCommand(*w, key);
        QVERIFY(close.driver.ran());
        QCOMPARE(close.shown, window);
        QCOMPARE(w->clsSettings().Dirty, ok);
        QCOMPARE(node->FillColor() == levels.Item(1)->Color, recoloured);
        QVERIFY(node->Hidden());
    }

    // The slice's arrangement: its TM_ALIGN entry as a number, rounded to even, 0 without one.
    void sliceArrangement_data()
    {
        QTest::addColumn<QString>("align");
        QTest::addColumn<int>("arrangement");
        QTest::newRow("missing") << "" << 0;
        QTest::newRow("a number") << "2" << 2;
        QTest::newRow("rounded up") << "2.6" << 3;
        QTest::newRow("a half to even") << "2.5" << 2;
        QTest::newRow("not a number") << "x" << 0;
        QTest::newRow("far too large") << "1e300" << 1000000;
    }

    void sliceArrangement()
    {
        QFETCH(QString, align);
        QFETCH(int, arrangement);
        CanvasModel c;
        if (!align.isEmpty())
            SetTag(c, Timeline::TmAlign, align);
        QCOMPARE(SliceArrangement(c), arrangement);
    }

    // The timeline settings open on the slice's timeline template node, made (hidden) when the
    // slice has none; the timeline is laid out after they close, in the slice's arrangement.
    void timelineSetup()
    {
        frmMain* w = NewWindow();
        frmMain* reference = NewWindow();
        for (frmMain* each : {w, reference}) {
            CanvasModel& c = *each->CurrentCanvas();
            if (CanvasNode* marker = LocateTimeLineTemplateNode(c, false))
                c.removeItems({marker}, {});
            kit::Date(c, kit::Node(c, QStringLiteral("Due"), 4000, 4000), QStringLiteral("05 March 2004"));
            SetTag(c, Timeline::TmAlign, QStringLiteral("1.7"));
        }
        CanvasModel& c = *w->CurrentCanvas();
        CanvasNode* opened = nullptr;
        ModalDriver driver([&](QWidget* dialog) {
            opened = LocateTimeLineTemplateNode(c, false);
            if (opened) {
                opened->setWidth(1500);
                opened->setHeight(400);
            }
            qobject_cast<QDialog*>(dialog)->reject();
        });
        RunCommand(*w, QStringLiteral("mnuViewTimelineSetup"));
        QVERIFY(driver.ran());
        QVERIFY(opened && opened->Hidden());
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());

        CanvasModel& r = *reference->CurrentCanvas();
        kit::Template(r, 1500, 400);
        ArrangeTimeLineNodes(r, 3);
        const QRectF bottom = kit::Box(kit::At(r, QStringLiteral("March 2004")));
        ArrangeTimeLineNodes(r, 2);
        const QRectF row = kit::Box(kit::At(r, QStringLiteral("March 2004")));
        QVERIFY(row != bottom);
        QCOMPARE(kit::Box(kit::At(c, QStringLiteral("March 2004"))), row);
    }

    // The default node window opens on the slice's "TEMPLATE NODE"; new nodes then take its look.
    void defaultNode()
    {
        frmMain* w = NewWindow();
        CanvasModel& c = *w->CurrentCanvas();
        CanvasNode* marker = LocateTemplateNode(c, true);
        ModalDriver driver([&](QWidget* dialog) {
            marker->setFillColor(RGB(9, 99, 199));
            qobject_cast<QDialog*>(dialog)->reject();
        });
        RunCommand(*w, QStringLiteral("mnuViewDefaultNode"));
        QVERIFY(driver.ran());
        QCOMPARE(c.DefaultFillColor(), RGB(9, 99, 199));
    }

    // The start-up offer follows the check; every window's check follows too.
    void startupOffer_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void startupOffer()
    {
        QFETCH(bool, checked);
        frmMain* w = NewWindow();
        frmMain* other = NewWindow();
        SetStartupPrompt(!checked);
        w->setMenuChecked(QStringLiteral("mnuViewStartup"), checked);
        RunCommand(*w, QStringLiteral("mnuViewStartup"));
        QCOMPARE(StartupPromptEnabled(), checked);
        QCOMPARE(other->MenuChecked(QStringLiteral("mnuViewStartup")), checked);
        QVERIFY(!w->clsSettings().Dirty);
    }
};

QM_TEST_MAIN(TestViewCommands)
#include "test_viewcommands.moc"
