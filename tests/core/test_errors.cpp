/*
 * Checks error handling. Raise throws an AppError, and each PassUp it crosses adds its own name to
 * Source on a new line, so the chain reads innermost first. PassUp turns a standard exception into
 * an AppError numbered as an internal error. RunHandler runs a body, stops it at the first error,
 * shows one message box and reports whether the body finished. init clears the recorded prompts
 * before each test.
 */
#include "AppError.h"
#include "Handler.h"
#include "TestMain.h"

#include <stdexcept>

namespace {
void Innermost() { Raise(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("Quillmere")); }
void Middle() { PassUp("Middle", [] { Innermost(); }); }
void Outer() { PassUp("Outer", [] { Middle(); }); }
// PassUp hands back the value of the body it runs, so it can wrap functions as well as procedures.
int Answer() { return PassUp("Answer", [] { return 42; }); }
}

class TestErrors : public QObject {
    Q_OBJECT
private slots:
    void init() { TestUi().clear(); }

    void passUpBuildsTheChainInnermostFirst()
    {
        try {
            PassUp("Third", [] { Outer(); });
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.Number, 5L);
            QCOMPARE(e.Description, QStringLiteral("Invalid procedure call or argument"));
            QCOMPARE(e.Source, QStringLiteral("Quillmere\r\nMiddle\r\nOuter\r\nThird"));
        }
    }

    void passUpReturnsTheValue() { QCOMPARE(Answer(), 42); }

    void standardExceptionsBecomeAppErrors()
    {
        try {
            PassUp("Convert", []() -> void { throw std::runtime_error("boom"); });
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.Number, ErrNo::InternalError);
            QCOMPARE(e.Description, QStringLiteral("boom"));
            // A standard exception brings no source of its own, so Source begins with an empty
            // line and then Convert.
            QCOMPARE(e.Source, QStringLiteral("\r\nConvert"));
        }
    }

    void handlerShowsTheOneBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("sub") << int(ProcKind::Sub) << "Error in frmMain: Sub Form_Load";
        QTest::newRow("function") << int(ProcKind::Function) << "Error in frmMain: Function Form_Load";
    }

    void handlerShowsTheOneBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        bool after = false;
        bool finished = RunHandler(
            QStringLiteral("frmMain"), QStringLiteral("Form_Load"),
            [&] {
                Outer();
                after = true;
            },
            ProcKind(kind));
        QVERIFY(!finished);
        // The body stops at the error, so the assignment after Outer never runs.
        QVERIFY(!after);
        auto boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, title);
        // The box text is the description, two carriage returns, then the number in brackets.
        QCOMPARE(boxes[0].text, QStringLiteral("Invalid procedure call or argument\r\r(Error #5)"));
        QCOMPARE(boxes[0].style, MsgBoxStyle::OKOnly);
    }

    void handlerThatSucceedsShowsNothing()
    {
        QVERIFY(RunHandler(QStringLiteral("frmMain"), QStringLiteral("Click"), [] {}));
        QVERIFY(TestUi().prompts.isEmpty());
    }
};

QM_TEST_MAIN(TestErrors)
#include "test_errors.moc"
