// The attachment dialog: a new attachment starts in the file picker, an edit does not; OK hands
// back the whole path and the embed choice and is refused until a file is chosen; Cancel and the
// close box hand back nothing.
#include "Clipping.h"
#include "ModalDriver.h"
#include "TestMain.h"
#include "cfrmAttachment.h"
#include "frmAttachment.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// Shows the question; act runs on the dialog once it is on the screen.
void Ask(cfrmAttachment& q, const std::function<void(frmAttachment&)>& act)
{
    bool ran = false;
    ModalDriver drive([&](QWidget* w) {
        auto* dlg = qobject_cast<frmAttachment*>(w);
        QVERIFY(dlg);
        ran = true;
        act(*dlg);
    });
    q.ShowDialog();
    QVERIFY(ran);
    QVERIFY(!drive.timedOut());
}
}

class TestAttachment : public QObject {
    Q_OBJECT
private slots:
    void init() { TestUi().clear(); }

    void answers_data()
    {
        QTest::addColumn<QString>("startFile"); // "" for a new attachment
        QTest::addColumn<bool>("startEmbed");
        QTest::addColumn<QString>("picked");   // the picker's answer when it opens by itself
        QTest::addColumn<QString>("press");    // "ok", "cancel", "enter", "close"
        QTest::addColumn<bool>("pickerOpened");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<bool>("embed");
        QTest::newRow("new: picker, OK") << "" << false << "/data/plan.txt" << "ok" << true << false << "/data/plan.txt" << true;
        QTest::newRow("new: picker, Cancel") << "" << false << "/data/plan.txt" << "cancel" << true << true << "" << false;
        QTest::newRow("new: picker, close box") << "" << false << "/data/plan.txt" << "close" << true << true << "" << false;
        // Without a file, OK is refused: Enter does nothing, and Esc closes the dialog.
        QTest::newRow("new: picker cancelled, Enter") << "" << true << "" << "enter" << true << true << "" << true;
        QTest::newRow("edit: no picker, OK") << "/data/old.doc" << true << "" << "ok" << false << false << "/data/old.doc" << false;
        QTest::newRow("edit: Cancel keeps") << "/data/old.doc" << true << "" << "cancel" << false << true << "/data/old.doc" << true;
    }
    // The embed box is flipped before each press.
    void answers()
    {
        QFETCH(QString, startFile);
        QFETCH(bool, startEmbed);
        QFETCH(QString, picked);
        QFETCH(QString, press);
        QFETCH(bool, pickerOpened);
        cfrmAttachment q;
        q.Filename = startFile;
        q.bEmbed = startEmbed;
        TestUi().fileAnswers << picked;
        bool okEnabled = true;
        bool ran = false;
        ModalDriver drive(
            [&](QWidget* w) {
                auto* dlg = qobject_cast<frmAttachment*>(w);
                QVERIFY(dlg);
                ran = true;
                QTRY_COMPARE_WITH_TIMEOUT(TestUi().promptsOf(QStringLiteral("Open")).size(), pickerOpened ? 1 : 0,
                                          PatienceMs);
                QCOMPARE(dlg->chkEmbed->isChecked(), !startFile.isEmpty() && startEmbed);
                dlg->chkEmbed->setChecked(!dlg->chkEmbed->isChecked());
                okEnabled = dlg->cmdOK->isEnabled();
                if (press == QLatin1String("ok"))
                    dlg->cmdOK->click();
                else if (press == QLatin1String("cancel"))
                    dlg->cmdCancel->click();
                else if (press == QLatin1String("close"))
                    dlg->close();
                else {
                    QTest::keyClick(dlg, Qt::Key_Return);
                    QVERIFY(dlg->isVisible());
                    QTest::keyClick(dlg, Qt::Key_Escape);
                }
            });
        q.ShowDialog();
        QVERIFY(ran);
        QVERIFY(!drive.timedOut());
        QCOMPARE(okEnabled, !startFile.isEmpty() || !picked.isEmpty());
        QTEST(q.Cancel, "cancel");
        QTEST(q.Filename, "filename");
        QTEST(q.bEmbed, "embed");
        if (pickerOpened) {
            const FakeUi::Prompt p = TestUi().promptsOf(QStringLiteral("Open")).first();
            QCOMPARE(p.extra, QStringLiteral("All Files|*.*"));
        }
    }

    // A long path is shown shortened and handed back whole; a picker cancelled later keeps it.
    void longPathShortenedShownWholeReturned()
    {
        const QString path = QStringLiteral("/home/someone/projects/quarterly reports/2026/drafts/of the board/"
                                            "appendix with a long name/figures and tables for the meeting.xlsx");
        cfrmAttachment q;
        TestUi().fileAnswers << path << QString();
        Ask(q, [&](frmAttachment& dlg) {
            QTRY_COMPARE_WITH_TIMEOUT(dlg.FilePath(), path, PatienceMs);
            QVERIFY(dlg.lblFilename->text() != path);
            QVERIFY(dlg.lblFilename->text().contains(QStringLiteral("...")));
            QVERIFY(dlg.lblFilename->text().endsWith(QStringLiteral("figures and tables for the meeting.xlsx")));
            dlg.cmdBrowseLink->click();
            QCOMPARE(dlg.FilePath(), path);
            dlg.cmdOK->click();
        });
        QCOMPARE(q.Cancel, false);
        QCOMPARE(q.Filename, path);
    }

    // Shown, the captions fit; the picture goes into the build folder.
    void shownCaptionsFit()
    {
        cfrmAttachment q;
        q.Filename = QStringLiteral("/home/someone/documents/minutes of the meeting.odt");
        q.bEmbed = true;
        frmAttachment dlg;
        dlg.cData = &q;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(ClippedCaptions(&dlg), QStringList());
        QVERIFY(dlg.grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/frmAttachment.png")));
        QVERIFY(TestUi().promptsOf(QStringLiteral("Open")).isEmpty());
    }
};

QM_TEST_MAIN(TestAttachment)
#include "test_attachment.moc"
