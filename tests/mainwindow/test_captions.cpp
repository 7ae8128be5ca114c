// User text in captions that take "&" for an access key (slice tabs, recent-file items, the
// templates bar's pages) and in the window's title, which takes "[*]" for its changed mark: it
// shows as the user wrote it, gives the caption no access key, and reads back unchanged.
#include "MainWindowTestKit.h"
#include "clsMRU.h"
#include "templatesbar.h"

#include <QKeySequence>
#include <QTabBar>
#include <QToolBox>
#include <QWindow>
#include <optional>

namespace {

// The text a caption with access keys shows: "&&" is an "&", a single "&" marks the next letter.
QString Shown(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

const QString UserText = QStringLiteral("R&D and Q&&A");

} // namespace

class TestCaptions : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() { LoadApplicationSettings(); }
    void init()
    {
        TestUi().clear();
        ClearRegistry();
    }
    void cleanup() { DeleteAllWindows(); }

    // Where a name becomes a caption: what the control shows and its access key, and, for a slice,
    // the name as the program reads it back.
    void userTextShowsAsWritten_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("slice tab of a loaded map") << "loaded slice";
        QTest::newRow("slice tab renamed") << "renamed slice";
        QTest::newRow("recent file") << "recent file";
        QTest::newRow("templates bar page") << "templates folder";
    }

    void userTextShowsAsWritten()
    {
        QFETCH(QString, where);
        TempAppFolder app;
        QString caption, expected = UserText;
        std::optional<QString> readBack;
        if (where == QLatin1String("loaded slice")) {
            const QString path = dir.filePath(QStringLiteral("named.qmap"));
            {
                frmMain* w = NewWindow();
                w->SSTab().setCaption(UserText);
                w->clsSettings().setDatabase(path);
                QVERIFY(DoSave(*w));
                delete w;
            }
            frmMain* w = NewWindow();
            QCOMPARE(w->DoOpen(path, false), w);
            caption = w->SSTab_ctl->tabText(0);
            readBack = w->SSTab().TabCaption(1);
        } else if (where == QLatin1String("renamed slice")) {
            frmMain* w = NewWindow();
            TestUi().inputAnswers.enqueue(UserText);
            w->DoRenameSlice();
            caption = w->SSTab_ctl->tabText(0);
            readBack = w->SSTab().TabCaption(1);
        } else if (where == QLatin1String("recent file")) {
            const QString path = dir.filePath(UserText + QStringLiteral(".qmap"));
            MakeMap(path);
            clsMRU().AddFile(path);
            frmMain* w = NewWindow();
            caption = w->MenuItem(QStringLiteral("mnuFileMRU(0)"))->text();
            // A long path shows its last 25 characters.
            expected = QStringLiteral("...") + path.right(25);
        } else {
            app.write(QStringLiteral("Templates/") + UserText + QStringLiteral("/Plan.qfl"));
            frmMain* w = NewWindow();
            for (int i = 0; i < w->RB->count(); ++i)
                if (RadBarKey(*w->RB, i).endsWith(UserText))
                    caption = w->RB->itemText(i);
        }
        QCOMPARE(Shown(caption), expected);
        QCOMPARE(QKeySequence::mnemonic(caption), QKeySequence());
        if (readBack)
            QCOMPARE(*readBack, UserText);
    }

    // The window's title names the map file as it is called, "[*]" included.
    void titleShowsTheFileName()
    {
        const QString path = dir.filePath(QStringLiteral("plan[*] & more.qmap"));
        MakeMap(path);
        frmMain* w = NewWindow();
        QCOMPARE(w->DoOpen(path, false), w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowHandle()->title(), QStringLiteral("Quillmere - plan[*] & more.qmap"));
        QCOMPARE(w->Caption(), QStringLiteral("Quillmere - plan[*] & more.qmap"));
    }
};

QM_TEST_MAIN(TestCaptions)
#include "test_captions.moc"
