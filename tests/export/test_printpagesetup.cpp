// The page setup dialog: the fields it shows (the application printer's orientation, not the
// control's), OK and Cancel, and loading the print window hidden when it is not loaded.
#include "HeadlessWindow.h"
#include "ModalDriver.h"
#include "PrintTestKit.h"
#include "PrnFlow.h"
#include "TestMain.h"
#include "frmPageSetup.h"
#include "frmPrint.h"
#include "printcommands.h"
#include "printer.h"
#include "regsettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

using namespace printkit;

namespace {
struct Shown {
    QString header;
    QString footer;
    bool landscape = false;
    bool fit = false;
};

// Shows the dialog through the command; reads what it shows, then edits and closes it.
Shown RunPageSetup(const std::function<void(frmPageSetup*)>& edit)
{
    Shown shown;
    ModalDriver driver([&](QWidget* w) {
        auto* d = qobject_cast<frmPageSetup*>(w);
        QVERIFY(d);
        shown = {d->txtHeader->text(), d->txtFooter->text(), d->optOri[1]->isChecked(), d->chkFit->isChecked()};
        edit(d);
    });
    DoPageSetup(nullptr);
    [&] { QVERIFY(driver.ran() && !driver.timedOut()); }();
    return shown;
}
}

class TestPrintPageSetup : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        ClearRegistry();
        CurrentPrinter().setPageOrientation(QPageLayout::Portrait);
    }

    void cleanup() { delete frmPrint::Loaded(); }

    // Without a print window, the dialog loads one, hidden, from the registry.
    void loadsThePrintWindowHidden()
    {
        SaveSet(QStringLiteral("Header"), QStringLiteral("Stored|x"));
        const Shown shown = RunPageSetup([](frmPageSetup* d) { d->cmdCancel->click(); });
        QCOMPARE(shown.header, QStringLiteral("Stored|x"));
        QCOMPARE(shown.footer, QStringLiteral("|<PAGE>|"));
        QVERIFY(shown.landscape);
        QVERIFY(shown.fit);
        QVERIFY(frmPrint::Loaded());
        QVERIFY(!frmPrint::Loaded()->isVisible());
    }

    void okOrCancel_data()
    {
        QTest::addColumn<bool>("applicationLandscape"); // before the dialog
        QTest::addColumn<int>("controlOri");            // before the dialog
        QTest::addColumn<QString>("choose");            // "", "Portrait" or "Landscape"
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("shownLandscape");
        QTest::addColumn<int>("ori");                   // afterwards, of both
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<bool>("fit");
        // After "PORTRAIT" in the preview the control says 1, the application printer landscape.
        QTest::newRow("shows the application's orientation; OK writes it to both")
            << true << 1 << "" << true << true << 2 << "New|<PAGE>" << "" << false;
        QTest::newRow("portrait chosen") << true << 2 << "Portrait" << true << true << 1 << "New|<PAGE>" << "" << false;
        QTest::newRow("landscape chosen") << false << 1 << "Landscape" << true << false << 2 << "New|<PAGE>" << "" << false;
        QTest::newRow("cancel after editing changes nothing")
            << false << 1 << "Landscape" << false << false << 1 << "" << "|<PAGE>|" << true;
    }
    void okOrCancel()
    {
        QFETCH(bool, applicationLandscape);
        QFETCH(int, controlOri);
        QFETCH(QString, choose);
        QFETCH(bool, ok);
        PrnFlow* control = frmPrint::Load()->PrnFlow1;
        control->setOri(controlOri);
        CurrentPrinter().setPageOrientation(applicationLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const Shown shown = RunPageSetup([&](frmPageSetup* d) {
            d->txtHeader->setText(QStringLiteral("New|<PAGE>"));
            d->txtFooter->clear();
            d->chkFit->setChecked(false);
            if (choose == QLatin1String("Portrait"))
                d->optOri[0]->setChecked(true);
            else if (choose == QLatin1String("Landscape"))
                d->optOri[1]->setChecked(true);
            (ok ? d->cmdOK : d->cmdCancel)->click();
        });
        QTEST(shown.landscape, "shownLandscape");
        QFETCH(int, ori);
        QCOMPARE(control->Ori(), ori);
        QCOMPARE(CurrentPrinter().pageLayout().orientation() == QPageLayout::Landscape, ok ? ori == 2 : applicationLandscape);
        QTEST(control->Header(), "header");
        QTEST(control->Footer(), "footer");
        QTEST(control->FitToPage(), "fit");
        // The settings reach the registry when the print window unloads.
        QCOMPARE(GetSet(QStringLiteral("Header"), QStringLiteral("(absent)")), QStringLiteral("(absent)"));
        frmPrint::Loaded()->Unload();
        QTEST(GetSet(QStringLiteral("Footer")), "footer");
    }

    // OK redraws an open preview with the new settings; Cancel leaves it.
    void openPreviewFollows()
    {
        SaveSet(QStringLiteral("FitToPage"), QStringLiteral("False"));
        HeadlessWindow window;
        BuildTwoPagesWide(*window.canvases.first());
        DoPrintPreview(*window.canvases.first());
        frmPrint* w = frmPrint::Loaded();
        QCOMPARE(w->PrnFlow1->PageCount(), 2);
        RunPageSetup([](frmPageSetup* d) {
            d->chkFit->setChecked(true);
            d->cmdCancel->click();
        });
        QCOMPARE(w->PrnFlow1->PageCount(), 2);
        RunPageSetup([](frmPageSetup* d) {
            d->chkFit->setChecked(true);
            d->cmdOK->click();
        });
        QCOMPARE(w->PrnFlow1->PageCount(), 1);
        QCOMPARE(w->staPrint->findChild<QLabel*>(QStringLiteral("PAGE"))->text(), QStringLiteral("Pages: 1/1"));
    }

    // The keys a user presses: Return takes OK, Escape cancels.
    void defaultAndCancelButtons()
    {
        frmPageSetup d;
        QVERIFY(d.cmdOK->isDefault());
        QCOMPARE(d.cmdOK->text(), QStringLiteral("&OK"));
        QCOMPARE(d.cmdCancel->text(), QStringLiteral("&Cancel"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Page Setup"));
        d.show();
        QVERIFY(d.grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/page-setup.png")));
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
};

QM_TEST_MAIN(TestPrintPageSetup)
#include "test_printpagesetup.moc"
