// The Edit menu's undo, redo and clipboard commands through the dispatcher: where cut, copy and
// paste go for each kind of focused widget, what they leave on the clipboard, the canvas and the
// dirty flag, and pasted items' keys.
#include "CanvasModel.h"
#include "CanvasView.h"
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "canvasops.h"
#include "tags.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QSet>
#include <QTabBar>
#include <QToolBar>

namespace {
// The clipboard format the canvas writes and reads; the tests tell a canvas copy from plain text
// by checking hasFormat(Mime).
const QString Mime = QString::fromLatin1(CanvasModel::MimeType);

// Two nodes joined by a link, the first selected.
struct Slice {
    // The window's current canvas, held by reference, so every count the tests take on it sees the
    // commands' changes.
    CanvasModel& c;
    CanvasNode* a;
    CanvasNode* b;
    CanvasLink* ab;
    // The selection is set last, after ChangeGUIDs and ClearUndo, so each test starts with no undo
    // step; pasteUnreadable relies on canUndo() being false.
    explicit Slice(frmMain& w) : c(*w.CurrentCanvas())
    {
        a = c.Nodes().Add(100, 100, 1000, 500);
        a->setDescription(QStringLiteral("A"));
        b = c.Nodes().Add(3000, 100, 1000, 500);
        ab = c.AddLink(a, b);
        ChangeGUIDs(c, false);
        c.ClearUndo();
        a->setIsSelected(true);
    }
};

// Every key of the canvas's nodes and links.
QStringList Keys(CanvasModel& c)
{
    // Nodes come first, then links, in canvas order; pasteTwice depends on this order when it
    // slices the list by position.
    QStringList keys;
    for (int i = 0; i < c.nodeCount(); ++i)
        keys << c.nodeAt(i)->Key();
    for (int i = 0; i < c.linkCount(); ++i)
        keys << c.linkAt(i)->Key();
    return keys;
}

void SetClipboard(const QString& mime, const QByteArray& bytes)
{
    // QClipboard::setMimeData takes ownership of the object, so it is never deleted here.
    auto* data = new QMimeData;
    data->setData(mime, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// The window shown and active, so that focus can be given.
frmMain* ShownWindow()
{
    // The window is activated because a widget in an inactive window never reports hasFocus(), and
    // routing waits on that before it runs a command.
    frmMain* w = NewWindow();
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return w;
}
}

// Each slot runs commands on a fresh window through RunCommand and checks message boxes through
// the prompts TestUi() records.
class TestEditCommands : public MainWindowTest {
    Q_OBJECT

private slots:
    void init()
    {
        MainWindowTest::init();
        // Emptied before every test so a paste sees only what that test puts there; the "paste
        // with an empty clipboard" row depends on this.
        QGuiApplication::clipboard()->clear();
    }

    // Cut, copy and paste by the widget that has the focus: a text field keeps the command, the
    // canvas or the tab bar hand it to the canvas.
    void routing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("focus"); // "canvas", "tabs", "font field"
        QTest::addColumn<bool>("onCanvas");
        // Nine rows; onCanvas is false only for the font field. For example, "mnuEditCut, font
        // field" expects the field to keep " Sans".
        for (const char* focus : {"canvas", "tabs", "font field"})
            for (const char* key : {"mnuEditCut", "mnuEditCopy", "mnuEditPaste"})
                QTest::addRow("%s, %s", key, focus) << key << focus << (QByteArray(focus) != "font field");
    }

    void routing()
    {
        QFETCH(QString, key);
        QFETCH(QString, focus);
        QFETCH(bool, onCanvas);
        frmMain* w = ShownWindow();
        Slice s(*w);
        const int nodes = s.c.nodeCount();
        QLineEdit* field = w->cboFont->lineEdit();
        field->setText(QStringLiteral("DejaVu Sans"));
        // Selects the first six characters, "DejaVu". Cut leaves " Sans", copy leaves the text as
        // it is, and both put "DejaVu" on the clipboard; paste replaces the selection with "Mono",
        // giving "Mono Sans".
        field->setSelection(0, 6);
        // One clipboard serves both kinds of target: the field takes its text and the canvas takes
        // the canvas-format copy of its own selection.
        if (key == QLatin1String("mnuEditPaste")) {
            auto* data = new QMimeData;
            data->setData(Mime, s.c.Copy());
            data->setText(QStringLiteral("Mono"));
            QGuiApplication::clipboard()->setMimeData(data);
        }
        QWidget* target = focus == QLatin1String("canvas") ? static_cast<QWidget*>(w->AddFlow1View(0))
            : focus == QLatin1String("tabs")               ? static_cast<QWidget*>(w->SSTab_ctl)
                                                           : static_cast<QWidget*>(field);
        target->setFocus();
        // Focus changes arrive through the event loop, so the test polls for up to PatienceMs
        // before it runs the command.
        QTRY_VERIFY_WITH_TIMEOUT(target->hasFocus(), PatienceMs);

        RunCommand(*w, key);

        // No route, whether field, canvas or tab bar, may show a message box.
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
        const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
        if (!onCanvas) {
            QCOMPARE(s.c.nodeCount(), nodes);
            QVERIFY(!w->clsSettings().Dirty);
            const QString expected = key == QLatin1String("mnuEditCut") ? QStringLiteral(" Sans")
                : key == QLatin1String("mnuEditPaste")                  ? QStringLiteral("Mono Sans")
                                                                        : QStringLiteral("DejaVu Sans");
            QCOMPARE(field->text(), expected);
            // Paste leaves the clipboard as it was, so its text is checked only after cut and
            // copy.
            if (key != QLatin1String("mnuEditPaste"))
                QCOMPARE(clip->text(), QStringLiteral("DejaVu"));
            return;
        }
        // The command given from the tab bar also ends with the canvas view focused, just as the
        // one given from the canvas does.
        QCOMPARE(QApplication::focusWidget(), w->AddFlow1View(0));
        if (key == QLatin1String("mnuEditCopy")) {
            QVERIFY(clip->hasFormat(Mime));
            QCOMPARE(s.c.nodeCount(), nodes);
            QCOMPARE(s.c.SelNodes().Count(), 1);
            QVERIFY(!w->clsSettings().Dirty);
        } else if (key == QLatin1String("mnuEditCut")) {
            QVERIFY(clip->hasFormat(Mime));
            QCOMPARE(s.c.nodeCount(), nodes - 1);
            QCOMPARE(s.c.linkCount(), 0);
            QVERIFY(w->clsSettings().Dirty);
        } else {
            // The clipboard holds node a alone; the new node becomes the whole selection and a is
            // deselected.
            QCOMPARE(s.c.nodeCount(), nodes + 1);
            QCOMPARE(s.c.SelNodes().Count(), 1);
            QVERIFY(!s.a->IsSelected());
            QVERIFY(w->clsSettings().Dirty);
        }
    }

    // Each paste gives its items keys of their own, leaves only them selected and is one undo step.
    void pasteTwice()
    {
        frmMain* w = NewWindow();
        Slice s(*w);
        // With a and b both selected, the copy carries both nodes and the link between them, so
        // each paste adds two nodes and one link.
        s.b->setIsSelected(true);
        RunCommand(*w, QStringLiteral("mnuEditCopy"));
        const QStringList before = Keys(s.c);
        const int nodes = s.c.nodeCount();
        RunCommand(*w, QStringLiteral("mnuEditPaste"));
        RunCommand(*w, QStringLiteral("mnuEditPaste"));

        QCOMPARE(s.c.nodeCount(), nodes + 4);
        QCOMPARE(s.c.linkCount(), 3);
        const QStringList keys = Keys(s.c);
        // The set is as large as the list only if no two keys are equal.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        for (const QString& key : keys)
            QVERIFY(!key.isEmpty());
        // The original items keep their keys. The original link is the first link, so after
        // nodes+4 nodes it sits at index nodes+4 in Keys().
        QCOMPARE(keys.mid(0, nodes) + keys.mid(nodes + 4, 1), before);
        QCOMPARE(s.c.SelNodes().Count(), 2);
        QCOMPARE(s.c.SelLinks().Count(), 1);
        // Only the second paste's nodes, at nodes+2 and nodes+3, are selected, so the second paste
        // deselected what the first one pasted.
        QVERIFY(s.c.nodeAt(nodes + 2)->IsSelected() && s.c.nodeAt(nodes + 3)->IsSelected());

        // One undo removes only the second paste: the counts fall back to nodes+2 nodes and two
        // links.
        RunCommand(*w, QStringLiteral("mnuEditUndo"));
        QCOMPARE(s.c.nodeCount(), nodes + 2);
        QCOMPARE(s.c.linkCount(), 2);
    }

    // Nodes pasted into another map keep their group and level entries; one Undo takes them all.
    void pasteFromAnotherMap()
    {
        frmMain* from = NewWindow();
        Slice s(*from);
        // These tag values are only compared after the paste, never interpreted.
        SetTag(*s.a, QStringLiteral("GROUP"), QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
        SetTag(*s.a, QStringLiteral("LEVEL"), QStringLiteral("{22222222-2222-2222-2222-222222222222}"));
        s.b->setIsSelected(true);
        RunCommand(*from, QStringLiteral("mnuEditCopy"));

        frmMain* to = NewWindow();
        CanvasModel& target = *to->CurrentCanvas();
        const int nodes = target.nodeCount();
        RunCommand(*to, QStringLiteral("mnuEditPaste"));
        QCOMPARE(target.nodeCount(), nodes + 2);
        QCOMPARE(target.linkCount(), 1);
        // Pasted nodes are appended after the existing ones, so the first of them is the copy of
        // a, with the description "A".
        CanvasNode* pasted = target.nodeAt(nodes);
        QCOMPARE(pasted->Description(), QStringLiteral("A"));
        QCOMPARE(GetTag(*pasted, QStringLiteral("GROUP")), GetTag(*s.a, QStringLiteral("GROUP")));
        QCOMPARE(GetTag(*pasted, QStringLiteral("LEVEL")), GetTag(*s.a, QStringLiteral("LEVEL")));
        QVERIFY(pasted->Key() != s.a->Key());
        QVERIFY(to->clsSettings().Dirty);

        // The flag is cleared here so the check after undo proves that undo itself marks the map
        // changed.
        to->clsSettings().Dirty = false;
        RunCommand(*to, QStringLiteral("mnuEditUndo"));
        QCOMPARE(target.nodeCount(), nodes);
        QCOMPARE(target.linkCount(), 0);
        QVERIFY(to->clsSettings().Dirty);
    }

    // A clipboard copy the canvas cannot read is reported; the canvas and its selection stay.
    void pasteUnreadable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The rows are a document cut off inside its node list, one whose version field is 99, and
        // bytes that are not JSON at all.
        QTest::newRow("damaged") << QByteArray("{\"format\": \"quillmere-canvas\", \"version\": 1, \"nodes\": [");
        QTest::newRow("newer") << QByteArray("{\"format\": \"quillmere-canvas\", \"version\": 99, \"nodes\": []}");
        QTest::newRow("not a canvas") << QByteArray("plain words");
    }

    void pasteUnreadable()
    {
        QFETCH(QByteArray, bytes);
        frmMain* w = NewWindow();
        Slice s(*w);
        SetClipboard(Mime, bytes);
        const int nodes = s.c.nodeCount();
        RunCommand(*w, QStringLiteral("mnuEditPaste"));
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 1);
        // The failure is reported as an error from the menu click handler, with a box titled by
        // that handler's name.
        QCOMPARE(TestUi().prompts.first().title, QStringLiteral("Error in frmMain: Sub SmartMenuXP1_Click"));
        QCOMPARE(s.c.nodeCount(), nodes);
        // A failed paste leaves the selection, the undo history and the dirty flag exactly as
        // Slice left them.
        QVERIFY(s.a->IsSelected());
        QVERIFY(!s.c.undoStack()->canUndo());
        QVERIFY(!w->clsSettings().Dirty);
    }

    // Cut with the second texts displayed leaves the display as it is and is one undo step.
    void cutWithDisplayOn()
    {
        frmMain* w = NewWindow();
        Slice s(*w);
        QAction* display = w->ToolbarButton(w->tlbFormat, QStringLiteral("DISPLAY"));
        QVERIFY(display && display->isCheckable());
        // Triggering the checkable action turns the second texts on before the cut.
        display->trigger();
        // Counted after the toggle, so the later check of steps+1 counts only the cut.
        const int steps = s.c.undoStack()->count();
        QList<bool> states;
        // Records every toggle during the cut; an empty list means the cut never switched the
        // display off and back on.
        connect(display, &QAction::toggled, this, [&](bool on) { states << on; });
        const int nodes = s.c.nodeCount();
        RunCommand(*w, QStringLiteral("mnuEditCut"));
        QVERIFY(states.isEmpty());
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(Mime));
        QCOMPARE(s.c.nodeCount(), nodes - 1);
        QCOMPARE(s.c.undoStack()->count(), steps + 1);
        QVERIFY(w->clsSettings().Dirty);
        QVERIFY(display->isChecked() && s.c.SecondTextsShown());
    }

    // Undo and redo mark the map changed only when they had a step to take; copying nothing
    // leaves the clipboard alone; the slice picture goes to the clipboard without touching the
    // selection.
    void dirtyFlag_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("dirty");
        QTest::newRow("undo with nothing to undo") << QStringList{"mnuEditUndo"} << false;
        QTest::newRow("redo with nothing to redo") << QStringList{"mnuEditRedo"} << false;
        QTest::newRow("copy") << QStringList{"mnuEditCopy"} << false;
        QTest::newRow("copy to clipboard") << QStringList{"mnuEditCopyClipboard"} << false;
        QTest::newRow("select all, unselect all") << QStringList{"mnuEditSelectAll", "mnuEditUnSelectAll"} << false;
        QTest::newRow("paste with an empty clipboard") << QStringList{"mnuEditPaste"} << false;
        // "*add" and "*clean" are handled by the loop below, not by the dispatcher: one adds a
        // node straight to the model, the other clears the dirty flag.
        QTest::newRow("undo of a change") << QStringList{"*add", "mnuEditUndo"} << true;
        // The flag is cleared between undo and redo, so it ends up true only because the redo took
        // a step.
        QTest::newRow("redo of a change") << QStringList{"*add", "mnuEditUndo", "*clean", "mnuEditRedo"} << true;
    }

    void dirtyFlag()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, dirty);
        frmMain* w = NewWindow();
        Slice s(*w);
        for (const QString& key : keys) {
            if (key == QLatin1String("*add"))
                s.c.Nodes().Add(0, 0, 100, 100);
            else if (key == QLatin1String("*clean"))
                w->clsSettings().Dirty = false;
            else
                RunCommand(*w, key);
        }
        // No message box, even for a paste with an empty clipboard.
        QVERIFY(TestUi().prompts.isEmpty());
        QCOMPARE(w->clsSettings().Dirty, dirty);
    }

    // Properties: the selected node's dialog, else the selected link's, else a message.
    void properties_data()
    {
        QTest::addColumn<bool>("node");
        QTest::addColumn<bool>("link");
        QTest::addColumn<QString>("shows"); // the window, or the message
        // When a node and a link are both selected, the node's dialog wins.
        QTest::newRow("node and link") << true << true << "frmNodeDialog";
        QTest::newRow("link") << false << true << "frmLinkDialog";
        QTest::newRow("nothing") << false << false << "Please select a node or a link.";
    }

    void properties()
    {
        QFETCH(bool, node);
        QFETCH(bool, link);
        QFETCH(QString, shows);
        frmMain* w = NewWindow();
        Slice s(*w);
        // Both selections are set for every row, which overrides Slice's selection of a.
        s.a->setIsSelected(node);
        s.ab->setIsSelected(link);
        QString opened;
        // Records the dialog's class name and rejects it, so the modal call returns and the
        // command finishes.
        ModalDriver driver([&](QWidget* dialog) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            qobject_cast<QDialog*>(dialog)->reject();
        });
        RunCommand(*w, QStringLiteral("mnuEditProperties"));
        if (node || link) {
            QCOMPARE(opened, shows);
            return;
        }
        // With nothing selected, no dialog opens at all, only the single information box.
        QVERIFY(!driver.ran());
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, shows);
        QCOMPARE(boxes.first().style, MsgBoxStyle::OKOnly + MsgBoxStyle::Information);
        QCOMPARE(boxes.first().title, sTitle);
    }

    void copyToClipboardPutsThePicture()
    {
        frmMain* w = NewWindow();
        Slice s(*w);
        RunCommand(*w, QStringLiteral("mnuEditCopyClipboard"));
        // The picture goes on the clipboard as an image, and node a stays the only selected node.
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());
        QCOMPARE(s.c.SelNodes().Count(), 1);
        QVERIFY(s.a->IsSelected());
    }
};

QM_TEST_MAIN(TestEditCommands)
#include "test_editcommands.moc"
