// A user's first session, end to end: a new map from the File menu, two nodes and a link drawn
// with the mouse, a style from the format toolbar, Save As, close, and the map opened again from
// the recent files of a new window and from File > Open of another: each finds it as it was.
#include "CanvasView.h"
#include "FailureHelpers.h"
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "SelectionList.h"
#include "cAttachments.h"
#include "files.h"
#include "frmAttachment.h"
#include "frmNodeDialog.h"
#include "keys.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QTreeWidget>

#include <optional>

namespace {
frmMain* Shown(frmMain* w)
{
    w->resize(900, 650);
    w->show();
    QApplication::setActiveWindow(w);
    if (!QTest::qWaitForWindowActive(w))
        return nullptr;
    return w;
}

QList<CanvasNode*> VisibleNodes(CanvasModel& canvas)
{
    QList<CanvasNode*> nodes;
    for (CanvasNode* n : canvas.Nodes().items())
        if (!n->Hidden())
            nodes << n;
    return nodes;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Drag(CanvasView& view, QPoint from, QPoint to)
{
    QWidget* port = view.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, from);
    QTest::mouseMove(port, from + (to - from) / 4);
    QTest::mouseMove(port, to);
    QTest::mouseRelease(port, Qt::LeftButton, {}, to);
}

// What the user sees of a slice: each visible node's box, shape and bold flag, and each link's
// ends by the nodes' places in that list.
QStringList Drawing(CanvasModel& canvas)
{
    QStringList seen;
    QList<CanvasNode*> nodes;
    for (CanvasNode* n : canvas.Nodes().items()) {
        if (n->Hidden())
            continue;
        nodes << n;
        seen << QStringLiteral("node %1,%2 %3x%4 shape %5%6")
                    .arg(n->Left())
                    .arg(n->Top())
                    .arg(n->Width())
                    .arg(n->Height())
                    .arg(n->Shape())
                    .arg(n->Font().Bold ? QStringLiteral(" bold") : QString());
    }
    for (CanvasLink* l : canvas.links()) {
        seen << QStringLiteral("link %1-%2").arg(nodes.indexOf(l->OriginNode())).arg(nodes.indexOf(l->DestinationNode()));
    }
    return seen;
}
// A map of one node, "kept", with two files embedded, good.txt and bad.bin (written into the
// folder first), saved at path. Damaged: then the chain of pages in the file that holds bad.bin
// is broken, so that it cannot be read to its end.
void SaveMapWithTwoAttachments(const QString& folder, const QString& path, bool damaged)
{
    frmMain* maker = NewWindow();
    CanvasNode* n = maker->CurrentCanvas()->Nodes().Add(300, 300, 1500, 900);
    n->setKey(GetGUID());
    n->setDescription(QStringLiteral("kept"));
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("good.txt"), QByteArray("good bytes")},
                                      std::pair{QStringLiteral("bad.bin"), QByteArray(40000, 'D')}}) {
        WriteFile(folder + QLatin1Char('/') + name, bytes);
        auto a = maker->clsSettings().Attachments().add();
        a->Node = n->Key();
        a->Filename = folder + QLatin1Char('/') + name;
        a->Embed = true;
    }
    maker->clsSettings().setDatabase(path);
    const bool saved = DoSave(*maker);
    delete maker;
    QVERIFY(saved);
    if (damaged)
        QVERIFY(BreakOverflowChain(path, 'D'));
}

// The save dialog asking, where it is told to, before a name that exists is replaced, as Qt's
// does: each file answer is a name typed in it; for one that exists it takes the next box answer,
// and No keeps it open for the next name. It keeps the names it asked about.
class ReplaceAskingUi : public FakeUi {
public:
    QStringList asked;
    QString ShowSaveFileDialog(const QString& filter, const QString& defaultExt, const QString& initialDir, long flags,
                               QWidget* owner, int& filterIndex, const QString& title = {}) override
    {
        QString name = FakeUi::ShowSaveFileDialog(filter, defaultExt, initialDir, flags, owner, filterIndex, title);
        while ((flags & FileDialogFlags::OverwritePrompt) && !name.isEmpty() && QFileInfo::exists(name)) {
            asked << name;
            if (msgBoxAnswers.isEmpty() || msgBoxAnswers.dequeue() != MsgBoxResult::No)
                break;
            name = fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
        }
        return name;
    }
};
}

class TestEndToEnd : public MainWindowTest {
    Q_OBJECT
    QTemporaryDir dir;

private slots:

    void firstSession()
    {
        frmMain* start = Shown(NewWindow());
        QVERIFY(start);
        ChooseMenuItem(*start, QStringLiteral("mnuFileNew"));
        QCOMPARE(frmMain::Windows().size(), 2);
        QPointer<frmMain> w = Shown(frmMain::Windows().last());
        QVERIFY(w);

        // Two nodes drawn on empty canvas, a link from the first one's border to the second.
        CanvasView& view = *w->AddFlow1View(0);
        CanvasModel& canvas = *w->CurrentCanvas();
        Drag(view, QPoint(60, 60), QPoint(180, 130));
        Drag(view, QPoint(320, 200), QPoint(440, 270));
        QList<CanvasNode*> drawn;
        for (CanvasNode* n : canvas.Nodes().items())
            if (!n->Hidden())
                drawn << n;
        QCOMPARE(drawn.size(), 2);
        const QRect first = QRectF(view.toViewport(drawn[0]->bounds().topLeft()),
                                   view.toViewport(drawn[0]->bounds().bottomRight()))
                                .toRect();
        Drag(view, QPoint(first.right() - 2, first.center().y()), view.toViewport(drawn[1]->bounds().center()).toPoint());
        QCOMPARE(canvas.linkCount(), 1);

        // The first node alone, made bold from the format toolbar.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(canvas.SelNodes().Count(), 1);
        w->ToolbarButton(w->tlbFormat, QStringLiteral("BOLD"))->trigger();
        QVERIFY(w->clsSettings().Dirty);
        const QStringList made = Drawing(canvas);
        QVERIFY2(made.first().endsWith(QLatin1String(" bold")), qPrintable(made.join('\n')));

        // Saved under a name with blanks and non-ASCII letters, then closed without a question.
        const QString path = dir.filePath(QStringLiteral("Café plan 1.qmap"));
        TestUi().fileAnswers.enqueue(path);
        ChooseMenuItem(*w, QStringLiteral("mnuFileSaveAs"));
        QCOMPARE(w->clsSettings().Database(), path);
        QVERIFY(!w->clsSettings().Dirty);
        QVERIFY(CloseWindow(w));
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());

        // A new window lists the map first among its recent files and opens it in place.
        ChooseMenuItem(*start, QStringLiteral("mnuFileNew"));
        frmMain* again = Shown(frmMain::Windows().last());
        QVERIFY(again);
        QAction* recent = again->MenuItem(QStringLiteral("mnuFileMRU(0)"));
        QVERIFY(recent && recent->isVisible());
        QCOMPARE(recent->data().toString(), path);
        recent->trigger();
        QCOMPARE(frmMain::Windows().size(), 2);
        QCOMPARE(again->clsSettings().Database(), path);
        QCOMPARE(Drawing(*again->CurrentCanvas()), made);
        QVERIFY(!again->clsSettings().Dirty);
        QVERIFY(again->Caption().contains(QStringLiteral("Café plan 1")));

        // Closed again, File > Open in the first window loads it there.
        QVERIFY(CloseWindow(again));
        TestUi().fileAnswers.enqueue(path);
        ChooseMenuItem(*start, QStringLiteral("mnuFileOpen"));
        QCOMPARE(frmMain::Windows().size(), 1);
        QCOMPARE(start->clsSettings().Database(), path);
        QCOMPARE(Drawing(*start->CurrentCanvas()), made);
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).isEmpty());
    }

    // An embedded file, loaded, is its extracted copy in the private temporary folder, which goes
    // when the program ends; one that could not be extracted has its bytes in the map file alone,
    // under the name it was stored with, which may name any file of the user's. Unticking "Embed"
    // asks where to keep the file: a name the user gives gets a copy of the embedded bytes and is
    // linked; Cancel keeps the file embedded. Saved and opened again after the copy is gone, the
    // map has the bytes either way, and the file at the stored name is never taken for them. One
    // not extracted cannot be opened: the box says why.
    void unembeddingAnAttachment_data()
    {
        QTest::addColumn<bool>("extracted");
        QTest::addColumn<bool>("named");
        for (const bool extracted : {true, false}) {
            const char* how = extracted ? "extracted" : "not extracted";
            QTest::addRow("%s, a file named", how) << extracted << true;
            QTest::addRow("%s, cancelled", how) << extracted << false;
        }
    }
    void unembeddingAnAttachment()
    {
        QFETCH(bool, extracted);
        QFETCH(bool, named);
        const QByteArray bytes("the notes\r\n");
        const QString tag = QStringLiteral("%1 %2").arg(extracted).arg(named);
        const QString source = dir.filePath(QStringLiteral("notes %1.txt").arg(tag));
        const QString path = dir.filePath(QStringLiteral("attached %1.qmap").arg(tag));
        const QString kept = dir.filePath(QStringLiteral("kept %1.txt").arg(tag));
        WriteFile(source, bytes);
        {
            frmMain* maker = NewWindow();
            CanvasNode* n = maker->CurrentCanvas()->Nodes().Add(300, 300, 1500, 900);
            n->setKey(GetGUID());
            auto a = maker->clsSettings().Attachments().add();
            a->Node = n->Key();
            a->Filename = source;
            a->Embed = true;
            maker->clsSettings().setDatabase(path);
            QVERIFY(DoSave(*maker));
            delete maker;
        }
        // The file at the stored name is now another of the user's.
        const QByteArray users("a file of the user's");
        WriteFile(source, users);

        frmMain* w = Shown(NewWindow());
        QVERIFY(w);
        TestUi().fileAnswers.enqueue(path);
        {
            std::optional<TempFolderGone> gone;
            if (!extracted) {
                gone.emplace();
                QVERIFY(gone->ok());
            }
            ChooseMenuItem(*w, QStringLiteral("mnuFileOpen"));
        }
        QCOMPARE(w->clsSettings().Database(), path);
        // (Without its temporary folder the new window's template bar has its own box.)
        const auto notExtracted = [] {
            int boxes = 0;
            for (const auto& box : TestUi().promptsOf(QStringLiteral("MsgBox")))
                boxes += box.text.contains(QStringLiteral("could not be extracted"));
            return boxes;
        };
        QCOMPARE(notExtracted(), extracted ? 0 : 1);
        TestUi().clear();
        const QString copy = w->clsSettings().Attachments()[1]->Filename;
        QCOMPARE(InTempPath(copy), extracted);
        CanvasNode* node = VisibleNodes(*w->CurrentCanvas()).value(0);
        QVERIFY(node);

        TestUi().fileAnswers.enqueue(named ? kept : QString());
        bool edited = false;
        ModalDriver nodeDialog([&](QWidget* modal) {
            auto* d = qobject_cast<frmNodeDialog*>(modal);
            QVERIFY(d);
            d->lvwAttachments->setCurrentItem(d->lvwAttachments->topLevelItem(0));
            if (!extracted) {
                d->cmdAttOpen_Click();
                QVERIFY(TestUi().promptsOf(QStringLiteral("OpenFile")).isEmpty());
                QCOMPARE(notExtracted(), 1);
            }
            ModalDriver attachment([&](QWidget* inner) {
                auto* a = qobject_cast<frmAttachment*>(inner);
                QVERIFY(a);
                QVERIFY(a->chkEmbed->isChecked());
                a->chkEmbed->setChecked(false);
                a->cmdOK->click();
            });
            d->cmdAttEdit_Click();
            edited = attachment.ran() && !attachment.timedOut();
            d->OKButton->click();
        });
        w->ShowNodeProperties(node, 10, 10);
        QVERIFY(nodeDialog.ran() && !nodeDialog.timedOut() && edited);
        const auto asked = TestUi().promptsOf(QStringLiteral("Save"));
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].text.endsWith(QStringLiteral("/notes %1.txt").arg(tag)), qPrintable(asked[0].text));
        QCOMPARE(asked[0].dialogTitle, QStringLiteral("Keep the Attachment's File As"));

        ChooseMenuItem(*w, QStringLiteral("mnuFileSave"));
        QVERIFY(!w->clsSettings().Dirty);
        QVERIFY(CloseWindow(w));
        // As at the program's end.
        if (extracted)
            QVERIFY(QFile::remove(copy));

        frmMain* again = Shown(NewWindow());
        QVERIFY(again);
        TestUi().fileAnswers.enqueue(path);
        ChooseMenuItem(*again, QStringLiteral("mnuFileOpen"));
        QCOMPARE(again->clsSettings().Attachments().count(), 1);
        const auto a = again->clsSettings().Attachments()[1];
        QCOMPARE(a->Embed, !named);
        if (named)
            QCOMPARE(a->Filename, kept);
        QCOMPARE(ReadAll(a->Filename), bytes);
        QCOMPARE(ReadAll(source), users);
        QCOMPARE(notExtracted(), extracted ? 0 : 1);
    }

    // A map one of whose embedded files is damaged in it (its chain of pages broken) opens with
    // one box naming that file and what becomes of it, in an untitled window: a plain File > Save
    // asks for a name and never writes over the file that still holds the damaged one. Saved
    // under a name, the rest of the map saves without a word; the damaged file stays as it was.
    void aDamagedAttachmentLeavesTheRestSaveable()
    {
        const QString path = dir.filePath(QStringLiteral("damaged attachment.qmap"));
        SaveMapWithTwoAttachments(dir.path(), path, true);
        if (QTest::currentTestFailed())
            return;
        const QByteArray damaged = ReadAll(path);

        frmMain* w = Shown(NewWindow());
        QVERIFY(w);
        TestUi().fileAnswers.enqueue(path);
        ChooseMenuItem(*w, QStringLiteral("mnuFileOpen"));
        QCOMPARE(w->clsSettings().Database(), QString());
        QCOMPARE(w->Caption(), QStringLiteral("Untitled - ") + sTitle);
        QVERIFY(!w->clsSettings().Dirty);
        QCOMPARE(VisibleTexts(*w->CurrentCanvas()), QStringList({QStringLiteral("kept")}));
        auto boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains(QStringLiteral("'bad.bin'")) && boxes[0].text.contains(QStringLiteral("left out"))
                     && boxes[0].text.contains(QStringLiteral("untitled"))
                     && boxes[0].text.contains(QStringLiteral("Save asks for a new name")) && boxes[0].text.contains(path)
                     && !boxes[0].text.contains(QStringLiteral("good.txt")),
                 qPrintable(boxes[0].text));

        // Save asks for a name; cancelled, it writes nothing.
        TestUi().fileAnswers.enqueue(QString());
        ChooseMenuItem(*w, QStringLiteral("mnuFileSave"));
        QCOMPARE(TestUi().promptsOf(QStringLiteral("Save")).size(), 1);
        QCOMPARE(w->clsSettings().Database(), QString());
        QCOMPARE(ReadAll(path), damaged);
        const QString other = dir.filePath(QStringLiteral("saved as.qmap"));
        TestUi().fileAnswers.enqueue(other);
        ChooseMenuItem(*w, QStringLiteral("mnuFileSave"));
        QCOMPARE(TestUi().promptsOf(QStringLiteral("Save")).size(), 2);
        QCOMPARE(w->clsSettings().Database(), other);
        QCOMPARE(w->Caption(), sTitle + QStringLiteral(" - saved as.qmap"));
        QCOMPARE(ReadAll(path), damaged);
        w->CurrentCanvas()->Nodes().Add(3000, 300, 1500, 900)->setDescription(QStringLiteral("added"));
        ChooseMenuItem(*w, QStringLiteral("mnuFileSave"));
        QVERIFY(!w->clsSettings().Dirty);
        QCOMPARE(TestUi().promptsOf(QStringLiteral("Save")).size(), 2);
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 1);
        QCOMPARE(ReadAll(path), damaged);
        QVERIFY(CloseWindow(w));

        frmMain* again = Shown(NewWindow());
        QVERIFY(again);
        TestUi().fileAnswers.enqueue(other);
        ChooseMenuItem(*again, QStringLiteral("mnuFileOpen"));
        QCOMPARE(VisibleTexts(*again->CurrentCanvas()), QStringList({QStringLiteral("kept"), QStringLiteral("added")}));
        QCOMPARE(again->clsSettings().Attachments().count(), 1);
        QCOMPARE(ReadAll(again->clsSettings().Attachments()[1]->Filename), QByteArray("good bytes"));
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 1);
    }

    // Save As onto a file that exists asks once, and No lets the user choose another name or
    // cancel, for a map read with a damaged attachment left out as for a plain one, onto the file
    // the map was read from or another: only Yes replaces the file. The damaged map's rows of No
    // then another name are the fault's; the others are controls.
    void saveAsOntoAFileThatExistsAsksAndNoChoosesAgain_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("readFrom"); // the file chosen: the one the map was read from, or another
        QTest::addColumn<QString>("then");  // the answers
        for (const bool damaged : {true, false})
            for (const bool readFrom : {true, false})
                for (const char* then : {"Yes", "No then another name", "No then Cancel"})
                    QTest::addRow("%s map, %s, %s", damaged ? "damaged" : "plain",
                                  readFrom ? "the file it came from" : "another file", then)
                        << damaged << readFrom << QString::fromLatin1(then);
    }
    void saveAsOntoAFileThatExistsAsksAndNoChoosesAgain()
    {
        QFETCH(bool, damaged);
        QFETCH(bool, readFrom);
        QFETCH(QString, then);
        const bool yes = then == QLatin1String("Yes"), again = then == QLatin1String("No then another name");
        const QString folder = dir.filePath(QStringLiteral("save as %1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const QString map = folder + QStringLiteral("/map.qmap");
        SaveMapWithTwoAttachments(folder, map, damaged);
        if (QTest::currentTestFailed())
            return;
        const QString other = folder + QStringLiteral("/other.qmap");
        QVERIFY(QFile::copy(map, other));
        const QString chosen = readFrom ? map : other;
        const QString another = folder + QStringLiteral("/another.qmap");
        const QByteArray before = ReadAll(chosen);

        ReplaceAskingUi ui;
        Ui::install(&ui);
        const auto back = qScopeGuard([] { Ui::install(&TestUi()); });
        frmMain* w = NewWindow();
        ui.fileAnswers.enqueue(map);
        ChooseMenuItem(*w, QStringLiteral("mnuFileOpen"));
        const QString opened = w->clsSettings().Database();
        QCOMPARE(opened, damaged ? QString() : map);
        w->CurrentCanvas()->Nodes().Add(3000, 300, 1500, 900)->setDescription(QStringLiteral("added"));
        ui.clear();
        ui.fileAnswers.enqueue(chosen);
        ui.msgBoxAnswers.enqueue(yes ? MsgBoxResult::Yes : MsgBoxResult::No);
        if (again)
            ui.fileAnswers.enqueue(another);
        ChooseMenuItem(*w, QStringLiteral("mnuFileSaveAs"));

        // One question, naming the file: the dialog's own, or the program's once the dialog closed.
        QStringList asked = ui.asked;
        for (const FakeUi::Prompt& box : ui.promptsOf(QStringLiteral("MsgBox")))
            asked << box.text;
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains(chosen), qPrintable(asked[0]));
        QCOMPARE(asked[0].contains(QStringLiteral("'bad.bin'")), damaged && readFrom);
        QCOMPARE(w->clsSettings().Database(), yes ? chosen : again ? another : opened);
        QCOMPARE(ReadAll(chosen) == before, !yes);
        QCOMPARE(QFile::exists(another), again);
        QVERIFY(ui.fileAnswers.isEmpty() && ui.msgBoxAnswers.isEmpty());
    }
};

QM_TEST_MAIN(TestEndToEnd)
#include "test_endtoend.moc"
