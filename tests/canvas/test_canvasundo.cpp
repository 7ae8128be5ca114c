/*
 * Checks how the canvas records changes for undo. Changes inside a group form one step, groups
 * nest, a group closes when an error unwinds it, and a group can be rolled back. Removed items
 * come back in place, loading and suspended changes add no steps, keys move to returning items,
 * and nodes sized to their text take their size within the step. build makes a three-node chain
 * inside UndoSuspend so each test starts with an empty history, and Actions lists the changes
 * whose step labels eachStepSaysWhatItDid checks. States are compared through kit::Dump snapshots.
 */
#include "AppError.h"
#include "CanvasChange.h"
#include "CanvasModel.h"
#include "CanvasTestKit.h"
#include "FailureHelpers.h"
#include "TestMain.h"
#include "UndoGroup.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <algorithm>
#include <optional>

class TestCanvasUndo : public QObject {
    Q_OBJECT

    // A small canvas: A -> B -> C, and C selected.
    static void build(CanvasModel& c)
    {
        // UndoSuspend keeps the building out of the history. It makes three nodes, 1000 x 500, at
        // x 0, 2000 and 4000 with keys A, B and C, and links A to B and B to C.
        UndoSuspend quiet(c);
        CanvasNode* a = c.Nodes().Add(0, 0, 1000, 500);
        a->setKey("A");
        CanvasNode* b = c.Nodes().Add(2000, 0, 1000, 500);
        b->setKey("B");
        CanvasNode* d = c.Nodes().Add(4000, 0, 1000, 500);
        d->setKey("C");
        a->OutLinks().Add(b)->setText("ab");
        b->OutLinks().Add(d)->setText("bc");
    }

    // Changes a user makes, with the label their step is to have.
    struct Action {
        // The undoText the step must show.
        const char* label;
        // Used as the row name in the test data.
        const char* name;
        // Makes the change; copied holds the bytes from Copy, used by the paste row.
        void (*act)(CanvasModel& c, const QByteArray& copied);
    };
    // Looks A up by key, so it raises if A has gone.
    static CanvasNode* A(CanvasModel& c) { return c.Nodes().Item("A"); }
    static QList<Action> Actions()
    {
        using B = const QByteArray&;
        return {
            {"Add Node", "a new node", [](CanvasModel& c, B) { c.Nodes().Add(0, 0, 10, 10); }},
            {"Add Link", "a new link", [](CanvasModel& c, B) { c.AddLink(A(c), A(c)); }},
            {"Paste", "pasting", [](CanvasModel& c, B copied) { c.Paste(copied); }},
            {"Delete", "deleting the selection", [](CanvasModel& c, B) { c.DeleteSel(); }},
            {"Delete", "removing a node", [](CanvasModel& c, B) { c.Nodes().Remove("B"); }},
            {"Move", "moving a node", [](CanvasModel& c, B) { A(c)->setLeft(300); }},
            {"Move", "moving a node's box", [](CanvasModel& c, B) { A(c)->setBounds(A(c)->bounds().translated(50, 50)); }},
            {"Resize", "resizing a node", [](CanvasModel& c, B) { A(c)->setHeight(900); }},
            {"Resize", "resizing from the top left corner",
             [](CanvasModel& c, B) { A(c)->setBounds(A(c)->bounds().adjusted(-100, -100, 0, 0)); }},
            {"Reshape", "bending a link",
             [](CanvasModel& c, B) { c.linkAt(0)->setPoints({QPointF(1000, 250), QPointF(1500, 900), QPointF(2000, 250)}); }},
            {"Properties", "a colour", [](CanvasModel& c, B) { A(c)->setFillColor(RGB(1, 2, 3)); }},
            {"Properties", "hiding a link", [](CanvasModel& c, B) { c.linkAt(1)->setHidden(true); }},
            {"Drawing Order", "bringing to the front", [](CanvasModel& c, B) { A(c)->setZOrderPos(0); }},
            {"Move", "a group that colours and moves",
             [](CanvasModel& c, B) {
                 // An unlabelled group holding a colour change and then a move is labelled Move.
                 UndoGroup group(c, 7);
                 A(c)->setBorderColor(RGB(1, 1, 1));
                 A(c)->setTop(100);
             }},
            {"Add Node", "a group that moves and adds",
             [](CanvasModel& c, B) {
                 // A move and then an add in one unlabelled group give the label Add Node.
                 UndoGroup group(c, 7);
                 A(c)->setTop(100);
                 c.Nodes().Add(0, 0, 10, 10);
             }},
            {"Align", "a group with a label",
             [](CanvasModel& c, B) {
                 UndoGroup group(c, 7, "Align");
                 A(c)->setTop(100);
             }},
            {"Align", "a labelled group inside one without",
             [](CanvasModel& c, B) {
                 // When the outer group has no label, the inner group's label reaches the step.
                 UndoGroup outer(c, 7);
                 UndoGroup inner(c, 8, "Align");
                 A(c)->setTop(100);
             }},
            {"Outer", "labelled groups, one inside the other",
             [](CanvasModel& c, B) {
                 // When both groups are labelled, the outer label wins.
                 UndoGroup outer(c, 7, "Outer");
                 UndoGroup inner(c, 8, "Inner");
                 A(c)->setTop(100);
             }},
        };
    }

private slots:
    void oneGroupIsOneStep()
    {
        CanvasModel c;
        build(c);
        // A snapshot taken before the group, to compare with after undo.
        const QStringList before = kit::Dump(c);
        {
            UndoGroup group(c, 1234);
            CanvasNode* added = c.Nodes().Add(100, 3000, 800, 800);
            added->setDescription("new");
            c.Nodes().Item("A")->OutLinks().Add(added);
            CanvasNode* b = c.Nodes().Item("B");
            b->setBounds(QRectF(2500, 1500, 1000, 500));
            b->setFillColor(RGB(255, 0, 0));
            c.Nodes().Remove("C");
        }
        const QStringList after = kit::Dump(c);
        // The group closes at the brace and leaves exactly one step for the add, the link, the
        // move, the colour and the removal of C.
        QCOMPARE(c.undoStack()->count(), 1);
        c.Undo();
        QCOMPARE(kit::Dump(c), before);
        QVERIFY(kit::LinksIntact(c));
        // Redo restores the after state exactly, and a second undo gives back the before state
        // again.
        c.Redo();
        QCOMPARE(kit::Dump(c), after);
        c.Undo();
        QCOMPARE(kit::Dump(c), before);
    }

    void groupsNestAndChangesOutsideAreStepsOfTheirOwn()
    {
        CanvasModel c;
        build(c);
        CanvasNode* a = c.Nodes().Item("A");
        // Begin and End calls nest, and only closing the outermost group pushes a step, so the
        // shape, shadow, move and alignment changes form one step.
        c.UndoGroupBegin(1);
        a->setShape(4);
        c.UndoGroupBegin(2);
        a->setShadow(2);
        a->setLeft(500); // the node and its link's ends
        c.UndoGroupEnd();
        a->setAlignment(0);
        c.UndoGroupEnd();
        QCOMPARE(c.undoStack()->count(), 1);
        // Outside any group each change is its own step, so 1 + 2 = 3.
        a->setShape(5);
        a->setTop(700);
        QCOMPARE(c.undoStack()->count(), 3);
        c.Undo();
        // Two undos take back the top and shape 5, leaving the group's shape 4.
        c.Undo();
        QCOMPARE(a->Shape(), 4);
        c.Undo();
        // Undoing the group restores every change in it: the shape returns to 1, left to 0 and
        // alignment to 7. The link's start returns to (1000,250), the middle of A's right edge.
        QCOMPARE(a->Shape(), 1);
        QCOMPARE(a->Left(), 0.0);
        QCOMPARE(a->Alignment(), 7);
        QCOMPARE(c.linkAt(0)->Points().first(), QPointF(1000, 250));
        // An empty group leaves no step; an end without a begin does nothing.
        c.UndoGroupBegin(3);
        c.UndoGroupEnd();
        c.UndoGroupEnd();
        // After three undos the index is 0. It stays 0 because the empty group pushed no step and
        // the extra End was ignored; a pushed step would have made it 1.
        QCOMPARE(c.undoStack()->index(), 0);
    }

    void aGroupClosesWhenAnErrorLeaves()
    {
        CanvasModel c;
        build(c);
        // UndoGroup's destructor runs as the error leaves the lambda, and it closes the group.
        const AppError e = ErrorOf([&] {
            UndoGroup group(c, 7);
            c.Nodes().Item("A")->setFillColor(RGB(0, 0, 255));
            c.Nodes().Item("B")->setKey("A"); // raises
        });
        QCOMPARE(e.Number, ErrNo::DuplicateKey);
        QVERIFY(!c.undoGroupOpen());
        // The colour change made before the error is kept as one step.
        QCOMPARE(c.undoStack()->count(), 1);
        c.Undo();
        // Undo returns A to white, its fill before the group.
        QCOMPARE(c.Nodes().Item("A")->FillColor(), RGB(255, 255, 255));
    }

    // A group rolled back takes back what changed while it was open and nothing else: the step
    // before it, or what its enclosing group changed first, stays; it leaves nothing to redo.
    void aRolledBackGroupTakesBackOnlyItsOwnChanges_data()
    {
        QTest::addColumn<bool>("changes");
        QTest::addColumn<bool>("nested");
        QTest::newRow("before its first change") << false << false;
        QTest::newRow("after changes") << true << false;
        QTest::newRow("inside another group, before its first change") << false << true;
        QTest::newRow("inside another group, after changes") << true << true;
    }
    void aRolledBackGroupTakesBackOnlyItsOwnChanges()
    {
        QFETCH(bool, changes);
        QFETCH(bool, nested);
        CanvasModel c;
        build(c);
        // This step must survive the rollback.
        c.Nodes().Item("A")->setFillColor(RGB(0, 0, 255)); // the user's step
        const QStringList before = kit::Dump(c);
        {
            std::optional<UndoGroup> outer;
            if (nested) {
                // The outer group changes B before the inner group opens, so the rollback must
                // leave that change alone.
                outer.emplace(c, 8);
                c.Nodes().Item("B")->setShape(4);
            }
            // inside is the state the inner group opened on.
            const QStringList inside = kit::Dump(c);
            UndoGroup group(c, 7);
            if (changes) {
                c.Nodes().Add(0, 0, 10, 10);
                c.Nodes().Item("C")->setLeft(9000);
                c.Nodes().Remove("A");
            }
            // Rollback undoes the group's changes and closes only that group; an enclosing group
            // stays open.
            group.Rollback();
            QVERIFY(c.undoGroupOpen() == nested);
            QCOMPARE(kit::Dump(c), inside);
        }
        // Nested, there are two steps: the fill step and the outer group's step. Not nested, only
        // the fill step remains.
        QCOMPARE(c.undoStack()->count(), nested ? 2 : 1);
        // An index equal to the count means nothing is left to redo.
        QCOMPARE(c.undoStack()->index(), c.undoStack()->count());
        if (nested) {
            c.Undo();
            QCOMPARE(kit::Dump(c), before);
        }
        c.Undo();
        QCOMPARE(c.Nodes().Item("A")->FillColor(), RGB(255, 255, 255));
    }

    // A node at AutoSize 3 whose text, font, margins, shape, its turn, border width, picture or
    // picture position change takes the size the installed fit gives when the step closes,
    // measured once with what the step left, inside the step; what the step made or takes back, a node that cannot be selected and changes not
    // recorded keep their boxes. Undo and redo replay the sizes without measuring.
    void aNodeSizedToItsTextTakesItsSizeWithTheStep_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("sized");
        QTest::newRow("text, no group") << "text" << true;
        QTest::newRow("font and margins in nested groups") << "font and margins" << true;
        QTest::newRow("AutoSize set to 3") << "auto size" << true;
        QTest::newRow("shape") << "shape" << true;
        QTest::newRow("border width") << "draw width" << true;
        QTest::newRow("orientation") << "orientation" << true;
        QTest::newRow("picture") << "picture" << true;
        QTest::newRow("picture position") << "picture position" << true;
        QTest::newRow("a colour") << "colour" << false;
        QTest::newRow("AutoSize other than 3") << "auto size 2" << false;
        QTest::newRow("text in a group rolled back") << "rolled back" << false;
        QTest::newRow("text of a node the step made") << "made" << false;
        QTest::newRow("text of a node that cannot be selected") << "unselectable" << false;
        QTest::newRow("text not recorded") << "not recorded" << false;
    }
    void aNodeSizedToItsTextTakesItsSizeWithTheStep()
    {
        QFETCH(QString, change);
        QFETCH(bool, sized);
        // A static, so the captureless lambda can add to it.
        static QStringList measured; // the text each measure saw
        measured.clear();
        // A fake fit: the width is 100 per character plus the x margin, and the height is 300 plus
        // the font size. For "final" with margin 40 and size 30 the box is 540 x 330 at the node's
        // top left.
        const CanvasModel::TextFit fit = [](const CanvasNode& n, const QString& text) {
            measured << text;
            return QRectF(n.bounds().topLeft(), QSizeF(100.0 * text.size() + n.xTextMargin(), 300 + n.Font().Size));
        };
        CanvasModel c;
        c.setTextFit(fit);
        CanvasNode* a = c.Nodes().Add(500, 700, 1000, 1000);
        // The auto-size rows start at 0 so the setup does no sizing; every other row starts at 3.
        a->setAutoSize(change == QLatin1String("auto size") || change == QLatin1String("auto size 2") ? 0 : 3);
        a->setDescription(QStringLiteral("start"));
        a->setBounds(QRectF(500, 700, 1000, 1000));
        // The setup sets text, then restores the 1000 x 1000 box. ClearUndo and clearing measured
        // leave the test's change as the only one seen.
        c.ClearUndo();
        measured.clear();
        if (change == QLatin1String("text")) {
            a->setDescription(QStringLiteral("longer text"));
        } else if (change == QLatin1String("font and margins")) {
            UndoGroup outer(c, 7);
            // With nested groups the node is measured once, when the outer group closes, using the
            // final font, margin and text.
            UndoGroup inner(c, 8);
            ::Font f = a->Font();
            f.setSize(30);
            a->setFont(f);
            a->setxTextMargin(40);
            a->setDescription(QStringLiteral("final"));
        } else if (change == QLatin1String("auto size")) {
            a->setAutoSize(3);
        } else if (change == QLatin1String("auto size 2")) {
            a->setAutoSize(2);
        } else if (change == QLatin1String("shape")) {
            a->setShape(a->Shape() == 0 ? 1 : 0);
        } else if (change == QLatin1String("draw width")) {
            a->setDrawWidth(a->DrawWidth() + 4);
        } else if (change == QLatin1String("orientation")) {
            a->setShapeOrientation(1);
        } else if (change == QLatin1String("picture")) {
            QImage image(4, 3, QImage::Format_RGB32);
            image.fill(Qt::red);
            a->setPicture(CanvasPicture::fromImage(image));
        } else if (change == QLatin1String("picture position")) {
            a->setPicturePos(1);
        } else if (change == QLatin1String("colour")) {
            a->setFillColor(RGB(1, 2, 3));
        } else if (change == QLatin1String("rolled back")) {
            UndoGroup outer(c, 7);
            a->setFillColor(RGB(1, 2, 3));
            UndoGroup inner(c, 8);
            a->setDescription(QStringLiteral("taken back"));
            // Only inner is rolled back. outer keeps the colour change, which does not size the
            // node.
            inner.Rollback();
        } else if (change == QLatin1String("made")) {
            UndoGroup step(c, 7);
            // The node is created inside the step, so its text change in that step does not size
            // it.
            a = c.Nodes().Add(500, 700, 1000, 1000);
            a->setAutoSize(3);
            a->setDescription(QStringLiteral("made with its size"));
        } else if (change == QLatin1String("unselectable")) {
            a->setSelectable(false);
            a->setDescription(QStringLiteral("a month"));
        } else {
            UndoSuspend quiet(c);
            a->setDescription(QStringLiteral("read from a file"));
        }
        QVERIFY(!c.undoGroupOpen());
        const QRectF box = a->bounds();
        if (!sized) {
            QCOMPARE(box, QRectF(500, 700, 1000, 1000));
            QVERIFY(measured.isEmpty());
            return;
        }
        // Exactly one measurement, made with the final text.
        QCOMPARE(measured, QStringList{a->Description()});
        QCOMPARE(box, fit(*a, a->Description()));
        QCOMPARE(c.undoStack()->count(), 1);
        measured.clear();
        // Undo gives back the old box and Redo gives back the fitted one, while measured stays
        // empty, so the sizes are replayed rather than measured again.
        c.Undo();
        QCOMPARE(a->bounds(), QRectF(500, 700, 1000, 1000));
        c.Redo();
        QCOMPARE(a->bounds(), box);
        QVERIFY(measured.isEmpty());
    }

    void undoBringsBackWhatWasRemovedInPlace()
    {
        CanvasModel c;
        kit::BuildEveryProperty(c);
        const QStringList before = kit::Dump(c);
        // Deleting nodes 3 and 0 and link 1 leaves three nodes.
        c.Nodes().at(3)->setIsSelected(true);
        c.Nodes().at(0)->setIsSelected(true);
        c.linkAt(1)->setIsSelected(true);
        c.DeleteSel();
        QCOMPARE(c.nodeCount(), 3);
        c.Undo();
        QCOMPARE(kit::Dump(c), before);
        // Clear removes every node, and one undo brings them all back with their links and
        // properties, as the dump shows.
        c.Nodes().Clear();
        QCOMPARE(c.nodeCount(), 0);
        c.Undo();
        QCOMPARE(kit::Dump(c), before);
    }

    void loadingRecordsNothing()
    {
        CanvasModel source;
        build(source);
        CanvasModel c;
        c.Nodes().Add(0, 0, 1, 1);
        // The step count stays at 1, so the load added no step and the only step is the Add made
        // before it.
        c.loadFromBytes(source.saveToBytes());
        QCOMPARE(c.undoStack()->count(), 1);
        c.Undo();
        QCOMPARE(c.nodeCount(), 3);
    }

    void historyStaysSoundAroundUnrecordedChanges()
    {
        CanvasModel c;
        build(c);
        CanvasNode* b = c.Nodes().Item("B");
        b->setFillColor(RGB(1, 1, 1)); // recorded
        {
            UndoSuspend quiet(c);
            c.Nodes().Remove(b); // not recorded: the record above still names b
        }
        // The fill change's record still points to b, so undo applies it to b outside the canvas.
        c.Undo(); // changes the removed node; the canvas is not touched
        QCOMPARE(c.nodeCount(), 2);
        QCOMPARE(b->FillColor(), RGB(255, 255, 255));
        // ClearUndo drops the record that still names b.
        c.ClearUndo();
        QVERIFY(!c.undoStack()->canUndo());
    }

    void anItemBroughtBackTakesItsKeyBack_data()
    {
        // What comes back (by undo or redo), and what took its key meanwhile.
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("taker");
        for (const char* back : {"deleted node", "deleted link", "added node redone", "added link redone"})
            for (const char* taker : {"node given the key", "link given the key", "loaded node"})
                QTest::addRow("%s, %s", back, taker) << QString(back) << QString(taker);
    }

    void anItemBroughtBackTakesItsKeyBack()
    {
        QFETCH(QString, back);
        QFETCH(QString, taker);
        const QString key = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
        CanvasModel c;
        build(c);
        CanvasNode* a = c.Nodes().Item("A");
        CanvasNode* b = c.Nodes().Item("B");
        CanvasItem* returning = nullptr;
        // In the "deleted" rows the item comes back by undo; in the "added" rows it comes back by
        // redo after its add is undone.
        const bool undoIt = back.startsWith("deleted");
        if (back.endsWith("node"))
            returning = undoIt ? static_cast<CanvasItem*>(c.Nodes().Item("C")) : c.Nodes().Add(0, 900, 10, 10);
        else
            returning = undoIt ? static_cast<CanvasItem*>(c.linkAt(0)) : c.AddLink(a, a);
        // The key is set outside the recording, so the undo and redo steps do not carry it.
        returning->setKey(key); // keys are not recorded
        if (undoIt)
            returning->isNode() ? c.Nodes().Remove(returning->asNode()) : a->OutLinks().Remove(returning->asLink());
        else
            c.Undo();
        // In every row the item is out of the canvas at this point.
        QVERIFY(!returning->model());

        CanvasItem* other = nullptr;
        if (taker == "node given the key") {
            other = b;
        } else if (taker == "link given the key") {
            other = c.linkAt(c.linkCount() - 1);
        } else {
            CanvasModel source;
            source.Nodes().Add(0, 0, 5, 5)->setKey(key);
            c.loadFromBytes(source.saveToBytes());
            other = c.nodeAt(c.nodeCount() - 1);
        }
        // Only the loaded node already holds the key.
        if (other->Key() != key)
            other->setKey(key);
        QCOMPARE(c.itemByKey(key), other);

        QSignalSpy nodes(&c, &CanvasModel::nodeChanged), links(&c, &CanvasModel::linkChanged);
        undoIt ? c.Undo() : c.Redo();
        QCOMPARE(returning->model(), &c);
        QCOMPARE(returning->Key(), key);
        // The returning item takes its key back, and the taker gets a new key in the braced,
        // upper-case hex form the pattern checks.
        QCOMPARE(c.itemByKey(key), returning);
        const QString newKey = other->Key();
        QVERIFY(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(newKey).hasMatch());
        QCOMPARE(c.itemByKey(newKey), other);
        // The taker must be told of its new key with a Data-aspect signal.
        QSignalSpy& spy = other->isNode() ? nodes : links;
        QVERIFY(std::any_of(spy.cbegin(), spy.cend(), [&](const QList<QVariant>& args) {
            return args.at(1).value<CanvasAspect>() == CanvasAspect::Data
                && (other->isNode() ? args.at(0).value<CanvasNode*>() == other : args.at(0).value<CanvasLink*>() == other);
        }));

        // Back and forth again: the taker keeps its new key.
        undoIt ? c.Redo() : c.Undo();
        // Going back and forth again, the taker keeps its new key and the returning item keeps the
        // old one.
        QVERIFY(!returning->model());
        QCOMPARE(other->Key(), newKey);
        undoIt ? c.Undo() : c.Redo();
        QCOMPARE(returning->Key(), key);
        QCOMPARE(other->Key(), newKey);
        QVERIFY(kit::LinksIntact(c));
    }

    void eachStepSaysWhatItDid_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("label");
        const auto actions = Actions();
        for (int i = 0; i < actions.size(); ++i)
            QTest::newRow(actions[i].name) << i << QString(actions[i].label);
    }

    void eachStepSaysWhatItDid()
    {
        QFETCH(int, action);
        QFETCH(QString, label);
        CanvasModel c;
        build(c);
        // Selecting C gives Copy something to copy, so the paste row pastes C.
        c.Nodes().Item("C")->setIsSelected(true);
        const QByteArray copied = c.Copy();
        // A Properties step underneath shows that the label read is the new step's, not one left
        // over.
        c.Nodes().Item("A")->setFillColor(RGB(9, 9, 9)); // a step below, of another kind
        const int steps = c.undoStack()->count();
        Actions()[action].act(c, copied);
        QCOMPARE(c.undoStack()->count(), steps + 1);
        // The label appears as undoText and, after Undo, as redoText.
        QCOMPARE(c.undoStack()->undoText(), label);
        c.Undo();
        QCOMPARE(c.undoStack()->redoText(), label);
    }

    void undoWithAGroupOpenRaises()
    {
        CanvasModel c;
        build(c);
        c.Nodes().Item("A")->setShape(0);
        // The group stays open until the end of the test.
        UndoGroup group(c, 5);
        // Undo with a group open raises InvalidProcedureCall; the group is still closed afterwards
        // by its destructor at the end of the scope.
        QCOMPARE(ErrorOf([&] { c.Undo(); }).Number, ErrNo::InvalidProcedureCall);
    }
};

QM_TEST_MAIN(TestCanvasUndo)
#include "test_canvasundo.moc"
