// Dating a node: the timeline is set up first when it is not (asked once), the node's old
// timeline links go, and the node ends with one link to the day node of its date.
#include "FailureHelpers.h"
#include "ModalDriver.h"
#include "TestMain.h"
#include "TimelineTestKit.h"
#include "dating.h"
#include "frmTimelineSetup.h"
#include "vocabulary.h"

#include <QComboBox>
#include <QPushButton>

using namespace kit;

namespace {
// The node's timeline links (marked, not selectable).
QList<CanvasLink*> TimelineLinks(CanvasNode* node)
{
    QList<CanvasLink*> out;
    for (CanvasLink* l : node->AllLinks())
        if (l->Marked() && !l->Selectable())
            out << l;
    return out;
}
}

class TestDating : public QObject {
    Q_OBJECT
private slots:
    void init() { TestUi().clear(); }

    void asksWhenTheTimelineIsNotSetUp_data()
    {
        QTest::addColumn<double>("templateWidth"); // -1: no template node
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("inDialog"); // "": not shown; "cancel"; "top": choose Top, then OK
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("align");
        const int yes = MsgBoxResult::Yes, no = MsgBoxResult::No;
        QTest::newRow("no template, No") << -1.0 << no << "" << true << "4";
        QTest::newRow("no template, Yes then Cancel") << -1.0 << yes << "cancel" << true << "4";
        QTest::newRow("no template, Yes then OK") << -1.0 << yes << "top" << true << "2";
        QTest::newRow("template of width 0 asks") << 0.0 << no << "" << true << "4";
        QTest::newRow("set-up template asks nothing") << 1500.0 << no << "" << false << "";
    }
    // Whatever the answer, the timeline is set up afterwards with a template that has a size, and
    // the node is dated.
    void asksWhenTheTimelineIsNotSetUp()
    {
        QFETCH(double, templateWidth);
        QFETCH(int, answer);
        QFETCH(QString, inDialog);
        QFETCH(bool, asked);
        QFETCH(QString, align);
        HeadlessWindow w;
        CanvasModel& c = *w.AddCanvas();
        if (templateWidth >= 0)
            Template(c, templateWidth, templateWidth);
        CanvasNode* node = Node(c, QStringLiteral("meeting"), 3000, 3000);
        TestUi().msgBoxAnswers << answer;
        bool shown = false;
        ModalDriver drive([&](QWidget* modal) {
            shown = true;
            auto* dlg = qobject_cast<frmTimelineSetup*>(modal);
            QVERIFY(dlg);
            if (inDialog == QLatin1String("top")) {
                dlg->cboArrangement->setCurrentIndex(dlg->cboArrangement->findText(QStringLiteral("Top")));
                dlg->OKButton->click();
            } else {
                dlg->CancelButton->click();
            }
        });
        AddTimelineLink(c, *node, QStringLiteral("05 March 2004"));
        QVERIFY(!drive.timedOut());
        QCOMPARE(shown, !inDialog.isEmpty());
        const auto questions = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(questions[0].text, QStringLiteral("You have not configured your timeline ") + sNodeWord
                                            + QStringLiteral("s yet. \r\rWould you like to do this now?"));
            QCOMPARE(questions[0].style, MsgBoxStyle::YesNo + MsgBoxStyle::Question);
            QCOMPARE(GetTag(c, Timeline::TmAlign), align);
        }
        const CanvasNode* t = LocateTimeLineTemplateNode(c, false);
        QVERIFY(t && t->Width() > 0 && t->Height() > 0);
        const QList<CanvasLink*> links = TimelineLinks(node);
        QCOMPARE(links.size(), 1);
        QCOMPARE(links[0]->DestinationNode(), At(c, QStringLiteral("05 March 2004")));
        QVERIFY(w.document.Dirty);

        // The next dating asks nothing.
        TestUi().clear();
        AddTimelineLink(c, *node, QStringLiteral("06 March 2004"));
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
    }

    // Both old links go, their day nodes stay; a day node that exists gets only the link.
    void oldTimelineLinksBecomeOne()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.AddCanvas();
        Template(c, 1500, 1000);
        CanvasNode* other = Node(c, QStringLiteral("other"), 0, 0);
        CanvasNode* node = Node(c, QStringLiteral("meeting"), 3000, 3000);
        CanvasNode* buddy = Node(c, QStringLiteral("buddy"), 6000, 3000);
        CanvasLink* plain = c.AddLink(node, other);
        Date(c, node, QStringLiteral("01 March 2004"));
        Date(c, node, QStringLiteral("02 March 2004"));
        Date(c, buddy, QStringLiteral("09 March 2004"));
        QCOMPARE(TimelineLinks(node).size(), 2);
        const int nodes = c.nodeCount();

        AddTimelineLink(c, *node, QStringLiteral("09 March 2004"));

        const QList<CanvasLink*> links = TimelineLinks(node);
        QCOMPARE(links.size(), 1);
        QCOMPARE(links[0]->DestinationNode(), At(c, QStringLiteral("09 March 2004")));
        QVERIFY(At(c, QStringLiteral("01 March 2004")) && At(c, QStringLiteral("02 March 2004")));
        QVERIFY(At(c, QStringLiteral("01 March 2004"))->Hidden());
        QCOMPARE(c.nodeCount(), nodes);
        QVERIFY(node->AllLinks().contains(plain));
        QVERIFY(TestUi().prompts.isEmpty());
    }

    // An arrangement that fails passes the error up with the procedure's name; the old link is
    // gone by then and stays gone.
    void aFailurePassesUp()
    {
        HeadlessWindow w;
        CanvasModel& c = *w.AddCanvas();
        Template(c, 1500, 1000);
        CanvasNode* node = Node(c, QStringLiteral("meeting"), 3000, 3000);
        Date(c, node, QStringLiteral("01 March 2004"));
        SetTag(c, Timeline::Missing, QStringLiteral("maybe"));
        const AppError e = ErrorOf([&] { AddTimelineLink(c, *node, QStringLiteral("09 March 2004")); });
        QCOMPARE(e.Number, ErrNo::TypeMismatch);
        QVERIFY(e.Source.endsWith(QStringLiteral("AddTimelineLink")));
        QCOMPARE(TimelineLinks(node).size(), 1);
        QCOMPARE(TimelineLinks(node)[0]->DestinationNode(), At(c, QStringLiteral("09 March 2004")));
    }
};

QM_TEST_MAIN(TestDating)
#include "test_dating.moc"
