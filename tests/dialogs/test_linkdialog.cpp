// The link dialog: its lists are set and read through the stored values, Apply writes the look
// and the text to the links handed over and then to the clicked link as one undo step, and the
// colour and font dialogs change nothing when cancelled.
#include "CanvasModel.h"
#include "Clipping.h"
#include "ColorSwatch.h"
#include "HeadlessWindow.h"
#include "ModalDriver.h"
#include "TestMain.h"
#include "frmLinkDialog.h"
#include "vocabulary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A window with one canvas and four links between pairs of nodes.
struct Fixture {
    // window is declared before canvas, so it is already constructed when AddCanvas runs in
    // canvas's initializer.
    HeadlessWindow window;
    CanvasModel* canvas = window.AddCanvas();
    QList<CanvasLink*> links;
    Fixture()
    {
        for (int i = 0; i < 4; ++i) {
            // Link i joins a node at x 0 to a node at x 2000, both at y i*1000, so the four links
            // lie one above the other; their texts run "link 0" to "link 3".
            CanvasNode* a = canvas->Nodes().Add(0, i * 1000, 500, 500);
            CanvasNode* b = canvas->Nodes().Add(2000, i * 1000, 500, 500);
            CanvasLink* l = canvas->AddLink(a, b);
            l->setText(QStringLiteral("link %1").arg(i));
            links << l;
        }
        // Clearing the undo history here means the single undo step counted later can only come
        // from Apply, not from building the fixture.
        canvas->ClearUndo();
    }
};

// Everything Apply writes, as one text.
QString Look(const CanvasLink* l)
{
    // The sixteen properties are read in a fixed order; colours are printed in hex without
    // padding, so 0x0000FF reads "ff" and 0x00FF00 reads "ff00", and the brackets keep an empty
    // text visible.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 [%13] %14/%15 %16")
        .arg(l->ArrowDest())
        .arg(l->ArrowMiddle())
        .arg(l->ArrowSizeMiddle())
        .arg(l->ArrowSource())
        .arg(l->ArrowSizeSource())
        .arg(l->ArrowSizeDest())
        .arg(l->DrawStyle())
        .arg(l->DrawWidth())
        .arg(l->JumpStyle())
        .arg(l->Style())
        .arg(l->LineColor(), 0, 16)
        .arg(l->ForeColor(), 0, 16)
        .arg(l->Text())
        .arg(l->Font().Name)
        .arg(l->Font().Size)
        .arg(l->Oriented());
}

// Chooses the entry with the caption in the list.
void Choose(QComboBox* list, const QString& caption)
{
    // findText matches the whole caption exactly; QVERIFY2 fails the test with the caption as its
    // message when no entry has it.
    const int i = list->findText(caption);
    QVERIFY2(i >= 0, qPrintable(caption));
    list->setCurrentIndex(i);
}

} // namespace

class TestLinkDialog : public QObject {
    Q_OBJECT
private slots:
    void init() { TestUi().clear(); }

    void captionNamesTheLinkWord()
    {
        // sLinkWord is a shared global, so its old value is saved here and put back at the end of
        // the function.
        const QString before = sLinkWord;
        sLinkWord = QStringLiteral("Connector");
        Fixture f;
        frmLinkDialog dlg;
        dlg.AF = f.canvas;
        dlg.oLink = f.links[0];
        dlg.Form_Load();
        // The title is the link word followed by " Properties".
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Connector Properties"));
        sLinkWord = before;
    }

    void listsShowTheStoredValue_data()
    {
        QTest::addColumn<int>("prop");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char* name, LinkProp p, double v, const char* list, const char* shown) {
            QTest::newRow(name) << int(p) << v << QString::fromLatin1(list) << QString::fromLatin1(shown);
        };
        row("3 wide", LinkProp::DrawWidth, 3, "cboDrawWidth", "3");
        // Half widths round to the even neighbour: 2.5 shows as "2", while 3.5 shows as "4".
        row("2.5 wide rounds to even", LinkProp::DrawWidth, 2.5, "cboDrawWidth", "2");
        row("3.5 wide rounds to even", LinkProp::DrawWidth, 3.5, "cboDrawWidth", "4");
        row("12 wide has no entry", LinkProp::DrawWidth, 12, "cboDrawWidth", "");
        row("last arrow", LinkProp::ArrowDest, 32, "cboArrowDest", "Empty Half Arrow 45");
        row("origin arrow", LinkProp::ArrowSource, 13, "cboArrowOrigin", "Filled Losange 45");
        row("middle size", LinkProp::ArrowSizeMiddle, 2, "cboArrowMiddleSize", "Big");
        row("spline", LinkProp::Style, 14, "cboLinkStyle", "Spline");
        row("style without entry", LinkProp::Style, 15, "cboLinkStyle", "");
        row("jump", LinkProp::JumpStyle, 2, "cboJumpStyle", "Break in the line");
        row("draw style", LinkProp::DrawStyle, 6, "cboDrawStyle", "Inside Solid");
    }
    // A value without an entry shows no entry, and Apply then keeps it.
    void listsShowTheStoredValue()
    {
        QFETCH(int, prop);
        QFETCH(double, value);
        QFETCH(QString, list);
        QFETCH(QString, shown);
        Fixture f;
        CanvasLink* link = f.links[0];
        link->setValue(LinkProp(prop), value);
        // The value is kept before the dialog opens so that, when it has no entry, Apply can be
        // checked to leave it exactly as stored.
        const CanvasValue stored = link->value(LinkProp(prop));
        frmLinkDialog dlg;
        dlg.AF = f.canvas;
        dlg.oLink = link;
        dlg.Form_Load();
        auto* combo = dlg.findChild<QComboBox*>(list);
        QVERIFY(combo);
        QCOMPARE(combo->currentIndex() < 0 ? QString() : combo->currentText(), shown);
        dlg.cmdApply_Click();
        if (shown.isEmpty())
            QVERIFY(SameValue(link->value(LinkProp(prop)), stored));
        // Apply raises no message box, even for values that have no entry in a list.
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
    }

    // Sets every control to something no link has yet.
    static void Edit(frmLinkDialog& dlg)
    {
        Choose(dlg.cboArrowOrigin, QStringLiteral("Filled Circle"));
        Choose(dlg.cboArrowMiddle, QStringLiteral("Many 45"));
        Choose(dlg.cboArrowDest, QStringLiteral("Opened Arrow 30"));
        Choose(dlg.cboArrowOriginSize, QStringLiteral("Big"));
        Choose(dlg.cboArrowMiddleSize, QStringLiteral("Medium"));
        Choose(dlg.cboArrowSizeDest, QStringLiteral("Big"));
        Choose(dlg.cboLinkStyle, QStringLiteral("H V H"));
        Choose(dlg.cboDrawStyle, QStringLiteral("Dash-Dot"));
        Choose(dlg.cboDrawWidth, QStringLiteral("5"));
        Choose(dlg.cboJumpStyle, QStringLiteral("Arch Jump"));
        dlg.txtText->setText(QStringLiteral("applied"));
        // The colour answers are taken in click order: 0x0000FF for the fill, then 0x00FF00 for
        // the fore colour.
        TestUi().colorAnswers << 0x0000FF << 0x00FF00;
        dlg.cmdChangeFill_Click();
        dlg.cmdChangeFore_Click();
        Font font;
        font.Name = QStringLiteral("Courier");
        font.setSize(12);
        // The font answer and the font colour answer are queued together because cmdFont_Click
        // asks for both.
        TestUi().fontAnswers << font;
        TestUi().fontColorAnswers << 0x00FF00;
        dlg.cmdFont_Click();
        dlg.chkOriented->setChecked(true);
    }

    void applyWritesTheHandedOverLinksThenTheClickedOne_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QList<int>>("changed");
        // Link 1 is both clicked and in the selection and ends up like the other two, while link 3
        // keeps its look.
        QTest::newRow("three selected, one of them clicked") << QList<int>{0, 1, 2} << 1 << QList<int>{0, 1, 2};
        // The caller hands over no selection when the clicked link is not part of it.
        QTest::newRow("clicked outside the selection") << QList<int>{} << 3 << QList<int>{3};
    }
    // Every target gets every property; the others keep theirs. One Undo takes it all back and
    // the map is marked changed.
    void applyWritesTheHandedOverLinksThenTheClickedOne()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, clicked);
        QFETCH(QList<int>, changed);
        Fixture f;
        QStringList before;
        for (CanvasLink* l : f.links)
            before << Look(l);
        frmLinkDialog dlg;
        dlg.AF = f.canvas;
        for (int i : selected)
            dlg.oLinks << f.links[i];
        dlg.oLink = f.links[clicked];
        dlg.Form_Load();
        Edit(dlg);
        dlg.cmdApply_Click();
        // The expected look comes from Edit, read in Look's order: e.g. "Opened Arrow 30" gives
        // ArrowDest 21, "Many 45" gives ArrowMiddle 15, "H V H" gives Style 5, and a ticked
        // Oriented box gives 1.
        const QString expected = QStringLiteral("21 15 1 1 2 2 3 5 1 5 ff ff00 [applied] Courier/12 1");
        for (int i = 0; i < f.links.size(); ++i)
            QCOMPARE(Look(f.links[i]), changed.contains(i) ? expected : before[i]);
        QVERIFY(f.window.document.Dirty);
        // No undo group is left open and exactly one step was pushed, so all the writes to all the
        // targets form one step, which the single Undo below takes back in full.
        QVERIFY(!f.canvas->undoGroupOpen());
        QCOMPARE(f.canvas->undoStack()->count(), 1);
        f.canvas->Undo();
        for (int i = 0; i < f.links.size(); ++i)
            QCOMPARE(Look(f.links[i]), before[i]);
    }

    // Cancelled colour and font dialogs leave the swatches and the font; an unticked Oriented box
    // writes false; Cancel after Apply keeps what Apply wrote.
    void cancelsChangeNothing()
    {
        Fixture f;
        CanvasLink* link = f.links[0];
        link->setLineColor(0x123456);
        link->setForeColor(0x654321);
        link->setOriented(true);
        frmLinkDialog dlg;
        dlg.AF = f.canvas;
        dlg.oLink = link;
        dlg.Form_Load();
        QVERIFY(dlg.chkOriented->isChecked());
        const Font font = dlg.TextFont();
        // -1 is the cancel answer for both colour dialogs and std::nullopt the cancel for the font
        // dialog; with the font cancelled, no font colour answer is needed.
        TestUi().colorAnswers << -1 << -1;
        TestUi().fontAnswers << std::nullopt;
        dlg.cmdChangeFill_Click();
        dlg.cmdChangeFore_Click();
        dlg.cmdFont_Click();
        QCOMPARE(dlg.picFillColor->BackColor(), OleColor(0x123456));
        QCOMPARE(dlg.picForeColor->BackColor(), OleColor(0x654321));
        QCOMPARE(dlg.TextFont(), font);
        dlg.chkOriented->setChecked(false);
        dlg.cmdApply_Click();
        QCOMPARE(link->Oriented(), false);
        // Cancel after Apply keeps what Apply wrote rather than restoring the Oriented value from
        // before.
        dlg.CancelButton_Click();
        QCOMPARE(link->Oriented(), false);
        QCOMPARE(link->LineColor(), OleColor(0x123456));
    }

    // Shown modally, OK applies and closes; Escape closes without writing.
    void okAppliesAndEscapeCancels()
    {
        Fixture f;
        CanvasLink* link = f.links[0];
        // Both presses work on the same link in order: the Escape row expects "by OK", which only
        // the earlier Return row wrote.
        const struct {
            Qt::Key key;
            QString typed;
            int result;
            QString stored;
        } presses[] = {
            {Qt::Key_Return, QStringLiteral("by OK"), QDialog::Accepted, QStringLiteral("by OK")},
            {Qt::Key_Escape, QStringLiteral("cancelled"), QDialog::Rejected, QStringLiteral("by OK")},
        };
        for (const auto& p : presses) {
            // A fresh dialog for each press, so no text typed for one press carries over to the
            // other.
            frmLinkDialog dlg;
            dlg.AF = f.canvas;
            dlg.oLink = link;
            ModalDriver drive([&](QWidget*) {
                dlg.txtText->setText(p.typed);
                // Return presses OK, which applies the typed text; Escape rejects without writing.
                QTest::keyClick(&dlg, p.key);
            });
            QCOMPARE(dlg.exec(), p.result);
            QVERIFY(!drive.timedOut());
            QCOMPARE(link->Text(), p.stored);
        }
    }

    // Shown, every caption fits; the picture goes into the build folder to be looked at.
    void shownCaptionsFit()
    {
        Fixture f;
        frmLinkDialog dlg;
        dlg.AF = f.canvas;
        dlg.oLink = f.links[0];
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(ClippedCaptions(&dlg), QStringList());
        QVERIFY(dlg.grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/frmLinkDialog.png")));
        // Tab order follows the controls' order: from the first list to the buttons.
        const QList<QWidget*> expected{dlg.cboArrowOrigin,     dlg.cboArrowMiddle, dlg.cboArrowDest,  dlg.cboArrowOriginSize,
                                       dlg.cboArrowMiddleSize, dlg.cboArrowSizeDest, dlg.cboLinkStyle, dlg.cboDrawStyle,
                                       dlg.cboDrawWidth,       dlg.cboJumpStyle,   dlg.txtText,       dlg.cmdChangeFill,
                                       dlg.cmdChangeFore,      dlg.cmdFont,        dlg.chkOriented,   dlg.cmdApply,
                                       dlg.OKButton,           dlg.CancelButton};
        QList<QWidget*> order{dlg.cboArrowOrigin};
        // The walk starts just after the first list and collects visible Tab stops until it has as
        // many widgets as expected, so a wrong order shows up as a mismatch.
        for (QWidget* w = dlg.cboArrowOrigin->nextInFocusChain(); order.size() < expected.size(); w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus && w->isVisible())
                order << w;
        QCOMPARE(order, expected);
    }
};

QM_TEST_MAIN(TestLinkDialog)
#include "test_linkdialog.moc"
