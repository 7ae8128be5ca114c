// The slice list editor: scripted edits of a list of slices, what OK hands back (deleted rows
// first, then the remaining rows in display order), and Cancel or the close box leaving the
// caller's list as it was; driven unseen, the editor acts on the row of the current slice.
#include "Clipping.h"
#include "FakeUi.h"
#include "ModalDriver.h"
#include "TestMain.h"
#include "frmLayers.h"
#include "vocabulary.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// Slices named by the letters of names, keyed "K" + letter, in tab order.
QList<cSlice> Slices(const QString& names)
{
    // Each letter becomes one slice whose name is that letter, whose key is "K" plus the letter
    // and whose iIndex is its position, so "ABC" gives A/KA/0, B/KB/1 and C/KC/2; the expected
    // strings below rely on this.
    QList<cSlice> rows;
    for (int i = 0; i < names.size(); ++i) {
        cSlice row;
        row.SliceName = names.mid(i, 1);
        row.Key = QStringLiteral("K") + names[i];
        row.iIndex = short(i);
        rows.append(row);
    }
    return rows;
}

// "-key" for a deleted entry; "name@index" for a remaining one, then ":key", or "+" when it is new.
QString Describe(const QList<cSlice>& rows)
{
    // Deleted rows print '-' followed by SliceName, so expectations such as "-KB" mean a deletion
    // comes back carrying the key in SliceName, and a bare "-" means a deleted new row comes back
    // with an empty one. Remaining rows read like "B@1:KB" (name B at index 1, key KB) or "D@2+"
    // for a new row.
    QStringList out;
    for (const cSlice& r : rows)
        out << (r.bDeleted ? QLatin1Char('-') + r.SliceName
                           : r.SliceName + QLatin1Char('@') + QString::number(r.iIndex)
                                 + (r.bNew ? QStringLiteral("+") : QLatin1Char(':') + r.Key));
    return out.join(QLatin1Char(' '));
}

// Steps separated by ";": "select R" (from 0), "new", "edit", "delete", "up", "down", "ok",
// "cancel", "close", "enter W" (Enter on the widget named W). The answers to the prompts are queued by the test.
void RunScript(frmLayers& dlg, const QString& script)
{
    // SkipEmptyParts drops the empty piece after a trailing ";", and trimmed() removes the space
    // that follows each ";", so "up; ok" yields the steps "up" and "ok".
    for (const QString& step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = step.trimmed().split(QLatin1Char(' '));
        if (w[0] == QLatin1String("select"))
            dlg.lvwLayers->setCurrentRow(w[1].toInt());
        else if (w[0] == QLatin1String("new"))
            dlg.cmdNew->click();
        else if (w[0] == QLatin1String("edit"))
            dlg.cmdEdit->click();
        else if (w[0] == QLatin1String("delete"))
            dlg.cmdDelete->click();
        else if (w[0] == QLatin1String("up"))
            dlg.cmdUp->click();
        else if (w[0] == QLatin1String("down"))
            dlg.cmdDown->click();
        else if (w[0] == QLatin1String("ok"))
            dlg.cmdOK->click();
        else if (w[0] == QLatin1String("cancel"))
            dlg.cmdCancel->click();
        else if (w[0] == QLatin1String("close"))
            dlg.close();
        else if (w[0] == QLatin1String("enter")) // Enter with the named widget in focus
            QTest::keyClick(dlg.findChild<QWidget*>(w[1]), Qt::Key_Return);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// Built from sSliceWord, so the expected prompt follows whatever slice word is currently set.
const QString NamePrompt() { return QStringLiteral("Name for ") + sSliceWord + QLatin1Char('.'); }
}

class TestFrmLayers : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test function of the class, not before each row.
    void initTestCase() { LoadSettings(); }
    // Runs before every test function and every data row, so answers queued or prompts recorded by
    // one row never reach the next.
    void init() { TestUi().clear(); }

    void scriptedEdits_data()
    {
        QTest::addColumn<QString>("slices");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("names");   // answers to the name prompts, in order
        QTest::addColumn<QList<int>>("answers");  // answers to the message boxes, in order
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        const QList<int> none;
        const QList<int> yes{MsgBoxResult::Yes};
        // OK with no edits hands back every row in its old place with its key kept and nothing
        // marked new or deleted.
        QTest::newRow("opened unchanged") << "ABC" << 1 << QStringList() << none << "ok" << "A@0:KA B@1:KB C@2:KC";
        QTest::newRow("up on the current row") << "ABC" << 1 << QStringList() << none << "up; ok"
                                               << "B@0:KB A@1:KA C@2:KC";
        // After the first "up", C is still current at row 1, so the second "up" moves it again, to
        // the top.
        QTest::newRow("the moved row stays selected") << "ABC" << 2 << QStringList() << none << "up; up; ok"
                                                      << "C@0:KC A@1:KA B@2:KB";
        QTest::newRow("down twice") << "ABC" << 0 << QStringList() << none << "down; down; ok"
                                    << "B@0:KB C@1:KC A@2:KA";
        QTest::newRow("up on the first row") << "ABC" << 0 << QStringList() << none << "up; ok"
                                             << "A@0:KA B@1:KB C@2:KC";
        QTest::newRow("down on the last row") << "ABC" << 2 << QStringList() << none << "down; ok"
                                              << "A@0:KA B@1:KB C@2:KC";
        // "new" appends D at the end and makes it current, so the following "up" moves D above C,
        // giving D@2 and C@3.
        QTest::newRow("new is appended and selected") << "ABC" << 0 << QStringList{"D"} << none << "new; up; ok"
                                                      << "A@0:KA B@1:KB D@2+ C@3:KC";
        // An empty name works as a cancel: nothing is added, yet the queued answer is still used
        // up, which scriptedEdits checks.
        QTest::newRow("new, cancelled") << "ABC" << 0 << QStringList{""} << none << "new; ok"
                                        << "A@0:KA B@1:KB C@2:KC";
        QTest::newRow("rename") << "ABC" << 1 << QStringList{"Beta, the second"} << none << "edit; ok"
                                << "A@0:KA Beta, the second@1:KB C@2:KC";
        QTest::newRow("rename, cancelled") << "ABC" << 1 << QStringList{""} << none << "edit; ok"
                                           << "A@0:KA B@1:KB C@2:KC";
        // With the Yes answer B is removed and D appended; the deletion is listed first and the
        // remaining rows are renumbered 0 to 2.
        QTest::newRow("delete B, add D") << "ABC" << 1 << QStringList{"D"} << yes << "delete; new; ok"
                                         << "-KB A@0:KA C@1:KC D@2+";
        QTest::newRow("delete answered No") << "ABC" << 1 << QStringList() << QList<int>{MsgBoxResult::No}
                                            << "delete; ok" << "A@0:KA B@1:KB C@2:KC";
        // The new row N is current when "delete" runs, so it is the one confirmed and removed, and
        // it still comes back as a deletion, printed "-".
        QTest::newRow("a new row deleted again") << "AB" << 0 << QStringList{"N"} << yes << "new; delete; ok"
                                                 << "- A@0:KA B@1:KB";
        QTest::newRow("names may repeat") << "AB" << 0 << QStringList{"A"} << none << "new; ok" << "A@0:KA B@1:KB A@2+";
        // No answer is queued, and scriptedEdits checks that both queues are empty afterwards.
        QTest::newRow("the only slice stays") << "A" << 0 << QStringList() << none << "delete; ok" << "A@0:KA";
        // All three queued answers (the names X and D and the Yes) are used up, yet Cancel leaves
        // the caller's list exactly as it was.
        QTest::newRow("cancel after edits") << "ABC" << 1 << QStringList{"X", "D"} << yes
                                            << "edit; up; delete; new; cancel" << "A@0:KA B@1:KB C@2:KC";
        // Enter presses the button that has the focus, else OK.
        QTest::newRow("Enter on Cancel") << "ABC" << 1 << QStringList{"X"} << none << "edit; enter cmdCancel"
                                         << "A@0:KA B@1:KB C@2:KC";
        // Enter on the focused Up button presses Up rather than OK; the later "ok" then hands back
        // the move.
        QTest::newRow("Enter on Up") << "ABC" << 1 << QStringList() << none << "enter cmdUp; ok"
                                     << "B@0:KB A@1:KA C@2:KC";
        // The list is not a button, so Enter presses OK there, which both closes the dialog and
        // hands back the earlier move.
        QTest::newRow("Enter in the list") << "ABC" << 1 << QStringList() << none << "up; enter lvwLayers"
                                           << "B@0:KB A@1:KA C@2:KC";
        QTest::newRow("close box after edits") << "ABC" << 1 << QStringList{"X"} << none << "edit; down; close"
                                               << "A@0:KA B@1:KB C@2:KC";
    }
    // The dialog is shown without exec, so RunScript runs at once; every script must end by
    // closing the dialog, which the visibility check enforces.
    void scriptedEdits()
    {
        QFETCH(QString, slices);
        QFETCH(int, current);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, answers);
        QFETCH(QString, script);
        QFETCH(QString, expected);
        // Answers are queued before the dialog opens because the prompts take them in order while
        // the script runs.
        for (const QString& n : names)
            TestUi().inputAnswers.enqueue(n);
        for (int a : answers)
            TestUi().msgBoxAnswers.enqueue(a);
        QList<cSlice> rows = Slices(slices);
        frmLayers dlg;
        // The dialog works on the caller's list through this pointer; Describe(rows) reads that
        // same list once the dialog has closed.
        dlg.cLayers = &rows;
        dlg.iSelectedItem = short(current);
        dlg.show();
        // Once shown, the dialog's current row is taken from iSelectedItem.
        QCOMPARE(dlg.lvwLayers->currentRow(), current);
        RunScript(dlg, script);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(Describe(rows), expected);
        // Empty queues prove the script raised exactly as many prompts as answers were queued, no
        // more and no fewer.
        QVERIFY(TestUi().inputAnswers.isEmpty());
        QVERIFY(TestUi().msgBoxAnswers.isEmpty());
    }

    // The prompts as the user sees them: the name prompt under the application title (with the
    // row's name to start from when renaming), the question naming the row, and the refusal.
    void promptTexts()
    {
        // The handlers are called directly on a dialog that is never shown, with Form_Load called
        // by hand to fill the list.
        QList<cSlice> rows = Slices(QStringLiteral("AB"));
        frmLayers dlg;
        dlg.cLayers = &rows;
        dlg.iSelectedItem = 1;
        dlg.Form_Load();
        TestUi().msgBoxAnswers.enqueue(MsgBoxResult::Yes);
        // No name is queued for this prompt or for the rename, and the final RowTexts shows that
        // neither of them changed a row.
        dlg.cmdNew_Click();
        dlg.lvwLayers->setCurrentRow(1);
        dlg.cmdEdit_Click();
        // The first delete removes B after the queued Yes; the second finds A alone and raises
        // only the refusal, with no question.
        dlg.cmdDelete_Click();
        dlg.cmdDelete_Click();
        const QList<FakeUi::Prompt> names = TestUi().promptsOf(QStringLiteral("InputBox"));
        QCOMPARE(names.size(), 2);
        QCOMPARE(names[0].text, NamePrompt());
        QCOMPARE(names[0].title, sTitle);
        // extra holds the text the prompt starts with: empty for a new slice, the row's current
        // name ("B") for a rename.
        QCOMPARE(names[0].extra, QString());
        QCOMPARE(names[1].extra, QStringLiteral("B"));
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].text, QStringLiteral("Are you sure you want to delete 'B'?"));
        QCOMPARE(boxes[0].style, MsgBoxStyle::YesNo);
        QCOMPARE(boxes[1].text, QStringLiteral("Cannot remove ") + sSliceWord + QStringLiteral("\r\n\r\nThere must be at least one ")
                                    + sSliceWord + QStringLiteral(" per ") + sMapWord);
        // The style flags combine by addition, OKOnly plus Critical.
        QCOMPARE(boxes[1].style, MsgBoxStyle::OKOnly + MsgBoxStyle::Critical);
        QCOMPARE(dlg.RowTexts(), QStringList{QStringLiteral("A")});
    }

    // Driven unseen, as the slice commands drive it: the button acts on the current slice's row.
    void drivenUnseen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new, second current") << "new" << 1 << "D" << "A@0:KA B@1:KB C@2:KC D@3+";
        QTest::newRow("new, no name") << "new" << 1 << "" << "A@0:KA B@1:KB C@2:KC";
        QTest::newRow("rename the current") << "edit" << 2 << "Gamma" << "A@0:KA B@1:KB Gamma@2:KC";
        QTest::newRow("delete the current") << "delete" << 0 << "" << "-KA B@0:KB C@1:KC";
        // A current row past the end of the list leaves the rows untouched even though the name
        // "Gamma" is queued.
        QTest::newRow("current past the list") << "edit" << 7 << "Gamma" << "A@0:KA B@1:KB C@2:KC";
    }
    void drivenUnseen()
    {
        QFETCH(QString, button);
        QFETCH(int, current);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Both answers are queued for every row whether or not they are used; this test does not
        // check the queues, and init clears what is left over.
        TestUi().inputAnswers.enqueue(name);
        TestUi().msgBoxAnswers.enqueue(MsgBoxResult::Yes);
        QList<cSlice> rows = Slices(QStringLiteral("ABC"));
        frmLayers dlg;
        dlg.cLayers = &rows;
        dlg.iSelectedItem = short(current);
        // Form_Load is called by hand because the dialog is never shown; cmdOK_Click is what
        // writes the result back into rows.
        dlg.Form_Load();
        if (button == QLatin1String("new"))
            dlg.cmdNew_Click();
        else if (button == QLatin1String("edit"))
            dlg.cmdEdit_Click();
        else
            dlg.cmdDelete_Click();
        dlg.cmdOK_Click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(Describe(rows), expected);
    }

    // Shown modally: Escape is Cancel; the window's captions fit and the keys reach every button.
    void shownModally()
    {
        QList<cSlice> rows = Slices(QStringLiteral("ABC"));
        frmLayers dlg;
        dlg.cLayers = &rows;
        dlg.iSelectedItem = 1;
        QStringList clipped;
        QList<QWidget*> focusChain;
        ModalDriver driver([&](QWidget* w) {
            auto* shown = qobject_cast<frmLayers*>(w);
            clipped = ClippedCaptions(shown);
            QWidget* at = shown->lvwLayers;
            // Eight tab stops: the list followed by the seven buttons of expectedChain.
            for (int i = 0; i < 8; ++i) {
                focusChain << at;
                at = at->nextInFocusChain();
                // The focus chain also holds widgets that take no Tab focus, and those are skipped
                // so that only the Tab stops are counted.
                while (!(at->focusPolicy() & Qt::TabFocus))
                    at = at->nextInFocusChain();
            }
            shown->grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/frmLayers.png"));
            // The Up move made before Escape must be thrown away, which the final Describe shows
            // by the original order.
            shown->cmdUp->click();
            QTest::keyClick(shown->lvwLayers, Qt::Key_Escape);
        });
        // exec returns only after Escape has rejected the dialog inside the driver's callback.
        QCOMPARE(dlg.exec(), int(QDialog::Rejected));
        QVERIFY(driver.ran());
        QVERIFY(!driver.timedOut());
        QCOMPARE(clipped, QStringList());
        const QList<QWidget*> expectedChain{dlg.lvwLayers, dlg.cmdNew,  dlg.cmdEdit,  dlg.cmdDelete,
                                            dlg.cmdUp,     dlg.cmdDown, dlg.cmdOK,    dlg.cmdCancel};
        QCOMPARE(focusChain, expectedChain);
        QCOMPARE(Describe(rows), QStringLiteral("A@0:KA B@1:KB C@2:KC"));
    }
};

QM_TEST_MAIN(TestFrmLayers)
#include "test_frmLayers.moc"
