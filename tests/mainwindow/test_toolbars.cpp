// The format toolbar, the font combos and the main toolbar's undo and redo.
#include "CanvasLink.h"
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "CanvasView.h"
#include "MainWindowTestKit.h"
#include "NodeCollection.h"
#include "SelectionList.h"
#include "canvasops.h"
#include "dao.h"
#include "tags.h"
#include "timelinenodes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolTip>
#include <QUndoStack>

namespace {
// Presses a button of the toolbar as the user does.
void Press(frmMain& w, QToolBar* bar, const QString& key)
{
    // QVERIFY2 here only returns from Press: the test is marked failed with the key as its
    // message, and the caller goes on.
    QAction* button = w.ToolbarButton(bar, key);
    QVERIFY2(button, qPrintable(key));
    button->trigger();
}

void Format(frmMain& w, const QString& key) { Press(w, w.tlbFormat, key); }

// A new node from the format toolbar: the drop-down item with that caption, or with "" the button.
void NewNode(frmMain& w, const QString& item)
{
    QAction* button = w.ToolbarButton(w.tlbFormat, QStringLiteral("NEW"));
    QVERIFY(button);
    if (item.isEmpty()) {
        button->trigger();
        return;
    }
    // Items are matched by their exact caption. A caption not on the drop-down fails with that
    // caption as the message.
    const QList<QAction*> items = button->menu()->actions();
    const auto it = std::find_if(items.begin(), items.end(), [&](QAction* a) { return a->text() == item; });
    QVERIFY2(it != items.end(), qPrintable(item));
    (*it)->trigger();
}

// A selected node of the current slice.
CanvasNode* Selected(frmMain& w, double left = 2000)
{
    // Nodes are added at increasing lefts (1000 and 3000 in fontFlagsOnAMixedSelection) so two
    // selected nodes do not share a position. Only the left varies: the top and the size stay the
    // same.
    CanvasNode* node = w.CurrentCanvas()->Nodes().Add(left, 2000, 900, 600);
    node->setIsSelected(true);
    return node;
}

// "text|second text" of each visible node of the canvas.
QStringList Texts(CanvasModel& canvas) { return VisibleTexts(canvas, true); }
}

class TestToolbars : public MainWindowTest {
    Q_OBJECT

private slots:

    // The buttons change the horizontal part of the alignment only; a value outside 0 to 8 stays.
    void alignment_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("after");
        QTest::newRow("centre-middle, left") << 4 << "LEFT" << 1;
        QTest::newRow("centre-middle, centre") << 4 << "CENTER" << 7;
        QTest::newRow("centre-middle, right") << 4 << "RIGHT" << 4;
        QTest::newRow("top-left, right") << 0 << "RIGHT" << 3;
        QTest::newRow("bottom-right, left") << 8 << "LEFT" << 2;
        // 9 lies outside 0 to 8, so the press leaves it as it is rather than mapping it to some
        // horizontal variant.
        QTest::newRow("outside the range") << 9 << "LEFT" << 9;
    }

    void alignment()
    {
        QFETCH(int, before);
        QFETCH(QString, key);
        QFETCH(int, after);
        frmMain* w = NewWindow();
        CanvasNode* node = Selected(*w);
        node->setAlignment(before);
        // An unselected node with the same alignment shows that only the selection is changed.
        CanvasNode* other = w->CurrentCanvas()->Nodes().Add(0, 0, 100, 100);
        other->setAlignment(before);
        Format(*w, key);
        QCOMPARE(node->Alignment(), after);
        QCOMPARE(other->Alignment(), before);
        QVERIFY(w->clsSettings().Dirty);
    }

    // A mixed selection stays mixed, each item inverted by its own flag; one undo step restores it.
    void fontFlagsOnAMixedSelection_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("bold") << "BOLD";
        QTest::newRow("italic") << "ITALIC";
        QTest::newRow("underline") << "ULINE";
    }

    void fontFlagsOnAMixedSelection()
    {
        QFETCH(QString, key);
        // Any key other than BOLD and ITALIC reads Underline, so the data rows must use exactly
        // these three keys.
        const auto flag = [&](const ::Font& f) {
            return key == QLatin1String("BOLD") ? f.Bold : key == QLatin1String("ITALIC") ? f.Italic : f.Underline;
        };
        // Generic over the item type, so the same lambda sets the flag on a node and on a link.
        const auto set = [&](auto* item, bool on) {
            ::Font f = item->Font();
            (key == QLatin1String("BOLD") ? f.Bold : key == QLatin1String("ITALIC") ? f.Italic : f.Underline) = on;
            item->setFont(f);
        };
        frmMain* w = NewWindow();
        CanvasModel& canvas = *w->CurrentCanvas();
        CanvasNode* on = Selected(*w, 1000);
        CanvasNode* off = Selected(*w, 3000);
        set(on, true);
        set(off, false);
        // The selection starts mixed, with on at true, off at false and the link at true. After
        // the press the expectation is false, true, false: each item is inverted, none set to a
        // common value.
        CanvasLink* link = canvas.AddLink(on, off);
        set(link, true);
        link->setIsSelected(true);
        // Counted after the setup, so only the press itself adds to the count. steps + 1 means the
        // whole press is one undo command, and one Undo restores all three items.
        const int steps = canvas.undoStack()->count();
        Format(*w, key);
        QCOMPARE(flag(on->Font()), false);
        QCOMPARE(flag(off->Font()), true);
        QCOMPARE(flag(link->Font()), false);
        QCOMPARE(canvas.undoStack()->count(), steps + 1);
        canvas.Undo();
        QCOMPARE(flag(on->Font()), true);
        QCOMPARE(flag(off->Font()), false);
        QCOMPARE(flag(link->Font()), true);
    }

    void zOrder_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("front");
        QTest::newRow("bring to front") << "FRONT" << true;
        QTest::newRow("send to back") << "BACK" << false;
    }

    void zOrder()
    {
        QFETCH(QString, key);
        QFETCH(bool, front);
        frmMain* w = NewWindow();
        CanvasModel& canvas = *w->CurrentCanvas();
        canvas.Nodes().Add(0, 0, 100, 100);
        CanvasNode* node = canvas.Nodes().Add(200, 0, 100, 100);
        canvas.Nodes().Add(400, 0, 100, 100);
        node->setIsSelected(true);
        Format(*w, key);
        // Three nodes with the middle one selected: to front gives index 2 (Count - 1), to back
        // gives 0. Either way the node's position changes.
        const int last = canvas.Nodes().Count() - 1;
        QCOMPARE(node->zOrder(), front ? last : 0);
    }

    // Every press marks the map changed, also one that changes nothing.
    void pressWithNothingSelectedOnlyMarksChanged_data()
    {
        QTest::addColumn<QString>("key");
        for (const char* key : {"BOLD", "ITALIC", "ULINE", "LEFT", "CENTER", "RIGHT", "FRONT", "BACK", "EXPAND", "COMPRESS"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }

    void pressWithNothingSelectedOnlyMarksChanged()
    {
        QFETCH(QString, key);
        frmMain* w = NewWindow();
        // The node is not selected. The press must leave its alignment and font alone yet still
        // set Dirty. EXPAND and COMPRESS run here on a slice without a timeline.
        CanvasNode* node = w->CurrentCanvas()->Nodes().Add(0, 0, 100, 100);
        node->setAlignment(4);
        const ::Font font = node->Font();
        Format(*w, key);
        QVERIFY(w->clsSettings().Dirty);
        QCOMPARE(node->Alignment(), 4);
        QVERIFY(node->Font() == font);
        // No message box may be shown, even for a key that has nothing to act on.
        QVERIFY(TestUi().prompts.isEmpty());
    }

    // The second-text display's round trip: the nodes' own texts are never touched, and the
    // release leaves what was changed meanwhile; each slice shows its second texts or not on its
    // own, and the button shows what the current slice does.
    void displayRoundTrip_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("after"); // "text|second text" of the two nodes
        // Lone has no second text, so its entry ends at the bar.
        QTest::newRow("nothing") << "" << QStringList{"Plan|Due Friday", "Lone|"};
        QTest::newRow("the text changed") << "type text" << QStringList{"Plan now|Due Friday", "Lone|"};
        QTest::newRow("the second text changed") << "type second" << QStringList{"Plan|Due Friday noon", "Lone|"};
        QTest::newRow("another slice made current and back") << "change tab" << QStringList{"Plan|Due Friday", "Lone|"};
        QTest::newRow("the press undone") << "undo" << QStringList{"Plan|Due Friday", "Lone|"};
        QTest::newRow("saved") << "save" << QStringList{"Plan|Due Friday", "Lone|"};
    }

    void displayRoundTrip()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, after);
        QTemporaryDir dir;
        frmMain* w = NewWindow();
        CanvasModel& canvas = *w->CurrentCanvas();
        CanvasNode* plan = canvas.Nodes().Add(0, 0, 1500, 900);
        plan->setDescription(QStringLiteral("Plan"));
        plan->setEvent(QStringLiteral("Due Friday"));
        canvas.Nodes().Add(2000, 0, 1500, 900)->setDescription(QStringLiteral("Lone"));
        Format(*w, QStringLiteral("DISPLAY"));
        QVERIFY(w->FormatButtonValue(QStringLiteral("DISPLAY")));
        QCOMPARE(Texts(canvas), (QStringList{"Plan|Due Friday", "Lone|"}));
        // While the display is on, the shown text is the own text, a CR LF, then the second text.
        QCOMPARE(plan->ShownText(), QStringLiteral("Plan\r\nDue Friday"));
        if (meanwhile == QLatin1String("type text")) {
            plan->setDescription(QStringLiteral("Plan now"));
            QCOMPARE(plan->ShownText(), QStringLiteral("Plan now\r\nDue Friday"));
        } else if (meanwhile == QLatin1String("type second")) {
            plan->setEvent(QStringLiteral("Due Friday noon"));
            QCOMPARE(plan->ShownText(), QStringLiteral("Plan\r\nDue Friday noon"));
        } else if (meanwhile == QLatin1String("change tab")) {
            // A second slice is created and loaded so the current slice can be switched away and
            // back. The button must follow the current slice's own state each time.
            w->SSTab().setTabCount(2);
            CanvasModel& other = w->LoadCanvas();
            other.Nodes().Add(0, 0, 100, 100)->setDescription(QStringLiteral("Other"));
            w->SSTab().setTheTab(1);
            QVERIFY(!w->FormatButtonValue(QStringLiteral("DISPLAY")));
            QVERIFY(!other.SecondTextsShown());
            w->SSTab().setTheTab(0);
            QVERIFY(w->FormatButtonValue(QStringLiteral("DISPLAY")));
        } else if (meanwhile == QLatin1String("undo")) {
            canvas.Undo();
            // Undoing the press turns the display off, so the release below is skipped for this
            // row.
            QVERIFY(!w->FormatButtonValue(QStringLiteral("DISPLAY")));
        } else if (meanwhile == QLatin1String("save")) {
            w->clsSettings().setDatabase(dir.filePath(QStringLiteral("Shown.qmap")));
            QVERIFY(DoSave(*w));
            QVERIFY(w->FormatButtonValue(QStringLiteral("DISPLAY")));
            QCOMPARE(plan->ShownText(), QStringLiteral("Plan\r\nDue Friday"));
            // Dirty is cleared after the save, so the check at the end proves that the release
            // alone marks the map changed.
            w->clsSettings().Dirty = false;
        }
        // The second press happens only while the display is still on; after the undo, a press
        // would turn it back on.
        if (w->FormatButtonValue(QStringLiteral("DISPLAY")))
            Format(*w, QStringLiteral("DISPLAY"));
        QVERIFY(!canvas.SecondTextsShown());
        QCOMPARE(Texts(canvas), after);
        // After the release, the shown text is the own text again, including a text typed in the
        // meantime.
        QCOMPARE(plan->ShownText(), plan->Description());
        if (meanwhile == QLatin1String("change tab"))
            QCOMPARE(Texts(*w->AddFlow1(1)), QStringList{"Other|"});
        QVERIFY(w->clsSettings().Dirty);
    }

    // A save with the display on stores every node's own text, on every slice: a text of the
    // node's own that happens to end like its second text stays whole.
    void savingWithTheDisplayOnStoresOwnTexts_data()
    {
        QTest::addColumn<int>("pressedOn"); // the slice current at the press; slice 0 is current at the save
        QTest::addColumn<int>("nodeOn");
        QTest::addColumn<QString>("text");
        // The own text "Title\r\nNote" looks exactly like the shown form of "Title" with the
        // second text "Note". A save that stripped the second text from the shown text would store
        // only "Title".
        QTest::newRow("own text ending like the second, another slice") << 0 << 1 << "Title\r\nNote";
        QTest::newRow("own text ending like the second, current slice") << 0 << 0 << "Title\r\nNote";
        // Pressed on slice 1 and saved with slice 0 current. The check below then expects the
        // button to be off, while the node on slice 1 still stores only its own text.
        QTest::newRow("shown on a slice no longer current") << 1 << 1 << "Title";
    }
    void savingWithTheDisplayOnStoresOwnTexts()
    {
        QFETCH(int, pressedOn);
        QFETCH(int, nodeOn);
        QFETCH(QString, text);
        QTemporaryDir dir;
        frmMain* w = NewWindow();
        w->SSTab().setTabCount(2);
        w->LoadCanvas();
        CanvasNode* node = w->AddFlow1(nodeOn)->Nodes().Add(0, 0, 1500, 900);
        node->setKey(QStringLiteral("N"));
        node->setDescription(text);
        node->setEvent(QStringLiteral("Note"));
        w->SSTab().setTheTab(pressedOn);
        Format(*w, QStringLiteral("DISPLAY"));
        w->SSTab().setTheTab(0);
        const QString path = dir.filePath(QStringLiteral("Shown.qmap"));
        w->clsSettings().setDatabase(path);
        QVERIFY(DoSave(*w));
        QCOMPARE(w->FormatButtonValue(QStringLiteral("DISPLAY")), pressedOn == 0);
        // The saved file is read straight from its Nodes table, not through the window, so what is
        // checked is what was stored.
        auto db = dao::OpenDatabase(path);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT Description, Event FROM Nodes WHERE Key='N'"));
        QCOMPARE(rs->Fields("Description").Text(), text);
        QCOMPARE(rs->Fields("Event").Text(), QStringLiteral("Note"));
    }

    // The timeline's month nodes grow or shrink along the timeline's run; a slice without a
    // timeline is only marked changed.
    void stretchTimeline_data()
    {
        QTest::addColumn<QString>("align"); // "" no entry
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<double>("widthFactor");
        QTest::addColumn<double>("heightFactor");
        // An empty TM_ALIGN behaves as a row, and the stretch writes "4" back into the tag, as the
        // last check expects.
        QTest::newRow("no entry: a row, wider") << "" << QStringList{"EXPAND"} << 1.1 << 1.0;
        QTest::newRow("row, narrower") << "3" << QStringList{"COMPRESS"} << 0.9 << 1.0;
        QTest::newRow("column, longer") << "0" << QStringList{"EXPAND"} << 1.0 << 1.1;
        // Expanding by 1.1 and then compressing by 0.9 gives 0.99, not the starting width, so the
        // two steps are not inverses.
        QTest::newRow("expand then compress") << "4" << QStringList{"EXPAND", "COMPRESS"} << 0.99 << 1.0;
    }

    void stretchTimeline()
    {
        QFETCH(QString, align);
        QFETCH(QStringList, keys);
        QFETCH(double, widthFactor);
        QFETCH(double, heightFactor);
        frmMain* w = NewWindow();
        CanvasModel& canvas = *w->CurrentCanvas();
        SetTag(canvas, QStringLiteral("TM_ALIGN"), align);
        CanvasNode* look = LocateTimeLineTemplateNode(canvas, true);
        QVERIFY(look);
        const double width = look->Width(), height = look->Height();
        for (const QString& key : keys)
            Format(*w, key);
        // A tolerance of 0.01 absorbs rounding in the stretched sizes.
        QVERIFY(qAbs(look->Width() - width * widthFactor) < 0.01);
        QVERIFY(qAbs(look->Height() - height * heightFactor) < 0.01);
        QCOMPARE(GetTag(canvas, QStringLiteral("TM_ALIGN")), align.isEmpty() ? QStringLiteral("4") : align);
    }

    // A new node of the shape chosen, at the top left corner, the only one selected; one undo
    // step takes it away.
    void newNode_data()
    {
        QTest::addColumn<QString>("item"); // "" the button itself
        QTest::addColumn<int>("shape");
        QTest::newRow("the button: an ellipse") << "" << 0;
        QTest::newRow("Octogon") << "Octogon" << 15;
        QTest::newRow("Process") << "Process" << 50;
        QTest::newRow("Display") << "Display" << 77;
    }

    void newNode()
    {
        QFETCH(QString, item);
        QFETCH(int, shape);
        frmMain* w = NewWindow();
        CanvasModel& canvas = *w->CurrentCanvas();
        CanvasNode* before = Selected(*w);
        const int nodes = canvas.Nodes().Count();
        const int steps = canvas.undoStack()->count();
        NewNode(*w, item);
        QCOMPARE(canvas.Nodes().Count(), nodes + 1);
        // The new node is appended, so it sits at the old count.
        CanvasNode* node = canvas.Nodes().at(nodes);
        QCOMPARE(node->Shape(), shape);
        // Each new node is 1300 by 1300 at the origin, whichever shape is chosen.
        QCOMPARE(QRectF(node->Left(), node->Top(), node->Width(), node->Height()), QRectF(0, 0, 1300, 1300));
        QCOMPARE(canvas.SelNodes().Count(), 1);
        QVERIFY(node->IsSelected());
        QVERIFY(!before->IsSelected());
        // It is a new node as a drawn one is: the default group and level, the map changed.
        QVERIFY(!GetTag(*node, QStringLiteral("GROUP")).isEmpty());
        QVERIFY(!GetTag(*node, QStringLiteral("LEVEL")).isEmpty());
        QVERIFY(w->clsSettings().Dirty);
        // Adding, selecting and tagging form one undo step; one Undo brings the count back.
        QCOMPARE(canvas.undoStack()->count(), steps + 1);
        canvas.Undo();
        QCOMPARE(canvas.Nodes().Count(), nodes);
    }

    // The new node is in view and takes what the user types next, wherever the keyboard and
    // the view were before.
    void newNodeTakesTheTyping_data()
    {
        QTest::addColumn<QString>("item"); // "" the button itself
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<bool>("inCombo"); // the keyboard in the font combo, else in the canvas
        QTest::newRow("drop-down, view scrolled away, keyboard in the font combo") << "Process" << true << true;
        QTest::newRow("drop-down, view scrolled away") << "Octogon" << true << false;
        QTest::newRow("button, keyboard in the font combo") << "" << false << true;
    }

    void newNodeTakesTheTyping()
    {
        QFETCH(QString, item);
        QFETCH(bool, scrolled);
        QFETCH(bool, inCombo);
        frmMain* w = NewActiveWindow();
        QVERIFY(w);
        CanvasModel& canvas = *w->CurrentCanvas();
        CanvasView* view = w->AddFlow1View(0);
        // A far node makes the diagram large enough for the scroll values below to move the view.
        canvas.Nodes().Add(60000, 60000, 1500, 900);
        // Lets the view take in the new extent before scrolling, so the scroll positions are not
        // clamped to the old one.
        QCoreApplication::processEvents();
        if (scrolled) {
            view->setScrollX(700);
            view->setScrollY(4000);
        }
        if (inCombo)
            w->cboFont->lineEdit()->setFocus();
        else
            view->setFocus();
        NewNode(*w, item);
        CanvasNode* node = canvas.SelectedNode();
        QVERIFY(node);
        // Focus must move to the view even from the font combo's line edit, or the keys below
        // would go to the combo.
        QCOMPARE(QApplication::focusWidget(), view);
        // The viewport's corners are mapped into diagram units, so the check holds whatever the
        // scroll position and zoom.
        const QRectF shown(view->toDiagram(QPointF(0, 0)), view->toDiagram(QPointF(view->viewport()->rect().bottomRight())));
        QVERIFY(shown.contains(node->bounds()));
        for (const QChar c : QStringLiteral("Start"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        // Return ends the typing, and the text is then stored as the new node's description.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(node->Description(), QStringLiteral("Start"));
        // The combo shows the font of the new, selected node.
        QCOMPARE(w->cboFont->currentText(), node->Font().Name);
    }

    // The font combos set the font of every selected node and link and mark the map changed;
    // with nothing selected, or while the combos are filled from code, nothing changes.
    void fontCombos_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("filling");
        QTest::addColumn<bool>("changes");
        QTest::newRow("a node and a link selected") << true << false << true;
        QTest::newRow("nothing selected") << false << false << false;
        QTest::newRow("filled from code") << true << true << false;
    }

    void fontCombos()
    {
        QFETCH(bool, select);
        QFETCH(bool, filling);
        QFETCH(bool, changes);
        frmMain* w = NewWindow();
        CanvasModel& canvas = *w->CurrentCanvas();
        CanvasNode* a = canvas.Nodes().Add(0, 0, 100, 100);
        CanvasNode* b = canvas.Nodes().Add(500, 0, 100, 100);
        CanvasLink* link = canvas.AddLink(a, b);
        a->setIsSelected(select);
        link->setIsSelected(select);
        const ::Font font = a->Font();
        // The last family in the list is used, so the choice is likely to differ from the nodes'
        // default font.
        const QString family = w->cboFont->itemText(w->cboFont->count() - 1);
        // Tag set to "1" marks the combos as being filled from code, and the change handlers then
        // apply nothing.
        w->cboFont->setProperty("Tag", filling ? QStringLiteral("1") : QString());
        Choose(w->cboFontSize, QStringLiteral("9"));
        Choose(w->cboFont, family);
        for (const ::Font& f : {a->Font(), link->Font()}) {
            QCOMPARE(f.Size, changes ? 9.0 : font.Size);
            QCOMPARE(f.Name, changes ? family : font.Name);
        }
        // b is not selected and keeps its font in every row.
        QVERIFY(b->Font() == font);
        // Dirty must follow the change exactly, so a press that changes nothing leaves the map
        // unchanged.
        QCOMPARE(w->clsSettings().Dirty, changes);
    }

    // Undo and redo mark the map changed when they take a step, whatever starts them: after a
    // save, the window then asks before it closes.
    void undoAndRedoMarkTheMapChanged_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("redo");
        QTest::newRow("toolbar undo") << "toolbar" << false;
        QTest::newRow("toolbar redo") << "toolbar" << true;
        QTest::newRow("Edit > Undo") << "menu" << false;
        QTest::newRow("Edit > Redo") << "menu" << true;
        QTest::newRow("Ctrl+Z") << "keys" << false;
    }

    void undoAndRedoMarkTheMapChanged()
    {
        QFETCH(QString, how);
        QFETCH(bool, redo);
        QTemporaryDir dir;
        // A QPointer, because CloseWindow may delete the window.
        QPointer<frmMain> w = NewActiveWindow();
        QVERIFY(w);
        CanvasModel& canvas = *w->CurrentCanvas();
        const int nodes = canvas.Nodes().Count();
        canvas.Nodes().Add(0, 0, 100, 100);
        // For redo, the add is undone before the save, so a redo step is waiting and redoing
        // brings the node back.
        if (redo)
            canvas.Undo();
        w->clsSettings().setDatabase(dir.filePath(QStringLiteral("Undone.qmap")));
        DoSave(*w);
        // The save clears Dirty, so any later change comes from the undo or the redo alone.
        QVERIFY(!w->clsSettings().Dirty);

        if (how == QLatin1String("toolbar")) {
            Press(*w, w->tlbMain, redo ? QStringLiteral("REDO") : QStringLiteral("UNDO"));
        } else if (how == QLatin1String("menu")) {
            ChooseMenuItem(*w, redo ? QStringLiteral("mnuEditRedo") : QStringLiteral("mnuEditUndo"));
        } else {
            w->AddFlow1View(0)->setFocus();
            // Ctrl+Z is sent to the canvas view, which has focus, as a user's keys would be.
            QTest::keySequence(w->AddFlow1View(0), QKeySequence::Undo);
        }
        QCOMPARE(canvas.Nodes().Count(), redo ? nodes + 1 : nodes);
        QVERIFY(w->clsSettings().Dirty);

        // Answering No lets the window close without saving. Exactly one "Save Changes?" box
        // proves that Dirty was set.
        TestUi().msgBoxAnswers << int(MsgBoxResult::No);
        QVERIFY(CloseWindow(w));
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QStringLiteral("Save Changes?"));
    }

    // Hovering a button shows its own tooltip; a button without one shows none, not its key.
    void tooltips_data()
    {
        QTest::addColumn<bool>("format"); // the format toolbar, else the main toolbar
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tip");
        // An empty tip means that no tooltip may show at all, not even the key.
        const QList<std::pair<const char*, const char*>> main = {
            {"NEW", ""}, {"OPEN", "Open Map"}, {"SAVE", "Save Map"}, {"CUT", "Cuts selection to clipboard"},
            {"COPY", "Copies selection to clipboard"}, {"PASTE", "Pastes selection to clipboard"},
            {"UNDO", ""}, {"REDO", ""}, {"PRINT", ""}};
        const QList<std::pair<const char*, const char*>> format = {
            {"NEW", "New Element"}, {"BOLD", ""}, {"ITALIC", ""}, {"ULINE", ""}, {"LEFT", ""}, {"CENTER", ""},
            {"RIGHT", ""}, {"FRONT", "Bring to front"}, {"BACK", "Send to back"},
            {"DISPLAY", "Toogles the display of both texts on and off"}, {"EXPAND", "Expand Timeline Nodes"},
            {"COMPRESS", "Compress Timeline Nodes"}};
        for (const auto& [key, tip] : main)
            QTest::addRow("main %s", key) << false << key << tip;
        for (const auto& [key, tip] : format)
            QTest::addRow("format %s", key) << true << key << tip;
    }

    void tooltips()
    {
        QFETCH(bool, format);
        QFETCH(QString, key);
        QFETCH(QString, tip);
        frmMain* w = NewWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QToolBar* bar = format ? w->tlbFormat : w->tlbMain;
        QWidget* button = bar->widgetForAction(w->ToolbarButton(bar, key));
        QVERIFY(button);
        // Hidden first, so a tooltip left from an earlier row is not read as this button's.
        QToolTip::hideText();
        const QPoint at = button->rect().center();
        // A help event sent straight to the button shows its tooltip without moving the real
        // mouse.
        QHelpEvent hover(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &hover);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
        QToolTip::hideText();
    }

    // A key the format toolbar does not know, pressed from code, fails in the caller.
    void clickFormatButtonWithAnUnknownKey()
    {
        frmMain* w = NewWindow();
        try {
            w->ClickFormatButton(QStringLiteral("SPARKLE"));
            QFAIL("no error");
        } catch (const AppError& e) {
            // The error names ClickFormatButton as its source, so the caller can tell where the
            // unknown key was rejected.
            QVERIFY(e.Source.contains(QStringLiteral("ClickFormatButton")));
        }
    }
};

QM_TEST_MAIN(TestToolbars)
#include "test_toolbars.moc"
