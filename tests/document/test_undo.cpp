/*
 * Checks that each BeginAction scope becomes one undo step with a group id in 1001 to 32000: two
 * scopes give two steps, and undoing the last one restores top 100 and width 2 from 200 and 3.
 * Calling End twice must leave no group open.
 */
#include "CanvasChange.h"
#include "CanvasModel.h"
#include "TestMain.h"
#include "undo.h"

class TestUndo : public QObject {
    Q_OBJECT
private slots:
    void beginActionBracketsAreSeparateSteps()
    {
        CanvasModel c;
        CanvasNode* a = nullptr;
        {
            // Creating the node while suspended keeps it off the stack, so only the two actions
            // are counted.
            UndoSuspend quiet(c);
            a = c.Nodes().Add(0, 0, 1000, 500);
        }
        for (int i = 0; i < 2; ++i) {
            auto action = BeginAction(c);
            a->setTop(a->Top() + 100);
            a->setDrawWidth(i + 2);
        }
        QCOMPARE(c.undoStack()->count(), 2);
        for (int i = 0; i < 2; ++i) {
            auto* step = dynamic_cast<const CanvasStep*>(c.undoStack()->command(i));
            QVERIFY(step);
            QVERIFY(step->groupId() >= 1001 && step->groupId() <= 32000);
        }
        c.Undo();
        QCOMPARE(a->Top(), 100.0);
        QCOMPARE(a->DrawWidth(), 2.0);
        auto action = BeginAction(c);
        action.End();
        action.End();
        QVERIFY(!c.undoGroupOpen());
    }
};

QM_TEST_MAIN(TestUndo)
#include "test_undo.moc"
