// The export dialog: the kind a target name preselects and the name written, the check boxes,
// the words in the captions, a run that cannot be closed, a missing frameset template, a failure
// half-way, and how the dialog looks.
#include "ExportTestKit.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using namespace kit;

class TestExportDialog : public QObject {
    Q_OBJECT

    static QByteArray Head(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(15) : QByteArray();
    }

private slots:
    void initTestCase() { UseSettings(); }
    void init() { TestUi().clear(); }

    void preselection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("rtf");
        QTest::addColumn<bool>("switchKind");
        QTest::addColumn<QString>("written");
        QTest::newRow("report.RtF") << "report.RtF" << true << false << "report.RtF";
        QTest::newRow("report.htm") << "report.htm" << false << false << "report.htm";
        QTest::newRow("report.html") << "report.html" << false << false << "report.html";
        QTest::newRow("report.txt") << "report.txt" << false << false << "report.txt";
        QTest::newRow("reportrtf") << "reportrtf" << true << false << "reportrtf.rtf";
        QTest::newRow("report") << "report" << false << false << "report.htm";
        QTest::newRow("report.htm, RTF chosen") << "report.htm" << false << true << "report.htm";
        QTest::newRow("report, RTF chosen") << "report" << false << true << "report.rtf";
    }

    // The name preselects a kind, the user may choose the other, and the file written (with
    // ".rtf" or ".htm" when the name has no extension) holds that kind and is opened.
    void preselection()
    {
        QFETCH(QString, name);
        QFETCH(bool, rtf);
        QFETCH(bool, switchKind);
        QFETCH(QString, written);
        QTemporaryDir dir;
        FixtureWindow f;
        ExportRun run(f.w.canvases[0], dir.filePath(name));
        QCOMPARE(run.dialog->optOutput[0]->isChecked(), rtf);
        QCOMPARE(run.dialog->optOutput[1]->isChecked(), !rtf);
        const bool chosen = switchKind ? !rtf : rtf;
        run.dialog->optOutput[chosen ? 0 : 1]->setChecked(true);
        run.dialog->chkAll->setChecked(false);
        run.ok();
        QCOMPARE(FilesIn(dir.path()).filter(QStringLiteral("report")), QStringList{written});
        QVERIFY(Head(dir.filePath(written)).startsWith(chosen ? "{\\rtf1" : "<!DOCTYPE html>"));
        const auto opened = TestUi().promptsOf(QStringLiteral("OpenFile"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].extra, dir.filePath(written));
    }

    void captionsAndStartingState()
    {
        sSliceWord = QStringLiteral("Page <b>");
        sNodeWord = QStringLiteral("Box & co");
        FixtureWindow f;
        ExportRun run(f.w.canvases[0], QStringLiteral("/tmp/x.htm"));
        UseSettings();
        frmExport& d = *run.dialog;
        QCOMPARE(d.windowTitle(), QStringLiteral("Export Settings"));
        QCOMPARE(d.chkNodes->text(), QStringLiteral("Include Box & cos"));
        QCOMPARE(d.chkDetails->text(), QStringLiteral("Show Box & co Details"));
        QCOMPARE(d.chkAll->text(), QStringLiteral("Export All Page <b>'s"));
        QCOMPARE(d.chkMap->text(), QStringLiteral("Insert Page <b> as picture"));
        QVERIFY(!d.chkNodes->isChecked());
        QVERIFY(!d.chkDetails->isChecked() && !d.chkDetails->isEnabled());
        QVERIFY(d.chkAll->isChecked() && d.chkMap->isChecked());
        QVERIFY(d.cmdOK->isDefault());
        QCOMPARE(d.prg1->maximum(), 100);
    }

    void detailsFollowNodes()
    {
        FixtureWindow f;
        ExportRun run(f.w.canvases[0], QStringLiteral("/tmp/x.htm"));
        frmExport& d = *run.dialog;
        d.chkNodes->setChecked(true);
        QVERIFY(d.chkDetails->isEnabled() && !d.chkDetails->isChecked());
        d.chkDetails->setChecked(true);
        d.chkNodes->setChecked(false);
        QVERIFY(!d.chkDetails->isEnabled() && !d.chkDetails->isChecked());
        d.chkNodes->setChecked(true);
        QVERIFY(d.chkDetails->isEnabled() && !d.chkDetails->isChecked());
    }

    void cancelWritesNothing()
    {
        QTemporaryDir dir;
        FixtureWindow f;
        clsExport exp;
        exp.setAF(f.w.canvases[0]);
        exp.setFilename(dir.filePath("report.htm"));
        ModalDriver driver([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
        exp.ShowDialog();
        QVERIFY(driver.ran() && !driver.timedOut());
        QCOMPARE(FilesIn(dir.path()), QStringList());
        QVERIFY(TestUi().prompts.isEmpty());
    }

    // Shown as the command shows it: while the export runs the close box and Esc do nothing and
    // both buttons are off; a node text with markup shows as plain text in the status.
    void aRunCannotBeClosed()
    {
        QTemporaryDir dir;
        FixtureWindow f({QStringLiteral("One"), QStringLiteral("<i>Two</i>")});
        clsExport exp;
        exp.setAF(f.w.canvases[0]);
        exp.setFilename(dir.filePath("report.htm"));
        bool closed = true, cancelEnabled = true;
        QString status, map;
        ModalDriver driver([&](QWidget* w) {
            auto* d = static_cast<frmExport*>(w);
            d->chkNodes->setChecked(true);
            // Acts once the status names the node with markup, in the middle of the run.
            auto* watch = new QTimer(d);
            watch->setInterval(0);
            QObject::connect(watch, &QTimer::timeout, d, [&, d, watch] {
                if (!d->lblDoing->text().startsWith(QStringLiteral("Processing Node (<b>")))
                    return;
                watch->stop();
                closed = d->close();
                QTest::keyClick(d, Qt::Key_Escape);
                cancelEnabled = d->cmdCancel->isEnabled() || d->cmdOK->isEnabled();
                status = d->lblDoing->text();
                map = d->lblMap->text();
                d->grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/exportdialog-running.png"));
                QCOMPARE(d->lblDoing->textFormat(), Qt::PlainText);
                QCOMPARE(d->lblMap->textFormat(), Qt::PlainText);
            });
            watch->start();
            d->cmdOK->click();
        });
        exp.ShowDialog();
        QVERIFY(driver.ran() && !driver.timedOut());
        QVERIFY(!closed);
        QVERIFY(!cancelEnabled);
        QCOMPARE(status, QStringLiteral("Processing Node (") + NastyText + QStringLiteral(")..."));
        QCOMPARE(map, QStringLiteral("One"));
        // The export went on to its end and opened the frameset.
        QCOMPARE(TestUi().promptsOf(QStringLiteral("OpenFile")).size(), 1);
        QVERIFY(QFile::exists(dir.filePath("report_1.htm")));
    }

    // Without the frameset template a whole-map HTML export names it and writes nothing.
    void missingFramesetTemplate()
    {
        QTemporaryDir dir, app;
        FixtureWindow f;
        const QByteArray saved = qgetenv("QUILLMERE_APPDIR");
        qputenv("QUILLMERE_APPDIR", app.path().toUtf8());
        ExportRun run(f.w.canvases[0], dir.filePath("report.htm"));
        run.choose(false, Nodes, true).ok();
        qputenv("QUILLMERE_APPDIR", saved);
        const auto boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Error in frmExport: Sub cmdOK_Click"));
        QVERIFY2(boxes[0].text.contains(app.filePath("Default.htm")), qPrintable(boxes[0].text));
        QCOMPARE(FilesIn(dir.path()), QStringList());
        QVERIFY(TestUi().promptsOf(QStringLiteral("OpenFile")).isEmpty());
        QCOMPARE(run.dialog->result(), int(QDialog::Rejected));
    }

    // A page that cannot be written ends the run with the handler's box and closes the dialog;
    // the pages already written stay and nothing is opened.
    void aFailureHalfWayKeepsFinishedPages()
    {
        QTemporaryDir dir;
        FixtureWindow f({QStringLiteral("One"), QStringLiteral("Two")});
        // The second slice's page name is taken by a folder.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("report_1.htm")));
        ExportRun run(f.w.canvases[0], dir.filePath("report.htm"));
        run.choose(false, Nodes, true).ok();
        const auto boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Error in frmExport: Sub cmdOK_Click"));
        QVERIFY(QFileInfo(dir.filePath("report_0.htm")).isFile());
        QVERIFY(!QFile::exists(dir.filePath("report.htm")));
        QVERIFY(TestUi().promptsOf(QStringLiteral("OpenFile")).isEmpty());
        QCOMPARE(run.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!run.dialog->Running());
    }

    // The dialog as the user sees it, and its progress panel, saved beside the test for a look.
    void looks()
    {
        FixtureWindow f;
        ExportRun run(f.w.canvases[0], QStringLiteral("/tmp/report.rtf"));
        frmExport& d = *run.dialog;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QImage options = d.grab().toImage();
        QVERIFY(options.save(QStringLiteral(QM_TEST_BINARY_DIR "/exportdialog.png")));
        for (QWidget* box : {static_cast<QWidget*>(d.optOutput[0]), static_cast<QWidget*>(d.chkMap)})
            QVERIFY2(box->width() >= box->sizeHint().width(), qPrintable(box->objectName()));
        // Tab order: the options, then the buttons.
        const QList<QWidget*> expected = {d.optOutput[0], d.optOutput[1], d.chkNodes, d.chkDetails,
                                          d.chkAll,       d.chkMap,       d.cmdOK,    d.cmdCancel};
        QList<QWidget*> chain;
        QWidget* w = d.optOutput[0];
        do {
            if (expected.contains(w))
                chain << w;
            w = w->nextInFocusChain();
        } while (w != d.optOutput[0]);
        QCOMPARE(chain, expected);
        d.hide();
    }
};

QM_TEST_MAIN(TestExportDialog)
#include "test_exportdialog.moc"
