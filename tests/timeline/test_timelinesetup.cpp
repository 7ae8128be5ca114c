// The timeline and default node setup dialog: what loading shows, what OK writes into the marker
// node and the canvas, what "&Default" writes into the application folder, and the sample node.
#include "BlankMapRows.h"
#include "Clipping.h"
#include "FailureHelpers.h"
#include "TestMain.h"
#include "TimelineTestKit.h"

#include "ColorSwatch.h"
#include "TimelineSampleView.h"
#include "blankmap.h"
#include "dao.h"
#include "frmTimelineSetup.h"
#include "vocabulary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "CanvasRenderer.h"

namespace {

// A headless window with one canvas and its timeline template node.
struct Slice {
    // The window must stay declared first, because members initialise in declaration order and
    // canvas refers into the window's canvases.
    HeadlessWindow window;
    CanvasModel& canvas = *window.canvases[0];
    // Making the timeline marker here puts it on every test's canvas, including the default node
    // tests, which add their own marker.
    CanvasNode* templ = LocateTimeLineTemplateNode(canvas, true);
};

// Sets the dialog up as its openers do: the mode, the canvas and the marker node.
void Prepare(frmTimelineSetup& dlg, Slice& s, CanvasNode* marker, bool templateMode)
{
    // Prepare only sets fields; okWritesTheSettings calls OK on a dialog that is never shown,
    // while the other tests show it first.
    if (templateMode)
        dlg.RunAsTemplate();
    else
        dlg.RunAsTimeline();
    dlg.AF = &s.canvas;
    dlg.oTemplateNode = marker;
}

// The dialog is activated and the test waits until it is active, so that clicks and mouse events
// reach it; a failed QVERIFY here returns only from this helper.
void Show(QDialog& dlg)
{
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
}

// A file that cannot be opened gives an empty array, so comparing a missing file with written
// bytes fails instead of raising.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The boxes shown so far, as "title: text".
QStringList Boxes(const FakeUi& ui)
{
    // Only message boxes are collected, so font and colour prompts are left out; an empty title
    // gives ": text".
    QStringList out;
    for (const FakeUi::Prompt& p : ui.promptsOf(QStringLiteral("MsgBox")))
        out << p.title + QStringLiteral(": ") + p.text;
    return out;
}

}

class TestTimelineSetup : public QObject {
    Q_OBJECT
private slots:
    // The settings are loaded once, before any test runs.
    void initTestCase() { LoadSettings(); }

    // Each row gives the starting marker and canvas and the state OK must leave; an empty string
    // leaves that tag unset. In "never configured", width 0 becomes 1200, the format becomes "MMM
    // YYYY", TM_ALIGN "4" and MISSING "False".
    void okWritesTheSettings_data()
    {
        QTest::addColumn<bool>("templateMode");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("templateMissing");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("align");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<double>("storedWidth");
        QTest::addColumn<QString>("storedFormat");
        QTest::addColumn<int>("storedShape");
        QTest::addColumn<QString>("storedAlign");
        QTest::addColumn<QString>("storedMissing");
        QTest::addColumn<QString>("box");
        // The marker node (width, its height a fifth of it; DATE_FORMAT; MISSING; shape) and the
        // canvas (TM_ALIGN, MISSING), then what OK leaves there and the error box shown, if any.
        QTest::newRow("never configured")
            << false << 0.0 << "" << "" << 1 << "" << ""
            << 1200.0 << "MMM YYYY" << 1 << "4" << "False" << "";
        // A marker that is already sized keeps 3100 by 620, and its format, shape 52 and
        // arrangement "2" survive OK.
        QTest::newRow("configured keeps its size")
            << false << 3100.0 << "MMMM YYYY" << "" << 52 << "2" << "True"
            << 3100.0 << "MMMM YYYY" << 52 << "2" << "True" << "";
        // OK stores the empty text; the timeline's arrangement then gives its template the month
        // pattern it uses in place of an empty one.
        QTest::newRow("foreign date format stored empty, timeline")
            << false << 3100.0 << "YYYY/MM" << "" << 1 << "" << ""
            << 3100.0 << "MMMM YYYY" << 1 << "4" << "False" << "";
        // In default node mode the unknown format stays empty, unlike the timeline row above,
        // where "MMMM YYYY" fills in.
        QTest::newRow("foreign date format stored empty, default node")
            << true << 3100.0 << "YYYY/MM" << "" << 1 << "" << ""
            << 3100.0 << "" << 1 << "4" << "False" << "";
        // With no MISSING on the canvas, the marker's "True" is copied to it; the next row shows
        // that a canvas value wins.
        QTest::newRow("template's MISSING copied to the canvas")
            << false << 3100.0 << "" << "True" << 1 << "" << ""
            << 3100.0 << "MMM YYYY" << 1 << "4" << "True" << "";
        QTest::newRow("canvas's own MISSING kept")
            << false << 3100.0 << "" << "True" << 1 << "" << "False"
            << 3100.0 << "MMM YYYY" << 1 << "4" << "False" << "";
        // Shape 20 here, and arrangement "7" in the next row, have no entry in the lists, yet OK
        // keeps both.
        QTest::newRow("shape without an entry kept")
            << false << 3100.0 << "" << "" << 20 << "" << ""
            << 3100.0 << "MMM YYYY" << 20 << "4" << "False" << "";
        QTest::newRow("arrangement without an entry kept")
            << false << 3100.0 << "" << "" << 1 << "7" << ""
            << 3100.0 << "MMM YYYY" << 1 << "7" << "False" << "";
        // "row" has no leading number and gives "0", while "3 bottom" gives "3".
        QTest::newRow("arrangement that is no number: Left")
            << false << 3100.0 << "" << "" << 1 << "row" << ""
            << 3100.0 << "MMM YYYY" << 1 << "0" << "False" << "";
        QTest::newRow("arrangement read from its leading number")
            << false << 3100.0 << "" << "" << 1 << "3 bottom" << ""
            << 3100.0 << "MMM YYYY" << 1 << "3" << "False" << "";
        // "maybe" raises one error box named after Form_Load; OK still completes and stores
        // MISSING as "False".
        QTest::newRow("MISSING that is no truth value")
            << false << 3100.0 << "" << "" << 1 << "" << "maybe"
            << 3100.0 << "MMM YYYY" << 1 << "4" << "False" << "Error in frmTimelineSetup: Sub Form_Load";
    }
    void okWritesTheSettings()
    {
        QFETCH(bool, templateMode);
        QFETCH(double, width);
        QFETCH(QString, format);
        QFETCH(QString, templateMissing);
        QFETCH(int, shape);
        QFETCH(QString, align);
        QFETCH(QString, missing);
        ScopedFakeUi ui;
        Slice s;
        // Default node mode works on the default marker; the timeline marker made by Slice stays
        // on the canvas.
        if (templateMode)
            s.templ = LocateTemplateNode(s.canvas, true);
        // The height is a fifth of the width, so width 0 gives an empty box.
        s.templ->setBounds(QRectF(0, 0, width, width / 5));
        s.templ->setShape(shape);
        if (!format.isEmpty())
            SetTag(*s.templ, Timeline::DateFormat, format);
        if (!templateMissing.isEmpty())
            SetTag(*s.templ, Timeline::Missing, templateMissing);
        if (!align.isEmpty())
            SetTag(s.canvas, Timeline::TmAlign, align);
        if (!missing.isEmpty())
            SetTag(s.canvas, Timeline::Missing, missing);

        frmTimelineSetup dlg;
        Prepare(dlg, s, s.templ, templateMode);
        // OK is called directly on the unshown dialog, yet the Form_Load box of the last row still
        // appears.
        dlg.OKButton_Click();

        QTEST(s.templ->Width(), "storedWidth");
        // Width 0 ends as 1200 by 1200; otherwise the height stays at a fifth, for example 3100
        // gives 620.
        QCOMPARE(s.templ->Height(), width > 0 ? width / 5 : 1200.0);
        QTEST(GetTag(*s.templ, Timeline::DateFormat), "storedFormat");
        QTEST(s.templ->Shape(), "storedShape");
        QTEST(GetTag(s.canvas, Timeline::TmAlign), "storedAlign");
        QTEST(GetTag(s.canvas, Timeline::Missing), "storedMissing");
        QFETCH(QString, box);
        const QStringList boxes = Boxes(*ui);
        // There must be exactly one box when one is expected and none otherwise, and its text must
        // start with the given title and ": ".
        QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QVERIFY2(boxes[0].startsWith(box + QStringLiteral(": ")), qPrintable(boxes[0]));
        QCOMPARE(dlg.result(), QDialog::Accepted);
        // Every row leaves the dialog accepted and the document dirty.
        QVERIFY(s.window.document.Dirty);
    }

    // OK is one undo step; Cancel writes nothing.
    void okIsOneStepAndCancelWritesNothing()
    {
        ScopedFakeUi ui;
        Slice s;
        // The undo stack is emptied so the counts below see only the dialog's steps.
        s.canvas.ClearUndo();
        {
            frmTimelineSetup dlg;
            Prepare(dlg, s, s.templ, false);
            Show(dlg);
            dlg.cboShape->setCurrentIndex(dlg.cboShape->findText(QStringLiteral("Hexagon")));
            // Cancel after choosing Hexagon must write nothing: the marker keeps width 0 and the
            // default shape, the canvas tag stays empty, the document stays clean and no undo step
            // is added.
            dlg.CancelButton->click();
            QCOMPARE(dlg.result(), QDialog::Rejected);
        }
        QCOMPARE(s.templ->Width(), 0.0);
        QCOMPARE(s.templ->Shape(), s.canvas.DefaultShape());
        QCOMPARE(s.canvas.Tag(), QString());
        QVERIFY(!s.window.document.Dirty);
        QCOMPARE(s.canvas.undoStack()->count(), 0);

        frmTimelineSetup dlg;
        Prepare(dlg, s, s.templ, false);
        Show(dlg);
        dlg.cboShape->setCurrentIndex(dlg.cboShape->findText(QStringLiteral("Hexagon")));
        // OK writes shape 8 for Hexagon and the default width of 1200.
        dlg.OKButton->click();
        QCOMPARE(s.templ->Shape(), 8);
        QCOMPARE(s.templ->Width(), 1200.0);
        // OK's writes form a single closed undo group, so one Undo restores width 0 and the
        // default shape.
        QVERIFY(!s.canvas.undoGroupOpen());
        QCOMPARE(s.canvas.undoStack()->count(), 1);
        s.canvas.Undo();
        QCOMPARE(s.templ->Width(), 0.0);
        QCOMPARE(s.templ->Shape(), s.canvas.DefaultShape());
    }

    void defaultNodeModeFollowsTheFirstLevel()
    {
        ScopedFakeUi ui;
        Slice s;
        CanvasNode* marker = LocateTemplateNode(s.canvas, true);
        // The marker's fill differs from the level colour, so the checks below show the dialog
        // takes the level colour, not the marker's.
        marker->setFillColor(RGB(1, 2, 3));
        const auto first = s.window.document.Levels().Item(1);
        first->Color = RGB(200, 100, 50);
        CanvasNode* onFirst = kit::Node(s.canvas, QStringLiteral("on the first level"), 100, 100);
        // The LEVEL tag ties onFirst to the level through its key; onNone has no LEVEL tag and
        // keeps its own fill.
        SetTag(*onFirst, QStringLiteral("LEVEL"), first->Key);
        CanvasNode* onNone = kit::Node(s.canvas, QStringLiteral("on no level"), 3000, 100);
        onNone->setFillColor(RGB(9, 9, 9));
        // The timeline marker is sized 3100 by 600, and dating onNone makes the March 2004 month
        // node whose size is checked after OK.
        kit::Template(s.canvas, 3100, 600);
        kit::Date(s.canvas, onNone, QStringLiteral("05 March 2004"));

        frmTimelineSetup dlg;
        Prepare(dlg, s, marker, true);
        Show(dlg);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Default Node Setup"));
        QCOMPARE(dlg.fraSettings->title(), QStringLiteral("Default Node Settings"));
        // In default node mode the arrangement, missing-dates and date-format controls are hidden.
        for (QWidget* w : std::initializer_list<QWidget*>{dlg.lblTimelineArrangement, dlg.cboArrangement,
                                                          dlg.chkMissingDates, dlg.cboDateFormat})
            QVERIFY(!w->isVisible());
        // The swatch and the sample both show the level colour, not the marker's RGB(1, 2, 3).
        QCOMPARE(dlg.picFillColor->BackColor(), RGB(200, 100, 50));
        QCOMPARE(dlg.SampleNode()->FillColor(), RGB(200, 100, 50));

        // The fake UI answers the next colour prompt with this value.
        ui->colorAnswers.enqueue(long(RGB(30, 160, 90)));
        dlg.cmdChangeFill->click();
        dlg.OKButton->click();
        QCOMPARE(dlg.result(), QDialog::Accepted);
        // The new fill reaches the marker, the level and the node on that level, while onNone
        // keeps RGB(9, 9, 9).
        QCOMPARE(marker->FillColor(), RGB(30, 160, 90));
        QCOMPARE(first->Color, RGB(30, 160, 90));
        QCOMPARE(onFirst->FillColor(), RGB(30, 160, 90));
        QCOMPARE(onNone->FillColor(), RGB(9, 9, 9));
        // The timeline's settings are written in this mode too, and the timeline is laid out again.
        QCOMPARE(GetTag(*marker, Timeline::DateFormat), QStringLiteral("MMM YYYY"));
        QCOMPARE(GetTag(s.canvas, Timeline::TmAlign), QStringLiteral("4"));
        QCOMPARE(GetTag(s.canvas, Timeline::Missing), QStringLiteral("False"));
        // After OK the month node has the timeline marker's size of 3100 by 600.
        QCOMPARE(kit::Box(kit::At(s.canvas, QStringLiteral("March 2004"))).size(), QSizeF(3100, 600));
        QVERIFY(s.window.document.Dirty);
    }

    // A stored value that no entry carries shows no entry, refreshing the sample skips that list,
    // and OK keeps the value.
    void aValueWithoutAnEntryIsShownAsNone()
    {
        ScopedFakeUi ui;
        Slice s;
        // Shape 20 has no entry in the shape list; shadow 3 is the starting value.
        s.templ->setShape(20);
        s.templ->setShadow(3);
        frmTimelineSetup dlg;
        Prepare(dlg, s, s.templ, false);
        Show(dlg);
        QCOMPARE(dlg.cboShape->currentIndex(), -1);
        // The sample still shows shadow 3, and no error box is raised.
        QCOMPARE(dlg.SampleNode()->Shadow(), 3);
        QCOMPARE(Boxes(*ui), QStringList());
        // Choosing "Right Top Shadow" stores shadow 2, while the shape with no entry stays 20.
        dlg.cboShadow->setCurrentIndex(dlg.cboShadow->findText(QStringLiteral("Right Top Shadow")));
        dlg.OKButton->click();
        QCOMPARE(s.templ->Shape(), 20);
        QCOMPARE(s.templ->Shadow(), 2);
    }

    void aWindowWithoutLevelsSkipsTheFirstLevel()
    {
        ScopedFakeUi ui;
        Slice s;
        // With no levels, the swatch falls back to the marker's own fill, OK raises no box and the
        // width still becomes 1200.
        s.window.document.Levels().Clear();
        CanvasNode* marker = LocateTemplateNode(s.canvas, true);
        marker->setFillColor(RGB(1, 2, 3));
        frmTimelineSetup dlg;
        Prepare(dlg, s, marker, true);
        Show(dlg);
        QCOMPARE(dlg.picFillColor->BackColor(), RGB(1, 2, 3));
        dlg.OKButton->click();
        QCOMPARE(dlg.result(), QDialog::Accepted);
        QCOMPARE(Boxes(*ui), QStringList());
        QCOMPARE(marker->Width(), 1200.0);
    }

    void theFontIsShownAndStored()
    {
        ScopedFakeUi ui;
        Slice s;
        Font georgia;
        georgia.Name = QStringLiteral("Georgia");
        georgia.setSize(12);
        s.templ->setFont(georgia);
        s.templ->setForeColor(RGB(0, 0, 128));

        frmTimelineSetup dlg;
        Prepare(dlg, s, s.templ, false);
        Show(dlg);
        QCOMPARE(dlg.SampleNode()->Font(), georgia);

        Font chosen;
        chosen.Name = QStringLiteral("Courier New");
        chosen.setSize(10);
        chosen.Bold = true;
        // The answers are queued before the click, first the font, then its colour.
        ui->fontAnswers.enqueue(chosen);
        ui->fontColorAnswers.enqueue(RGB(128, 0, 0));
        dlg.cmdFont->click();
        const auto asked = ui->promptsOf(QStringLiteral("Font"));
        QCOMPARE(asked.size(), 1);
        // The font prompt is opened with the current font's name as its text and the current fore
        // colour, as a number, in extra.
        QCOMPARE(asked[0].text, QStringLiteral("Georgia"));
        QCOMPARE(asked[0].extra, QString::number(RGB(0, 0, 128)));
        // The chosen colour reaches the swatch and the sample at once, but the marker only on OK.
        QCOMPARE(dlg.picForeColor->BackColor(), RGB(128, 0, 0));
        QCOMPARE(dlg.SampleNode()->ForeColor(), RGB(128, 0, 0));
        dlg.OKButton->click();
        QCOMPARE(s.templ->Font(), chosen);
        QCOMPARE(s.templ->ForeColor(), RGB(128, 0, 0));
    }

    // The rows cover both modes with Yes and default node mode with No; each mode writes its own
    // file, Template.nd or Template.tnd.
    void defaultWritesTheDefaultNodeFile_data()
    {
        QTest::addColumn<bool>("templateMode");
        QTest::addColumn<int>("answer");
        QTest::newRow("default node, Yes") << true << int(MsgBoxResult::Yes);
        QTest::newRow("timeline, Yes") << false << int(MsgBoxResult::Yes);
        QTest::newRow("default node, No") << true << int(MsgBoxResult::No);
    }
    void defaultWritesTheDefaultNodeFile()
    {
        QFETCH(bool, templateMode);
        QFETCH(int, answer);
        ScopedFakeUi ui;
        Slice s;
        // The test gets an application folder holding template.tpl, and path() names files within
        // it.
        ScopedAppDir app{"template.tpl"};
        // The Levels rows are read before, so that after Default they can be compared.
        const QString levelsBefore = BlankMapRows(QStringLiteral("Levels"));
        const QString file = app.path(templateMode ? QStringLiteral("Template.nd") : QStringLiteral("Template.tnd"));
        const QString other = app.path(templateMode ? QStringLiteral("Template.tnd") : QStringLiteral("Template.nd"));
        CanvasNode* marker = templateMode ? LocateTemplateNode(s.canvas, true) : s.templ;
        const OleColor firstColour = s.window.document.Levels().Item(1)->Color;

        frmTimelineSetup dlg;
        Prepare(dlg, s, marker, templateMode);
        Show(dlg);
        ui->colorAnswers.enqueue(long(RGB(30, 160, 90)));
        dlg.cmdChangeFill->click();
        // The timeline fields are set in both modes, and the written tag below carries them in
        // both.
        dlg.cboDateFormat->setCurrentIndex(dlg.cboDateFormat->findText(QStringLiteral("MMMM-YY")));
        dlg.chkMissingDates->setChecked(true);
        dlg.cboArrangement->setCurrentIndex(dlg.cboArrangement->findText(QStringLiteral("Top")));
        // This is the answer to the confirm box that Default raises.
        ui->msgBoxAnswers.enqueue(answer);
        dlg.cmdDefault->click();

        const QStringList boxes = Boxes(*ui);
        // Default raises one confirm box, with an empty title and the Yes/No and question style.
        QCOMPARE(boxes, QStringList{QStringLiteral(": Make these settings the default for all new Maps ?")});
        QCOMPARE(ui->promptsOf(QStringLiteral("MsgBox"))[0].style, MsgBoxStyle::YesNo + MsgBoxStyle::Question);
        // Only the file of the current mode is written; the other never appears.
        QVERIFY(!QFile::exists(other));
        // With No, no file is written, the Levels rows stay as they were and the test ends here.
        if (answer == MsgBoxResult::No) {
            QVERIFY(!QFile::exists(file));
            QCOMPARE(BlankMapRows(QStringLiteral("Levels")), levelsBefore);
            return;
        }

        CanvasModel reloaded;
        reloaded.LoadFile(file);
        // The file holds the marker alone: one node and no links.
        QCOMPARE(reloaded.nodeCount(), 1);
        QCOMPARE(reloaded.linkCount(), 0);
        const CanvasNode& n = *reloaded.nodeAt(0);
        QCOMPARE(n.Description(), templateMode ? Timeline::TemplateText : Timeline::TimelineTemplateText);
        QVERIFY(n.Hidden());
        QVERIFY(!n.Selectable());
        // The tag carries the chosen format, MISSING "True" and TM_ALIGN "2", the number that
        // "Top" maps to.
        QCOMPARE(n.Tag(), QStringLiteral("|THEDATE=Jan 2026|DATE_FORMAT=MMMM-YY|MISSING=True|TM_ALIGN=2"));
        QCOMPARE(n.FillColor(), RGB(30, 160, 90));
        // The node is 1200 by 1200 and centred at (2287.5, 1867.5), that is 1687.5 + 1200 / 2 and
        // 1267.5 + 1200 / 2.
        QCOMPARE(n.bounds(), QRectF(1687.5, 1267.5, 1200, 1200));

        // New maps' levels follow the default fill colour only when the default node is written.
        if (templateMode) {
            // Only the first Levels row changes: the part before ":" is kept and the colour
            // becomes "5aa01e", the bytes of RGB(30, 160, 90) written from blue to red (5a, a0,
            // 1e).
            QStringList rows = levelsBefore.split(QLatin1Char(','));
            rows[0] = rows[0].section(QLatin1Char(':'), 0, 0) + QStringLiteral(":5aa01e");
            QCOMPARE(BlankMapRows(QStringLiteral("Levels")), rows.join(QLatin1Char(',')));
        } else {
            QCOMPARE(BlankMapRows(QStringLiteral("Levels")), levelsBefore);
        }

        // The sample is itself again; Cancel keeps the files and leaves the map as it was.
        QVERIFY(!dlg.SampleNode()->Hidden());
        // After writing, the sample is visible and selectable again, and its text uses the chosen
        // month format.
        QVERIFY(dlg.SampleNode()->Selectable());
        QCOMPARE(dlg.SampleNode()->Description(), QStringLiteral("January-26"));
        const QByteArray written = Bytes(file);
        const QString levelsAfter = BlankMapRows(QStringLiteral("Levels"));
        // Cancel after Default keeps the file and the Levels rows as written, but leaves the map's
        // level colour, the marker's width of 0 and the clean document untouched.
        dlg.CancelButton->click();
        QCOMPARE(Bytes(file), written);
        QCOMPARE(BlankMapRows(QStringLiteral("Levels")), levelsAfter);
        QCOMPARE(s.window.document.Levels().Item(1)->Color, firstColour);
        QCOMPARE(marker->Width(), 0.0);
        QVERIFY(!s.window.document.Dirty);
    }

    void aDefaultFileThatCannotBeWrittenIsKept()
    {
        ScopedFakeUi ui;
        Slice s;
        // A Template.nd is already present, and its bytes must survive the failed write.
        ScopedAppDir app{"template.tpl", "Template.nd"};
        const QString file = app.path(QStringLiteral("Template.nd"));
        const QByteArray before = Bytes(file);
        const QString levelsBefore = BlankMapRows(QStringLiteral("Levels"));

        frmTimelineSetup dlg;
        Prepare(dlg, s, LocateTemplateNode(s.canvas, true), true);
        Show(dlg);
        ui->colorAnswers.enqueue(long(RGB(30, 160, 90)));
        dlg.cmdChangeFill->click();
        ui->msgBoxAnswers.enqueue(MsgBoxResult::Yes);
        // The handler runs inside WithFileSizeLimit with 64 and is called directly; the write
        // fails, giving an error box after the confirm box.
        WithFileSizeLimit(64, [&] { dlg.cmdDefault_Click(); });

        const QStringList boxes = Boxes(*ui);
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[1].startsWith(QStringLiteral("Error in frmTimelineSetup: Sub cmdDefault_Click: ")),
            qPrintable(boxes[1]));
        // The error names the file, the old bytes and the Levels rows are unchanged, and the
        // dialog stays open with the sample shown.
        QVERIFY2(boxes[1].contains(file), qPrintable(boxes[1]));
        QCOMPARE(Bytes(file), before);
        QCOMPARE(BlankMapRows(QStringLiteral("Levels")), levelsBefore);
        QVERIFY(!dlg.SampleNode()->Hidden());
        QVERIFY(dlg.isVisible());
    }

    // The user resizes the sample with the mouse; it stays in the middle and OK stores its size.
    // A drag on the empty sample canvas draws nothing.
    void resizingTheSampleRecentresIt()
    {
        ScopedFakeUi ui;
        Slice s;
        frmTimelineSetup dlg;
        Prepare(dlg, s, s.templ, false);
        Show(dlg);
        TimelineSampleView& view = *dlg.TimelineSample;
        CanvasNode& sample = *dlg.SampleNode();
        // The sample starts selected, so its handles can be grabbed.
        QVERIFY(sample.IsSelected());
        auto drag = [&](QPoint from, QPoint to) {
            QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
            QTest::mouseMove(view.viewport(), from + (to - from) / 4);
            QTest::mouseMove(view.viewport(), to);
            QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
        };
        // The sample's bounds are converted to viewport pixels; handle 4 of the box, widened by 2
        // pixels on each side, is dragged 20 by 10 pixels.
        const QRectF box(view.toViewport(sample.bounds().topLeft()), view.toViewport(sample.bounds().bottomRight()));
        const QPoint grip = NodeHandlePoints(box.adjusted(-2, -2, 2, 2))[4].toPoint();
        drag(grip, grip + QPoint(20, 10));
        // The drag gives 1500 by 1350, and the centre stays at the middle of the sample canvas.
        QCOMPARE(sample.Width(), 1500.0);
        QCOMPARE(sample.Height(), 1350.0);
        QCOMPARE(sample.centre(), QPointF(TimelineSampleView::CanvasWidth / 2, TimelineSampleView::CanvasHeight / 2));

        // A drag on empty space adds nothing, so only the sample remains on the model.
        drag(QPoint(10, 10), QPoint(60, 50));
        QCOMPARE(view.model()->nodeCount(), 1);

        dlg.OKButton->click();
        // OK stores the size the drag produced.
        QCOMPARE(s.templ->Width(), 1500.0);
        QCOMPARE(s.templ->Height(), 1350.0);
    }

    // Pictures of the dialog in both modes, beside the test's build files, to look at; every caption
    // fits its control.
    void pictures()
    {
        ScopedFakeUi ui;
        Slice s;
        // The marker is sized 3100 by 600, with TM_ALIGN "4" and MISSING "True", so both modes
        // show filled-in settings.
        kit::Template(s.canvas, 3100, 600, QStringLiteral("4"), QStringLiteral("True"));
        for (bool templateMode : {false, true}) {
            frmTimelineSetup dlg;
            Prepare(dlg, s, templateMode ? LocateTemplateNode(s.canvas, true) : s.templ, templateMode);
            Show(dlg);
            // ClippedCaptions lists captions that do not fit their controls, so the list must be
            // empty.
            QCOMPARE(ClippedCaptions(&dlg), QStringList());
            const QString png
                = QStringLiteral(QM_TEST_BINARY_DIR "/%1.png")
                      .arg(templateMode ? QStringLiteral("defaultnodesetup") : QStringLiteral("timelinesetup"));
            QVERIFY(dlg.grab().save(png));
            // Cancel closes each mode's dialog without writing before the next one opens.
            dlg.CancelButton->click();
        }
    }
};

// The moc output is included after this because the Q_OBJECT class is declared in this .cpp file.
QM_TEST_MAIN(TestTimelineSetup)
#include "test_timelinesetup.moc"
