// Saving a slice as a template in one main window and applying it from another window's bar.
#include "../mainwindow/MainWindowTestKit.h"
#include "CanvasModel.h"
#include "TemplateTestKit.h"
#include "files.h"
#include "templatesbar.h"

#include <QAction>
#include <QListWidget>
#include <QToolBox>

namespace {
// A distinct background colour for the source slice, checked again on the slice built from the
// template in the second window.
constexpr OleColor Background = 0x00123456;

// Looks through every bar of the tool box, skipping indexes where RadBar gives no list, and
// returns the first item whose Key data equals path exactly. It returns null when nothing matches,
// so QTRY_VERIFY can poll it until the other window's bar lists the file.
QListWidgetItem* Listed(const QToolBox& RB, const QString& path)
{
    for (int b = 0; b < RB.count(); ++b)
        if (QListWidget* bar = RadBar(RB, b))
            for (int i = 0; i < bar->count(); ++i)
                if (bar->item(i)->data(TemplatesBarRole::Key).toString() == path)
                    return bar->item(i);
    return nullptr;
}
}

class TestSaveAsTemplateWindow : public QObject {
    Q_OBJECT

private slots:
    // Settings are loaded once before any test.
    void initTestCase() { LoadApplicationSettings(); }
    // Every window is deleted after each test or data row, so "every window" in the next row means
    // only that row's two windows.
    void cleanup() { DeleteAllWindows(); }

    // View > Show Template Prompt: unticking asks the question once more with its remember box
    // ticked, and the mark then says whether it will still be asked; ticking forgets the answer.
    void viewMenuSwitch_data()
    {
        // before is the stored value written before the windows open, where "missing" stores none.
        // button and tick are the prompt's answer and its remember box. markAfter is the expected
        // check mark, and storedAfter is what kit::Stored reads back afterwards.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("markAfter");
        QTest::addColumn<int>("storedAfter");
        QTest::newRow("off, answer remembered") << "missing" << "Update" << true << false << 1;
        QTest::newRow("off, cancelled") << "missing" << "Cancel" << true << true << -1;
        QTest::newRow("off, answered once") << "missing" << "New" << false << true << -1;
        // With "2" stored the item starts unchecked. The empty button says no prompt is expected
        // when it is ticked back on.
        QTest::newRow("on forgets the answer") << "2" << "" << false << true << -1;
    }
    void viewMenuSwitch()
    {
        QFETCH(QString, before);
        QFETCH(QString, button);
        QFETCH(bool, tick);
        QFETCH(bool, markAfter);
        QFETCH(int, storedAfter);
        kit::Store(before);
        frmMain* w = NewWindow();
        frmMain* other = NewWindow();
        QAction* item = w->MenuItem(QStringLiteral("mnuViewRBPrompt"));
        // The item starts checked exactly when no answer is stored.
        QCOMPARE(item->isChecked(), before == QLatin1String("missing"));
        // The answer is armed before the trigger so the modal prompt the action raises is answered
        // with button and the remember box.
        kit::Answer answer(button, tick);
        item->trigger();
        // A prompt must run only in rows that give a button.
        QCOMPARE(answer.driver.ran(), !button.isEmpty());
        // The mark follows at once, in every window.
        for (frmMain* each : {w, other}) {
            QCOMPARE(each->MenuItem(QStringLiteral("mnuViewRBPrompt"))->isChecked(), markAfter);
            QCOMPARE(each->MenuChecked(QStringLiteral("mnuViewRBPrompt")), markAfter);
        }
        QCOMPARE(kit::Stored(), storedAfter);
    }

    // The question answered from a template click: with "Don't Show me again" View > Show
    // Template Prompt goes off at once in every window; answered once, it stays on.
    void templateClickAnswersTheQuestion_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::newRow("answered for good") << true;
        QTest::newRow("answered once") << false;
    }

    void templateClickAnswersTheQuestion()
    {
        QFETCH(bool, tick);
        kit::Store(QStringLiteral("missing"));
        frmMain* first = NewWindow();
        frmMain* second = NewWindow();
        // The first window's current bar fills after the window opens, so the test waits up to
        // PatienceMs for items.
        QListWidget* bar = RadBar(*first->RB, first->RB->currentIndex());
        QVERIFY(bar);
        QTRY_VERIFY_WITH_TIMEOUT(bar->count() > 0, PatienceMs);
        QListWidgetItem* item = nullptr;
        // The test takes the first item whose key ends in "." plus the template extension, so the
        // click lands on a template file.
        for (int i = 0; i < bar->count() && !item; ++i)
            if (bar->item(i)->data(TemplatesBarRole::Key).toString().endsWith(QLatin1Char('.') + sTemplateExt))
                item = bar->item(i);
        QVERIFY(item);
        // The MsgBox count taken here is compared at the end to show the click adds no MsgBox
        // prompt.
        const qsizetype boxes = TestUi().promptsOf(QStringLiteral("MsgBox")).size();
        kit::Answer answer(QStringLiteral("Update"), tick);
        first->RB_ItemClick(item);
        QVERIFY(answer.driver.ran());
        // A ticked remember box keeps answer 1; answered once, nothing stays stored (-1).
        QCOMPARE(kit::Stored(), tick ? 1 : -1);
        for (frmMain* each : {first, second}) {
            QCOMPARE(each->MenuItem(QStringLiteral("mnuViewRBPrompt"))->isChecked(), !tick);
            QCOMPARE(each->MenuChecked(QStringLiteral("mnuViewRBPrompt")), !tick);
        }
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), boxes);
    }

    void savedInOneWindowAppliedInAnother()
    {
        // The temporary application folder holds the Templates folder that both windows list. The
        // registry is cleared so no earlier answer or setting carries over.
        TempAppFolder app;
        ClearRegistry();
        frmMain* first = NewWindow();
        frmMain* second = NewWindow();
        CanvasModel& source = *first->CurrentCanvas();
        source.setBackColor(Background);
        for (const char* text : {"one", "two", "three"})
            kit::Node(source, QString::fromLatin1(text), 600, 600);
        // The tab caption becomes the template's file name, "Saved Plan." plus the template
        // extension.
        first->SSTab().setCaption(QStringLiteral("Saved Plan"));

        // The driver presses cmdOK in the dialog that Save As Template opens. ran and !timedOut
        // prove the dialog appeared and was closed.
        ModalDriver save([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); });
        first->MenuItem(QStringLiteral("mnuFileSaveAsTemplate"))->trigger();
        QVERIFY(save.ran());
        QVERIFY(!save.timedOut());
        const QString path = app.path(QStringLiteral("Templates/Saved Plan.") + sTemplateExt);
        QVERIFY(FileExists(path));

        // The file is written through the first window, so the test polls until the second
        // window's bar lists it.
        QTRY_VERIFY_WITH_TIMEOUT(Listed(*second->RB, path), PatienceMs);
        QListWidgetItem* item = Listed(*second->RB, path);
        // An empty Tag is how the bar lists a template database, as opposed to a flat template.
        QCOMPARE(item->data(TemplatesBarRole::Tag).toString(), QString());

        // With "2" stored the click asks no question. Dirty is cleared so the check below shows
        // that applying the template sets it.
        kit::Store(QStringLiteral("2"));
        second->clsSettings().Dirty = false;
        // This queues the text for the input prompt that the click raises.
        TestUi().inputAnswers << QStringLiteral("From the template");
        second->RB_ItemClick(item);
        // Applying the template adds a second tab and selects it.
        QCOMPARE(second->SSTab().TabCount(), 2);
        QCOMPARE(second->SSTab().TheTab(), 1);
        CanvasModel& target = *second->CurrentCanvas();
        // The three node texts are compared in alphabetical order, with no diagram markers carried
        // over.
        QCOMPARE(kit::VisibleTexts(target), (QStringList{"one", "three", "two"}));
        QCOMPARE(target.BackColor(), Background);
        QVERIFY(kit::DiagramMarkers(target).isEmpty());
        QVERIFY(second->clsSettings().Dirty);
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 0);
    }
};

QM_TEST_MAIN(TestSaveAsTemplateWindow)
#include "test_saveastemplate_window.moc"
