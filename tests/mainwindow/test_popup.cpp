// The timeline node popup's commands: hiding the date node it was opened on (one undo step, the
// timeline laid out again), a node that went meanwhile, a disabled item, showing the hidden
// months again, the timeline settings through the dispatcher, and keys it does not know.
#include "CanvasModel.h"
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "arrange.h"
#include "../timeline/TimelineTestKit.h"

#include <QDialog>

namespace {
// A slice whose timeline shows three months, each with a dated node, and a node the filter hid.
struct Fixture {
    CanvasModel& c;
    QList<CanvasNode*> months;
    CanvasNode* filtered;
    explicit Fixture(frmMain& w) : c(*w.CurrentCanvas())
    {
        kit::Template(c, 1500, 400, QStringLiteral("2"));
        int x = 1000;
        for (const char* day : {"05 March 2004", "10 May 2004", "20 July 2004"}) {
            kit::Date(c, kit::Node(c, QStringLiteral("Task"), x, 4000), QString::fromLatin1(day));
            x += 2000;
        }
        for (const char* month : {"March 2004", "May 2004", "July 2004"})
            months << kit::At(c, QString::fromLatin1(month));
        filtered = kit::Node(c, QStringLiteral("Filtered - out"), 300, 9000);
        filtered->setHidden(true);
        UpdateTimeLineNodes(c, true);
        w.SSTab_Click();
        c.ClearUndo();
        w.clsSettings().Dirty = false;
    }
};

int Item(frmMain& w, const QString& key) { return w.SMXP.MenuItems.Key2ID(key); }

// Opens the popup on the node and chooses the item, as a right click and a choice do.
void Choose(frmMain& w, CanvasNode* node, const QString& key)
{
    w.oDateNode = w.CurrentCanvas()->sharedNode(node);
    w.SMXP.Click(Item(w, key));
}
}

class TestPopup : public MainWindowTest {
    Q_OBJECT

private slots:

    // Hide takes the node out of the timeline, which is laid out again without it, as one step;
    // the popup lets go of the node.
    void hide()
    {
        frmMain* w = NewWindow();
        Fixture f(*w);
        const QRectF may = f.months[1]->bounds();
        Choose(*w, f.months[0], QStringLiteral("mnuTemplateNodeHide"));
        QVERIFY(TestUi().prompts.isEmpty());
        QVERIFY(f.months[0]->Hidden());
        QVERIFY(w->oDateNode.expired());
        QVERIFY(f.months[1]->bounds() != may);
        QVERIFY(w->MenuChecked(QStringLiteral("mnuViewTimeline")));
        QCOMPARE(f.c.undoStack()->count(), 1);
        f.c.Undo();
        QVERIFY(!f.months[0]->Hidden());
        QCOMPARE(f.months[1]->bounds(), may);
    }

    // Hide takes the timeline links of the month's days with it, whatever the slice's arrangement
    // (a link left shown would point at the place the month no longer takes), in the same undo
    // step; UnHide shows them again. The other month's link stays.
    void hideTakesTheMonthsLinks_data()
    {
        QTest::addColumn<QString>("align");
        QTest::newRow("no arrangement stored") << QString();
        QTest::newRow("left column") << "0";
        QTest::newRow("bottom row") << "3";
    }

    void hideTakesTheMonthsLinks()
    {
        QFETCH(QString, align);
        frmMain* w = NewWindow();
        CanvasModel& c = *w->CurrentCanvas();
        kit::Template(c, 3100, 600);
        if (!align.isEmpty())
            SetTag(c, Timeline::TmAlign, align);
        CanvasLink* marchLink = kit::Date(c, kit::Node(c, QStringLiteral("A"), 1500, 1000), QStringLiteral("05 March 2004"));
        CanvasLink* aprilLink = kit::Date(c, kit::Node(c, QStringLiteral("B"), 5000, 6000), QStringLiteral("20 April 2004"));
        // Laid out as the layout commands do, which read a missing arrangement as 0 and store none.
        UpdateTimeLineNodes(c, false);
        ArrangeTimeLineNodes(c, align.toInt());
        w->SSTab_Click();
        c.ClearUndo();
        CanvasNode* march = kit::At(c, QStringLiteral("March 2004"));

        Choose(*w, march, QStringLiteral("mnuTemplateNodeHide"));
        QVERIFY(march->Hidden());
        QVERIFY(marchLink->Hidden());
        QVERIFY(!aprilLink->Hidden());
        QCOMPARE(c.undoStack()->count(), 1);
        c.Undo();
        QVERIFY(!march->Hidden());
        QVERIFY(!marchLink->Hidden());

        Choose(*w, march, QStringLiteral("mnuTemplateNodeHide"));
        Choose(*w, kit::At(c, QStringLiteral("April 2004")), QStringLiteral("mnuTemplateNodeUnHide"));
        QVERIFY(TestUi().prompts.isEmpty());
        QVERIFY(!march->Hidden());
        QVERIFY(!marchLink->Hidden());
        QVERIFY(!aprilLink->Hidden());
    }

    // Nothing happens when the node has gone since the popup opened, or the item was disabled.
    void hideDoesNothing_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("node deleted") << true << false;
        QTest::newRow("item disabled") << false << true;
    }

    void hideDoesNothing()
    {
        QFETCH(bool, removed);
        QFETCH(bool, disabled);
        frmMain* w = NewWindow();
        Fixture f(*w);
        CanvasNode* march = f.months[0];
        w->oDateNode = f.c.sharedNode(march);
        if (removed)
            f.c.removeItems({march}, {});
        w->SMXP.MenuItems.setEnabled(Item(*w, QStringLiteral("mnuTemplateNodeHide")), !disabled);
        const int steps = f.c.undoStack()->count();
        w->SMXP_Click(Item(*w, QStringLiteral("mnuTemplateNodeHide")));
        QVERIFY(TestUi().prompts.isEmpty());
        QCOMPARE(f.c.undoStack()->count(), steps);
        if (!removed)
            QVERIFY(!march->Hidden());
    }

    // UnHide after two Hides shows both months again, and only months.
    void unhideAfterTwo()
    {
        frmMain* w = NewWindow();
        Fixture f(*w);
        Choose(*w, f.months[0], QStringLiteral("mnuTemplateNodeHide"));
        Choose(*w, f.months[2], QStringLiteral("mnuTemplateNodeHide"));
        QVERIFY(f.months[0]->Hidden() && f.months[2]->Hidden());
        Choose(*w, f.months[1], QStringLiteral("mnuTemplateNodeUnHide"));
        QVERIFY(TestUi().prompts.isEmpty());
        for (CanvasNode* month : f.months)
            QVERIFY(!month->Hidden());
        QVERIFY(f.filtered->Hidden());
        QVERIFY(!w->oDateNode.expired());
    }

    // "Timeline Settings..." runs the View menu's command: its window, then the arrangement, with
    // the wait cursor around it and the cursor back after.
    void timelineSettings()
    {
        frmMain* w = NewWindow();
        Fixture f(*w);
        f.months[2]->setLeft(30000);
        QString shown;
        ModalDriver driver([&](QWidget* dialog) {
            shown = QString::fromLatin1(dialog->metaObject()->className());
            qobject_cast<QDialog*>(dialog)->reject();
        });
        Choose(*w, f.months[0], QStringLiteral("mnuTemplateNodeOpen"));
        QVERIFY(driver.ran());
        QCOMPARE(shown, QStringLiteral("frmTimelineSetup"));
        QVERIFY(f.months[2]->Left() < 30000);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QVERIFY(!w->oDateNode.expired());
    }

    // A key the popup does not know, and an item that is not there.
    void unknown_data()
    {
        QTest::addColumn<bool>("noItem");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown key") << false << sTitle << "Unknown Key mnuTemplateNodeOther";
        QTest::newRow("no such item") << true << "Error in frmMain: Sub SMXP_Click" << "(Error #9)";
    }

    void unknown()
    {
        QFETCH(bool, noItem);
        QFETCH(QString, title);
        QFETCH(QString, text);
        frmMain* w = NewWindow();
        const int id = noItem ? 999 : w->SMXP.MenuItems.AddItem(QStringLiteral("mnuTemplateNode"),
                                                                QStringLiteral("mnuTemplateNodeOther"),
                                                                SmartMenuXP::Command, QStringLiteral("Other"));
        w->SMXP_Click(id);
        QCOMPARE(TestUi().prompts.size(), 1);
        QCOMPARE(TestUi().prompts.first().title, title.isEmpty() ? sTitle : title);
        QVERIFY2(TestUi().prompts.first().text.contains(text), qPrintable(TestUi().prompts.first().text));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

QM_TEST_MAIN(TestPopup)
#include "test_popup.moc"
