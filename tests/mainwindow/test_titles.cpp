// Each window's caption reaches the desktop as the program gives it, once: nothing is added to
// the main window's, a dialog's or a box's title. Read back from an X server (Xvfb) as a window
// manager reads it, since only a desktop platform adds to a caption.
#include "Handler.h"
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "QtUi.h"
#include "frmPowerPoint.h"

#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace {
// Given this argument, the test binary does not run the test cases: it shows the windows under an
// X server and prints what the window manager sees. initTestCase starts this same executable with
// it, and the main macro at the end pairs it with ShowWindows.
constexpr char OnX[] = "--titles-on-x";

// The window's name as the window manager reads it (_NET_WM_NAME).
QString NameOnX(const QWidget* window)
{
    // xprop prints a line such as _NET_WM_NAME(UTF8_STRING) = "Untitled - Quillmere", and only the
    // part between the quotes is the caption.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("_NET_WM_NAME")});
    // A marker string rather than a failure, so the parent's comparison shows that xprop hung
    // instead of a missing row.
    if (!xprop.waitForFinished(PatienceMs))
        return QStringLiteral("(xprop did not answer)");
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype first = out.indexOf(QLatin1Char('"'));
    const qsizetype last = out.lastIndexOf(QLatin1Char('"'));
    // Taking the first and the last quote keeps any quotes inside the caption whole. Without a
    // pair, for example when the property is not set, the whole trimmed output is returned, so the
    // mismatch shows what xprop said.
    return first >= 0 && last > first ? out.mid(first + 1, last - first - 1) : out;
}

void Print(const char* what, const QWidget* window)
{
    // The parent splits each line at its first bar, so a caption may hold a bar but the label
    // before it must not.
    std::printf("%s|%s\n", what, qPrintable(NameOnX(window)));
    // Standard output goes to a pipe and is block-buffered there, so each line is flushed at once;
    // otherwise lines would be lost if the child ended abnormally before a normal flush.
    std::fflush(stdout);
}

// Prints the name of the modal window that show() opens, then closes it.
bool PrintModal(const char* what, const std::function<void()>& show)
{
    // The window is closed even when it never became exposed, so show() returns and the next box
    // can run. In that case no line is printed, and the parent reports the label as not shown.
    ModalDriver driver([what](QWidget* shown) {
        if (QTest::qWaitForWindowExposed(shown))
            Print(what, shown);
        shown->close();
    });
    show();
    return driver.ran() && !driver.timedOut();
}

// Runs on X with the real dialog service: shows each window as the program does, one line
// "what|name on X" each.
int ShowWindows()
{
    // The real Qt dialogs are installed instead of the fake UI, because only a real window gets a
    // caption on X.
    QtUi ui;
    Ui::install(&ui);
    LoadApplicationSettings();
    // The directory lives until ShowWindows returns, so the map file stays on disk while w has it
    // open.
    QTemporaryDir dir;
    const QString map = dir.filePath(QStringLiteral("plan.qmap"));
    MakeMap(map);

    frmMain* untitled = NewWindow();
    untitled->show();
    if (!QTest::qWaitForWindowExposed(untitled))
        return 1;
    Print("untitled", untitled);
    // The untitled window is gone before the map's window opens, so the later boxes belong to the
    // map's window only.
    delete untitled;

    frmMain* w = NewWindow();
    w->DoOpen(map, false);
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return 1;
    Print("map", w);

    {
        // Scoped, so the options dialog is destroyed before any box opens over w.
        frmPowerPoint options(w);
        options.frmForm = w;
        options.show();
        if (!QTest::qWaitForWindowExposed(&options))
            return 1;
        Print("presentation", &options);
    }

    // && stops at the first box whose driver did not run or timed out. The child then exits with
    // 1, and the parent's QVERIFY2 fails with the child's standard error.
    const bool boxes =
        PrintModal("error box",
                   [] {
                       ShowErrorBox(AppError{5, QStringLiteral("quillmere"), QStringLiteral("Invalid procedure call")},
                                    QStringLiteral("MM_Source"), QStringLiteral("Main"));
                   })
        && PrintModal("properties box", [w] { ChooseMenuItem(*w, QStringLiteral("mnuEditProperties")); })
        && PrintModal("untitled box",
                      [] { Ui::get().MsgBox(QStringLiteral("Stop."), MsgBoxStyle::OKOnly + MsgBoxStyle::Critical); })
        && PrintModal("untitled input box", [] { Ui::get().InputBox(QStringLiteral("Name?")); })
        && PrintModal("save dialog with a title", [] {
               int index = 1;
               Ui::get().ShowSaveFileDialog(QStringLiteral("All Files|*.*"), {}, {}, 0, nullptr, index,
                                            QStringLiteral("Keep the Attachment's File As"));
           });
    delete w;
    return boxes ? 0 : 1;
}
} // namespace

class TestTitles : public QObject {
    Q_OBJECT
    QHash<QString, QString> m_names;
    QString m_skip;

private slots:
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        // Without either tool, m_skip is set and every row skips rather than fails.
        if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
            m_skip = QStringLiteral("needs xvfb-run and xprop");
            return;
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Forces the X platform even when the environment names another, such as offscreen.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // What X's own libraries keep until the end is no concern of this test.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        child.setProcessEnvironment(env);
        // -a lets xvfb-run pick a free display number, and -s passes the screen size and depth on
        // to Xvfb.
        child.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                           QCoreApplication::applicationFilePath(), QString::fromLatin1(OnX)});
        // One child run serves every row of the data table, so a single two-minute wait covers all
        // the windows.
        QVERIFY(child.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(err));
        for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const qsizetype bar = line.indexOf(QLatin1Char('|'));
            // bar > 0 drops lines without a bar and lines that start with one. This keeps any
            // other output from the child out of m_names.
            if (bar > 0)
                m_names.insert(line.left(bar), line.mid(bar + 1));
        }
    }

    void captionReachesTheDesktopOnce_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("caption");
        QTest::newRow("untitled window") << "untitled" << "Untitled - Quillmere";
        QTest::newRow("window of a map") << "map" << "Quillmere - plan.qmap";
        QTest::newRow("presentation options") << "presentation" << "PowerPoint Export Options";
        QTest::newRow("error box") << "error box" << "Error in MM_Source: Sub Main";
        QTest::newRow("box with the application title") << "properties box" << "Quillmere";
        QTest::newRow("box naming no title") << "untitled box" << "Quillmere";
        QTest::newRow("input box naming no title") << "untitled input box" << "Quillmere";
        QTest::newRow("save dialog with a title") << "save dialog with a title" << "Keep the Attachment's File As";
    }

    void captionReachesTheDesktopOnce()
    {
        if (!m_skip.isEmpty())
            QSKIP(qPrintable(m_skip));
        QFETCH(QString, what);
        QFETCH(QString, caption);
        QVERIFY2(m_names.contains(what), qPrintable(what + QStringLiteral(" was not shown")));
        // An exact comparison, so a caption that is doubled or has the application name added,
        // such as "Quillmere - Quillmere", fails.
        QCOMPARE(m_names.value(what), caption);
    }
};

QM_TEST_MAIN_WITH_ROLE(TestTitles, OnX, ShowWindows)
#include "test_titles.moc"
