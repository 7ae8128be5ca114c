// The templates bar's question: when it is asked, what each answer gives, and what the registry
// value RB_Bar remembers.
#include "TemplateTestKit.h"
#include "TestMain.h"
#include "clsRB.h"
#include "frmRB.h"
#include "vocabulary.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {
using kit::Store;
using kit::Stored;

using kit::Answer;
}

// Each private slot runs as one test; answers runs once per row of answers_data, and initTestCase
// runs once before the first test.
class TestClsRB : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { kit::TemplateWords(); }

    void answers_data()
    {
        // before is handed to Store ahead of the run, button names what Answer presses ("" when no
        // window should appear, "close" for the close box), tick is chkRemember's state, asked
        // says whether the window is due, choice is what DisplayPrompt and Choice return, and
        // after is what Stored reads back.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("after");
        // Ticked box: New returns 2 and 2 is stored, so the next clsRB returns 2 without asking,
        // as the "remembered New" row shows.
        QTest::newRow("missing, New remembered") << "missing" << "New" << true << true << 2 << 2;
        QTest::newRow("missing, Update remembered") << "missing" << "Update" << true << true << 1 << 1;
        // Unticked box: 2 is returned for this run only and Stored reads -1 afterwards, the same
        // value ResetPrompt leaves.
        QTest::newRow("missing, New once") << "missing" << "New" << false << true << 2 << -1;
        QTest::newRow("-1, Update once") << "-1" << "Update" << false << true << 1 << -1;
        // Cancel and the close box both return 0 and store nothing, even with the box ticked.
        QTest::newRow("Cancel never stores") << "missing" << "Cancel" << true << true << 0 << -1;
        QTest::newRow("close box never stores") << "missing" << "close" << true << true << 0 << -1;
        // A stored value that is not a number still counts as unanswered: the window shows, and a
        // ticked Update replaces it with 1.
        QTest::newRow("another type asks") << "text" << "Update" << true << true << 1 << 1;
        QTest::newRow("remembered Update") << "1" << "" << false << false << 1 << 1;
        QTest::newRow("remembered New") << "2" << "" << false << false << 2 << 2;
        // A stored 0 is returned without a window, although 0 is what Cancel returns.
        QTest::newRow("stored 0 is taken as it is") << "0" << "" << false << false << 0 << 0;
    }

    void answers()
    {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QFETCH(bool, tick);
        QFETCH(bool, asked);
        QFETCH(int, choice);
        QFETCH(int, after);
        // Store runs before any clsRB exists, and the throwaway clsRB checks the stored value
        // before the window can change it.
        Store(before);
        QCOMPARE(clsRB().GetDisplayPrompt(), asked);
        // The Answer is armed before DisplayPrompt because the window is modal and DisplayPrompt
        // waits on it; driver.ran afterwards tells whether a window appeared at all.
        Answer answer(button, tick);
        clsRB rb;
        QCOMPARE(rb.DisplayPrompt(), choice);
        // Choice must agree with DisplayPrompt's return, so the result stays on the object.
        QCOMPARE(rb.Choice(), choice);
        QCOMPARE(answer.driver.ran(), asked);
        QVERIFY(!answer.driver.timedOut());
        QCOMPARE(Stored(), after);
    }

    // The View menu's switch: turning the question off shows it with the box ticked; turning it
    // on forgets the answer.
    void defaultTicksAndReset()
    {
        Store(QStringLiteral("missing"));
        ModalDriver driver([](QWidget* w) {
            QVERIFY(w->findChild<QCheckBox*>(QStringLiteral("chkRemember"))->isChecked());
            w->findChild<QPushButton*>(QStringLiteral("cmdUpdate"))->click();
        });
        // Passing true shows the window with chkRemember already ticked, which the driver asserts
        // before pressing Update; 1 is then returned and stored.
        QCOMPARE(clsRB().DisplayPrompt(true), 1);
        QCOMPARE(Stored(), 1);
        // With 1 stored a fresh clsRB no longer asks; ResetPrompt writes -1, and the question is
        // due again.
        QVERIFY(!clsRB().GetDisplayPrompt());
        clsRB().ResetPrompt();
        QCOMPARE(Stored(), -1);
        QVERIFY(clsRB().GetDisplayPrompt());
    }

    void windowShowsTheQuestionWhole()
    {
        frmRB form;
        clsRB rb;
        // Setting 2 first shows that Form_Load clears the choice to 0, the value the close-box row
        // expects from a window shut without a button.
        rb.setChoice(2);
        // cRB is set before Form_Load, which writes the choice through it.
        form.cRB = &rb;
        form.Form_Load();
        QCOMPARE(rb.Choice(), 0);
        QCOMPARE(form.windowTitle(), sTitle);
        QVERIFY(form.Label1->text().startsWith(QLatin1String("Select NEW if you are not sure")));
        QCOMPARE(form.cmdNew->text(), QStringLiteral("&New"));
        QCOMPARE(form.cmdUpdate->text(), QStringLiteral("&Update"));
        QCOMPARE(form.cmdCancel->text(), QStringLiteral("&Cancel"));
        QCOMPARE(form.chkRemember->text(), QStringLiteral("Don't Show me again"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The screenshot lands next to the test binary for inspection and is not compared.
        form.grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/frmRB.png"));
        // Each control must be at least as wide as its size hint so no caption is clipped; a
        // failure prints the control's object name.
        for (QWidget* w : std::initializer_list<QWidget*>{form.cmdNew, form.cmdUpdate, form.cmdCancel, form.chkRemember})
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
        // Label1 must be tall enough for its wrapped text at its present width.
        QVERIFY(form.Label1->height() >= form.Label1->heightForWidth(form.Label1->width()));
        // Tab order runs New then Update, and Cancel then the checkbox.
        QCOMPARE(kit::NextTabStop(form.cmdNew), form.cmdUpdate);
        QCOMPARE(kit::NextTabStop(form.cmdCancel), form.chkRemember);
    }
};

QM_TEST_MAIN(TestClsRB)
#include "test_clsRB.moc"
