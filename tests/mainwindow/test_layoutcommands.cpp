// The Layout and Help menus' commands through the dispatcher: what each layout moves and what it
// leaves, the timeline laid out after it, one Undo for all of it, a failing layout that changes
// nothing; the help file's path and the web site address.
#include "AppFolder.h"
#include "CanvasModel.h"
#include "MainWindowTestKit.h"
#include "arrange.h"
#include "menucommands.h"
#include "../timeline/TimelineTestKit.h"

namespace {
// A slice to lay out: A to B, A to C, C to D, a node dated 5 March 2004, a node the filter hid,
// the timeline's month node put out of its place, and an orthogonal link C to D with a bend.
struct Fixture {
    CanvasModel& c;
    CanvasNode *a, *b, *cc, *d, *dated, *filtered;
    CanvasLink* cd;
    explicit Fixture(frmMain& w) : c(*w.CurrentCanvas())
    {
        kit::Template(c, 1500, 400, QStringLiteral("2"));
        a = kit::Node(c, QStringLiteral("A"), 5000, 5000);
        b = kit::Node(c, QStringLiteral("B"), 5200, 5100);
        cc = kit::Node(c, QStringLiteral("C"), 5400, 5200);
        d = kit::Node(c, QStringLiteral("D"), 5600, 5300, 1800, 900);
        dated = kit::Node(c, QStringLiteral("Dated"), 5800, 5400);
        filtered = kit::Node(c, QStringLiteral("Filtered"), 300, 200);
        filtered->setHidden(true);
        c.AddLink(a, b);
        c.AddLink(a, cc);
        cd = c.AddLink(cc, d);
        cd->setStyle(2);
        cd->setPoints({cd->Points().first(), QPointF(9000, 9000), cd->Points().last()});
        kit::Date(c, dated, QStringLiteral("05 March 2004"));
        UpdateTimeLineNodes(c, true);
        kit::At(c, QStringLiteral("March 2004"))->setLeft(20000);
        c.ClearUndo();
        w.clsSettings().Dirty = false;
    }
    QList<CanvasNode*> laidOut() const { return {a, b, cc, d, dated}; }
};

// Every node's box and every link's points.
struct Snapshot {
    QList<QRectF> boxes;
    QList<QList<QPointF>> points;
    explicit Snapshot(CanvasModel& c)
    {
        for (int i = 0; i < c.nodeCount(); ++i)
            boxes << c.nodeAt(i)->bounds();
        for (int i = 0; i < c.linkCount(); ++i)
            points << c.linkAt(i)->Points();
    }
    bool operator==(const Snapshot& o) const { return boxes == o.boxes && points == o.points; }
};

QPointF TopLeft(const QList<CanvasNode*>& nodes)
{
    QPointF p(1e18, 1e18);
    for (CanvasNode* n : nodes)
        p = QPointF(qMin(p.x(), n->Left()), qMin(p.y(), n->Top()));
    return p;
}
}

class TestLayoutCommands : public MainWindowTest {
    Q_OBJECT

private slots:

    void layout_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("leftToRight");
        QTest::newRow("hierarchical") << "mnuLayoutHExecute" << false;
        QTest::newRow("tree") << "mnuLayoutTreeExecute" << true;
    }

    // Ranks follow the links, top to bottom or left to right; the moved nodes do not overlap and
    // keep the drawing's corner; hidden, marker and timeline nodes stay; the timeline is laid out
    // again; orthogonal links keep only their ends; the map is changed; one Undo takes it all back.
    void layout()
    {
        QFETCH(QString, key);
        QFETCH(bool, leftToRight);
        frmMain* w = NewWindow();
        Fixture f(*w);
        const Snapshot before(f.c);
        const QPointF corner = TopLeft(f.laidOut());
        const QRectF filtered = f.filtered->bounds();
        const QRectF marker = LocateTimeLineTemplateNode(f.c, false)->bounds();
        CanvasNode* day = kit::At(f.c, QStringLiteral("05 March 2004"));

        RunCommand(*w, key);
        QVERIFY(TestUi().prompts.isEmpty());

        const auto rank = [leftToRight](CanvasNode* n) { return leftToRight ? n->centre().x() : n->centre().y(); };
        QVERIFY(rank(f.a) < rank(f.b));
        QVERIFY(rank(f.a) < rank(f.cc));
        QVERIFY(rank(f.cc) < rank(f.d));
        const QList<CanvasNode*> moved = f.laidOut();
        for (qsizetype i = 0; i < moved.size(); ++i)
            for (qsizetype j = i + 1; j < moved.size(); ++j)
                QVERIFY2(!moved[i]->bounds().intersects(moved[j]->bounds()),
                         qPrintable(moved[i]->Description() + " overlaps " + moved[j]->Description()));
        QCOMPARE(TopLeft(moved), corner);
        QCOMPARE(f.filtered->bounds(), filtered);
        QCOMPARE(LocateTimeLineTemplateNode(f.c, false)->bounds(), marker);
        QVERIFY(kit::At(f.c, QStringLiteral("March 2004"))->Left() < 20000);
        QVERIFY(kit::At(f.c, QStringLiteral("March 2004"))->bounds().contains(day->bounds().center()));
        QCOMPARE(f.cd->Points().size(), 2);
        QVERIFY(w->clsSettings().Dirty);

        RunCommand(*w, QStringLiteral("mnuEditUndo"));
        QVERIFY(Snapshot(f.c) == before);
    }

    // On a slice whose timeline lies under the drawing, whatever its arrangement, the layout leaves
    // the timeline's row or column free: no node ends on a month, the months are back in their
    // place, and one Undo takes it all back. A wide, deep drawing from the top left corner goes
    // past the timeline; a small one over the bottom row goes above it, the shorter way.
    void keepsClearOfTimeline_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("align");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("overBottom");
        QTest::addColumn<bool>("before");
        const QStringList aligns{"left column", "right column", "top row", "bottom row", "centred row"};
        for (const auto& [key, name] : {std::pair{"mnuLayoutHExecute", "hierarchical"}, {"mnuLayoutTreeExecute", "tree"}})
            for (int align = 0; align <= 4; ++align)
                QTest::addRow("%s, %s", name, qPrintable(aligns[align]))
                    << key << QString::number(align) << 10 << false << false;
        QTest::newRow("hierarchical, small drawing over the bottom row")
            << "mnuLayoutHExecute" << "3" << 1 << true << true;
    }

    void keepsClearOfTimeline()
    {
        QFETCH(QString, key);
        QFETCH(QString, align);
        QFETCH(int, depth);
        QFETCH(bool, overBottom);
        QFETCH(bool, before);
        frmMain* w = NewWindow();
        w->resize(1000, 700);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        CanvasModel& c = *w->CurrentCanvas();
        kit::Template(c, 1500, 400, align);
        // A root with twelve branches of the given depth, in a grid from the top left corner or
        // from just above the bottom edge.
        const double top = overBottom ? w->CanvasSize(c).height() - 1500 : 0;
        QList<CanvasNode*> drawn{kit::Node(c, QStringLiteral("root"), 0, top, 1500, 500)};
        const QStringList days{"05 January 2004", "14 February 2004", "20 March 2004"};
        for (int branch = 0; branch < 12; ++branch) {
            CanvasNode* above = drawn.first();
            for (int level = 1; level <= depth; ++level) {
                CanvasNode* n = kit::Node(c, QStringLiteral("%1.%2").arg(branch).arg(level), branch * 1600,
                                          top + level * 600, 1500, 500);
                c.AddLink(above, n);
                drawn << n;
                above = n;
            }
            if (branch < days.size())
                kit::Date(c, above, days[branch]);
        }
        UpdateTimeLineNodes(c, true);
        QList<CanvasNode*> months;
        for (CanvasNode* m : LocateTimelineNodes(c))
            months << m;
        QCOMPARE(months.size(), 3);
        const QList<QRectF> placed{months[0]->bounds(), months[1]->bounds(), months[2]->bounds()};
        c.ClearUndo();
        const Snapshot unmoved(c);

        RunCommand(*w, key);
        QVERIFY(TestUi().prompts.isEmpty());

        QCOMPARE((QList<QRectF>{months[0]->bounds(), months[1]->bounds(), months[2]->bounds()}), placed);
        const bool row = align.toInt() >= 2;
        for (CanvasNode* n : drawn)
            for (CanvasNode* m : months) {
                QVERIFY2(!n->bounds().intersects(m->bounds()),
                         qPrintable(n->Description() + " lies on " + m->Description()));
                const double nodeFirst = row ? n->Top() : n->Left(), nodeLast = row ? n->bounds().bottom() : n->bounds().right();
                const double monthFirst = row ? m->Top() : m->Left(), monthLast = row ? m->bounds().bottom() : m->bounds().right();
                QVERIFY2(before ? nodeLast < monthFirst : nodeFirst > monthLast, qPrintable(n->Description()));
            }

        RunCommand(*w, QStringLiteral("mnuEditUndo"));
        QVERIFY(Snapshot(c) == unmoved);
    }

    // A layout that cannot be made is reported, the tree's too, and changes nothing.
    void failureChangesNothing_data() { layout_data(); }

    void failureChangesNothing()
    {
        QFETCH(QString, key);
        frmMain* w = NewWindow();
        Fixture f(*w);
        f.b->setWidth(2e6);
        f.c.ClearUndo();
        const Snapshot before(f.c);
        RunCommand(*w, key);
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, QStringLiteral("Error in frmMain: Sub SmartMenuXP1_Click"));
        QVERIFY(Snapshot(f.c) == before);
        QVERIFY(!f.c.undoStack()->canUndo());
        QVERIFY(!f.c.undoGroupOpen());
        QVERIFY(!w->clsSettings().Dirty);
    }

    // The options keys are known and show nothing; a slice with nothing to lay out stays as it is.
    void quietKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("hierarchical options") << "mnuLayoutHOptions";
        QTest::newRow("tree options") << "mnuLayoutTreeOptions";
        QTest::newRow("hierarchical layout of an empty slice") << "mnuLayoutHExecute";
        QTest::newRow("tree layout of an empty slice") << "mnuLayoutTreeExecute";
    }

    void quietKeys()
    {
        QFETCH(QString, key);
        frmMain* w = NewWindow();
        const Snapshot before(*w->CurrentCanvas());
        RunCommand(*w, key);
        QVERIFY(TestUi().prompts.isEmpty());
        QVERIFY(Snapshot(*w->CurrentCanvas()) == before);
    }

    // help.pdf of the application folder, however the folder is given.
    void help_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::newRow("without trailing /") << "";
        QTest::newRow("with trailing /") << "/";
    }

    void help()
    {
        QFETCH(QString, tail);
        QTemporaryDir folder;
        frmMain* w = NewWindow();
        const QByteArray previous = qgetenv("QUILLMERE_APPDIR");
        qputenv("QUILLMERE_APPDIR", (folder.path() + tail).toLocal8Bit());
        RunCommand(*w, QStringLiteral("mnuHelpHelp"));
        qputenv("QUILLMERE_APPDIR", previous);
        QCOMPARE(TestUi().prompts.first().kind, QStringLiteral("OpenFile"));
        QCOMPARE(TestUi().prompts.first().text, folder.path() + QStringLiteral("/help.pdf"));
    }

    // Help where no program opens the help file: a box says so, naming the file.
    void helpWithoutAProgram()
    {
        frmMain* w = NewWindow();
        TestUi().openFileResult = false;
        TestUi().openFileWithResult = false;
        RunCommand(*w, QStringLiteral("mnuHelpHelp"));
        TestUi().openFileResult = true;
        TestUi().openFileWithResult = true;
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Cannot Launch Program! \r\nNo program can open the following file\r\n'")
                                    + AppFile(QStringLiteral("help.pdf")) + QStringLiteral("'"));
        QCOMPARE(boxes[0].style, MsgBoxStyle::Exclamation);
    }

    // Only an http or https address is handed to the browser; anything else is a message.
    void web_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("browserWorks");
        QTest::addColumn<QString>("says");
        QTest::newRow("none set up") << "" << false << true << "No web site address";
        QTest::newRow("https") << "https://quillmere.example/maps" << true << true << "";
        QTest::newRow("http, blanks around") << "  http://quillmere.example/ " << true << true << "";
        QTest::newRow("a local file") << "file:///etc/passwd" << false << true << "not an http or https";
        QTest::newRow("a script") << "javascript:alert(1)" << false << true << "not an http or https";
        QTest::newRow("no host") << "https://" << false << true << "not an http or https";
        QTest::newRow("browser fails") << "https://quillmere.example/" << true << false << "Cannot open";
    }

    void web()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QFETCH(bool, browserWorks);
        QFETCH(QString, says);
        const QString shipped = sWebAddress;
        sWebAddress = address;
        TestUi().openUrlResult = browserWorks;
        frmMain* w = NewWindow();
        RunCommand(*w, QStringLiteral("mnuHelpWeb"));
        sWebAddress = shipped;
        TestUi().openUrlResult = true;
        const QList<FakeUi::Prompt> urls = TestUi().promptsOf(QStringLiteral("OpenUrl"));
        QCOMPARE(urls.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(urls.first().text, address.trimmed());
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), says.isEmpty() ? 0 : 1);
        if (!says.isEmpty())
            QVERIFY2(boxes.first().text.contains(says), qPrintable(boxes.first().text));
    }

    // The address comes from the settings file, which ships without one.
    void webAddressFromSettings()
    {
        QCOMPARE(sWebAddress, QString());
        TempAppFolder folder;
        QFile settings(folder.path(QStringLiteral("Settings.nml")));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QByteArray text = settings.readAll();
        settings.close();
        QVERIFY(text.contains("<WEB></WEB>"));
        folder.write(QStringLiteral("Settings.nml"),
                     text.replace("<WEB></WEB>", "<WEB>https://quillmere.example/</WEB>"));
        LoadSettings();
        QCOMPARE(sWebAddress, QStringLiteral("https://quillmere.example/"));
        sWebAddress.clear();
    }
};

QM_TEST_MAIN(TestLayoutCommands)
#include "test_layoutcommands.moc"
