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

    void ctrlZAndCtrlAReachTheCanvas_data()
    {
        QTest::addColumn<bool>("inFontCombo");
        QTest::newRow("keyboard in the canvas") << false;
        QTest::newRow("keyboard in the font combo") << true;
    }

    // Undo and select all work on the canvas also from the font combo's text field.
    void ctrlZAndCtrlAReachTheCanvas()
    {
        QFETCH(bool, inFontCombo);
        frmMain* w = ActiveWindow();
        QVERIFY(w);
        CanvasModel* canvas = w->CurrentCanvas();
        const int before = canvas->Nodes().Count();
        canvas->Nodes().Add(10, 10, 60, 30);
        canvas->Nodes().Add(100, 10, 60, 30);
        QWidget* target = w->AddFlow1View(0);
        if (inFontCombo) {
            target = w->cboFont->lineEdit();
            target->setFocus();
        }
        QTest::keySequence(target, QKeySequence(QStringLiteral("Ctrl+Z")));
        QCOMPARE(canvas->Nodes().Count(), before + 1);
        QTest::keySequence(target, QKeySequence(QStringLiteral("Ctrl+A")));
        QVERIFY(canvas->Nodes().at(canvas->Nodes().Count() - 1)->IsSelected());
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
