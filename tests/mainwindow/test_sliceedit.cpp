// Slice editing on a window of three slices, each with its own nodes, background, timeline
// arrangement, grid, zoom and undo step, and hyperlinks to each by tab key: inserting, renaming,
// deleting and reordering through the Edit > Slices commands move whole slices and nothing else.
#include "CanvasModel.h"
#include "CanvasView.h"
#include "FailureHelpers.h"
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "NodeCollection.h"
#include "UndoGroup.h"
#include "cHyperlinks.h"
#include "fileservices.h"
#include "frmLayers.h"
#include "tags.h"

#include <QAction>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

namespace {
const QStringList Letters{"A", "B", "C"};

OleColor BackOf(int i) { return RGB(200 + 20 * i, 180, 160); }

// Gives the window the slices "One", "Two" and "Three": slice i holds the node "A", "B" or "C"
// (also its one undo step), background colour BackOf(i), a picture i + 1 pixels wide, TM_ALIGN i,
// zoom 100 + 10 i, grid lines on slice 1 only. The document's hyperlinks "hA" to "hC" point at the
// slices by tab key and tab number; "hX" goes to another map.
void MakeSlices(frmMain& w)
{
    w.SSTab().setTabCount(3);
    w.AddFlow1(0)->Nodes().Clear();
    w.AddFlow1(0)->ClearUndo();
    const QStringList captions{"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) {
        CanvasModel& c = i == 0 ? *w.AddFlow1(0) : w.LoadCanvas();
        w.SSTab_ctl->setTabText(i, captions[i]);
        {
            UndoGroup draw(c, 0, QStringLiteral("Draw"));
            c.Nodes().Add(100, 100, 800, 400)->setDescription(Letters[i]);
        }
        c.setBackColor(BackOf(i));
        QImage picture(i + 1, 1, QImage::Format_RGB32);
        picture.fill(Qt::white);
        c.setPicture(CanvasPicture::fromImage(picture));
        SetTag(c, QStringLiteral("TM_ALIGN"), QString::number(i));
        c.setxZoom(100 + 10 * i);
        c.setGridLines(i == 1);
        auto h = w.clsSettings().Hyperlinks().add(QStringLiteral("h") + Letters[i]);
        h->Node = h->Key;
        h->Slice = short(i + 1);
        h->SliceKey = w.SSTab().TabKey(i);
    }
    auto x = w.clsSettings().Hyperlinks().add(QStringLiteral("hX"));
    x->Map = QStringLiteral("/maps/other.qmap");
    x->Slice = 2;
    w.SSTab().setTheTab(0);
    w.clsSettings().Dirty = false;
}

// Which fixture slice a canvas holds: its letter when every mark of that slice is on it, the letter
// and "!" when one is not, "empty" when it holds no node.
QString Content(CanvasModel& c)
{
    if (c.Nodes().Count() == 0)
        return QStringLiteral("empty");
    const QString letter = c.nodeAt(0)->Description();
    const int i = int(Letters.indexOf(letter));
    const bool whole = i >= 0 && c.Nodes().Count() == 1 && c.BackColor() == BackOf(i)
        && c.Picture().size().width() == i + 1 && GetTag(c, QStringLiteral("TM_ALIGN")) == QString::number(i)
        && c.xZoom() == 100 + 10 * i && c.GridLines() == (i == 1) && c.undoStack()->count() == 1;
    return whole ? letter : letter + QLatin1Char('!');
}

// "caption=content" per tab; the views must show their own canvas under their new number.
QString Slices(frmMain& w)
{
    QStringList out;
    for (int i = 0; i < w.SSTab().TabCount(); ++i) {
        CanvasView* view = w.AddFlow1View(i);
        if (!view || view->Index() != i || view->model() != w.AddFlow1(i))
            return QStringLiteral("view %1 is not canvas %1's").arg(i);
        out << w.SSTab().TabCaption(i + 1) + QLatin1Char('=') + Content(*w.AddFlow1(i));
    }
    if (w.CanvasCount() != w.SSTab().TabCount())
        return QStringLiteral("%1 canvases for %2 tabs").arg(w.CanvasCount()).arg(w.SSTab().TabCount());
    return out.join(QLatin1Char(' '));
}

// "name:caption#Slice" per hyperlink, the caption of the tab its key names ("-" for none).
QString Links(frmMain& w)
{
    QStringList out;
    for (const auto& h : w.clsSettings().Hyperlinks()) {
        QString tab = QStringLiteral("-");
        for (int i = 0; i < w.SSTab().TabCount(); ++i)
            if (!h->SliceKey.isEmpty() && w.SSTab().TabKey(i) == h->SliceKey)
                tab = w.SSTab().TabCaption(i + 1);
        out << h->Key + QLatin1Char(':') + tab + QLatin1Char('#') + QString::number(h->Slice);
    }
    return out.join(QLatin1Char(' '));
}

const QString Unchanged = QStringLiteral("One=A Two=B Three=C");
const QString LinksUnchanged = QStringLiteral("hA:One#1 hB:Two#2 hC:Three#3 hX:-#2");

// Presses the editor's buttons by name ("cmdUp"), or selects a row ("select 2").
void Press(frmLayers& editor, const QStringList& steps)
{
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("select ")))
            editor.lvwLayers->setCurrentRow(step.mid(7).toInt());
        else if (auto* button = editor.findChild<QPushButton*>(step))
            button->click();
        else
            QFAIL(qPrintable(QStringLiteral("no button ") + step));
    }
}

void Choose(frmMain& w, const QString& key)
{
    QAction* item = w.MenuItem(key);
    QVERIFY2(item, qPrintable(key));
    item->trigger();
}
}

class TestSliceEdit : public MainWindowTest {
    Q_OBJECT
private slots:

    void sliceCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("names");  // answers to the name prompt
        QTest::addColumn<QList<int>>("answers"); // answers to the message boxes
        QTest::addColumn<QStringList>("editor"); // what the user does in the shown editor
        QTest::addColumn<QString>("slices");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<QString>("links");
        const QStringList no;
        const QList<int> none;
        const QList<int> yes{MsgBoxResult::Yes};
        QTest::newRow("rename the current slice")
            << "mnuEditSlicesRename" << 1 << QStringList{"Second"} << none << no << "One=A Second=B Three=C" << 1
            << "hA:One#1 hB:Second#2 hC:Three#3 hX:-#2";
        QTest::newRow("rename, no name") << "mnuEditSlicesRename" << 1 << QStringList{""} << none << no << Unchanged
                                         << 1 << LinksUnchanged;
        QTest::newRow("insert with the second current")
            << "mnuEditSlicesInsert" << 1 << QStringList{"Four"} << none << no << "One=A Two=B Three=C Four=empty"
            << 1 << LinksUnchanged;
        QTest::newRow("insert, no name") << "mnuEditSlicesInsert" << 1 << QStringList{""} << none << no << Unchanged
                                         << 1 << LinksUnchanged;
        QTest::newRow("delete the last, current") << "mnuEditSlicesDelete" << 2 << no << yes << no << "One=A Two=B"
                                                  << 1 << "hA:One#1 hB:Two#2 hC:-#0 hX:-#2";
        QTest::newRow("delete the first") << "mnuEditSlicesDelete" << 0 << no << yes << no << "Two=B Three=C" << 0
                                          << "hA:-#0 hB:Two#1 hC:Three#2 hX:-#2";
        QTest::newRow("delete answered No") << "mnuEditSlicesDelete" << 0 << no << QList<int>{MsgBoxResult::No} << no
                                            << Unchanged << 0 << LinksUnchanged;
        QTest::newRow("move the first to the end")
            << "mnuEditSlicesSlices" << 0 << no << none << QStringList{"select 0", "cmdDown", "cmdDown", "cmdOK"}
            << "Two=B Three=C One=A" << 0 << "hA:One#3 hB:Two#1 hC:Three#2 hX:-#2";
        QTest::newRow("move the last up, current stays in place")
            << "mnuEditSlicesSlices" << 2 << no << none << QStringList{"cmdUp", "cmdOK"} << "One=A Three=C Two=B" << 2
            << "hA:One#1 hB:Two#3 hC:Three#2 hX:-#2";
        QTest::newRow("delete, add and reorder")
            << "mnuEditSlicesSlices" << 1 << QStringList{"Dee"} << yes
            << QStringList{"cmdDelete", "cmdNew", "cmdUp", "select 0", "cmdDown", "cmdOK"}
            << "Dee=empty One=A Three=C" << 1 << "hA:One#2 hB:-#0 hC:Three#3 hX:-#2";
        QTest::newRow("cancel after edits") << "mnuEditSlicesSlices" << 1 << QStringList{"X"} << none
                                            << QStringList{"cmdEdit", "cmdUp", "cmdCancel"} << Unchanged << 1
                                            << LinksUnchanged;
    }
    void sliceCommands()
    {
        QFETCH(QString, command);
        QFETCH(int, current);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, editor);
        QFETCH(QString, slices);
        QFETCH(int, currentAfter);
        QFETCH(QString, links);
        frmMain* w = NewWindow();
        MakeSlices(*w);
        w->SSTab().setTheTab(current);
        for (const QString& n : names)
            TestUi().inputAnswers.enqueue(n);
        for (int a : answers)
            TestUi().msgBoxAnswers.enqueue(a);
        std::unique_ptr<ModalDriver> driver;
        if (!editor.isEmpty())
            driver = std::make_unique<ModalDriver>([&](QWidget* shown) {
                auto* layers = qobject_cast<frmLayers*>(shown);
                QVERIFY(layers);
                Press(*layers, editor);
            });
        Choose(*w, command);
        if (driver) {
            QVERIFY(driver->ran());
            QVERIFY(!driver->timedOut());
        }
        QCOMPARE(Slices(*w), slices);
        QCOMPARE(w->SSTab().TheTab(), currentAfter);
        auto* stack = w->findChild<QStackedWidget*>(QStringLiteral("AddFlow1"));
        QCOMPARE(stack->currentWidget(), w->AddFlow1View(currentAfter));
        QCOMPARE(Links(*w), links);
        // Every edit marks the map changed, also one that changed nothing.
        QVERIFY(w->clsSettings().Dirty);
        QVERIFY(TestUi().inputAnswers.isEmpty());
        QVERIFY(TestUi().msgBoxAnswers.isEmpty());
        QVERIFY(TestUi().promptsOf(QStringLiteral("MsgBox")).size() == answers.size());
    }

    // A window of one slice keeps it: the editor refuses, and nothing else happens.
    void theOnlySliceStays()
    {
        frmMain* w = NewWindow();
        CanvasModel* canvas = w->AddFlow1(0);
        const int nodes = canvas->Nodes().Count();
        Choose(*w, QStringLiteral("mnuEditSlicesDelete"));
        QCOMPARE(w->SSTab().TabCount(), 1);
        QCOMPARE(w->AddFlow1(0), canvas);
        QCOMPARE(canvas->Nodes().Count(), nodes);
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].text.startsWith(QStringLiteral("Cannot remove ")));
    }

    // A list that does not describe the slices is refused before anything moves.
    void unusableListsChangeNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("a position given twice") << "twice";
        QTest::newRow("a gap in the positions") << "gap";
        QTest::newRow("a key of no slice") << "stranger";
        QTest::newRow("a key given twice") << "same key";
        QTest::newRow("every slice deleted") << "none left";
    }
    void unusableListsChangeNothing()
    {
        QFETCH(QString, fault);
        frmMain* w = NewWindow();
        MakeSlices(*w);
        w->SSTab().setTheTab(1);
        QList<cSlice> rows = w->SliceList();
        rows[2].SliceName = QStringLiteral("Changed");
        if (fault == QLatin1String("twice"))
            rows[0].iIndex = 1;
        else if (fault == QLatin1String("gap"))
            rows[2].iIndex = 3;
        else if (fault == QLatin1String("stranger"))
            rows[1].Key = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
        else if (fault == QLatin1String("same key"))
            rows[1].Key = rows[0].Key;
        else
            for (cSlice& r : rows)
                r.bDeleted = true;
        const AppError e = ErrorOf([&] { w->RebuildSlices(rows); });
        QCOMPARE(e.Number, ErrNo::InvalidProcedureCall);
        QVERIFY(e.Source.endsWith(QStringLiteral("RebuildSlices")));
        QCOMPARE(Slices(*w), Unchanged);
        QCOMPARE(Links(*w), LinksUnchanged);
        QCOMPARE(w->SSTab().TheTab(), 1);
        QVERIFY(!w->clsSettings().Dirty);
    }

    // Undo on a moved slice undoes that slice's own last step.
    void undoStaysWithItsSlice()
    {
        frmMain* w = NewWindow();
        MakeSlices(*w);
        QList<cSlice> rows = w->SliceList();
        rows[0].iIndex = 2;
        rows[2].iIndex = 0;
        w->RebuildSlices(rows);
        QCOMPARE(Slices(*w), QStringLiteral("Three=C Two=B One=A"));
        w->AddFlow1(2)->Undo();
        QCOMPARE(w->AddFlow1(2)->Nodes().Count(), 0);
        QCOMPARE(w->AddFlow1(0)->Nodes().Count(), 1);
    }

    // Importing into a new slice: the slice is added last and made current, and the file goes
    // there; no name for it imports nothing and leaves the current tab where it was.
    void importIntoANewSlice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("currentAfter");
        QTest::newRow("named") << "Imported" << 3;
        QTest::newRow("no name") << "" << 1;
    }
    void importIntoANewSlice()
    {
        QFETCH(QString, name);
        QFETCH(int, currentAfter);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("two.qfl"));
        {
            CanvasModel source;
            source.Nodes().Add(0, 0, 80, 40);
            source.Nodes().Add(100, 0, 80, 40);
            source.SaveFile(file);
        }
        frmMain* w = NewWindow();
        MakeSlices(*w);
        w->SSTab().setTheTab(1);
        TestUi().fileAnswers.enqueue(file);
        TestUi().filterIndexAnswers.enqueue(2);
        TestUi().msgBoxAnswers.enqueue(MsgBoxResult::No);
        TestUi().inputAnswers.enqueue(name);
        Choose(*w, QStringLiteral("mnuFileImport"));
        QCOMPARE(w->SSTab().TheTab(), currentAfter);
        QCOMPARE(w->AddFlow1(1)->Nodes().Count(), 1);
        if (name.isEmpty()) {
            QCOMPARE(Slices(*w), Unchanged);
        } else {
            QCOMPARE(w->SSTab().TabCaption(4), name);
            QCOMPARE(w->AddFlow1(3)->Nodes().Count(), 2);
        }
    }
};

QM_TEST_MAIN(TestSliceEdit)
#include "test_sliceedit.moc"
