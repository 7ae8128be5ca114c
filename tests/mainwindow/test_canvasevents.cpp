// What the main window makes of the events of its canvases: new-node defaults, re-anchoring after
// a move, selection clean-up, hyperlinks, Delete, right clicks and the property dialogs.
#include "CanvasModel.h"
#include "CanvasView.h"
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "NodeCollection.h"
#include "cHyperlink.h"
#include "frmLinkDialog.h"
#include "frmNodeDialog.h"
#include "lists.h"
#include "tags.h"
#include "timelinenodes.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>

#include <cmath>
#include <sys/stat.h>

namespace {

// A shown window whose current canvas is drawn on by the test.
struct Window {
    QPointer<frmMain> w = NewWindow();
    Window(int slices = 1)
    {
        w->SSTab().setTabCount(slices);
        while (w->CanvasCount() < slices)
            w->LoadCanvas();
        w->resize(1000, 700);
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowExposed(w))
            qFatal("the window was not shown");
        w->clsSettings().Dirty = false;
    }
    ~Window() { delete w.data(); }
    // The view takes in the nodes the test added before the mouse looks for them.
    void settle() { QCoreApplication::processEvents(); }
    CanvasModel& c() { return *w->CurrentCanvas(); }
    CanvasView& view() { return *w->AddFlow1View(w->SSTab().TheTab()); }
    QWidget* port() { return view().viewport(); }
    QPoint at(const QPointF& diagram) { return view().toViewport(diagram).toPoint(); }
    QPoint centreOf(const CanvasNode* n) { return at(n->bounds().center()); }
    void drag(QPoint from, QPoint to)
    {
        settle();
        QTest::mousePress(port(), Qt::LeftButton, {}, from);
        QTest::mouseMove(port(), from + (to - from) / 4);
        QTest::mouseMove(port(), to);
        QTest::mouseRelease(port(), Qt::LeftButton, {}, to);
    }
    void rightClick(QPoint p)
    {
        settle();
        QTest::mousePress(port(), Qt::RightButton, {}, p);
        QTest::mouseRelease(port(), Qt::RightButton, {}, p);
    }
};

CanvasNode* Box(CanvasModel& c, double left, double top, double width = 1500, double height = 900)
{
    return c.Nodes().Add(left, top, width, height);
}

// A date node the way the timeline makes one: marked, not selectable, with a month text.
CanvasNode* MonthNode(CanvasModel& c, const QString& month, double left, bool hidden = false)
{
    CanvasNode* n = Box(c, left, 300, 1500, 400);
    n->setDescription(month);
    n->setMarked(true);
    n->setSelectable(false);
    n->setHidden(hidden);
    return n;
}

QStringList Texts(const QList<FakeUi::Prompt>& prompts)
{
    QStringList texts;
    for (const FakeUi::Prompt& p : prompts)
        texts << p.text;
    return texts;
}

// What a modal dialog opened on: the node dialog's node, or the link dialog's link and list.
struct Opened {
    QString kind;
    CanvasItem* item = nullptr;
    QList<CanvasLink*> links;
    bool display = false;
};

ModalDriver* Record(Opened& opened, frmMain* w)
{
    return new ModalDriver([&opened, w](QWidget* modal) {
        if (auto* d = qobject_cast<frmNodeDialog*>(modal)) {
            opened = {QStringLiteral("node"), d->oNode, {}, w->FormatButtonValue(QStringLiteral("DISPLAY"))};
            d->reject();
        } else if (auto* d = qobject_cast<frmLinkDialog*>(modal)) {
            opened = {QStringLiteral("link"), d->oLink, d->oLinks, false};
            d->reject();
        } else {
            opened.kind = modal->objectName();
            modal->close();
        }
    });
}

// The date-node popup on show, or nullptr.
QMenu* Popup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
void ClosePopup()
{
    if (QMenu* m = Popup())
        m->close();
}
}

class TestCanvasEvents : public MainWindowTest {
    Q_OBJECT
private slots:
    void cleanup()
    {
        ClosePopup();
        DeleteAllWindows();
    }

    // A node drawn on the canvas takes the first selected group and level (else the first ones)
    // and the level's colour, inside the drawing's one undo step.
    void newNodeDefaults_data()
    {
        QTest::addColumn<bool>("withCollections");
        QTest::addColumn<int>("selectedGroup"); // position from 1; 0 none
        QTest::addColumn<int>("selectedLevel");
        QTest::addColumn<int>("group"); // expected position; 0 no entry
        QTest::addColumn<int>("level");
        QTest::newRow("second group and level selected") << true << 2 << 2 << 2 << 2;
        QTest::newRow("none selected: the first ones") << true << 0 << 0 << 1 << 1;
        QTest::newRow("only a level selected") << true << 0 << 3 << 1 << 3;
        QTest::newRow("no groups or levels") << false << 0 << 0 << 0 << 0;
    }
    void newNodeDefaults()
    {
        QFETCH(bool, withCollections);
        QFETCH(int, selectedGroup);
        QFETCH(int, selectedLevel);
        QFETCH(int, group);
        QFETCH(int, level);
        Window win;
        cGroups& groups = win.w->clsSettings().Groups();
        cLevels& levels = win.w->clsSettings().Levels();
        groups.Clear();
        levels.Clear();
        if (withCollections)
            for (int i = 1; i <= 3; ++i) {
                groups.Create(QStringLiteral("G%1").arg(i), i == selectedGroup);
                levels.Create(QStringLiteral("L%1").arg(i), i == selectedLevel, 0x101010 * i);
            }
        win.c().setDefaultFillColor(0xABCDEF);
        win.c().ClearUndo();

        const int before = win.c().nodeCount(); // the hidden marker nodes
        win.drag(QPoint(100, 100), QPoint(220, 180));
        QCOMPARE(win.c().nodeCount(), before + 1);
        CanvasNode* node = win.c().nodeAt(before);
        QCOMPARE(GetTag(*node, QStringLiteral("GROUP")), group ? groups.Item(group)->Key : QString());
        QCOMPARE(GetTag(*node, QStringLiteral("LEVEL")), level ? levels.Item(level)->Key : QString());
        QCOMPARE(node->FillColor(), level ? levels.Item(level)->Color : OleColor(0xABCDEF));
        QVERIFY(win.w->clsSettings().Dirty);
        QVERIFY(TestUi().prompts.isEmpty());
        // One step: undo takes the node away with what it was given.
        QCOMPARE(win.c().undoStack()->count(), 1);
        win.c().Undo();
        QCOMPARE(win.c().nodeCount(), before);
    }

    // A moved dated node's timeline link is re-anchored along a row for the arrangements 2 to 4,
    // along a column otherwise; the canvas's entry is read as a number, anything else as 0.
    void moveReanchorsByTheArrangement_data()
    {
        QTest::addColumn<QString>("tmAlign"); // "-" no entry
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("missing") << "-" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not a number") << "x" << false;
        QTest::newRow("0 left column") << "0" << false;
        QTest::newRow("1 right column") << "1" << false;
        QTest::newRow("2 top row") << "2" << true;
        QTest::newRow("3 bottom row") << "3" << true;
        QTest::newRow("4 centred row") << "4" << true;
    }
    void moveReanchorsByTheArrangement()
    {
        QFETCH(QString, tmAlign);
        QFETCH(bool, horizontal);
        Window win;
        CanvasModel& c = win.c();
        if (tmAlign != QStringLiteral("-"))
            SetTag(c, QStringLiteral("TM_ALIGN"), tmAlign);
        // The day node at 1000, 500 (100 by 600) and a dated node above and to the left of it.
        CanvasNode* day = Box(c, 1000, 500, 100, 600);
        day->setMarked(true);
        day->setSelectable(false);
        day->setHidden(true);
        CanvasNode* dated = Box(c, 0, 0, 600, 300);
        CanvasLink* link = dated->OutLinks().Add(day);

        const QPoint from = win.centreOf(dated);
        win.drag(from, from + QPoint(20, 12)); // stays above and to the left
        QCOMPARE(dated->bounds().topLeft(), QPointF(300, 180));
        QVERIFY(link->DestEndFixed());
        QCOMPARE(link->Points().last(), horizontal ? QPointF(1050, 500) : QPointF(1000, 800));
        QVERIFY(win.w->clsSettings().Dirty);
    }

    // Hidden items leave the selection: nodes when a node is selected, else links; hidden links
    // stay beside a node. The font combos show the selected node's font, and stay as they are
    // when only links are selected.
    void selectionCleanUp_data()
    {
        QTest::addColumn<QString>("selected");   // n visible node, h hidden node, l visible link, k hidden link
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("font");       // the font combo's text afterwards
        QTest::newRow("visible and hidden nodes") << "nhnh" << "nn" << "Courier New";
        QTest::newRow("visible and hidden links") << "lkkl" << "ll" << "Marker";
        QTest::newRow("a node and a hidden link") << "nk" << "nk" << "Courier New";
        QTest::newRow("only hidden nodes") << "hh" << "" << "Arial";
    }
    void selectionCleanUp()
    {
        QFETCH(QString, selected);
        QFETCH(QString, remaining);
        QFETCH(QString, font);
        Window win;
        CanvasModel& c = win.c();
        DoSetIndex2(win.w->cboFont, QStringLiteral("Marker"), true);
        for (int i = 0; i < selected.size(); ++i) {
            const QChar kind = selected[i];
            CanvasItem* item = nullptr;
            if (kind == 'n' || kind == 'h') {
                CanvasNode* n = Box(c, 2000.0 * i, 0);
                ::Font f;
                f.Name = QStringLiteral("Courier New");
                n->setFont(f);
                item = n;
            } else {
                item = c.AddLink(Box(c, 2000.0 * i, 3000), Box(c, 2000.0 * i, 6000));
            }
            item->setHidden(kind == 'h' || kind == 'k');
            item->setIsSelected(true);
        }
        emit win.view().AfterSelect(0);
        QString left;
        for (CanvasNode* n : c.SelNodes().list())
            left += n->Hidden() ? 'h' : 'n';
        for (CanvasLink* l : c.SelLinks().list())
            left += l->Hidden() ? 'k' : 'l';
        QCOMPARE(left, remaining);
        QCOMPARE(win.w->cboFont->currentText(), font);
        QVERIFY(!win.w->clsSettings().Dirty);
    }

    // A tab change brings the font combos to the slice shown: the font of its selected node,
    // else of its selected link, else its font for new nodes.
    void fontCombosFollowTheSlice_data()
    {
        QTest::addColumn<QString>("selected"); // on the second slice
        QTest::newRow("a node") << "node";
        QTest::newRow("a link") << "link";
        QTest::newRow("nothing") << "";
    }
    void fontCombosFollowTheSlice()
    {
        QFETCH(QString, selected);
        Window win(2);
        const auto font = [](const QString& name, double size) {
            ::Font f;
            f.Name = name;
            f.setSize(size);
            return f;
        };
        const auto shown = [&] {
            return win.w->cboFont->currentText() + QLatin1Char('/') + win.w->cboFontSize->currentText();
        };
        CanvasModel& first = *win.w->AddFlow1(0);
        CanvasNode* a = Box(first, 0, 0);
        a->setFont(font(QStringLiteral("Courier New"), 14));
        a->setIsSelected(true);
        CanvasModel& second = *win.w->AddFlow1(1);
        CanvasNode* b = Box(second, 0, 0);
        CanvasLink* link = second.AddLink(b, Box(second, 3000, 0));
        b->setFont(font(QStringLiteral("Liberation Serif"), 10));
        link->setFont(font(QStringLiteral("DejaVu Sans Mono"), 18));
        QString expected = second.DefaultFont().Name + QLatin1Char('/') + QString::number(std::nearbyint(second.DefaultFont().Size));
        if (selected == QLatin1String("node")) {
            b->setIsSelected(true);
            expected = QStringLiteral("Liberation Serif/10");
        } else if (selected == QLatin1String("link")) {
            link->setIsSelected(true);
            expected = QStringLiteral("DejaVu Sans Mono/18");
        }
        emit win.view().AfterSelect(0);
        QCOMPARE(shown(), QStringLiteral("Courier New/14"));
        win.w->SSTab().setTheTab(1);
        QCOMPARE(shown(), expected);
        win.w->SSTab().setTheTab(0);
        QCOMPARE(shown(), QStringLiteral("Courier New/14"));
        QVERIFY(!win.w->clsSettings().Dirty);
    }

    // The events that mark the map changed, and those that do not.
    void eventsThatMarkTheMapChanged_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("changed");
        for (const char* e : {"AfterAddLink", "AfterEdit", "AfterMove", "AfterResize", "AfterStretch"})
            QTest::newRow(e) << e << true;
        for (const char* e : {"AfterSelect", "Click", "DblClick", "MouseMove", "GotFocus", "KeyUp"})
            QTest::newRow(e) << e << false;
    }
    void eventsThatMarkTheMapChanged()
    {
        QFETCH(QString, event);
        QFETCH(bool, changed);
        Window win;
        CanvasView& v = win.view();
        CanvasNode* a = Box(win.c(), 0, 0);
        CanvasLink* link = win.c().AddLink(a, Box(win.c(), 3000, 0));
        a->setIsSelected(true);
        const QHash<QString, std::function<void()>> raise = {
            {QStringLiteral("AfterAddLink"), [&] { emit v.AfterAddLink(0, link); }},
            {QStringLiteral("AfterEdit"), [&] { emit v.AfterEdit(0, a, QStringLiteral("x")); }},
            {QStringLiteral("AfterMove"), [&] { emit v.AfterMove(0); }},
            {QStringLiteral("AfterResize"), [&] { emit v.AfterResize(0, a); }},
            {QStringLiteral("AfterStretch"), [&] { emit v.AfterStretch(0, link); }},
            {QStringLiteral("AfterSelect"), [&] { emit v.AfterSelect(0); }},
            {QStringLiteral("Click"), [&] { emit v.Click(0); }},
            {QStringLiteral("DblClick"), [&] { emit v.DblClick(0); }},
            {QStringLiteral("MouseMove"), [&] { emit v.MouseMove(0, 1, 0, 10, 10); }},
            {QStringLiteral("GotFocus"), [&] { emit v.GotFocus(0); }},
            {QStringLiteral("KeyUp"), [&] { emit v.KeyUp(0, 65, 0); }},
        };
        raise.value(event)();
        QCOMPARE(win.w->clsSettings().Dirty, changed);
        QVERIFY(TestUi().prompts.isEmpty());
    }

    // A failed gesture is shown in the program's error box.
    void aFailedGestureIsReported()
    {
        Window win;
        emit win.view().Error(0, 380, QStringLiteral("Invalid property value"));
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Error in frmMain: Sub AddFlow1_Error"));
        QCOMPARE(boxes[0].text, QStringLiteral("Invalid property value\r\r(Error #380)"));
    }

    // An error inside a handler ends it with one box named after it: no retry, nothing silent.
    void aHandlerErrorShowsOneBox_data()
    {
        QTest::addColumn<QString>("event");
        for (const char* e : {"MouseDown", "KeyDown", "DblClick", "AfterSelect", "AfterAddNode", "Click"})
            QTest::newRow(e) << e;
    }
    void aHandlerErrorShowsOneBox()
    {
        QFETCH(QString, event);
        Window win;
        CanvasView& v = win.view();
        CanvasNode* n = Box(win.c(), 0, 0);
        const int none = 7; // names no canvas
        const QHash<QString, std::function<void()>> raise = {
            {QStringLiteral("MouseDown"), [&] { emit v.MouseDown(none, 2, 0, 10, 10); }},
            {QStringLiteral("KeyDown"), [&] { emit v.KeyDown(none, 46, 0); }},
            {QStringLiteral("DblClick"), [&] { emit v.DblClick(none); }},
            {QStringLiteral("AfterSelect"), [&] { emit v.AfterSelect(none); }},
            {QStringLiteral("AfterAddNode"), [&] { emit v.AfterAddNode(none, n); }},
            {QStringLiteral("Click"), [&] { emit v.Click(none); }},
        };
        raise.value(event)();
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Error in frmMain: Sub AddFlow1_") + event);
        QVERIFY2(boxes[0].text.endsWith(QStringLiteral("(Error #91)")), qPrintable(boxes[0].text));
    }

    void shiftKeySetsShiftMode()
    {
        Window win;
        win.view().setFocus();
        QTest::keyPress(&win.view(), Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(win.view().ShiftMode());
        QTest::keyRelease(&win.view(), Qt::Key_Shift, Qt::NoModifier);
        QVERIFY(!win.view().ShiftMode());
    }

    // A double click follows the node's hyperlink to a tab of this map: by the slice key, else
    // by its number counted from 1. A hyperlink to no tab says so and leaves the tab alone.
    void hyperlinkInThisMap_data()
    {
        QTest::addColumn<QString>("hyper");
        QTest::addColumn<int>("slice");
        QTest::addColumn<int>("keyOfTab"); // -1 no key; 9 a key of no tab
        QTest::addColumn<int>("tab");      // expected; -1 unchanged
        QTest::addColumn<bool>("reported");
        QTest::newRow("slice 3, no key") << "Yes" << 3 << -1 << 2 << false;
        QTest::newRow("first slice") << "Yes" << 1 << -1 << 0 << false;
        QTest::newRow("by key, whatever the number") << "Yes" << 1 << 3 << 3 << false;
        QTest::newRow("slice 0 (its slice was deleted)") << "Yes" << 0 << -1 << -1 << true;
        QTest::newRow("past the last tab") << "Yes" << 5 << -1 << -1 << true;
        QTest::newRow("key of no tab") << "Yes" << 3 << 9 << -1 << true;
        QTest::newRow("HYPER in lower case") << "yes" << 3 << -1 << -1 << false;
        QTest::newRow("no HYPER entry") << "" << 3 << -1 << -1 << false;
    }
    void hyperlinkInThisMap()
    {
        QFETCH(QString, hyper);
        QFETCH(int, slice);
        QFETCH(int, keyOfTab);
        QFETCH(int, tab);
        QFETCH(bool, reported);
        Window win(4);
        win.w->SSTab().setTheTab(1);
        CanvasNode* node = Box(win.c(), 1500, 1500);
        node->setKey(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        if (!hyper.isEmpty())
            SetTag(*node, QStringLiteral("HYPER"), hyper);
        auto link = win.w->clsSettings().Hyperlinks().add(node->Key());
        link->Node = node->Key();
        link->Slice = short(slice);
        if (keyOfTab == 9)
            link->SliceKey = QStringLiteral("{99999999-0000-0000-0000-000000000000}");
        else if (keyOfTab >= 0)
            link->SliceKey = win.w->SSTab().TabKey(keyOfTab);

        // The first click of a double click selects the node.
        win.settle();
        QTest::mouseClick(win.port(), Qt::LeftButton, {}, win.centreOf(node));
        QTest::mouseDClick(win.port(), Qt::LeftButton, {}, win.centreOf(node));
        QCOMPARE(win.w->SSTab().TheTab(), tab < 0 ? 1 : tab);
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), reported ? 1 : 0);
        if (reported) {
            QCOMPARE(boxes[0].title, QStringLiteral("Error in frmMain: Sub AddFlow1_DblClick"));
            QVERIFY2(boxes[0].text.contains(sSliceWord), qPrintable(boxes[0].text));
        }
        QCOMPARE(frmMain::Windows().size(), 1);
    }

    // A hyperlink to another map opens it in a new window at its slice counted from 0; a map
    // that is missing is reported by name and opens nothing.
    void hyperlinkToAnotherMap_data()
    {
        QTest::addColumn<QString>("file"); // map, missing, or junk (no map)
        QTest::addColumn<int>("slice");
        QTest::addColumn<int>("tab"); // expected in the new window; -1 none opened
        QTest::newRow("slice 3 is the fourth tab") << "map" << 3 << 3;
        QTest::newRow("slice 0") << "map" << 0 << 0;
        QTest::newRow("missing map") << "missing" << 1 << -1;
        QTest::newRow("a file that is no map") << "junk" << 1 << -1;
        // Refused at once, not waited on or read without end.
        QTest::newRow("a named pipe") << "pipe" << 1 << -1;
        QTest::newRow("a link to a device") << "device" << 1 << -1;
    }
    void hyperlinkToAnotherMap()
    {
        QFETCH(QString, file);
        QFETCH(int, slice);
        QFETCH(int, tab);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Other.qmap"));
        if (file == QStringLiteral("map")) {
            Window other(4);
            other.w->clsSettings().setDatabase(path);
            QVERIFY(DoSave(*other.w));
        } else if (file == QStringLiteral("junk")) {
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a map");
        } else if (file == QStringLiteral("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (file == QStringLiteral("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        }
        Window win;
        CanvasNode* node = Box(win.c(), 1500, 1500);
        node->setKey(QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
        SetTag(*node, QStringLiteral("HYPER"), QStringLiteral("Yes"));
        auto link = win.w->clsSettings().Hyperlinks().add(node->Key());
        link->Node = node->Key();
        link->Map = path;
        link->Slice = short(slice);
        node->setIsSelected(true);

        emit win.view().DblClick(0);
        const QList<frmMain*> windows = frmMain::Windows();
        if (tab < 0) {
            QCOMPARE(windows.size(), 1);
            const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].text.contains(QStringLiteral("Other.qmap")), qPrintable(boxes[0].text));
            if (file != QStringLiteral("missing"))
                QVERIFY2(boxes[0].text.contains(QStringLiteral("is neither a %1 file nor a %2 file").arg(sMapWord, sFlatWord)),
                         qPrintable(boxes[0].text));
            QCOMPARE(win.w->SSTab().TheTab(), 0);
            return;
        }
        QCOMPARE(windows.size(), 2);
        frmMain* opened = windows.last();
        QCOMPARE(opened->clsSettings().Database(), path);
        QCOMPARE(opened->SSTab().TheTab(), tab);
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
    }

    // Delete asks about the selected nodes, then about the links still selected; each Yes
    // removes what its question names, as one undo step that marks the map changed.
    void deleteAsksAndRemovesWhatItNames_data()
    {
        QTest::addColumn<QString>("selection"); // A, B nodes; ab the link A-B; cd the link C-D
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("remaining");
        const int Y = MsgBoxResult::Yes, N = MsgBoxResult::No;
        QTest::newRow("node and link, yes yes") << "A cd" << QList<int>{Y, Y} << 2 << "BCD";
        QTest::newRow("node and link, yes no") << "A cd" << QList<int>{Y, N} << 2 << "BCD cd";
        QTest::newRow("node and link, no yes") << "A cd" << QList<int>{N, Y} << 2 << "ABCD ab";
        QTest::newRow("node and link, no no") << "A cd" << QList<int>{N, N} << 2 << "ABCD ab cd";
        QTest::newRow("its own link went with the node") << "A ab" << QList<int>{Y} << 1 << "BCD cd";
        QTest::newRow("links only") << "ab" << QList<int>{Y} << 1 << "ABCD cd";
        QTest::newRow("nothing selected") << "" << QList<int>{} << 0 << "ABCD ab cd";
    }
    void deleteAsksAndRemovesWhatItNames()
    {
        QFETCH(QString, selection);
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(QString, remaining);
        Window win;
        CanvasModel& c = win.c();
        const int markers = c.nodeCount();
        QHash<QString, CanvasItem*> items;
        for (const char* name : {"A", "B", "C", "D"}) {
            CanvasNode* n = Box(c, 2000.0 * items.size(), 1000);
            n->setDescription(QString::fromLatin1(name));
            items.insert(QString::fromLatin1(name), n);
        }
        auto node = [&](const char* name) { return items.value(QString::fromLatin1(name))->asNode(); };
        items.insert(QStringLiteral("ab"), c.AddLink(node("A"), node("B")));
        items.insert(QStringLiteral("cd"), c.AddLink(node("C"), node("D")));
        for (const QString& name : selection.split(' ', Qt::SkipEmptyParts))
            items.value(name)->setIsSelected(true);
        c.ClearUndo();
        for (int a : answers)
            TestUi().msgBoxAnswers.enqueue(a);

        win.view().setFocus();
        QTest::keyClick(&win.view(), Qt::Key_Delete);
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), questions);
        QString left;
        for (CanvasNode* n : c.Nodes())
            if (!n->Hidden()) // not the marker nodes
                left += n->Description();
        for (CanvasLink* l : c.links())
            left += QLatin1Char(' ') + l->OriginNode()->Description().toLower() + l->DestinationNode()->Description().toLower();
        QCOMPARE(left, remaining);
        const bool removed = remaining != QStringLiteral("ABCD ab cd");
        QCOMPARE(win.w->clsSettings().Dirty, removed);
        QCOMPARE(c.undoStack()->count(), removed ? 1 : 0);
        if (removed) {
            c.Undo();
            QCOMPARE(c.nodeCount(), markers + 4);
            QCOMPARE(c.linkCount(), 2);
        }
    }

    // The questions as the user reads them, with the words of the settings file.
    void deleteQuestionTexts()
    {
        Window win;
        CanvasNode* a = Box(win.c(), 0, 0);
        CanvasLink* l = win.c().AddLink(Box(win.c(), 3000, 3000), Box(win.c(), 6000, 3000));
        a->setIsSelected(true);
        l->setIsSelected(true);
        TestUi().msgBoxAnswers << MsgBoxResult::No << MsgBoxResult::No;
        emit win.view().KeyDown(0, 46, 0);
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(Texts(boxes),
                 QStringList({QStringLiteral("Are you sure that you want to delete the select %1s?\r\n\r\nNB This will "
                                             "remove %2s that are attached to the %1s")
                                  .arg(sNodeWord, sLinkWord),
                              QStringLiteral("Are you sure that you want to delete the select %1s?").arg(sLinkWord)}));
        for (const FakeUi::Prompt& p : boxes) {
            QCOMPARE(p.title, sTitle);
            QCOMPARE(p.style, MsgBoxStyle::YesNo + MsgBoxStyle::Question);
        }
    }

    // A right click, by the mouse, at zoom 100 and 150 and with the canvas scrolled: what lies
    // under the mouse opens its dialog, a date node its popup where clicked, anything else nothing.
    void rightClick_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("opened");
        for (int zoom : {100, 150}) {
            const QByteArray z = QByteArray::number(zoom);
            QTest::newRow(z + " node") << zoom << "node" << "node";
            QTest::newRow(z + " link") << zoom << "link" << "link";
            QTest::newRow(z + " empty canvas") << zoom << "empty" << "";
            QTest::newRow(z + " date node") << zoom << "date" << "popup";
            QTest::newRow(z + " hidden unselectable node") << zoom << "hidden" << "";
        }
    }
    void rightClick()
    {
        QFETCH(int, zoom);
        QFETCH(QString, target);
        QFETCH(QString, opened);
        Window win;
        CanvasModel& c = win.c();
        c.setxZoom(zoom);
        c.setyZoom(zoom);
        // Far enough from the corner that the canvas must scroll to show them.
        CanvasNode* node = Box(c, 28000, 20000);
        CanvasLink* link = c.AddLink(Box(c, 28000, 21500), Box(c, 32000, 21500));
        CanvasNode* date = MonthNode(c, QStringLiteral("March 2004"), 30000);
        date->setTop(20000);
        CanvasNode* hidden = Box(c, 32000, 20000, 1500, 700);
        hidden->setSelectable(false);
        hidden->setHidden(true);
        QCoreApplication::processEvents();
        win.view().setScrollX(27000);
        win.view().setScrollY(18000);
        QCOMPARE(win.view().ScrollX(), 27000.0);
        QCOMPARE(win.view().ScrollY(), 18000.0);

        const QHash<QString, QPointF> points = {
            {QStringLiteral("node"), node->bounds().center()},
            {QStringLiteral("link"), QPointF((link->Points().first().x() + link->Points().last().x()) / 2,
                                             link->Points().first().y())},
            {QStringLiteral("empty"), QPointF(27500, 18500)},
            {QStringLiteral("date"), date->bounds().center()},
            {QStringLiteral("hidden"), hidden->bounds().center()},
        };
        const QPoint click = win.at(points.value(target));
        QVERIFY(win.port()->rect().contains(click));

        Opened result;
        std::unique_ptr<ModalDriver> driver(Record(result, win.w));
        win.rightClick(click);
        QMenu* popup = Popup();
        if (opened == QStringLiteral("popup")) {
            QVERIFY(popup);
            // Where the user clicked.
            QVERIFY2((popup->pos() - win.port()->mapToGlobal(click)).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1,%2").arg(popup->pos().x()).arg(popup->pos().y())));
            QCOMPARE(win.w->oDateNode.lock().get(), date);
            QVERIFY(!date->IsSelected());
        } else {
            QVERIFY(!popup);
        }
        QCOMPARE(result.kind, opened == QStringLiteral("popup") ? QString() : opened);
        if (opened == QStringLiteral("node"))
            QCOMPARE(result.item, node);
        if (opened == QStringLiteral("link"))
            QCOMPARE(result.item, link);
        QVERIFY(!driver->timedOut());
        QVERIFY(TestUi().prompts.isEmpty());
    }

    // The date-node popup offers "Hide" only while more than one date node is on show.
    void popupHideNeedsTwoDateNodesOnShow_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("hideEnabled");
        QTest::newRow("one on show") << 1 << 0 << false;
        QTest::newRow("one on show, one hidden") << 1 << 1 << false;
        QTest::newRow("two on show") << 2 << 0 << true;
    }
    void popupHideNeedsTwoDateNodesOnShow()
    {
        QFETCH(int, shown);
        QFETCH(int, hidden);
        QFETCH(bool, hideEnabled);
        Window win;
        QList<CanvasNode*> months;
        for (int i = 0; i < shown + hidden; ++i)
            months << MonthNode(win.c(), QStringLiteral("March 20%1").arg(10 + i), 2000.0 * i, i >= shown);
        win.w->ShowNodeProperties(months.first(), 300, 200);
        QMenu* popup = Popup();
        QVERIFY(popup);
        QStringList captions;
        for (QAction* a : popup->actions())
            if (!a->isSeparator())
                captions << a->text();
        QCOMPARE(captions, QStringList({"Timeline Settings...", "Hide", "UnHide"}));
        QAction* hide = popup->findChild<QAction*>(QStringLiteral("mnuTemplateNodeHide"));
        QVERIFY(hide);
        QCOMPARE(hide->isEnabled(), hideEnabled);
        // A choice reaches the popup's Click with the item's number.
        int chosen = 0;
        win.w->SMXP.Click = [&](int id) { chosen = id; };
        popup->findChild<QAction*>(QStringLiteral("mnuTemplateNodeUnHide"))->trigger();
        QCOMPARE(chosen, win.w->SMXP.MenuItems.Key2ID(QStringLiteral("mnuTemplateNodeUnHide")));
        // The node is remembered, never selected; the window does not keep it alive.
        QCOMPARE(win.w->oDateNode.lock().get(), months.first());
        QCOMPARE(win.c().SelNodes().Count(), 0);
        win.c().removeItems({months.first()}, {});
        win.c().ClearUndo();
        QVERIFY(!win.w->oDateNode.lock() || !win.w->oDateNode.lock()->model());
    }

    // The node dialog works on the clicked node: with fewer than two selected it is the one
    // selected; a selection of several keeps its nodes when it holds the clicked one, else the
    // clicked one becomes the only one selected.
    void nodeDialogSelection_data()
    {
        QTest::addColumn<QList<int>>("selected"); // nodes 1 to 4; the clicked one is node 0
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QString>("font"); // the font combo's text afterwards: the last selected node's
        QTest::newRow("none selected") << QList<int>{} << QList<int>{0} << "Courier New";
        QTest::newRow("another selected") << QList<int>{2} << QList<int>{0} << "Courier New";
        QTest::newRow("three others selected") << QList<int>{1, 2, 3} << QList<int>{0} << "Courier New";
        QTest::newRow("among three selected") << QList<int>{1, 0, 3} << QList<int>{1, 0, 3} << "Arial";
    }
    void nodeDialogSelection()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, after);
        QFETCH(QString, font);
        Window win;
        QList<CanvasNode*> nodes;
        for (int i = 0; i < 5; ++i)
            nodes << Box(win.c(), 2000.0 * i, 0);
        for (int i : selected)
            nodes[i]->setIsSelected(true);
        ::Font clickedFont;
        clickedFont.Name = QStringLiteral("Courier New");
        nodes[0]->setFont(clickedFont);
        QList<CanvasNode*> selectedInDialog;
        Opened result;
        ModalDriver driver([&](QWidget* modal) {
            auto* d = qobject_cast<frmNodeDialog*>(modal);
            result.item = d ? d->oNode : nullptr;
            if (d)
                selectedInDialog = d->oNodes();
            modal->close();
        });
        win.w->ShowNodeProperties(nodes[0], 10, 10);
        QVERIFY(driver.ran());
        QCOMPARE(result.item, nodes[0]);
        QList<CanvasNode*> expected;
        for (int i : after)
            expected << nodes[i];
        QCOMPARE(selectedInDialog, expected);
        QCOMPARE(win.w->cboFont->currentText(), font);
    }

    // The second texts shown are a way of looking at the canvas: the node dialog, which edits the
    // nodes' own texts, leaves them as they are, and a cancelled dialog leaves no undo step.
    void nodeDialogLeavesTheDisplay_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::newRow("pressed") << true;
        QTest::newRow("released") << false;
    }
    void nodeDialogLeavesTheDisplay()
    {
        QFETCH(bool, pressed);
        Window win;
        QAction* display = win.w->ToolbarButton(win.w->tlbFormat, QStringLiteral("DISPLAY"));
        QVERIFY(display && display->isCheckable());
        CanvasNode* n = Box(win.c(), 0, 0);
        n->setEvent(QStringLiteral("second"));
        if (pressed)
            display->trigger();
        const int steps = win.c().undoStack()->count();
        Opened result;
        std::unique_ptr<ModalDriver> driver(Record(result, win.w));
        win.w->ShowNodeProperties(n, 10, 10);
        QCOMPARE(result.kind, QStringLiteral("node"));
        QCOMPARE(result.display, pressed);
        QCOMPARE(display->isChecked(), pressed);
        QCOMPARE(win.c().SecondTextsShown(), pressed);
        QCOMPARE(win.c().undoStack()->count(), steps);
    }

    // The link dialog changes the selection when the clicked link is one of it, else the
    // clicked link alone; with fewer than two selected the clicked one becomes the selection.
    void linkDialogLinks_data()
    {
        QTest::addColumn<QList<int>>("selected"); // links 1 to 3; the clicked one is link 0
        QTest::addColumn<QList<int>>("handed");   // oLinks
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("none selected") << QList<int>{} << QList<int>{0} << QList<int>{0};
        QTest::newRow("another selected") << QList<int>{2} << QList<int>{0} << QList<int>{0};
        QTest::newRow("outside two others") << QList<int>{1, 2} << QList<int>{} << QList<int>{1, 2};
        QTest::newRow("among two") << QList<int>{1, 0} << QList<int>{1, 0} << QList<int>{1, 0};
    }
    void linkDialogLinks()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, handed);
        QFETCH(QList<int>, after);
        Window win;
        QList<CanvasLink*> links;
        for (int i = 0; i < 4; ++i)
            links << win.c().AddLink(Box(win.c(), 0, 2000.0 * i), Box(win.c(), 4000, 2000.0 * i));
        for (int i : selected)
            links[i]->setIsSelected(true);
        Opened result;
        std::unique_ptr<ModalDriver> driver(Record(result, win.w));
        win.w->ShowLinkProperties(links[0]);
        QCOMPARE(result.kind, QStringLiteral("link"));
        QCOMPARE(result.item, links[0]);
        auto pick = [&](const QList<int>& which) {
            QList<CanvasLink*> out;
            for (int i : which)
                out << links[i];
            return out;
        };
        QCOMPARE(result.links, pick(handed));
        QCOMPARE(win.c().SelLinks().list(), pick(after));
    }

    void collectionMembershipIsIdentity()
    {
        CanvasModel c;
        CanvasNode* a = c.Nodes().Add(0, 0, 10, 10);
        CanvasNode* b = c.Nodes().Add(0, 0, 10, 10);
        b->setKey(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
        QVERIFY(frmMain::NodeIsInCollection(a, {b, a}));
        QVERIFY(!frmMain::NodeIsInCollection(a, {b}));
        QVERIFY(!frmMain::NodeIsInCollection(a, {}));
        CanvasLink* l = c.AddLink(a, b);
        QVERIFY(frmMain::LinkIsInCollection(l, {l}));
        QVERIFY(!frmMain::LinkIsInCollection(l, {}));
    }
};

QM_TEST_MAIN(TestCanvasEvents)
#include "test_canvasevents.moc"
