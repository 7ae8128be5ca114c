#include "CanvasModel.h"
#include "CanvasNode.h"
#include "CanvasView.h"
#include "MainWindowTestKit.h"
#include "NodeCollection.h"
#include "fileservices.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QUndoStack>

namespace {
// A shown, active window with the keyboard in the canvas.
frmMain* ActiveWindow()
{
    frmMain* w = NewActiveWindow();
    if (w)
        w->AddFlow1View(0)->setFocus();
    return w;
}

QStringList MessageTexts()
{
    QStringList texts;
    for (const FakeUi::Prompt& p : TestUi().promptsOf(QStringLiteral("MsgBox")))
        texts << p.text;
    return texts;
}
}

class TestShortcuts : public MainWindowTest {
    Q_OBJECT

private slots:
    void init()
    {
        MainWindowTest::init();
        TestUi().printers = QStringList{QStringLiteral("Office")};
    }

    // Each shortcut runs its command without any menu being opened.
    void shortcutTable_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("kind"); // the first prompt the command shows
        QTest::addColumn<QString>("shows");
        QTest::newRow("Ctrl+O open") << QKeySequence(QStringLiteral("Ctrl+O")) << "Open" << "*.";
        QTest::newRow("Ctrl+S save") << QKeySequence(QStringLiteral("Ctrl+S")) << "Save" << "*.";
        QTest::newRow("F1 help") << QKeySequence(QStringLiteral("F1")) << "OpenFile" << "/help.pdf";
    }

    void shortcutTable()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, kind);
        QFETCH(QString, shows);
        frmMain* w = ActiveWindow();
        QVERIFY(w);
        QTest::keySequence(w->AddFlow1View(0), keys);
        QVERIFY(!TestUi().prompts.isEmpty());
        QCOMPARE(TestUi().prompts.first().kind, kind);
        const FakeUi::Prompt& p = TestUi().prompts.first();
        QVERIFY2((p.text + p.extra).contains(shows), qPrintable(p.text + p.extra));
    }

    // Ctrl+P prints the current slice at once (the printing itself is a double here).
    void ctrlPPrintsTheCurrentSlice()
    {
        const FileServices original = FileServices::get();
        QStringList printed;
        FileServices::get().Print = [&](frmMain& w, CanvasModel& canvas) {
            printed << (&canvas == w.CurrentCanvas() ? QStringLiteral("current") : QStringLiteral("other"));
        };
        frmMain* w = ActiveWindow();
        QVERIFY(w);
        QTest::keySequence(w->AddFlow1View(0), QKeySequence(QStringLiteral("Ctrl+P")));
        FileServices::get() = original;
        QCOMPARE(printed, QStringList{QStringLiteral("current")});
        QCOMPARE(MessageTexts(), QStringList());
    }

    void ctrlNMakesANewWindow()
    {
        frmMain* w = ActiveWindow();
        QVERIFY(w);
        QTest::keySequence(w->AddFlow1View(0), QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(frmMain::Windows().size(), 2);
    }

    // Undo and select all with the keyboard in the canvas act on the canvas.
    void ctrlZAndCtrlAReachTheCanvas()
    {
        frmMain* w = ActiveWindow();
        QVERIFY(w);
        CanvasModel* canvas = w->CurrentCanvas();
        const int before = canvas->Nodes().Count();
        canvas->Nodes().Add(10, 10, 60, 30);
        canvas->Nodes().Add(100, 10, 60, 30);
        QWidget* target = w->AddFlow1View(0);
        QTest::keySequence(target, QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(canvas->Nodes().Count(), before + 1);
        QTest::keySequence(target, QKeySequence(QStringLiteral("Ctrl+A")));
        QVERIFY(canvas->Nodes().at(canvas->Nodes().Count() - 1)->IsSelected());
        QCOMPARE(MessageTexts(), QStringList());
    }

    // With the keyboard in a text field of the window, the editing keys edit the field and leave
    // the canvas alone: its nodes, their selection, its undo history and its scrolling stay, and
    // no question about deleting comes.
    void editingKeysActOnTheFocusedField_data()
    {
        QTest::addColumn<QString>("combo");  // the editable combo whose field has the keyboard
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");   // the field's text before the key
        QTest::addColumn<int>("cursor");     // the cursor's place before the key; -1: all selected
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<int>("cursorAfter"); // -1: all selected
        QTest::addColumn<QString>("clipboardAfter");
        for (const char* combo : {"cboFont", "cboFontSize"}) {
            const QString c = QString::fromLatin1(combo);
            QTest::addRow("%s, Ctrl+A", combo) << c << "Ctrl+A" << "12" << 1 << "" << "12" << -1 << "";
            QTest::addRow("%s, Delete", combo) << c << "Delete" << "12" << 0 << "" << "2" << 0 << "";
            QTest::addRow("%s, Left", combo) << c << "Left" << "12" << 2 << "" << "12" << 1 << "";
            QTest::addRow("%s, Right", combo) << c << "Right" << "12" << 0 << "" << "12" << 1 << "";
            QTest::addRow("%s, Ctrl+C", combo) << c << "Ctrl+C" << "12" << -1 << "" << "12" << -1 << "12";
            QTest::addRow("%s, Ctrl+X", combo) << c << "Ctrl+X" << "12" << -1 << "" << "" << 0 << "12";
            QTest::addRow("%s, Ctrl+V", combo) << c << "Ctrl+V" << "" << 0 << "14" << "14" << 2 << "14";
            // The field's own undo: what was typed last goes (a sign no entry begins with, so
            // that the field completes nothing).
            QTest::addRow("%s, Ctrl+Z", combo) << c << "%, Ctrl+Z" << "12" << 2 << "" << "12" << 2 << "";
        }
    }

    void editingKeysActOnTheFocusedField()
    {
        QFETCH(QString, combo);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, clipboard);
        QFETCH(QString, textAfter);
        QFETCH(int, cursorAfter);
        QFETCH(QString, clipboardAfter);
        frmMain* w = ActiveWindow();
        QVERIFY(w);
        CanvasModel* canvas = w->CurrentCanvas();
        CanvasView* view = w->AddFlow1View(0);
        // A slice larger than the view, so that an arrow reaching the canvas would scroll it.
        canvas->Nodes().Add(10, 10, 600, 300)->setIsSelected(true);
        canvas->Nodes().Add(900, 10, 600, 300);
        canvas->Nodes().Add(90000, 90000, 600, 300);
        auto drawing = [canvas] {
            QStringList items;
            for (const CanvasNode* node : canvas->Nodes().items())
                items << QStringLiteral("%1,%2 %3 %4")
                             .arg(node->Left())
                             .arg(node->Top())
                             .arg(node->Font().Size)
                             .arg(node->IsSelected());
            return items;
        };
        const QStringList before = drawing();
        const int steps = canvas->undoStack()->index();
        const QPoint scrolled(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());

        auto* box = w->findChild<QComboBox*>(combo);
        QVERIFY(box && box->lineEdit());
        QLineEdit* field = box->lineEdit();
        // The combo takes the keyboard for its field, as a click on the field gives it.
        field->setFocus();
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused == box || focused == field);
        field->setText(text);
        if (cursor < 0)
            field->selectAll();
        else
            field->setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(clipboard);

        for (const QString& key : keys.split(QStringLiteral(", ")))
            QTest::keySequence(focused, QKeySequence(key));

        QCOMPARE(field->text(), textAfter);
        if (cursorAfter < 0) {
            QCOMPARE(field->selectedText(), textAfter);
        } else {
            QVERIFY(!field->hasSelectedText());
            QCOMPARE(field->cursorPosition(), cursorAfter);
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
        QCOMPARE(drawing(), before);
        QCOMPARE(canvas->undoStack()->index(), steps);
        QCOMPARE(QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()), scrolled);
        QCOMPARE(QApplication::focusWidget(), focused);
        QCOMPARE(MessageTexts(), QStringList());
    }

    // Cut, copy and paste with the keyboard in the canvas act on its selected node.
    void clipboardKeysReachTheCanvas_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("added"); // nodes, against the start
        QTest::newRow("Ctrl+C, Ctrl+V") << QStringList{"Ctrl+C", "Ctrl+V"} << 1;
        QTest::newRow("Ctrl+X") << QStringList{"Ctrl+X"} << -1;
        QTest::newRow("Ctrl+X, Ctrl+V") << QStringList{"Ctrl+X", "Ctrl+V"} << 0;
    }

    void clipboardKeysReachTheCanvas()
    {
        QFETCH(QStringList, keys);
        QFETCH(int, added);
        frmMain* w = ActiveWindow();
        QVERIFY(w);
        CanvasModel* canvas = w->CurrentCanvas();
        const int before = canvas->Nodes().Count();
        canvas->Nodes().Add(10, 10, 600, 300)->setIsSelected(true);
        for (const QString& key : keys)
            QTest::keySequence(w->AddFlow1View(0), QKeySequence(key));
        QCOMPARE(canvas->Nodes().Count(), before + 1 + added);
        QCOMPARE(MessageTexts(), QStringList());
    }

    // Cut, copy and paste in the font combo's text field act on its text.
    void clipboardKeysActOnTheFontField()
    {
        frmMain* w = ActiveWindow();
        QVERIFY(w);
        QLineEdit* field = w->cboFont->lineEdit();
        field->setFocus();
        field->setText(QStringLiteral("Serif"));
        field->selectAll();
        QTest::keySequence(field, QKeySequence(QStringLiteral("Ctrl+C")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Serif"));
        QTest::keySequence(field, QKeySequence(QStringLiteral("Ctrl+X")));
        QCOMPARE(field->text(), QString());
        QTest::keySequence(field, QKeySequence(QStringLiteral("Ctrl+V")));
        QCOMPARE(field->text(), QStringLiteral("Serif"));
        QCOMPARE(MessageTexts(), QStringList());
    }
};

QM_TEST_MAIN(TestShortcuts)
#include "test_shortcuts.moc"
