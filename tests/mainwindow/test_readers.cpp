// Every file the program reads is read as a regular file: a named pipe or a device chosen as a
// node's or a slice's picture or a template's icon, put in place of a listed template, of an
// attachment's extracted copy or of the blank map a save copies, or as the settings file, is
// refused at once, never waited on nor read without end. The box names the file and what
// it is; the settings file, like a broken one, is read as none and start-up goes on; nothing else
// changes. A journal beside a map or the blank map must moreover be the file owner's.
#include "AppFolder.h"
#include "MainWindowTestKit.h"
#include "../dao/daotest.h"
#include "../timeline/TemplateTestKit.h"
#include "FolderOthersReach.h"
#include "NamedPipe.h"
#include "ProcessIo.h"
#include "files.h"
#include "frmAttachment.h"
#include "frmNodeDialog.h"
#include "ModalDriver.h"
#include "templatesbar.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolBox>
#include <QTreeWidget>

#include <functional>
#include <optional>

namespace {

// The item of the templates bar's first bar for the file, once the bar is filled.
QListWidgetItem* BarItem(frmMain& w, const QString& path)
{
    QListWidget* bar = RadBar(*w.RB, 0);
    for (int i = 0; bar && i < bar->count(); ++i)
        if (bar->item(i)->data(TemplatesBarRole::Key).toString() == path)
            return bar->item(i);
    return nullptr;
}

} // namespace

class TestReaders : public MainWindowTest {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void specialFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"named pipe", "device"})
            for (const char* way : {"node picture", "background picture", "flat template", "template icon",
                                    "attachment copy", "settings file", "blank map"})
                QTest::addRow("%s, %s", way, kind) << way << kind;
    }
    void specialFilesAreRefusedAtOnce()
    {
        QFETCH(QString, way);
        QFETCH(QString, kind);
        std::optional<TempAppFolder> app;
        if (way == "flat template" || way == "template icon" || way == "settings file" || way == "blank map")
            app.emplace();
        // Where the reader meets the special file.
        QString path = dir.filePath(QStringLiteral("picture.jpg"));
        if (way == "flat template")
            path = app->path(QStringLiteral("Templates/Plan.") + sTemplateExt);
        else if (way == "attachment copy")
            path = TempPath() + QStringLiteral("attachment-%1/notes.txt").arg(QTest::currentDataTag()).remove(' ');
        else if (way == "settings file")
            path = AppFile(QStringLiteral("Settings.nml"));
        else if (way == "blank map")
            path = AppFile(QStringLiteral("template.tpl"));
        else if (kind == "device")
            path = QStringLiteral("/dev/zero");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        std::optional<NamedPipe> pipe;
        const auto makeSpecial = [&] {
            if (path == QLatin1String("/dev/zero"))
                return;
            QFile::remove(path);
            if (kind == "device")
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
            else
                QVERIFY(pipe.emplace(path).made());
        };

        frmMain* w = NewWindow();
        CanvasModel& canvas = *w->CurrentCanvas();
        CanvasNode* node = canvas.Nodes().Add(500, 500, 1500, 800);
        node->setKey(QStringLiteral("N"));
        frmNodeDialog dialog;
        QListWidgetItem* listed = nullptr;
        std::optional<ModalDriver> driver;
        if (way == "node picture" || way == "attachment copy") {
            if (way == "attachment copy") {
                // An embedded attachment, extracted into the temporary folder.
                auto a = w->clsSettings().Attachments().add();
                a->Node = node->Key();
                a->Filename = path;
                a->Embed = true;
            }
            dialog.AF = &canvas;
            dialog.oNode = node;
            dialog.Form_Load();
            dialog.lvwAttachments->setCurrentItem(dialog.lvwAttachments->topLevelItem(0));
        } else if (way == "flat template") {
            CanvasModel plan;
            plan.Nodes().Add(0, 0, 900, 600)->setDescription(QStringLiteral("From the template"));
            plan.SaveFile(path);
            // Chosen from the bar, it goes into the current slice without a question.
            kit::Store(QStringLiteral("1"));
            delete w;
            w = NewWindow();
            // Listed as a flat template, then taken over by the special file.
            QTRY_VERIFY_WITH_TIMEOUT((listed = BarItem(*w, path)), PatienceMs);
            QCOMPARE(listed->data(TemplatesBarRole::Tag).toString(), QStringLiteral("Flat"));
        }
        makeSpecial();
        const QStringList nodes = VisibleTexts(*w->CurrentCanvas());
        w->clsSettings().Dirty = false;
        const QString title = sTitle;
        TestUi().clear();

        // The bytes the process read, from the user's choice to the box.
        qint64 read = -1;
        const auto counted = [&](const std::function<void()>& choice) {
            const qint64 before = BytesRead();
            choice();
            read = before < 0 ? -1 : BytesRead() - before;
        };
        const QStringList templates = QDir(AppFile(QStringLiteral("Templates"))).entryList(QDir::Files);
        if (way == "node picture") {
            TestUi().fileAnswers << path;
            counted([&] { dialog.cmdBrowse_Click(); });
        } else if (way == "background picture") {
            TestUi().fileAnswers << path;
            counted([&] { RunCommand(*w, QStringLiteral("mnuViewBackgroundPicture")); });
        } else if (way == "flat template") {
            counted([&] { w->RB_ItemClick(listed); });
        } else if (way == "template icon") {
            // File > Save As Template with the file as the template's icon; the dialog stays up.
            TestUi().fileAnswers << path;
            driver.emplace([&](QWidget* modal) {
                modal->findChild<QPushButton*>(QStringLiteral("cmdIcon"))->click();
                counted([&] { modal->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); });
                modal->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            });
            w->MenuItem(QStringLiteral("mnuFileSaveAsTemplate"))->trigger();
            QVERIFY(driver->ran() && !driver->timedOut());
        } else if (way == "blank map") {
            // A map is saved as a copy of the blank map, filled.
            TestUi().fileAnswers << dir.filePath(QStringLiteral("saved.qmap"));
            counted([&] { RunCommand(*w, QStringLiteral("mnuFileSaveAs")); });
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("saved.qmap"))));
        } else if (way == "attachment copy") {
            // Embed unticked: the copy of the temporary folder is kept as a file of the user's.
            TestUi().fileAnswers << dir.filePath(QStringLiteral("kept.txt"));
            driver.emplace([&](QWidget* modal) {
                auto* question = qobject_cast<frmAttachment*>(modal);
                QVERIFY(question);
                question->chkEmbed->setChecked(false);
                counted([&] { question->cmdOK->click(); });
            });
            dialog.cmdAttEdit_Click();
            QVERIFY(driver->ran() && !driver->timedOut());
        } else {
            counted([&] {
                LoadTitle();
                LoadSettings();
            });
            delete w;
            w = NewWindow();
        }

        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        if (way == "settings file") {
            QVERIFY(boxes.isEmpty());
            QCOMPARE(sTitle, title);
            // Refused without a word: less was read than the megabyte a reader of the device would
            // have read before the settings file's limit stopped it.
            QVERIFY2(read >= 0 && read < (1 << 20), qPrintable(QStringLiteral("%1 bytes read").arg(read)));
        } else {
            QCOMPARE(boxes.size(), 1);
            const QString says = kind == "device" ? QStringLiteral("is a device, not a file")
                                                  : QStringLiteral("is a named pipe, not a file");
            QVERIFY2(boxes[0].text.contains(path) && boxes[0].text.contains(says), qPrintable(boxes[0].text));
        }
        QVERIFY2(!pipe || !pipe->waited(), "waited on the named pipe");
        QVERIFY(dialog.Picture().isNull());
        QVERIFY(w->CurrentCanvas()->Picture().isNull());
        if (way != "settings file")
            QCOMPARE(VisibleTexts(*w->CurrentCanvas()), nodes);
        QVERIFY(!w->clsSettings().Dirty);
        QCOMPARE(QDir(AppFile(QStringLiteral("Templates"))).entryList(QDir::Files), templates);
        if (way == "attachment copy") {
            QCOMPARE(dialog.lvwAttachments->topLevelItem(0)->text(0), path);
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("kept.txt"))));
        }
    }

    // A journal left beside a map, or beside the blank map every new window reads, is read back
    // into the file only when it is a regular file of the file's owner or of the user. A named
    // pipe there, another user's journal, a journal that names another file or another, larger
    // file's journal is refused at once with a box that names it; so is a colleague's journal,
    // which only its owner can roll back, with a box that says so. The file keeps its bytes, and
    // a file the journal names keeps its own.
    void aJournalThatMayNotBeRolledBackIsRefusedWithABox_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("says");
        for (const char* way : {"File > Open", "new window"}) {
            QTest::addRow("%s, named pipe", way) << way << "named pipe" << "is a named pipe, not a file";
            QTest::addRow("%s, another user's journal", way) << way << "another user's" << "belongs to another user";
            QTest::addRow("%s, a journal that names another file", way) << way << "naming" << "names another file";
            QTest::addRow("%s, a larger file's journal", way)
                << way << "larger file's" << "cannot be this file's: it was made for a file of";
        }
        QTest::newRow("File > Open, a colleague's journal")
            << "File > Open" << "colleague's"
            << "holds a change cut short that must first be rolled back into the file, which needs the file's owner to "
               "open it.";
    }
    void aJournalThatMayNotBeRolledBackIsRefusedWithABox()
    {
        QFETCH(QString, way);
        QFETCH(QString, journal);
        QFETCH(QString, says);
        std::optional<TempAppFolder> app;
        QString path = dir.filePath(QStringLiteral("journal %1.qmap").arg(journal));
        // The colleague's map is in a folder the user may pass through.
        const FolderOthersReach shared;
        if (journal == "colleague's") {
            if (!shared.why().isEmpty())
                QSKIP(qPrintable(shared.why()));
            path = shared.filePath(QStringLiteral("plan.qmap"));
        }
        if (way == "new window") {
            app.emplace();
            path = AppFile(QStringLiteral("template.tpl"));
        } else {
            MakeMap(path);
        }
        // The file holds a change that a crash cut short; the journal beside it would undo it.
        QVERIFY(ChangeCutShort(path, QStringLiteral("UPDATE [Levels] SET [Level] = 'Finished' WHERE [Level] = 'Done'")));
        const QString beside = path + QStringLiteral("-journal");
        std::optional<NamedPipe> pipe;
        // The file a journal names, or the larger file whose journal it is.
        const QString other = dir.filePath(QStringLiteral("other %1.qmap").arg(QTest::currentDataTag()));
        if (journal == "named pipe") {
            QVERIFY(QFile::remove(beside));
            QVERIFY(pipe.emplace(beside).made());
        } else if (journal == "another user's" && !GiveToAnotherUser(beside)) {
            QSKIP("Only the superuser can give a file to another user.");
        } else if (journal == "naming") {
            WriteFile(other, QByteArray("the user's other file"));
            QVERIFY(NameInJournal(beside, other));
        } else if (journal == "larger file's") {
            QVERIFY(QFile::remove(beside));
            QVERIFY(QFile::copy(path, other));
            QVERIFY(RunAsAnotherProgram(other, QStringLiteral("CREATE TABLE [More] (x); INSERT INTO [More] "
                                                              "VALUES (zeroblob(1000000))")));
            QVERIFY(ChangeCutShort(other, QStringLiteral("DROP TABLE [More]")));
            QVERIFY(QFile::rename(other + QStringLiteral("-journal"), beside));
        }
        const QByteArray before = ReadBytes(path);

        TestUi().clear();
        frmMain* w = NewWindow();
        if (way == "File > Open") {
            TestUi().fileAnswers.enqueue(path);
            // The user opening the colleague's map is another user.
            std::optional<ActingAsAnotherUser> user;
            if (journal == "colleague's" && !user.emplace().acting())
                QSKIP("Only the superuser can act as another user.");
            ChooseMenuItem(*w, QStringLiteral("mnuFileOpen"));
            user.reset();
            QCOMPARE(w->clsSettings().Database(), QString());
        }
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains(QStringLiteral("'%1' %2").arg(beside, says)), qPrintable(boxes[0].text));
        QCOMPARE(ReadBytes(path), before);
        QVERIFY(QFileInfo::exists(beside));
        if (journal == "naming")
            QCOMPARE(ReadBytes(other), QByteArray("the user's other file"));
    }
};

QM_TEST_MAIN(TestReaders)
#include "test_readers.moc"
