// Laying the timeline out: month positions for every arrangement, days inside their months,
// filling and removing months, the limits, bad input, undo and the dirty flag.
#include "FailureHelpers.h"
#include "TestMain.h"
#include "TimelineTestKit.h"
#include "arrange.h"
#include "clsfrmMain.h"
#include "dates.h"
#include "errnumbers.h"
#include "keys.h"

using namespace kit;

namespace {
// The last point of the node's first link: the end on the day node.
QPointF LinkEnd(CanvasNode* dated) { return dated->OutLinks().at(0)->Points().last(); }

QStringList MonthTexts(CanvasModel& c)
{
    QStringList texts;
    for (CanvasNode* n : LocateTimelineNodes(c))
        texts << n->Description();
    return texts;
}
}

class TestArrange : public QObject {
    Q_OBJECT
private slots:
    // Two months 1500 x 600 on a canvas control 9000 x 5000; a node dated 5 March at 3000, 1000
    // and one dated 10 April at 3000, 1000 as well.
    void eachArrangement_data()
    {
        QTest::addColumn<int>("arrangement");
        QTest::addColumn<QRectF>("march");
        QTest::addColumn<QRectF>("april");
        QTest::addColumn<QRectF>("day5");
        QTest::addColumn<QRectF>("day10");
        QTest::addColumn<QPointF>("end5");
        QTest::addColumn<QPointF>("end10");
        // Rows: slots 1500 / 31 = 48 and 1500 / 30 = 50 wide. Columns: 600 / 31 = 19 and 600 / 30 = 20 high.
        QTest::newRow("0 left column") << 0 << QRectF(0, 0, 1500, 600) << QRectF(0, 600, 1500, 600)
                                       << QRectF(0, 76, 1500, 19) << QRectF(0, 780, 1500, 20)
                                       << QPointF(1500, 85.5) << QPointF(1500, 790);
        QTest::newRow("1 right column") << 1 << QRectF(7500, 0, 1500, 600) << QRectF(7500, 600, 1500, 600)
                                        << QRectF(7500, 76, 1500, 19) << QRectF(7500, 780, 1500, 20)
                                        << QPointF(7500, 85.5) << QPointF(7500, 790);
        QTest::newRow("2 top row") << 2 << QRectF(0, 0, 1500, 600) << QRectF(1500, 0, 1500, 600)
                                   << QRectF(192, 0, 48, 600) << QRectF(1950, 0, 50, 600)
                                   << QPointF(216, 600) << QPointF(1975, 600);
        QTest::newRow("3 bottom row") << 3 << QRectF(0, 4100, 1500, 600) << QRectF(1500, 4100, 1500, 600)
                                      << QRectF(192, 4100, 48, 600) << QRectF(1950, 4100, 50, 600)
                                      << QPointF(216, 4100) << QPointF(1975, 4100);
        QTest::newRow("4 centred row") << 4 << QRectF(0, 2200, 1500, 600) << QRectF(1500, 2200, 1500, 600)
                                       << QRectF(192, 2200, 48, 600) << QRectF(1950, 2200, 50, 600)
                                       << QPointF(216, 2200) << QPointF(1975, 2200);
    }
    void eachArrangement()
    {
        QFETCH(int, arrangement);
        QFETCH(QRectF, march);
        QFETCH(QRectF, april);
        QFETCH(QRectF, day5);
        QFETCH(QRectF, day10);
        QFETCH(QPointF, end5);
        QFETCH(QPointF, end10);
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, 1500, 600);
        // April first on the canvas: the order comes from the dates.
        CanvasNode* b = Node(c, "B", 3000, 1000);
        Date(c, b, "10 April 2004");
        CanvasNode* a = Node(c, "A", 3000, 1000);
        Date(c, a, "05 March 2004");
        UpdateTimeLineNodes(c, false);

        ArrangeTimeLineNodes(c, arrangement);
        QCOMPARE(Box(At(c, "March 2004")), march);
        QCOMPARE(Box(At(c, "April 2004")), april);
        QCOMPARE(Box(At(c, "05 March 2004")), day5);
        QCOMPARE(Box(At(c, "10 April 2004")), day10);
        QCOMPARE(LinkEnd(a), end5);
        QCOMPARE(LinkEnd(b), end10);
        QVERIFY(a->OutLinks().at(0)->DestEndFixed());
        QVERIFY(w.document.Dirty);
        QCOMPARE(w.statusTexts.last(), QString());
        // An explicit arrangement is no setting of the slice's.
        QCOMPARE(GetTag(c, "TM_ALIGN"), QString());
    }

    // The row of the Part's example: months 3100 wide, gaps filled, centred on a control 5000 high.
    void centredRowFillsMissingMonths()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, 3100, 600, "4", "True");
        CanvasNode* above = Node(c, "above", 500, 500);
        CanvasNode* below = Node(c, "below", 9000, 4000);
        Date(c, below, "05 April 2004");
        Date(c, above, "10 January 2004");
        ArrangeTimeLineNodes(c, -1);

        QCOMPARE(MonthTexts(c), (QStringList{"April 2004", "January 2004", "February 2004", "March 2004"}));
        QCOMPARE(Box(At(c, "January 2004")), QRectF(0, 2200, 3100, 600));
        QCOMPARE(Box(At(c, "February 2004")), QRectF(3100, 2200, 3100, 600));
        QCOMPARE(Box(At(c, "March 2004")), QRectF(6200, 2200, 3100, 600));
        QCOMPARE(Box(At(c, "April 2004")), QRectF(9300, 2200, 3100, 600));
        // January: 31 slots of 100; April: 30 slots of 103.
        QCOMPARE(Box(At(c, "10 January 2004")), QRectF(900, 2200, 100, 600));
        QCOMPARE(Box(At(c, "05 April 2004")), QRectF(9712, 2200, 103, 600));
        QCOMPARE(LinkEnd(above), QPointF(950, 2200));
        QCOMPARE(LinkEnd(below), QPointF(9763.5, 2800));
        // The made months have keys, their month as date and the template's look.
        for (const QString m : {"February 2004", "March 2004"}) {
            QVERIFY(CheckGUID(At(c, m)->Key()));
            QCOMPARE(GetTag(*At(c, m), "THEDATE"), m);
        }
        QVERIFY(w.statusTexts.contains("Searching / Creating Date February 2004"));
        QVERIFY(w.statusTexts.contains("Creating for March 2004"));
        QVERIFY(w.statusTexts.contains("Updating nodes..."));
        QCOMPARE(w.statusTexts.last(), QString());
        QVERIFY(w.document.Dirty);
        QCOMPARE(GetTag(c, "TM_ALIGN"), QString("4"));
        QCOMPARE(GetTag(c, "MISSING"), QString("True"));
    }

    // Without filling, a month without any day goes and the others close up; a node right of the
    // column is anchored to the right edge of its day.
    void columnWithoutFillingRemovesEmptyMonths()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, 3100, 600, "0", "False");
        CanvasNode* a = Node(c, "A", 5000, 100);
        Date(c, a, "10 March 2004");
        LocateTimelineNode(c, "February 2004", true, nullptr);
        CanvasNode* b = Node(c, "B", 5000, 900);
        Date(c, b, "31 January 2004");
        UpdateTimeLineNodes(c, false);
        ArrangeTimeLineNodes(c, -1);

        QCOMPARE(At(c, "February 2004"), nullptr);
        QCOMPARE(MonthTexts(c), (QStringList{"March 2004", "January 2004"}));
        QCOMPARE(Box(At(c, "January 2004")), QRectF(0, 0, 3100, 600));
        QCOMPARE(Box(At(c, "March 2004")), QRectF(0, 600, 3100, 600));
        // Slots 600 / 31 = 19 high.
        QCOMPARE(Box(At(c, "31 January 2004")), QRectF(0, 570, 3100, 19));
        QCOMPARE(Box(At(c, "10 March 2004")), QRectF(0, 771, 3100, 19));
        QCOMPARE(LinkEnd(b), QPointF(3100, 579.5));
        QCOMPARE(LinkEnd(a), QPointF(3100, 780.5));
        QVERIFY(w.document.Dirty);
    }

    // Filling makes at most 48 months; the existing months after them follow on without a gap.
    void fillingStopsAtFortyEightMonths()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, 1000, 500, "2", "True");
        Date(c, Node(c, "A", 0, 3000), "15 January 2000");
        Date(c, Node(c, "B", 0, 3000), "15 January 2010");
        ArrangeTimeLineNodes(c, -1);

        QDate month(2000, 1, 1);
        for (int i = 0; i <= 48; ++i, month = month.addMonths(1))
            QCOMPARE(Box(At(c, MonthText(month))), QRectF(i * 1000, 0, 1000, 500));
        QCOMPARE(At(c, "February 2004"), nullptr);
        QCOMPARE(Box(At(c, "January 2010")), QRectF(49000, 0, 1000, 500));
        QCOMPARE(LocateTimelineNodes(c).Count(), 50);
    }

    // Two nodes on one day, one above the row and one below: one day node, two anchored ends.
    void twoNodesOnOneDay()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, 3100, 600, "4");
        CanvasNode* above = Node(c, "above", 0, 0);
        CanvasNode* below = Node(c, "below", 0, 4000);
        Date(c, above, "20 May 2004");
        Date(c, below, "20 May 2004");
        QCOMPARE(c.nodeCount(), 5);
        UpdateTimeLineNodes(c, true);
        QCOMPARE(Box(At(c, "20 May 2004")), QRectF(1900, 2200, 100, 600));
        QCOMPARE(LinkEnd(above), QPointF(1950, 2200));
        QCOMPARE(LinkEnd(below), QPointF(1950, 2800));
    }

    // A hidden month keeps its place in the order but takes no room; its days sit at its left.
    void hiddenMonthTakesNoRoom()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, 3100, 600, "2");
        Date(c, Node(c, "A", 0, 3000), "05 March 2004");
        Date(c, Node(c, "B", 0, 3000), "05 April 2004");
        Date(c, Node(c, "C", 0, 3000), "05 May 2004");
        UpdateTimeLineNodes(c, false);
        At(c, "April 2004")->setHidden(true);
        ArrangeTimeLineNodes(c, -1);
        QCOMPARE(Box(At(c, "March 2004")), QRectF(0, 0, 3100, 600));
        QCOMPARE(Box(At(c, "April 2004")), QRectF(3100, 0, 0, 600));
        QCOMPARE(Box(At(c, "May 2004")), QRectF(3100, 0, 3100, 600));
        QCOMPARE(Box(At(c, "05 April 2004")), QRectF(3100, 0, 0, 600));
    }

    // Day slots: the month's width in whole twips divided by its days, the remainder dropped; the
    // run adds each extent and rounds halves to even.
    void slotsAndRunRounding_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("secondLeft");
        QTest::newRow("31 days of 3100") << 3100.0 << "31 January 2005" << QRectF(3000, 0, 100, 600) << 3100.0;
        QTest::newRow("first day of 3100") << 3100.0 << "01 January 2005" << QRectF(0, 0, 100, 600) << 3100.0;
        QTest::newRow("30 days of 3100") << 3100.0 << "30 April 2005" << QRectF(2987, 0, 103, 600) << 3100.0;
        QTest::newRow("3130.5 rounds to 3130") << 3130.5 << "02 January 2005" << QRectF(100, 0, 100, 600) << 3130.0;
        QTest::newRow("3131.5 rounds to 3132") << 3131.5 << "02 January 2005" << QRectF(101, 0, 101, 600) << 3132.0;
        QTest::newRow("100.5 rounds to 100") << 100.5 << "01 January 2005" << QRectF(0, 0, 3, 600) << 100.0;
    }
    void slotsAndRunRounding()
    {
        QFETCH(double, width);
        QFETCH(QString, day);
        QFETCH(QRectF, box);
        QFETCH(double, secondLeft);
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, width, 600, "2", "False");
        const QDate date = ReadDate(day);
        Date(c, Node(c, "A", 0, 3000), day);
        Date(c, Node(c, "B", 0, 3000), DayText(date.addMonths(1)));
        UpdateTimeLineNodes(c, false);
        ArrangeTimeLineNodes(c, -1);
        QCOMPARE(Box(At(c, day)), box);
        QCOMPARE(At(c, MonthText(date.addMonths(1)))->Left(), secondLeft);
    }

    // A value outside 0 to 4: texts follow the date format and the map is changed, nothing moves.
    void arrangementOutsideTheRangeOnlyWritesTexts()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        CanvasNode* t = Template(c, 3100, 600);
        SetTag(*t, "DATE_FORMAT", "MMM-YY");
        Date(c, Node(c, "A", 0, 3000), "05 March 2004");
        At(c, "March 2004")->setBounds(QRectF(123, 456, 10, 10));
        ArrangeTimeLineNodes(c, 7);
        QCOMPARE(At(c, "March 2004")->Description(), QString("Mar-04"));
        QCOMPARE(Box(At(c, "March 2004")), QRectF(123, 456, 10, 10));
        QVERIFY(w.document.Dirty);
    }

    // Without month nodes only the settings get their fallbacks; the map is not changed.
    void canvasWithoutMonthsGetsOnlyItsSettings_data()
    {
        QTest::addColumn<QString>("templateAlign");
        QTest::addColumn<QString>("templateMissing");
        QTest::addColumn<QString>("align");
        QTest::addColumn<QString>("missing");
        QTest::newRow("template settings") << "1" << "True" << "1" << "True";
        QTest::newRow("none anywhere") << "" << "" << "4" << "";
    }
    void canvasWithoutMonthsGetsOnlyItsSettings()
    {
        QFETCH(QString, templateAlign);
        QFETCH(QString, templateMissing);
        QFETCH(QString, align);
        QFETCH(QString, missing);
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        if (!templateAlign.isEmpty())
            Template(c, 100, 100, templateAlign, templateMissing);
        Node(c, "March 2004", 0, 0);
        ArrangeTimeLineNodes(c, -1);
        const CanvasNode* t = LocateTimeLineTemplateNode(c, false);
        QVERIFY(t);
        QCOMPARE(GetTag(*t, "DATE_FORMAT"), QString("MMMM YYYY"));
        QCOMPARE(GetTag(c, "TM_ALIGN"), align);
        QCOMPARE(GetTag(c, "MISSING"), missing);
        QVERIFY(!w.document.Dirty);
        QCOMPARE(w.statusTexts, QStringList{QString()});
    }

    // Removing the last month nodes of a slice is a change of the map like any other arrangement,
    // and an explicit arrangement holds for the run that follows the removal.
    void removingEveryMonthMarksTheMapChanged()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, 3100, 600, "", "False");
        LocateTimelineNode(c, "March 2004", true, nullptr);
        LocateTimelineNode(c, "April 2004", true, nullptr);
        ArrangeTimeLineNodes(c, 2);
        QCOMPARE(LocateTimelineNodes(c).Count(), 0);
        QVERIFY(w.document.Dirty);
    }
    void explicitArrangementHoldsAfterARemoval()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, 3100, 600, "", "False");
        LocateTimelineNode(c, "February 2004", true, nullptr);
        Date(c, Node(c, "A", 0, 3000), "05 March 2004");
        UpdateTimeLineNodes(c, false);
        ArrangeTimeLineNodes(c, 2);
        QCOMPARE(At(c, "February 2004"), nullptr);
        QCOMPARE(Box(At(c, "March 2004")), QRectF(0, 0, 3100, 600));
        QCOMPARE(GetTag(c, "TM_ALIGN"), QString());
    }

    // Bad input is skipped or reported; the good months are laid out, the odd node left where it was.
    void badInput_data()
    {
        QTest::addColumn<QString>("text");     // an odd timeline node's text ("" for none)
        QTest::addColumn<QString>("thedate");  // and its THEDATE
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("unlinkDay");   // the dated node's link deleted
        QTest::addColumn<bool>("secondTemplate");
        QTest::addColumn<QRectF>("march");     // where the good month ends up
        QTest::newRow("month date that does not parse") << "June 2004" << "sometime" << false << false << false
                                                        << QRectF(0, 0, 3100, 600);
        QTest::newRow("month year beyond 9999") << "June 10000" << "June 10000" << false << false << false
                                                << QRectF(0, 0, 3100, 600);
        QTest::newRow("month date year below 100") << "June 2004" << "June 0050" << false << false << false
                                                   << QRectF(0, 0, 3100, 600);
        QTest::newRow("day year beyond 9999") << "05 June 10000" << "05 June 10000" << true << false << false
                                              << QRectF(0, 0, 3100, 600);
        QTest::newRow("day node whose link was deleted") << "" << "" << false << true << false
                                                         << QRectF(0, 0, 3100, 600);
        QTest::newRow("two timeline template nodes") << "" << "" << false << false << true
                                                     << QRectF(0, 0, 3100, 600);
    }
    void badInput()
    {
        QFETCH(QString, text);
        QFETCH(QString, thedate);
        QFETCH(bool, hidden);
        QFETCH(bool, unlinkDay);
        QFETCH(bool, secondTemplate);
        QFETCH(QRectF, march);
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, 3100, 600, "2", "False");
        if (secondTemplate) {
            CanvasNode* other = Node(c, Timeline::TimelineTemplateText, 0, 0, 50, 50);
            other->setHidden(true);
            other->setSelectable(false);
        }
        CanvasNode* a = Node(c, "A", 0, 3000);
        Date(c, a, "05 March 2004");
        if (unlinkDay)
            c.removeItems({}, {a->OutLinks().at(0)});
        CanvasNode* odd = nullptr;
        if (!text.isEmpty()) {
            odd = Node(c, text, 7, 8, 9, 10);
            odd->setMarked(true);
            odd->setSelectable(false);
            odd->setHidden(hidden);
            SetTag(*odd, "THEDATE", thedate);
        }
        UpdateTimeLineNodes(c, false);
        if (odd)
            odd->setBounds(QRectF(7, 8, 9, 10));

        ArrangeTimeLineNodes(c, -1);
        QCOMPARE(Box(At(c, "March 2004")), march);
        QCOMPARE(Box(At(c, "05 March 2004")), QRectF(400, 0, 100, 600));
        if (odd) {
            QCOMPARE(odd->bounds(), QRectF(7, 8, 9, 10));
            QCOMPARE(odd->Description(), text);
        }
        QVERIFY(!c.undoGroupOpen());
    }

    // Settings that are no number or truth value stop the arrangement with an error that names it;
    // the undo group is closed and undo takes back what had been done.
    void badSettingsRaiseAndCanBeUndone_data()
    {
        QTest::addColumn<QString>("align");
        QTest::addColumn<QString>("missing");
        QTest::newRow("arrangement no number") << "left" << "False";
        QTest::newRow("missing no truth value") << "2" << "perhaps";
    }
    void badSettingsRaiseAndCanBeUndone()
    {
        QFETCH(QString, align);
        QFETCH(QString, missing);
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Date(c, Node(c, "A", 0, 3000), "05 March 2004");
        SetTag(c, "TM_ALIGN", align);
        SetTag(c, "MISSING", missing);
        c.ClearUndo();
        const AppError e = ErrorOf([&] { ArrangeTimeLineNodes(c, -1); });
        QCOMPARE(e.Number, ErrNo::TypeMismatch);
        QVERIFY(e.Source.endsWith("\r\nArrangeTimeLineNodes"));
        QVERIFY(!c.undoGroupOpen());
        QVERIFY(LocateTimeLineTemplateNode(c, false));
        QCOMPARE(c.undoStack()->count(), 1);
        c.Undo();
        QCOMPARE(LocateTimeLineTemplateNode(c, false), nullptr);
        QVERIFY(!w.document.Dirty);
    }

    // A template's arrangement that a map file cannot hold (16 bits) is refused before the slice
    // takes it, so the slice stays one that saves and opens again.
    void aTemplateArrangementBeyond16BitsStaysOut_data()
    {
        QTest::addColumn<QString>("align");
        QTest::addColumn<long>("error");
        QTest::newRow("70000") << "70000" << long(ErrNo::Overflow);
        QTest::newRow("-40000") << "-40000" << long(ErrNo::Overflow);
        QTest::newRow("32767 fits") << "32767" << 0L;
    }
    void aTemplateArrangementBeyond16BitsStaysOut()
    {
        QFETCH(QString, align);
        QFETCH(long, error);
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, 1500, 600, align, "False");
        Date(c, Node(c, "A", 0, 3000), "05 March 2004");
        const AppError e = ErrorOf([&] { ArrangeTimeLineNodes(c, -1); });
        QCOMPARE(e.Number, error);
        QCOMPARE(GetTag(c, "TM_ALIGN"), error ? QString() : align);
        QVERIFY(!c.undoGroupOpen());
    }

    // The whole arrangement is one undo step.
    void arrangementIsOneUndoStep()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        Template(c, 3100, 600, "4", "True");
        Date(c, Node(c, "A", 0, 0), "05 January 2004");
        Date(c, Node(c, "B", 0, 0), "05 June 2004");
        c.ClearUndo();
        const int nodes = c.nodeCount();
        ArrangeTimeLineNodes(c, -1);
        QCOMPARE(c.nodeCount(), nodes + 4);
        QCOMPARE(c.undoStack()->count(), 1);
        c.Undo();
        QCOMPARE(c.nodeCount(), nodes);
        QCOMPARE(Box(At(c, "January 2004")), QRectF(0, 0, 0, 0));
    }

    // Restyling copies the template's look and size onto the visible months only.
    void updateCopiesTheTemplateLookOntoVisibleMonths()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.canvases[0];
        CanvasNode* t = Template(c, 2000, 700);
        t->setShape(8);
        t->setFillColor(RGB(9, 8, 7));
        t->setxTextMargin(5);
        Font f;
        f.Bold = true;
        t->setFont(f);
        CanvasNode* shown = LocateTimelineNode(c, "March 2004", true, nullptr);
        CanvasNode* hidden = LocateTimelineNode(c, "April 2004", true, nullptr);
        hidden->setHidden(true);
        UpdateTimeLineNodes(c, false);
        QCOMPARE(shown->bounds(), QRectF(0, 0, 2000, 700));
        QCOMPARE(shown->Shape(), 8);
        QCOMPARE(shown->FillColor(), RGB(9, 8, 7));
        QCOMPARE(shown->xTextMargin(), 5);
        QCOMPARE(shown->Font(), f);
        QCOMPARE(hidden->bounds(), QRectF(0, 0, 0, 0));
        QCOMPARE(hidden->Shape(), CanvasModel().DefaultShape());

        // A template of width 0 (the timeline not configured yet) gives months of size 0.
        t->setWidth(0);
        t->setHeight(0);
        UpdateTimeLineNodes(c, false);
        QCOMPARE(shown->bounds(), QRectF(0, 0, 0, 0));
    }

    void canvasWithoutWindowRaises()
    {
        CanvasModel c;
        LocateTimelineNode(c, "March 2004", true, nullptr);
        const AppError e = ErrorOf([&] { ArrangeTimeLineNodes(c, 2); });
        QCOMPARE(e.Number, ErrNo::ObjectNotSet);
        QVERIFY(!c.undoGroupOpen());
    }
};

QM_TEST_MAIN(TestArrange)
#include "test_arrange.moc"
