/*
 * Tests the font-and-colour dialog, both through QtUi::ShowFontDialog with the real window and
 * through the free ShowFontDialog, which takes its answers from TestUi. In answers, a ModalDriver
 * callback runs while the modal dialog is up: it checks the colour the dialog opened with, applies
 * a Choice to the widgets, and then presses OK or rejects. The test then compares the returned
 * optional Font and the colour written back through the reference argument. Other tests build
 * frmFontColor directly to check how it shows a start font, when OK is enabled, and how its colour
 * button asks TestUi. init clears that shared TestUi before each test.
 */
#include "ModalDriver.h"
#include "QtUi.h"
#include "TestMain.h"
#include "commondialogs.h"
#include "frmFontColor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>

// Registers Font and its optional form as meta-types so QTest data columns and QFETCH can carry
// them.
Q_DECLARE_METATYPE(Font)
Q_DECLARE_METATYPE(std::optional<Font>)

namespace {
// Builds a Font from its six tested properties, so that a data row can state a start or expected
// font in one expression.
Font MakeFont(const QString& name, double size, bool bold, bool italic, bool underline, bool strike)
{
    Font f;
    f.Name = name;
    f.setSize(size);
    f.Bold = bold;
    f.Italic = italic;
    f.Underline = underline;
    f.Strikethrough = strike;
    return f;
}

// What the user does in the dialog: "" leaves a field alone.
struct Choice {
    QString name;
    QString size;
    int bold = -1; // -1 leaves the box alone
    int italic = -1;
    int underline = -1;
    int strike = -1;
    // -1 keeps the dialog's colour; any other value is passed to setColor as an OleColor.
    long color = -1;
    // Picks between clicking the OK button and calling reject.
    bool ok = true;
};

// Applies a three-way choice: 1 checks the box, 0 unchecks it, and a negative value leaves it
// alone. A value above 1 would uncheck, because only 1 counts as checked.
void Tick(QCheckBox* box, int state)
{
    if (state >= 0)
        box->setChecked(state == 1);
}
}
// Placed after the anonymous namespace closes, because the macro has to be used at global scope.
Q_DECLARE_METATYPE(Choice)

class TestFontColorDialog : public QObject {
    Q_OBJECT
private slots:
    // Empties the shared scripted TestUi, so answers and prompts queued by one test cannot reach
    // the next.
    void init() { TestUi().clear(); }

    // Each row gives a start font or none, the user's actions, the expected font or none, and the
    // colour expected in the argument, which the test sets to 0x0000FF before the call.
    void answers_data()
    {
        QTest::addColumn<std::optional<Font>>("start");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<std::optional<Font>>("answer");
        QTest::addColumn<long>("color");

        const Font arial = MakeFont("Arial", 10, true, false, false, false);
        QTest::newRow("every field changed")
            << std::optional<Font>(arial) << Choice{"DejaVu Serif", "12", 0, 1, 1, 1, 0xFF0000, true}
            << std::optional<Font>(MakeFont("DejaVu Serif", 12, false, true, true, true)) << 0xFF0000L;
        QTest::newRow("bold ticked") << std::optional<Font>(MakeFont("Arial", 10, false, false, false, false))
                                     << Choice{{}, {}, 1, -1, -1, -1, -1, true}
                                     << std::optional<Font>(MakeFont("Arial", 10, true, false, false, false))
                                     << 0x0000FFL;
        // The row expects 10.26 typed into the size box to come back as 10.3.
        QTest::newRow("size in tenths") << std::optional<Font>(arial) << Choice{{}, "10.26", -1, -1, -1, -1, -1, true}
                                        << std::optional<Font>(MakeFont("Arial", 10.3, true, false, false, false))
                                        << 0x0000FFL;
        // A size of 8.25 that the user never edits is expected back as 8.25, not rounded like an
        // edited size.
        QTest::newRow("untouched size stays whole")
            << std::optional<Font>(MakeFont("Arial", 8.25, false, false, false, false))
            << Choice{{}, {}, -1, -1, -1, -1, -1, true}
            << std::optional<Font>(MakeFont("Arial", 8.25, false, false, false, false)) << 0x0000FFL;
        // A face name that need not exist on the machine is expected back as given, with the
        // italic change still applied.
        QTest::newRow("a font not installed keeps its name")
            << std::optional<Font>(MakeFont("No Such Face", 9, false, false, false, false))
            << Choice{{}, {}, -1, 1, -1, -1, -1, true}
            << std::optional<Font>(MakeFont("No Such Face", 9, false, true, false, false)) << 0x0000FFL;
        // Rejecting after changing everything returns the start font and leaves the colour
        // argument at 0x0000FF, even though setColor was called inside the dialog.
        QTest::newRow("cancel returns the start font, colour untouched")
            << std::optional<Font>(arial) << Choice{"DejaVu Serif", "20", 0, 1, 1, 1, 0xFF0000, false}
            << std::optional<Font>(arial) << 0x0000FFL;
        // With no start font, cancelling yields an empty optional rather than a default Font.
        QTest::newRow("cancel without a start font")
            << std::optional<Font>() << Choice{{}, {}, -1, -1, -1, -1, 0xFF0000, false} << std::optional<Font>()
            << 0x0000FFL;
    }

    // The driver is set up before ShowFontDialog is called, because that call blocks until the
    // dialog closes and the callback is what closes it.
    void answers()
    {
        QFETCH(std::optional<Font>, start);
        QFETCH(Choice, choice);
        QFETCH(std::optional<Font>, answer);
        QFETCH(long, color);
        QtUi ui;
        ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<frmFontColor*>(w);
            QVERIFY(dlg);
            QCOMPARE(dlg->color(), OleColor(0x0000FF));
            // An empty name or size in the Choice leaves the edit text as the dialog set it from
            // the start font.
            if (!choice.name.isEmpty())
                dlg->cboFontName->setEditText(choice.name);
            if (!choice.size.isEmpty())
                dlg->cboFontSize->setEditText(choice.size);
            Tick(dlg->chkBold, choice.bold);
            Tick(dlg->chkItalic, choice.italic);
            Tick(dlg->chkUnderline, choice.underline);
            Tick(dlg->chkStrikethrough, choice.strike);
            if (choice.color != -1)
                dlg->setColor(OleColor(choice.color));
            // QAbstractButton::click does nothing on a disabled button, so a Choice with an
            // invalid size or name would not close the dialog this way.
            if (choice.ok)
                dlg->buttons->button(QDialogButtonBox::Ok)->click();
            else
                dlg->reject();
        });
        OleColor c = 0x0000FF;
        std::optional<Font> result = ui.ShowFontDialog(nullptr, start, c);
        // Fails if the callback never ran or the driver gave up waiting, so that a dialog that
        // never opened cannot pass as a cancel.
        QVERIFY(driver.ran() && !driver.timedOut());
        QCOMPARE(result.has_value(), answer.has_value());
        if (answer) {
            QCOMPARE(result->Name, answer->Name); // exactly, case too
            QCOMPARE(*result, *answer);
        }
        QCOMPARE(long(c), color);
    }

    // setSelectedFont is expected to fill the name, the size and the four boxes.
    void opensOnTheStartFontAndColour()
    {
        frmFontColor dlg;
        dlg.setSelectedFont(MakeFont("DejaVu Sans", 14, true, true, false, true));
        dlg.setColor(0x80000008); // window text: shown as the plain colour it stands for
        QCOMPARE(dlg.cboFontName->currentText(), QStringLiteral("DejaVu Sans"));
        // A size of 14 is shown as 14, with no decimal part.
        QCOMPARE(dlg.cboFontSize->currentText(), QStringLiteral("14"));
        QVERIFY(dlg.chkBold->isChecked() && dlg.chkItalic->isChecked());
        QVERIFY(!dlg.chkUnderline->isChecked() && dlg.chkStrikethrough->isChecked());
        QCOMPARE(dlg.color(), FromQColor(QGuiApplication::palette().color(QPalette::Text)));
    }

    // Rows pair the name and size edit texts with whether OK should be enabled. An empty size, a
    // size that is not a number, a size of zero and a blank name each disable it.
    void okWantsASizeAndAName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both") << "Arial" << "11" << true;
        QTest::newRow("no size") << "Arial" << "" << false;
        QTest::newRow("size not a number") << "Arial" << "big" << false;
        QTest::newRow("size zero") << "Arial" << "0" << false;
        // The name is a single space and still counts as no name.
        QTest::newRow("no name") << " " << "11" << false;
    }

    void okWantsASizeAndAName()
    {
        QFETCH(QString, name);
        QFETCH(QString, size);
        QFETCH(bool, enabled);
        frmFontColor dlg;
        dlg.cboFontName->setEditText(name);
        dlg.cboFontSize->setEditText(size);
        QCOMPARE(dlg.buttons->button(QDialogButtonBox::Ok)->isEnabled(), enabled);
    }

    // colorAnswers scripts two colour prompts: 0x00FF00, and then -1, which the dialog treats as a
    // cancel and so keeps its colour. Both prompts are recorded, and the first was given the
    // dialog's colour as a decimal string.
    void colourButtonAsksTheColourDialog()
    {
        frmFontColor dlg;
        dlg.setColor(0x123456);
        TestUi().colorAnswers << 0x00FF00 << -1;
        dlg.cmdColor->click();
        QCOMPARE(dlg.color(), OleColor(0x00FF00));
        dlg.cmdColor->click(); // cancelled: the colour stays
        QCOMPARE(dlg.color(), OleColor(0x00FF00));
        const auto asked = TestUi().promptsOf(QStringLiteral("Color"));
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].text, QString::number(0x123456));
    }

    // The first font answer is nullopt, a cancel: the start font comes back and c keeps 0x0000FF.
    // The second answer is a font, so it is returned and c takes the queued colour 0x00FF00.
    void procedureGivesTheDialogsAnswer()
    {
        // The scripted Ui stands for the dialog: cancel gives the start font back.
        const Font start = MakeFont("Arial", 10, false, false, false, false);
        OleColor c = 0x0000FF;
        TestUi().fontAnswers << std::nullopt << MakeFont("Arial", 12, true, false, false, false);
        TestUi().fontColorAnswers << 0x00FF00;
        // Dereferencing relies on the procedure returning a font on cancel when a start font was
        // given.
        QCOMPARE(*ShowFontDialog(nullptr, start, c), start);
        QCOMPARE(c, OleColor(0x0000FF));
        QCOMPARE(*ShowFontDialog(nullptr, start, c), MakeFont("Arial", 12, true, false, false, false));
        QCOMPARE(c, OleColor(0x00FF00));
    }
};

// Expands to the test program's main for this class; the moc include below supplies the Q_OBJECT
// code for a class defined in a .cpp file.
QM_TEST_MAIN(TestFontColorDialog)
#include "test_fontcolordialog.moc"
