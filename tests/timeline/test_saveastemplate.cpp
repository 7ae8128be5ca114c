// Saving a slice as a template: the proposed paths, the question before a file is replaced, the
// marker that carries the background, and failures that leave the old template and the dialog as
// they were.
#include "FailureHelpers.h"
#include "TemplateTestKit.h"
#include "TestMain.h"
#include "files.h"
#include "frmSaveAsTemplate.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {
// A distinct colour given to the slice in init, so the saved marker's fill can be matched to it.
constexpr OleColor Background = 0x00336699;

// Hidden and system entries are listed too, so a leftover temp or lock file is caught.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}

// init rebuilds every fixture per test: a fresh app folder holding template.tpl, a Templates
// folder with two icons, and a window with one canvas of three nodes.
class TestSaveAsTemplate : public QObject {
    Q_OBJECT
    std::unique_ptr<kit::ScopedAppDir> app_;
    std::unique_ptr<HeadlessWindow> w_;
    std::unique_ptr<frmSaveAsTemplate> d_;
    // Counts RebuildBars calls: one per successful save, none on cancel or failure.
    int rebuilds_ = 0;

    // With no name this is the Templates folder itself, trailing slash included.
    QString templates(const QString& name = {}) const { return app_->path(QStringLiteral("Templates/")) + name; }
    CanvasModel& slice() { return *w_->canvases[0]; }

    // The dialog on the slice, loaded and shown, as the File menu opens it.
    frmSaveAsTemplate& open()
    {
        // AF and RebuildBars are assigned before Form_Load; the lambda only counts, so tests can
        // check how often the bars are rebuilt.
        d_ = std::make_unique<frmSaveAsTemplate>();
        d_->AF = &slice();
        d_->RebuildBars = [this] { ++rebuilds_; };
        d_->Form_Load();
        d_->show();
        return *d_;
    }

    // Checks only the last message box, whatever came before it.
    void boxIs(const QString& title, const QString& containing)
    {
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QVERIFY(!boxes.isEmpty());
        QCOMPARE(boxes.last().title, title);
        QVERIFY2(boxes.last().text.contains(containing), qPrintable(boxes.last().text));
    }

private slots:
    void initTestCase() { kit::TemplateWords(); }

    void init()
    {
        TestUi().clear();
        rebuilds_ = 0;
        // The dialog is dropped before the old app folder it pointed into.
        d_.reset();
        app_.reset();
        app_ = std::make_unique<kit::ScopedAppDir>(std::initializer_list<const char*>{"template.tpl"});
        QDir().mkpath(templates());
        // b.ico is created before a.ico, yet a.ico is proposed, so the pick goes by name, not by
        // creation order.
        kit::IconFile(templates(QStringLiteral("b.ico")), Qt::green);
        kit::IconFile(templates(QStringLiteral("a.ico")), Qt::red);
        w_ = std::make_unique<HeadlessWindow>();
        // The caption "Plan" gives the Plan.qmt that the overwrite and failure tests write.
        w_->tabs.captions = {QStringLiteral("Plan")};
        for (const char* text : {"one", "two", "three"})
            kit::Node(slice(), QString::fromLatin1(text), 300, 300);
        slice().setBackColor(Background);
        // Dirty is cleared after setup, so a later reading reflects only the save.
        w_->document.Dirty = false;
    }

    // After every test, failed saves included, the temp folder must be empty.
    void cleanup() { QCOMPARE(Entries(TempPath()), QStringList()); }

    // The tab's caption becomes a safe file name in the Templates folder; the first icon there is
    // proposed.
    void defaultPaths_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain word") << "Plan" << "Plan.qmt";
        // Slashes become underscores but dots between them stay, so "a/../b" gives "a_.._b.qmt".
        QTest::newRow("folder parts") << "a/../b" << "a_.._b.qmt";
        QTest::newRow("backslash and tab") << "x\\y\tz" << "x_y_z.qmt";
        // Leading dots are stripped; when nothing is left, as with ".." or an empty caption, the
        // name falls back to "Template.qmt".
        QTest::newRow("leading dots") << "..hidden" << "hidden.qmt";
        QTest::newRow("dots only") << ".." << "Template.qmt";
        QTest::newRow("empty") << "" << "Template.qmt";
    }

    void defaultPaths()
    {
        QFETCH(QString, caption);
        QFETCH(QString, file);
        w_->tabs.captions = {caption};
        frmSaveAsTemplate& d = open();
        QCOMPARE(d.OutputPath(), templates(file));
        QCOMPARE(d.IconPath(), templates(QStringLiteral("a.ico")));
        QVERIFY(!d.lblOutputPath->text().isEmpty());
        QVERIFY(!d.lblIconPath->text().isEmpty());
    }

    // A long path shows shortened; the file is written at the full path, and every bar is
    // rebuilt once.
    void longPathShortened()
    {
        // A folder name of 60 x's makes the path longer than the label can show.
        const QString deep = templates(QStringLiteral("Business/") + QString(60, QLatin1Char('x')) + QStringLiteral("/Deep.qmt"));
        QDir().mkpath(QFileInfo(deep).path());
        frmSaveAsTemplate& d = open();
        // The answer is queued before the click; the fake Save dialog hands it back.
        TestUi().fileAnswers << deep;
        d.cmdPath->click();
        QCOMPARE(d.OutputPath(), deep);
        QVERIFY(d.lblOutputPath->text().contains(QLatin1String("...")));
        // The shortened text fits the label's width in pixels.
        QVERIFY(d.lblOutputPath->fontMetrics().horizontalAdvance(d.lblOutputPath->text()) <= d.lblOutputPath->width());
        const QList<FakeUi::Prompt> saves = TestUi().promptsOf(QStringLiteral("Save"));
        QCOMPARE(saves.size(), 1);
        d.cmdOK->click();
        QVERIFY(!d.isVisible());
        QVERIFY(FileExists(deep));
        QCOMPARE(rebuilds_, 1);
        // Saving as a template leaves the document's Dirty flag false.
        QVERIFY(!w_->document.Dirty);
    }

    void overwrite_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("chosen");
        // answer is queued for the overwrite question, 0 meaning nothing is queued; chosen picks
        // the path through the Save dialog first.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << false << false << 0 << false << true;
        QTest::newRow("existing, Yes") << true << false << int(MsgBoxResult::Yes) << true << true;
        QTest::newRow("existing, No") << true << false << int(MsgBoxResult::No) << true << false;
        // Picking an existing file in the Save dialog counts as confirmation, so OK asks nothing
        // more.
        QTest::newRow("confirmed in the save dialog") << true << true << 0 << false << true;
    }

    void overwrite()
    {
        QFETCH(bool, exists);
        QFETCH(bool, chosen);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        const QString path = templates(QStringLiteral("Plan.qmt"));
        if (exists)
            kit::TemplateDB(path, QStringLiteral("old"));
        const QByteArray before = kit::Bytes(path);
        frmSaveAsTemplate& d = open();
        if (chosen) {
            TestUi().fileAnswers << path;
            d.cmdPath->click();
        }
        if (answer)
            TestUi().msgBoxAnswers << answer;
        d.cmdOK->click();
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY(boxes.first().text.contains(path));
            // Only the low four bits, the button set, are compared; the icon bits are ignored.
            QCOMPARE(boxes.first().style & 0xF, int(MsgBoxStyle::YesNo));
        }
        QCOMPARE(kit::Bytes(path) != before, written);
        // When nothing is written, as after No, the dialog stays open.
        QCOMPARE(d.isVisible(), !written);
    }

    // Nothing chosen for the icon: OK asks for one, and without one writes nothing.
    void iconAskedFor()
    {
        // With both icons gone nothing can be proposed, so the icon label is empty.
        QFile::remove(templates(QStringLiteral("a.ico")));
        QFile::remove(templates(QStringLiteral("b.ico")));
        frmSaveAsTemplate& d = open();
        QVERIFY(d.lblIconPath->text().isEmpty());
        // No file answer is queued, so the Open prompt yields nothing and OK writes nothing.
        d.cmdOK->click();
        boxIs(sTitle, QStringLiteral("Please select an icon for display purposes."));
        QCOMPARE(TestUi().promptsOf(QStringLiteral("Open")).size(), 1);
        QVERIFY(d.isVisible());
        QVERIFY(!FileExists(d.OutputPath()));

        const QString icon = app_->path(QStringLiteral("elsewhere.ico"));
        kit::IconFile(icon, Qt::blue);
        // This time the Open prompt returns the icon, and its bytes come back unchanged from the
        // template's IMAGE blob.
        TestUi().fileAnswers << icon;
        d.cmdOK->click();
        QVERIFY(!d.isVisible());
        const QString image = app_->path(QStringLiteral("image.ico"));
        ReadTemplateBlob(d.OutputPath(), QStringLiteral("IMAGE"), image);
        QCOMPARE(kit::Bytes(image), kit::Bytes(icon));
    }

    // A failed write: the error box names what failed; the old template is byte for byte as it
    // was, no file is left behind, and the dialog stays open and usable.
    void failures_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("named");
        // named is text the error box must contain: the target path, the icon name, or "" for the
        // full disk, which any text contains.
        QTest::newRow("read-only folder") << "read-only" << "Templates/Plan.qmt";
        QTest::newRow("full disk") << "full" << "";
        QTest::newRow("icon gone") << "icon" << "a.ico";
    }

    void failures()
    {
        QFETCH(QString, cause);
        QFETCH(QString, named);
        const QString path = templates(QStringLiteral("Plan.qmt"));
        kit::TemplateDB(path, QStringLiteral("old"));
        const QByteArray before = kit::Bytes(path);
        frmSaveAsTemplate& d = open();
        // Plan.qmt already exists, so a Yes is queued for the overwrite question.
        TestUi().msgBoxAnswers << MsgBoxResult::Yes;
        // The folder listing is taken before the click, so a stray partial file would show up.
        const QStringList files = Entries(templates());
        if (cause == QLatin1String("read-only")) {
            // Owner read and execute only; write permission is given back right after the click,
            // before the checks run.
            QVERIFY(QFile::setPermissions(templates(), QFile::ReadOwner | QFile::ExeOwner));
            {
                WithoutPermissionOverride asUser;
                d.cmdOK->click();
            }
            QVERIFY(QFile::setPermissions(templates(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        } else if (cause == QLatin1String("full")) {
            // The click runs with the file size limit in force, so the write fails partway.
            WithFileSizeLimit(6000, [&] { d.cmdOK->click(); });
        } else {
            // The icon is deleted after Form_Load proposed it, so the path is stale when OK reads
            // it.
            QFile::remove(d.IconPath());
            d.cmdOK->click();
        }
        boxIs(QStringLiteral("Error in frmSaveAsTemplate: Sub cmdOK_Click"), named);
        QCOMPARE(kit::Bytes(path), before);
        QStringList expected = files;
        if (cause == QLatin1String("icon"))
            expected.removeAll(QStringLiteral("a.ico"));
        QCOMPARE(Entries(templates()), expected);
        QVERIFY(d.isVisible());
        // Every button must still be enabled after the failure.
        for (QPushButton* b : {d.cmdOK, d.cmdCancel, d.cmdPath, d.cmdIcon})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        QCOMPARE(rebuilds_, 0);
    }

    // The saved MAP carries the background in one hidden marker, also after a second save; the
    // slice keeps its one hidden marker.
    void markerCarriesTheBackground()
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::cyan);
        slice().setPicture(CanvasPicture::fromImage(picture));
        // Taken before saving: saving must add no undo step.
        const int steps = slice().undoStack()->count();
        for (int save = 0; save < 2; ++save) {
            // A Yes is queued each round; the second save finds Plan.qmt already there.
            TestUi().msgBoxAnswers << MsgBoxResult::Yes;
            open().cmdOK->click();
            QVERIFY(!d_->isVisible());
        }
        const QString map = app_->path(QStringLiteral("map.canvas"));
        ReadTemplateBlob(templates(QStringLiteral("Plan.qmt")), QStringLiteral("MAP"), map);
        CanvasModel saved;
        saved.LoadFile(map);
        const QList<CanvasNode*> carried = kit::DiagramMarkers(saved);
        QCOMPARE(carried.size(), 1);
        QVERIFY(carried.first()->Hidden());
        QCOMPARE(carried.first()->FillColor(), Background);
        QVERIFY(!carried.first()->Picture().isNull());
        // Three nodes plus the single marker: the second save did not add another.
        QCOMPARE(saved.nodeCount(), 4);
        const QList<CanvasNode*> kept = kit::DiagramMarkers(slice());
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first()->Hidden());
        QVERIFY(!w_->document.Dirty);
        QCOMPARE(slice().undoStack()->count(), steps);
    }

    void cancelWritesNothing()
    {
        frmSaveAsTemplate& d = open();
        d.cmdCancel->click();
        QVERIFY(!d.isVisible());
        QVERIFY(!FileExists(d.OutputPath()));
        QCOMPARE(rebuilds_, 0);
    }

    void windowShowsItsControls()
    {
        frmSaveAsTemplate& d = open();
        QCOMPARE(d.windowTitle(), QStringLiteral("Save As Template"));
        QCOMPARE(d.lblOutput->text(), QStringLiteral("Output Path:"));
        QCOMPARE(d.lblIcon->text(), QStringLiteral("Icon:"));
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/frmSaveAsTemplate.png"));
        for (QWidget* w : std::initializer_list<QWidget*>{d.lblOutput, d.lblIcon, d.cmdOK, d.cmdCancel})
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
        // The path buttons' captions must leave more than 8 pixels spare.
        for (QPushButton* b : {d.cmdPath, d.cmdIcon})
            QVERIFY(b->fontMetrics().horizontalAdvance(b->text()) < b->width() - 8);
        QCOMPARE(kit::NextTabStop(d.cmdPath), d.cmdIcon);
        QCOMPARE(kit::NextTabStop(d.cmdIcon), d.cmdOK);
        d.close();
    }
};

QM_TEST_MAIN(TestSaveAsTemplate)
#include "test_saveastemplate.moc"
