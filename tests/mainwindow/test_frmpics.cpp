#include "CanvasModel.h"
#include "TestClock.h"
#include "TestMain.h"
#include "frmPics.h"
#include "icons.h"
#include "templatesbar.h"
#include "vocabulary.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QToolBox>
#include <QTimer>

#include <memory>
#include <vector>

namespace {
// A main window as far as the shared form sees it: it counts itself in when made and lets go
// when its closing goes ahead; a close that is called off keeps its use.
class StandInWindow : public QWidget {
public:
    StandInWindow() { frmPics::Load()->AddUsage(); }
    bool callCloseOff = false;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (callCloseOff) {
            e->ignore();
            return;
        }
        frmPics::Loaded()->RemoveUsage();
        e->accept();
    }
};

// A shared window that the form tidies away.
QPointer<QWidget> SharedWindow(const char* name)
{
    auto* w = new QWidget;
    w->setObjectName(QLatin1String(name));
    return w;
}

// True when the picture has something drawn on it.
bool Drawn(const QIcon& icon, int size)
{
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}
}

class TestFrmPics : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Every test ends with the form gone; one left over would spoil the next.
        const bool gone = !frmPics::Loaded();
        delete frmPics::Loaded();
        QVERIFY(gone);
    }

    void listsAreFilledOnce()
    {
        frmPics* pics = frmPics::Load();
        QCOMPARE(pics->UsageCount(), 0);
        QCOMPARE(frmPics::Load(), pics);
        QStringList sizes;
        for (int i = 0; i < pics->cboFontSize->count(); ++i)
            sizes << pics->cboFontSize->itemText(i);
        QCOMPARE(sizes.join(QLatin1Char(',')), QStringLiteral("8,9,10,11,12,14,16,18,20,22,24,26,28,36,48,72"));
        QStringList fonts;
        for (int i = 0; i < pics->cboFont->count(); ++i)
            fonts << pics->cboFont->itemText(i);
        // Each family of the system once, by the name a font asks for: the variants several
        // foundries supply ("C059 [urw]", "C059 [UKWN]") are one entry.
        QVERIFY(!fonts.isEmpty());
        QCOMPARE(QSet<QString>(fonts.begin(), fonts.end()).size(), fonts.size());
        for (const QString& family : QFontDatabase::families())
            QVERIFY2(fonts.contains(family.section(QStringLiteral(" ["), 0, 0)), qPrintable(family));
        for (const QString& font : fonts)
            QVERIFY2(!font.contains(QStringLiteral(" [")), qPrintable(font));
        QVERIFY(pics->AF);
        QCOMPARE(pics->AF->nodeCount(), 0);
        QVERIFY(!pics->tmrEnd->isActive());
        QVERIFY(!pics->isVisible());
        pics->AddUsage();
        pics->RemoveUsage();
    }

    // Every toolbar picture is there under its key, in order, with something drawn at the sizes
    // toolbars use; the sheet of them all is left in the build folder to be looked at.
    void toolbarImagesAreDrawn()
    {
        frmPics* pics = frmPics::Load();
        const QStringList keys{"ITALIC", "BOLD",  "CENTER", "COLUMNS", "COPY",    "CUT",    "DELETE", "PREVIEW", "HELP",
                               "ATTACH", "JUSTIFY", "LEFT", "NEW",     "NEWE",    "OPEN",   "ASC",    "DESC",    "BULLETS",
                               "NUMBER", "PASTE", "PRINT",  "PROPS",   "REDO",    "RIGHT",  "SAVE",   "SPELL",   "ULINE",
                               "UNDO",   "BACK",  "FRONT",  "DISPLAY", "EXPAND", "COMPRESS"};
        QCOMPARE(pics->ilsMain.Count(), keys.size());
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(pics->ilsMain.Key(i), keys.at(i));
            QVERIFY2(Drawn(pics->ilsMain.Icon(i), 16) && Drawn(pics->ilsMain.Icon(i), 22), qPrintable(keys.at(i)));
        }
        QVERIFY(Drawn(pics->MilRB.Icon(QStringLiteral("FLAT")), 32));
        QCOMPARE(pics->MilRB.Count(), 1);
        QVERIFY(Drawn(pics->windowIcon(), 16) && Drawn(pics->windowIcon(), 256));

        // One row of 22-pixel images, one of 16-pixel images, then the flat template and the
        // program's icon at the bar's and a window's sizes.
        const int cell = 30;
        QImage sheet(keys.size() * cell, 4 * cell + 64, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < keys.size(); ++i) {
            p.drawPixmap(i * cell + 4, 4, pics->ilsMain.Icon(i).pixmap(22));
            p.drawPixmap(i * cell + 7, cell + 7, pics->ilsMain.Icon(i).pixmap(16));
            p.drawPixmap(i * cell + 2, 2 * cell + 2, pics->ilsMain.Icon(i).pixmap(22).scaled(26, 26));
        }
        p.drawPixmap(4, 3 * cell + 4, pics->MilRB.Icon(QStringLiteral("FLAT")).pixmap(32));
        p.drawPixmap(60, 3 * cell + 4, pics->windowIcon().pixmap(32));
        p.drawPixmap(110, 3 * cell + 4, pics->windowIcon().pixmap(64));
        p.end();
        QVERIFY(sheet.save(QStringLiteral(QM_TEST_BINARY_DIR "/toolbar-images.png")));
        pics->AddUsage();
        pics->RemoveUsage();
    }

    // The theme's toolbar pictures are SVG, which Qt reads only through its SVG icon engine and
    // image plugin: the packages that hold them belong to the run set, or a machine set up only to
    // run the program shows toolbars of words and blank buttons.
    void toolbarPictureReadersComeWithTheRunSet_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::newRow("icon engine") << QStringLiteral("iconengines/libqsvgicon.so");
        QTest::newRow("image format") << QStringLiteral("imageformats/libqsvg.so");
    }
    void toolbarPictureReadersComeWithTheRunSet()
    {
        QFETCH(QString, plugin);
        const QString path = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1Char('/') + plugin;
        if (!QFileInfo::exists(path))
            QSKIP("Qt's SVG plugins are not installed where Debian puts them");
        QProcess owner;
        owner.start(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), path});
        QVERIFY(owner.waitForFinished(PatienceMs) && owner.exitCode() == 0);
        const QString package = QString::fromLocal8Bit(owner.readAllStandardOutput()).section(QLatin1Char(':'), 0, 0);
        QVERIFY(!package.isEmpty());

        QProcess runSet;
        runSet.start(QStringLiteral(QM_TEST_SOURCE_DIR "/../../scripts/install-deps"),
                     {QStringLiteral("run"), QStringLiteral("--list")});
        QVERIFY(runSet.waitForFinished(PatienceMs) && runSet.exitCode() == 0);
        const QStringList packages = QString::fromLocal8Bit(runSet.readAllStandardOutput()).split(QLatin1Char('\n'));
        QVERIFY2(packages.contains(package), qPrintable(package + QStringLiteral(" is not in the run set")));
    }

    // The last user to let go destroys the form at once, with the shared windows; the end timer
    // never runs.
    void lastUserDestroysAtOnce()
    {
        QPointer<QWidget> splash = SharedWindow("frmSplash");
        QPointer<QWidget> other = SharedWindow("frmOther");
        auto window = std::make_unique<StandInWindow>();
        QPointer<frmPics> pics = frmPics::Loaded();
        QCOMPARE(pics->UsageCount(), 1);
        window->close();
        QVERIFY(pics.isNull());
        QVERIFY(!frmPics::Loaded());
        QVERIFY(splash.isNull());
        QVERIFY(!other.isNull());
        delete other.data();
    }

    // Two windows: the one whose close is called off keeps its use; the other lets go, and half a
    // second later the export host, the print preview and the splash go while the form stays with
    // the same lists for the window that remains.
    void secondWindowClosingStartsTheEndTimer()
    {
        QPointer<QWidget> splash = SharedWindow("frmSplash");
        QPointer<QWidget> print = SharedWindow("frmPrint");
        QPointer<QWidget> toc = SharedWindow("frmToc");
        auto first = std::make_unique<StandInWindow>();
        auto second = std::make_unique<StandInWindow>();
        QPointer<frmPics> pics = frmPics::Loaded();
        const QIcon bold = pics->ilsMain.Icon(QStringLiteral("BOLD"));
        QCOMPARE(pics->UsageCount(), 2);

        first->callCloseOff = true;
        QVERIFY(!first->close());
        QCOMPARE(pics->UsageCount(), 2);
        QVERIFY(!pics->tmrEnd->isActive());

        QVERIFY(second->close());
        QCOMPARE(pics->UsageCount(), 1);
        QVERIFY(pics->tmrEnd->isActive());
        QCOMPARE(pics->tmrEnd->interval(), 500);
        QVERIFY(pics->tmrEnd->isSingleShot());
        QVERIFY(!splash.isNull() && !print.isNull() && !toc.isNull());

        QVERIFY(FireTimer(*pics->tmrEnd));
        QTRY_VERIFY_WITH_TIMEOUT(splash.isNull() && print.isNull() && toc.isNull(), PatienceMs);
        QVERIFY(!pics->tmrEnd->isActive());
        QCOMPARE(frmPics::Loaded(), pics.data());
        QCOMPARE(pics->ilsMain.Icon(QStringLiteral("BOLD")).cacheKey(), bold.cacheKey());

        first->callCloseOff = false;
        QVERIFY(first->close());
        QVERIFY(pics.isNull());
    }

    void usersLetGoInAnyOrder_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("first to last") << QList<int>{0, 1, 2};
        QTest::newRow("last to first") << QList<int>{2, 1, 0};
        QTest::newRow("middle first") << QList<int>{1, 2, 0};
    }

    void usersLetGoInAnyOrder()
    {
        QFETCH(QList<int>, order);
        std::vector<std::unique_ptr<StandInWindow>> windows;
        for (int i = 0; i < 3; ++i)
            windows.push_back(std::make_unique<StandInWindow>());
        QPointer<frmPics> pics = frmPics::Loaded();
        QCOMPARE(pics->UsageCount(), 3);
        for (int n = 0; n < 3; ++n) {
            windows.at(order.at(n))->close();
            windows.at(order.at(n)).reset();
            if (n < 2)
                QCOMPARE(pics->UsageCount(), 2 - n);
        }
        QVERIFY(pics.isNull());
    }

    // The templates that ship, in the bar with the shared pictures; the bar is left in the build
    // folder to be looked at.
    void templatesBarShowsTheShippedTemplates()
    {
        LoadSettings();
        frmPics* pics = frmPics::Load();
        QToolBox RB;
        RB.resize(200, 360);
        LoadRadBar(RB, pics->MilRB, nullptr, {});
        QCOMPARE(RB.count(), 2);
        QCOMPARE(RB.itemText(1), QStringLiteral("Business"));
        QImage sheet(2 * RB.width(), RB.height(), QImage::Format_ARGB32);
        QPainter p(&sheet);
        const QList<QStringList> expected{{"Brainstorm", "Flowchart", "Mind Map"}, {"Organisation Chart", "SWOT Analysis"}};
        for (int b = 0; b < 2; ++b) {
            QListWidget* bar = RadBar(RB, b);
            FillRadBar(*bar, RadBarFolderToFill(RB, b), pics->MilRB, {});
            QStringList texts;
            for (int i = 0; i < bar->count(); ++i) {
                texts << bar->item(i)->text();
                QVERIFY(Drawn(bar->item(i)->icon(), 32));
            }
            QCOMPARE(texts, expected.at(b));
            RB.setCurrentIndex(b);
            p.drawPixmap(b * RB.width(), 0, RB.grab());
        }
        p.end();
        QVERIFY(sheet.save(QStringLiteral(QM_TEST_BINARY_DIR "/templates-bar.png")));
        QVERIFY(TestUi().prompts.isEmpty());
        pics->AddUsage();
        pics->RemoveUsage();
    }

    // A user that went without letting go (a window destroyed in a failed load) does not keep the
    // form alive once it is the last window of the process.
    void formLeftAloneGoesWithTheEndTimer()
    {
        auto first = std::make_unique<StandInWindow>();
        auto second = std::make_unique<StandInWindow>();
        QPointer<frmPics> pics = frmPics::Loaded();
        pics->AddUsage();
        second->close();
        QCOMPARE(pics->UsageCount(), 2);
        QVERIFY(pics->tmrEnd->isActive());
        first.reset();
        second.reset();
        QVERIFY(pics);
        QVERIFY(FireTimer(*pics->tmrEnd));
        QTRY_VERIFY_WITH_TIMEOUT(pics.isNull(), PatienceMs);
        QVERIFY(!frmPics::Loaded());
    }

    // When the form is the only window left, the user letting go destroys it at once whatever
    // the count says.
    void onlyWindowLeftGoesAtOnce()
    {
        frmPics* pics = frmPics::Load();
        QPointer<frmPics> guard = pics;
        pics->AddUsage();
        pics->AddUsage();
        pics->RemoveUsage();
        QVERIFY(guard.isNull());
    }
};

QM_TEST_MAIN(TestFrmPics)
#include "test_frmpics.moc"
