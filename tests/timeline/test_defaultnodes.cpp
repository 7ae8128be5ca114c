// The default node files: loading them into a canvas, applying the default node's look to new
// nodes, and what a missing or damaged file does.
#include "TestMain.h"
#include "TimelineTestKit.h"
#include "defaultnodes.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

// A canvas file holding one marker-like node with the text, hidden or not, in a distinct look.
void WriteMarkerFile(const QString& path, const QString& text, bool hidden, int shape)
{
    // Builds the file by saving a real canvas, so LoadDefaults reads what SaveFile writes; the
    // fill RGB(1, 2, 3) and the shape argument let the tests tell whether the default node's look
    // reached the canvas.
    CanvasModel c;
    CanvasNode* n = c.Nodes().Add(10, 20, 1200, 800);
    n->setDescription(text);
    n->setHidden(hidden);
    // Unselectable, as the shipped markers are checked to be.
    n->setSelectable(false);
    n->setShape(shape);
    n->setFillColor(RGB(1, 2, 3));
    c.SaveFile(path);
}

// Plants raw bytes, used below for a file cut off partway.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// SHA-256 of the file's contents, or an empty array when it cannot be opened; equal digests before
// and after a load prove the file was not rewritten.
QByteArray Digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Texts keep the canvas's node order, so comparing lists also checks that the timeline file's node
// comes before the default node's.
QStringList Texts(CanvasModel& c)
{
    QStringList texts;
    for (CanvasNode* n : c.Nodes())
        texts << n->Description();
    return texts;
}

}

class TestDefaultNodes : public QObject {
    Q_OBJECT
private slots:
    void loadsWhatThereIs_data()
    {
        // Each value is "name|text": section 0 of the split is the file name, section 1 the node's
        // text.
        QTest::addColumn<QString>("tnd");      // file name and text of the timeline file, "" for none
        QTest::addColumn<QString>("nd");       // likewise for the default node file
        QTest::addColumn<bool>("ndHidden");
        QTest::addColumn<QStringList>("nodes"); // the canvas's node texts afterwards
        QTest::addColumn<bool>("applied");     // the canvas's defaults come from the default node

        const QString tm = Timeline::TimelineTemplateText, t = Timeline::TemplateText;
        // With neither file the canvas stays empty and keeps its built-in defaults, yet no message
        // box appears.
        QTest::newRow("neither") << "" << "" << true << QStringList() << false;
        QTest::newRow("timeline only") << "Template.tnd|" + tm << "" << true << QStringList{tm} << false;
        QTest::newRow("default only") << "" << "Template.nd|" + t << true << QStringList{t} << true;
        QTest::newRow("both, timeline first") << "Template.tnd|" + tm << "Template.nd|" + t << true
                                              << QStringList{tm, t} << true;
        // File names are matched regardless of case: "TEMPLATE.TND" and "template.ND" load as if
        // they were spelled normally.
        QTest::newRow("names in another case") << "TEMPLATE.TND|" + tm << "template.ND|" + t << true
                                               << QStringList{tm, t} << true;
        // A visible default node still loads, but its look is not applied.
        QTest::newRow("default node visible") << "" << "Template.nd|" + t << false << QStringList{t} << false;
        // "Template Node" loads as a plain node and sets no defaults, so the text is matched with
        // its case.
        QTest::newRow("text in another case") << "" << "Template.nd|Template Node" << true
                                              << QStringList{"Template Node"} << false;
    }
    void loadsWhatThereIs()
    {
        QFETCH(QString, tnd);
        QFETCH(QString, nd);
        QFETCH(bool, ndHidden);
        QFETCH(QStringList, nodes);
        QFETCH(bool, applied);
        kit::ScopedAppDir app;
        if (!tnd.isEmpty())
            WriteMarkerFile(app.path(tnd.section('|', 0, 0)), tnd.section('|', 1), true, 8);
        if (!nd.isEmpty())
            WriteMarkerFile(app.path(nd.section('|', 0, 0)), nd.section('|', 1), ndHidden, 3);

        CanvasModel c;
        LoadDefaults(c);
        QCOMPARE(Texts(c), nodes);
        // Expected values come from a fresh CanvasModel instead of fixed numbers, so the check
        // holds whatever the built-in defaults are.
        QCOMPARE(c.DefaultShape(), applied ? 3 : CanvasModel().DefaultShape());
        QCOMPARE(c.DefaultFillColor(), applied ? RGB(1, 2, 3) : CanvasModel().DefaultFillColor());
        // The grid's look is set in every case.
        QCOMPARE(c.StyleOption(), 2);
        QCOMPARE(c.ColorOption(), OleColor(0xE0E0E0));
        QCOMPARE(TestUi().prompts.size(), 0);
    }

    // A damaged file is told once, by name; the other file still loads, and neither is written.
    void damagedFileIsReportedOnceAndSkipped_data()
    {
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<bool>("applied");
        // A damaged timeline file leaves only the default node, whose look is applied; a damaged
        // default node file leaves only the timeline node, and the defaults stay built-in.
        QTest::newRow("timeline file") << "Template.tnd" << QStringList{Timeline::TemplateText} << true;
        QTest::newRow("default node file") << "Template.nd" << QStringList{Timeline::TimelineTemplateText} << false;
    }
    void damagedFileIsReportedOnceAndSkipped()
    {
        QFETCH(QString, damaged);
        QFETCH(QStringList, nodes);
        QFETCH(bool, applied);
        kit::ScopedAppDir app;
        WriteMarkerFile(app.path("Template.tnd"), Timeline::TimelineTemplateText, true, 8);
        WriteMarkerFile(app.path("Template.nd"), Timeline::TemplateText, true, 3);
        // Overwrites the named file with a canvas document that stops inside its node list,
        // leaving the other file loadable.
        WriteBytes(app.path(damaged), "{\"format\": \"quillmere-canvas\", \"version\": 1, \"nodes\": [");
        // Digests are taken after the damage is planted, and the prompt log is cleared so only the
        // loads' prompts are counted.
        const QByteArray tnd = Digest(app.path("Template.tnd")), nd = Digest(app.path("Template.nd"));
        TestUi().clear();

        // Two loads in one process give the same nodes each time, but only one message box is
        // expected across both, so the damage is not reported again on the second load.
        for (int round = 0; round < 2; ++round) {
            CanvasModel c;
            LoadDefaults(c);
            QCOMPARE(Texts(c), nodes);
            QCOMPARE(c.DefaultShape() == 3, applied);
            QCOMPARE(c.StyleOption(), 2);
        }
        const auto prompts = TestUi().promptsOf("MsgBox");
        QCOMPARE(prompts.size(), 1);
        // The box text must contain the damaged file's full path.
        QVERIFY2(prompts[0].text.contains(app.path(damaged)), qPrintable(prompts[0].text));
        QCOMPARE(Digest(app.path("Template.tnd")), tnd);
        QCOMPARE(Digest(app.path("Template.nd")), nd);
        // Clears the recorded box so it does not show up in the next test's prompt counts.
        TestUi().clear();
    }

    // Every listed property reaches the canvas's look for new nodes; the text margins and the size
    // do not.
    void applyDefaultsCopiesTheLookOfNewNodes()
    {
        CanvasModel c;
        // On an empty canvas passing true still returns a node, which is then styled as the
        // template.
        CanvasNode* t = LocateTemplateNode(c, true);
        t->setShape(5);
        t->setShapeOrientation(2);
        t->setShadow(3);
        t->setDrawStyle(1);
        t->setBorderColor(RGB(10, 20, 30));
        t->setFillColor(RGB(40, 50, 60));
        Font f;
        f.Name = "Courier New";
        f.setSize(12.5);
        f.Italic = true;
        t->setFont(f);
        t->setForeColor(RGB(70, 80, 90));
        t->setAlignment(4);
        t->setAutoSize(3);
        t->setDrawWidth(2.5);
        t->setPicturePos(9);
        // Margins and width get values a new node would not have, so their absence on the new node
        // is visible.
        t->setxTextMargin(7);
        t->setyTextMargin(9);
        t->setWidth(4444);

        ApplyDefaults(c);
        // Added after ApplyDefaults, this node takes its look from the canvas's defaults.
        const CanvasNode* n = c.Nodes().Add(0, 0, 1000, 1000);
        QCOMPARE(n->Shape(), 5);
        QCOMPARE(n->ShapeOrientation(), 2);
        QCOMPARE(n->Shadow(), 3);
        QCOMPARE(n->DrawStyle(), 1);
        QCOMPARE(n->BorderColor(), RGB(10, 20, 30));
        QCOMPARE(n->FillColor(), RGB(40, 50, 60));
        QCOMPARE(n->Font(), f);
        QCOMPARE(n->ForeColor(), RGB(70, 80, 90));
        QCOMPARE(n->Alignment(), 4);
        QCOMPARE(n->AutoSize(), 3);
        QCOMPARE(n->DrawWidth(), 2.5);
        QCOMPARE(n->PicturePos(), 9);
        // The new node keeps zero margins and its own width of 1000, not 4444.
        QCOMPARE(n->xTextMargin(), 0);
        QCOMPARE(n->yTextMargin(), 0);
        QCOMPARE(n->Width(), 1000.0);
    }

    void applyDefaultsWithoutTemplateNodeChangesNothing()
    {
        CanvasModel c;
        // A visible node carrying the template text is not taken as the template: ApplyDefaults
        // leaves the defaults built-in and adds no node, so the count stays 1.
        CanvasNode* visible = kit::Node(c, Timeline::TemplateText, 0, 0);
        visible->setShape(5);
        ApplyDefaults(c);
        QCOMPARE(c.DefaultShape(), CanvasModel().DefaultShape());
        QCOMPARE(c.nodeCount(), 1);
    }

    // The files that ship: a new node on a set-up canvas takes the default look, and the canvas holds
    // both markers with the timeline's settings.
    void shippedFilesGiveNewNodesTheDefaultLook()
    {
        CanvasModel c;
        // No files are planted here, so the shipped files are read, and they must raise no message
        // box.
        LoadDefaults(c);
        QCOMPARE(TestUi().prompts.size(), 0);
        const CanvasNode* t = LocateTemplateNode(c, false);
        const CanvasNode* tm = LocateTimeLineTemplateNode(c, false);
        QVERIFY(t && tm);
        QCOMPARE(c.nodeCount(), 2);
        for (const CanvasNode* marker : {t, tm}) {
            QVERIFY(marker->Hidden());
            QVERIFY(!marker->Selectable());
            QCOMPARE(marker->Tag(), QString("|THEDATE=Jan 2000|DATE_FORMAT=MMMM YYYY|MISSING=False|TM_ALIGN=4"));
        }
        // The timeline marker must have a size, not just exist.
        QVERIFY(tm->Width() > 0 && tm->Height() > 0);

        const CanvasNode* n = c.Nodes().Add(0, 0, 1000, 1000);
        CanvasModel blank;
        // A node from a blank canvas gives the built-in look; the two inequality checks prove the
        // shipped look differs from it, so the equalities above are not passing trivially.
        const CanvasNode* plain = blank.Nodes().Add(0, 0, 1000, 1000);
        QCOMPARE(n->Shape(), t->Shape());
        QCOMPARE(n->FillColor(), t->FillColor());
        QCOMPARE(n->BorderColor(), t->BorderColor());
        QCOMPARE(n->Font(), t->Font());
        QCOMPARE(n->Shadow(), t->Shadow());
        QVERIFY(n->FillColor() != plain->FillColor());
        QVERIFY(n->Shape() != plain->Shape());
    }
};

QM_TEST_MAIN(TestDefaultNodes)
#include "test_defaultnodes.moc"
