// A node set to "Adjust Node Size to Text" takes its text's size whenever the user changes its
// text, font, margins, shape, its turn, border width or picture, by any route, within the same
// undo step; sizes read from a file stand, the second texts shown are a way of looking that gives
// every box back when they go, and the hidden marker nodes never take a size of their own.
#include "CanvasLink.h"
#include "CanvasModel.h"
#include "CanvasRenderer.h"
#include "CanvasView.h"
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "NodeTextBox.h"
#include "NodeCollection.h"
#include "SelectionList.h"
#include "dao.h"
#include "frmNodeDialog.h"
#include "frmTimelineSetup.h"
#include "templatefiles.h"
#include "timelinenodes.h"
#include "vocabulary.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace {

// A shown window with the keyboard, so that keys reach its canvas.
struct Window {
    QPointer<frmMain> w = NewActiveWindow();
    ~Window() { delete w.data(); }
    CanvasModel& c() { return *w->CurrentCanvas(); }
    CanvasView& view() { return *w->AddFlow1View(w->SSTab().TheTab()); }
};

// Selects the row of the dialog's list that carries the value.
void SelectValue(QComboBox* combo, int value)
{
    const int index = combo->findData(value);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
}

// Opens Node Properties on the node as a right click does, lets change() act on the dialog and
// presses OK.
void InNodeProperties(frmMain& w, CanvasNode* node, const std::function<void(frmNodeDialog&)>& change)
{
    bool ran = false;
    ModalDriver driver([&](QWidget* modal) {
        auto* d = qobject_cast<frmNodeDialog*>(modal);
        if (!d) {
            modal->close();
            return;
        }
        change(*d);
        d->OKButton->click();
        ran = true;
    });
    w.ShowNodeProperties(node, 10, 10);
    QVERIFY(ran);
}

// What the node shows and how: what every route may change.
struct Shown {
    QRectF bounds;
    QString text;
    ::Font font;
    int xMargin, yMargin, autoSize, shape, orientation, picturePos;
    double drawWidth;
    bool picture;
    bool operator==(const Shown&) const = default;
};
Shown ShownOf(const CanvasNode& n)
{
    return {n.bounds(),   n.ShownText(),        n.Font(),          n.xTextMargin(), n.yTextMargin(), n.AutoSize(),
            n.Shape(),    n.ShapeOrientation(), n.PicturePos(),    n.DrawWidth(),   !n.Picture().isNull()};
}

// A selected node with a text and a second text, at the size its text takes when it follows it.
CanvasNode* TextNode(CanvasModel& c, int autoSize)
{
    CanvasNode* n = c.Nodes().Add(3000, 1500, 1500, 900);
    n->setDescription(QStringLiteral("Quarterly plan"));
    n->setEvent(QStringLiteral("Owner: the finance team"));
    n->setAutoSize(autoSize);
    n->setBounds(autoSize == 3 ? AutoSizedBounds(*n) : QRectF(3000, 1500, 1500, 900));
    c.clearSelection();
    n->setIsSelected(true);
    c.ClearUndo();
    return n;
}

// A node at AutoSize 3 kept at a size its text does not take, as a file may store it.
const QRectF StoredBox(600, 450, 4500, 2250);
void StoreTextNode(CanvasModel& c)
{
    CanvasNode* n = c.Nodes().Add(StoredBox.x(), StoredBox.y(), StoredBox.width(), StoredBox.height());
    n->setDescription(QStringLiteral("Kept as stored"));
    n->setAutoSize(3);
    n->setBounds(StoredBox);
}

// A node at AutoSize 3 with a second text, kept at a box of the given size.
CanvasNode* StoredTwoTextNode(CanvasModel& c, const QSizeF& size)
{
    CanvasNode* n = c.Nodes().Add(600, 450, size.width(), size.height());
    n->setDescription(QStringLiteral("Quarterly plan"));
    n->setEvent(QStringLiteral("Owner: the finance team, with the board"));
    n->setAutoSize(3);
    n->setBounds(QRectF(QPointF(600, 450), size));
    c.clearSelection();
    n->setIsSelected(true);
    c.ClearUndo();
    return n;
}

// The node the canvas items on the clipboard hold.
CanvasNode* ClipboardNode(CanvasModel& scratch)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QString::fromLatin1(CanvasModel::MimeType)))
        return nullptr;
    scratch.loadFromBytes(data->data(QString::fromLatin1(CanvasModel::MimeType)));
    return scratch.nodeCount() == 1 ? scratch.nodeAt(0) : nullptr;
}

// The one visible node of the canvas.
CanvasNode* OnlyNode(CanvasModel& c)
{
    CanvasNode* found = nullptr;
    for (CanvasNode* n : c.Nodes())
        if (!n->Hidden()) {
            if (found)
                return nullptr;
            found = n;
        }
    return found;
}
}

class TestTextSize : public MainWindowTest {
    Q_OBJECT

private slots:
    // Each route that changes a node's text, font, margins, Auto Size, shape, its turn, border
    // width, picture or the picture's position: a node at AutoSize 3 takes the size its text now
    // needs, any other keeps its box; one Undo takes the change and the size back together.
    void everyRouteFollowsTheText_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("autoSize"); // the node's AutoSize after the route
        const char* routes[] = {"font size box",      "bold button",         "second texts shown", "typed in place",
                                "dialog text",        "dialog font",         "dialog margins",     "dialog auto size",
                                "dialog shape",       "dialog draw width",   "dialog picture",     "dialog picture position",
                                "dialog orientation"};
        for (const char* route : routes) {
            // The Auto Size list starts the node at 0: it sets the other value there itself.
            const int other = qstrcmp(route, "dialog auto size") == 0 ? 1 : 0;
            for (int autoSize : {3, other})
                QTest::addRow("%s, AutoSize %d", route, autoSize) << QString::fromLatin1(route) << autoSize;
        }
    }
    void everyRouteFollowsTheText()
    {
        QFETCH(QString, route);
        QFETCH(int, autoSize);
        Window win;
        QVERIFY(win.w);
        frmMain& w = *win.w;
        CanvasNode* n = TextNode(win.c(), route == QLatin1String("dialog auto size") ? 0 : autoSize);
        // A picture beside the text, and a shape whose turn changes the room for the text.
        QTemporaryDir dir;
        const QString pictureFile = dir.filePath(QStringLiteral("beside.png"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(pictureFile));
        if (route == QLatin1String("dialog picture")) {
            n->setPicturePos(1);
        } else if (route == QLatin1String("dialog picture position")) {
            n->setPicture(CanvasPicture::fromImage(picture));
            n->setPicturePos(7);
        } else if (route == QLatin1String("dialog orientation")) {
            n->setShape(4); // North Triangle
        }
        if (autoSize == 3)
            n->setBounds(AutoSizedBounds(*n));
        const Shown before = ShownOf(*n);

        if (route == QLatin1String("font size box")) {
            Choose(w.cboFontSize, QStringLiteral("20"));
        } else if (route == QLatin1String("bold button")) {
            w.ToolbarButton(w.tlbFormat, QStringLiteral("BOLD"))->trigger();
        } else if (route == QLatin1String("second texts shown")) {
            w.ToolbarButton(w.tlbFormat, QStringLiteral("DISPLAY"))->trigger();
        } else if (route == QLatin1String("typed in place")) {
            win.view().setFocus();
            QTest::keyClick(&win.view(), Qt::Key_F2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" for the second half of the year"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            InNodeProperties(w, n, [&](frmNodeDialog& d) {
                if (route == QLatin1String("dialog text")) {
                    d.txtText->setText(QStringLiteral("Quarterly plan\nand the budget behind it"));
                } else if (route == QLatin1String("dialog font")) {
                    ::Font larger = n->Font();
                    larger.setSize(16);
                    TestUi().fontAnswers.enqueue(larger);
                    d.cmdFont_Click();
                } else if (route == QLatin1String("dialog margins")) {
                    SelectValue(d.cboXMargin, 30);
                    SelectValue(d.cboYMargin, 20);
                } else if (route == QLatin1String("dialog shape")) {
                    SelectValue(d.cboShape, n->Shape() == 0 ? 1 : 0);
                } else if (route == QLatin1String("dialog draw width")) {
                    SelectValue(d.cboDrawWidth, qRound(n->DrawWidth()) == 5 ? 8 : 5);
                } else if (route == QLatin1String("dialog picture")) {
                    TestUi().fileAnswers.enqueue(pictureFile);
                    d.cmdBrowse_Click();
                } else if (route == QLatin1String("dialog picture position")) {
                    SelectValue(d.cboPicturePosition, 1);
                } else if (route == QLatin1String("dialog orientation")) {
                    SelectValue(d.cboShapeOrient, 1);
                } else {
                    SelectValue(d.cboAutoSize, autoSize);
                }
            });
        }

        const Shown after = ShownOf(*n);
        QVERIFY2(after != before, "the route changed nothing");
        if (autoSize == 3) {
            QCOMPARE(after.bounds, AutoSizedBounds(*n, n->ShownText()));
            QVERIFY(after.bounds.size() != before.bounds.size());
            QCOMPARE(after.bounds.topLeft(), before.bounds.topLeft());
        } else {
            QCOMPARE(after.bounds, before.bounds);
        }
        RunCommand(w, QStringLiteral("mnuEditUndo"));
        QVERIFY(ShownOf(*n) == before);
    }

    // A node read from a file keeps the size stored with it, and follows its text from its next
    // change on; undo gives the stored size back and redo the size the change gave.
    void storedSizesStand_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("map opened") << "map";
        QTest::newRow("canvas file imported") << "canvas file";
        QTest::newRow("comma-separated file imported") << "comma-separated file";
    }
    void storedSizesStand()
    {
        QFETCH(QString, read);
        QTemporaryDir dir;
        Window win;
        QVERIFY(win.w);
        frmMain* w = win.w;
        if (read == QLatin1String("map")) {
            const QString path = dir.filePath(QStringLiteral("stored.qmap"));
            {
                frmMain* maker = NewWindow();
                StoreTextNode(*maker->CurrentCanvas());
                maker->clsSettings().setDatabase(path);
                DoSave(*maker);
                delete maker;
            }
            QCOMPARE(w->DoOpen(path, false), w);
        } else if (read == QLatin1String("canvas file")) {
            const QString path = dir.filePath(QStringLiteral("stored.qfl"));
            CanvasModel source;
            StoreTextNode(source);
            source.SaveFile(path);
            TestUi().fileAnswers.enqueue(path);
            TestUi().filterIndexAnswers.enqueue(2);
            TestUi().msgBoxAnswers.enqueue(MsgBoxResult::Yes);
            ChooseMenuItem(*w, QStringLiteral("mnuFileImport"));
        } else {
            // The exchange file keeps no Auto Size: its nodes take the canvas's.
            const QString path = dir.filePath(QStringLiteral("stored.csv"));
            {
                frmMain* maker = NewWindow();
                StoreTextNode(*maker->CurrentCanvas());
                maker->clsSettings().setDatabase(dir.filePath(QStringLiteral("exported.qmap")));
                DoSave(*maker);
                TestUi().fileAnswers.enqueue(path);
                TestUi().filterIndexAnswers.enqueue(2);
                ChooseMenuItem(*maker, QStringLiteral("mnuFileExport"));
                delete maker;
            }
            w->CurrentCanvas()->setDefaultAutoSize(3);
            TestUi().fileAnswers.enqueue(path);
            TestUi().filterIndexAnswers.enqueue(3);
            TestUi().msgBoxAnswers.enqueue(MsgBoxResult::Yes);
            ChooseMenuItem(*w, QStringLiteral("mnuFileImport"));
        }
        CanvasModel& c = *w->CurrentCanvas();
        CanvasNode* n = OnlyNode(c);
        QVERIFY(n);
        QCOMPARE(n->AutoSize(), 3);
        QCOMPARE(n->bounds(), StoredBox);

        c.clearSelection();
        n->setIsSelected(true);
        Choose(w->cboFontSize, QStringLiteral("14"));
        const QRectF fitted = AutoSizedBounds(*n);
        QCOMPARE(n->bounds(), fitted);
        QVERIFY(fitted != StoredBox);
        RunCommand(*w, QStringLiteral("mnuEditUndo"));
        QCOMPARE(n->bounds(), StoredBox);
        RunCommand(*w, QStringLiteral("mnuEditRedo"));
        QCOMPARE(n->bounds(), fitted);
    }

    // The second texts shown are a way of looking: a node that follows its text grows to show its
    // second text while they show, and gets the box it had back when they go; what a save, a copy
    // or a cut writes is the node as it is without them, and the node's own text never changes.
    // Undo and redo walk between the two looks only.
    void secondTextsShownGiveTheBoxBack_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QSizeF>("stored");
        for (const char* route : {"press and release", "save", "copy", "cut", "node properties"}) {
            QTest::addRow("%s, box larger than the text", route) << QString::fromLatin1(route) << QSizeF(4500, 2250);
            QTest::addRow("%s, box smaller than the text", route) << QString::fromLatin1(route) << QSizeF(600, 300);
        }
    }
    void secondTextsShownGiveTheBoxBack()
    {
        QFETCH(QString, route);
        QFETCH(QSizeF, stored);
        QTemporaryDir dir;
        Window win;
        QVERIFY(win.w);
        frmMain& w = *win.w;
        CanvasModel& c = win.c();
        CanvasNode* n = StoredTwoTextNode(c, stored);
        const QString text = n->Description();
        const QString both = text + QStringLiteral("\r\n") + n->Event();
        const QRectF box = n->bounds();
        QAction* display = w.ToolbarButton(w.tlbFormat, QStringLiteral("DISPLAY"));

        display->trigger();
        QCOMPARE(n->ShownText(), both);
        QCOMPARE(n->Description(), text);
        const QRectF shown = n->bounds();
        // Grown where the second text needs room, nowhere smaller.
        QCOMPARE(shown, QRectF(box.topLeft(), box.size().expandedTo(AutoSizedBounds(*n, both).size())));
        const int steps = c.undoStack()->count();

        if (route == QLatin1String("save")) {
            const QString path = dir.filePath(QStringLiteral("pressed.qmap"));
            w.clsSettings().setDatabase(path);
            QVERIFY(DoSave(w));
            // Read from a copy: the map itself is open in the window.
            const QString copy = dir.filePath(QStringLiteral("read.qmap"));
            QVERIFY(QFile::copy(path, copy));
            frmMain* reader = NewWindow();
            QCOMPARE(reader->DoOpen(copy, false), reader);
            const CanvasNode* saved = OnlyNode(*reader->CurrentCanvas());
            QVERIFY(saved);
            QCOMPARE(saved->bounds(), box);
            QCOMPARE(saved->Description(), text);
        } else if (route == QLatin1String("copy") || route == QLatin1String("cut")) {
            win.view().setFocus();
            RunCommand(w, route == QLatin1String("copy") ? QStringLiteral("mnuEditCopy") : QStringLiteral("mnuEditCut"));
            CanvasModel scratch;
            const CanvasNode* copied = ClipboardNode(scratch);
            QVERIFY(copied);
            QCOMPARE(copied->bounds().size(), box.size());
            QCOMPARE(copied->Description(), text);
            if (route == QLatin1String("cut")) {
                // One step, which one Undo takes back.
                QCOMPARE(c.undoStack()->count(), steps + 1);
                RunCommand(w, QStringLiteral("mnuEditUndo"));
                n = OnlyNode(c);
                QVERIFY(n);
            }
        } else if (route == QLatin1String("node properties")) {
            QString inDialog;
            InNodeProperties(w, n, [&](frmNodeDialog& d) { inDialog = d.txtText->text(); });
            QCOMPARE(inDialog, text);
        }
        if (route != QLatin1String("node properties") && route != QLatin1String("cut"))
            QCOMPARE(c.undoStack()->count(), steps);
        QCOMPARE(n->Description(), text);
        QCOMPARE(n->ShownText(), both);
        QCOMPARE(n->bounds(), shown);
        QVERIFY(display->isChecked());

        display->trigger();
        QCOMPARE(n->ShownText(), text);
        QCOMPARE(n->bounds(), box);

        const auto oneOfTheLooks = [&] {
            if (n->Description() != text || display->isChecked() != c.SecondTextsShown())
                return false;
            return c.SecondTextsShown() ? n->bounds() == shown && n->ShownText() == both
                                        : n->bounds() == box && n->ShownText() == text;
        };
        while (c.undoStack()->canUndo()) {
            RunCommand(w, QStringLiteral("mnuEditUndo"));
            QVERIFY(oneOfTheLooks());
        }
        QCOMPARE(n->bounds(), box);
        while (c.undoStack()->canRedo()) {
            RunCommand(w, QStringLiteral("mnuEditRedo"));
            QVERIFY(oneOfTheLooks());
        }
        QCOMPARE(n->bounds(), box);
    }

    // Whatever the user does with the display button and with undo and redo, the button shows
    // what the canvas shows, no node's own text changes, and every file written (the map, a
    // template, the clipboard) holds each node's own text and the size and link it has without
    // the second texts; saving and copying add no undo step, and the release gives the link back
    // where it was.
    void theSecondTextsAreAWayOfLooking_data()
    {
        QTest::addColumn<QStringList>("steps"); // the button clicked, undo, redo, or the other slice made current and back
        QTest::addColumn<QString>("written");
        const QList<std::pair<const char*, QStringList>> sequences = {
            {"press, release, undo", {"click", "click", "undo"}},
            {"three rounds of press, release, undo",
             {"click", "click", "undo", "click", "click", "undo", "click", "click", "undo"}},
            {"press, undo, click, redo", {"click", "undo", "click", "redo"}},
            {"press, undo, redo", {"click", "undo", "redo"}},
            {"press, other slice, click and undo there, back", {"click", "other", "click", "undo", "back"}},
        };
        for (const auto& [name, steps] : sequences)
            for (const char* written : {"save", "template", "copy and paste", "node properties"})
                QTest::addRow("%s; %s", name, written) << steps << QString::fromLatin1(written);
    }
    void theSecondTextsAreAWayOfLooking()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, written);
        TempAppFolder app;
        Window win;
        QVERIFY(win.w);
        frmMain& w = *win.w;
        w.SSTab().setTabCount(2);
        w.LoadCanvas();
        CanvasModel& c = win.c();
        c.Nodes().Clear();
        // A node sized to its text kept smaller than it, a node of a fixed size, both with second
        // texts and a link between them, and a node sized to its text without one.
        CanvasNode* a = StoredTwoTextNode(c, QSizeF(600, 300));
        a->setKey(QStringLiteral("A"));
        CanvasNode* b = c.Nodes().Add(4000, 3000, 1500, 900);
        b->setKey(QStringLiteral("B"));
        b->setDescription(QStringLiteral("Fixed"));
        b->setEvent(QStringLiteral("Its second text"));
        CanvasNode* lone = c.Nodes().Add(600, 3000, 900, 400);
        lone->setKey(QStringLiteral("C"));
        lone->setAutoSize(3);
        lone->setDescription(QStringLiteral("Lone"));
        CanvasLink* link = c.AddLink(a, b);
        // Ends on the outlines as a file may hold them, not where the link would put them now.
        link->setPoints({QPointF(1200, 500), QPointF(4100, 3000)});
        c.clearSelection();
        a->setIsSelected(true);
        c.ClearUndo();
        struct Own {
            QString text;
            QRectF box;
        };
        const QHash<QString, Own> own = {{"A", {a->Description(), a->bounds()}},
                                         {"B", {b->Description(), b->bounds()}},
                                         {"C", {lone->Description(), lone->bounds()}}};
        const QList<QPointF> points = link->Points();
        QAction* display = w.ToolbarButton(w.tlbFormat, QStringLiteral("DISPLAY"));

        // The button and the canvas agree, the texts are the nodes' own, and the boxes are their
        // own or grown to show the second texts.
        const auto consistent = [&](const char* after) {
            const QByteArray where = QByteArray("after ") + after;
            QVERIFY2(display->isChecked() == w.CurrentCanvas()->SecondTextsShown(), where);
            for (CanvasNode* n : {a, b, lone}) {
                const Own& o = own[n->Key()];
                QVERIFY2(n->Description() == o.text, where);
                QVERIFY2(n->ownSize() == o.box.size(), where);
                const bool shows = c.SecondTextsShown() && !n->Event().isEmpty();
                QVERIFY2(n->ShownText() == (shows ? o.text + QStringLiteral("\r\n") + n->Event() : o.text), where);
                const QRectF expected = shows && n->AutoSize() == 3
                    ? QRectF(o.box.topLeft(), o.box.size().expandedTo(AutoSizedBounds(*n, n->ShownText()).size()))
                    : o.box;
                QVERIFY2(n->bounds() == expected, where);
            }
            if (!c.SecondTextsShown())
                QVERIFY2(link->Points() == points, where);
        };
        for (const QString& step : steps) {
            if (step == QLatin1String("click"))
                display->trigger();
            else if (step == QLatin1String("undo"))
                RunCommand(w, QStringLiteral("mnuEditUndo"));
            else if (step == QLatin1String("redo"))
                RunCommand(w, QStringLiteral("mnuEditRedo"));
            else
                w.SSTab().setTheTab(step == QLatin1String("other") ? 1 : 0);
            consistent(qPrintable(step));
        }
        QCOMPARE(w.SSTab().TheTab(), 0);
        QVERIFY(display->isChecked());
        QVERIFY(a->bounds() != own["A"].box);
        const int stepsBefore = c.undoStack()->index();

        // Each node as the file holds it: its own text and box, the link as it was.
        const auto asOwn = [&](const QString& key, const QString& text, const QRectF& box) {
            QVERIFY2(own.contains(key), qPrintable(key));
            QCOMPARE(text, own[key].text);
            QCOMPARE(box.size(), own[key].box.size());
        };
        const auto samePoints = [&](const QList<QPointF>& got) {
            QCOMPARE(got.size(), points.size());
            for (qsizetype i = 0; i < got.size(); ++i)
                QVERIFY2((got[i] - points[i]).manhattanLength() < 0.01, qPrintable(QString::number(i)));
        };
        const auto fromCanvasFile = [&](CanvasModel& read) {
            int found = 0;
            for (CanvasNode* n : read.Nodes())
                if (!n->Hidden() && own.contains(n->Key())) {
                    asOwn(n->Key(), n->Description(), n->bounds());
                    ++found;
                }
            QCOMPARE(found, 3);
            QCOMPARE(read.linkCount(), 1);
            samePoints(read.linkAt(0)->Points());
        };
        if (written == QLatin1String("save")) {
            const QString path = app.path(QStringLiteral("pressed.qmap"));
            w.clsSettings().setDatabase(path);
            QVERIFY(DoSave(w));
            QVERIFY(!w.clsSettings().Dirty);
            auto db = dao::OpenDatabase(path);
            auto rs = db->OpenRecordset(QStringLiteral("SELECT Key, Description, Left, Top, Width, Height FROM Nodes"));
            int found = 0;
            for (; !rs->Eof(); rs->MoveNext()) {
                const QString key = rs->Fields("Key").Text();
                if (!own.contains(key))
                    continue;
                asOwn(key, rs->Fields("Description").Text(),
                      QRectF(rs->Fields("Left").Double(), rs->Fields("Top").Double(), rs->Fields("Width").Double(),
                             rs->Fields("Height").Double()));
                ++found;
            }
            QCOMPARE(found, 3);
            QList<QPointF> saved;
            auto ps = db->OpenRecordset(QStringLiteral("SELECT X, Y FROM LinkPoints ORDER BY [Index]"));
            for (; !ps->Eof(); ps->MoveNext())
                saved << QPointF(ps->Fields("X").Double(), ps->Fields("Y").Double());
            samePoints(saved);
        } else if (written == QLatin1String("template")) {
            w.SSTab().setCaption(QStringLiteral("Shown"));
            ModalDriver save([](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); });
            w.MenuItem(QStringLiteral("mnuFileSaveAsTemplate"))->trigger();
            QVERIFY(save.ran());
            const QString map = app.path(QStringLiteral("shown.canvas"));
            ReadTemplateBlob(app.path(QStringLiteral("Templates/Shown.") + sTemplateExt), QStringLiteral("MAP"), map);
            CanvasModel read;
            read.LoadFile(map);
            fromCanvasFile(read);
        } else if (written == QLatin1String("copy and paste")) {
            c.SelectAll();
            win.view().setFocus();
            RunCommand(w, QStringLiteral("mnuEditCopy"));
            QCOMPARE(c.undoStack()->index(), stepsBefore);
            CanvasModel scratch;
            scratch.loadFromBytes(
                QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(CanvasModel::MimeType)));
            fromCanvasFile(scratch);
            const int nodes = c.nodeCount();
            RunCommand(w, QStringLiteral("mnuEditPaste"));
            QCOMPARE(c.undoStack()->index(), stepsBefore + 1);
            QCOMPARE(c.nodeCount(), nodes * 2);
            // The pasted copies keep the sizes the clipboard holds; one Undo takes them away.
            for (CanvasNode* n : c.SelNodes().items()) {
                const auto o = std::find_if(own.begin(), own.end(), [&](const Own& x) { return x.text == n->Description(); });
                QVERIFY(o != own.end());
                QCOMPARE(n->bounds().size(), o->box.size());
            }
        } else {
            QString inDialog, secondInDialog;
            InNodeProperties(w, a, [&](frmNodeDialog& d) {
                inDialog = d.txtText->text();
                secondInDialog = d.txtOther->text();
            });
            QCOMPARE(inDialog, own["A"].text);
            QCOMPARE(secondInDialog, a->Event());
        }
        if (written != QLatin1String("copy and paste") && written != QLatin1String("node properties"))
            QCOMPARE(c.undoStack()->index(), stepsBefore);
        consistent("the write");
        // One Undo undoes one act: the paste or the dialog's changes, not the display.
        if (c.undoStack()->index() > stepsBefore) {
            RunCommand(w, QStringLiteral("mnuEditUndo"));
            QCOMPARE(c.nodeCount(), 3);
            QVERIFY(display->isChecked());
            consistent("the write undone");
        }
        display->trigger();
        consistent("the release");
        samePoints(link->Points());
    }

    // A change made while the second texts show fits a node that follows its text to its own
    // text, as without them, and it grows from there to show its second text; a save then
    // writes the size its own text takes, and the release leaves it so.
    void aChangeWhilePressedFitsTheOwnText_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("bold button") << "bold";
        QTest::newRow("font size box") << "size";
        QTest::newRow("a letter typed in place") << "typed";
    }
    void aChangeWhilePressedFitsTheOwnText()
    {
        QFETCH(QString, route);
        QTemporaryDir dir;
        Window win;
        QVERIFY(win.w);
        frmMain& w = *win.w;
        CanvasModel& c = win.c();
        CanvasNode* n = StoredTwoTextNode(c, QSizeF(600, 300));
        const QString text = n->Description();
        w.ToolbarButton(w.tlbFormat, QStringLiteral("DISPLAY"))->trigger();
        if (route == QLatin1String("bold")) {
            w.ToolbarButton(w.tlbFormat, QStringLiteral("BOLD"))->trigger();
        } else if (route == QLatin1String("size")) {
            Choose(w.cboFontSize, QStringLiteral("14"));
        } else {
            win.view().setFocus();
            QTest::keyClick(&win.view(), Qt::Key_F2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(n->Description(), text + QLatin1Char('s'));
        }
        const QRectF own = AutoSizedBounds(*n);
        QCOMPARE(n->ownSize(), own.size());
        QCOMPARE(n->bounds(), QRectF(own.topLeft(), own.size().expandedTo(AutoSizedBounds(*n, n->ShownText()).size())));

        const QString path = dir.filePath(QStringLiteral("changed.qmap"));
        w.clsSettings().setDatabase(path);
        QVERIFY(DoSave(w));
        auto db = dao::OpenDatabase(path);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT Description, Width, Height FROM Nodes WHERE Event <> ''"));
        QVERIFY(!rs->Eof());
        QCOMPARE(rs->Fields("Description").Text(), n->Description());
        QCOMPARE(QSizeF(rs->Fields("Width").Double(), rs->Fields("Height").Double()), own.size());

        w.ToolbarButton(w.tlbFormat, QStringLiteral("DISPLAY"))->trigger();
        QCOMPARE(n->bounds(), own);
    }

    // The hidden marker nodes are made at 0 x 0 and never take their text's size, whatever Auto
    // Size new nodes have: the setup dialog opens on a marker never configured with its first
    // sample, a cancelled setup leaves the marker as it was made, and dating a node on a slice
    // without a timeline gives the month nodes the dialog's first size.
    void markersKeepTheirSize_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("autoSize"); // of new nodes
        for (const char* route : {"timeline setup", "default node", "dating a node"})
            for (int autoSize : {0, 3})
                QTest::addRow("%s, new nodes at AutoSize %d", route, autoSize) << QString::fromLatin1(route) << autoSize;
    }
    void markersKeepTheirSize()
    {
        QFETCH(QString, route);
        QFETCH(int, autoSize);
        Window win;
        QVERIFY(win.w);
        frmMain& w = *win.w;
        CanvasModel& c = win.c();
        c.Nodes().Clear(); // a slice without default nodes
        c.setDefaultAutoSize(autoSize);
        c.ClearUndo();
        const bool timeline = route != QLatin1String("default node");
        QSizeF givenMarker(-1, -1), sample(-1, -1);
        const auto cancelSetup = [&](QWidget* modal) {
            auto* setup = qobject_cast<frmTimelineSetup*>(modal);
            QVERIFY(setup);
            givenMarker = setup->oTemplateNode->bounds().size();
            sample = setup->SampleNode()->bounds().size();
            setup->CancelButton->click();
        };
        if (route == QLatin1String("dating a node")) {
            CanvasNode* n = c.Nodes().Add(3000, 3000, 1500, 900);
            n->setDescription(QStringLiteral("meeting"));
            TestUi().msgBoxAnswers << MsgBoxResult::Yes;
            std::optional<ModalDriver> setupDriver;
            InNodeProperties(w, n, [&](frmNodeDialog& d) {
                if (!d.chkDate->isChecked())
                    d.chkDate->click();
                d.SSDateCombo1->setDate(QDate(2004, 3, 5));
                setupDriver.emplace(cancelSetup);
            });
            QVERIFY(setupDriver && setupDriver->ran());
            QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 1);
        } else {
            ModalDriver driver(cancelSetup);
            ChooseMenuItem(w, timeline ? QStringLiteral("mnuViewTimelineSetup") : QStringLiteral("mnuViewDefaultNode"));
            QVERIFY(driver.ran());
        }
        QCOMPARE(givenMarker, QSizeF(0, 0));
        QCOMPARE(sample, QSizeF(1200, 1200));
        const CanvasNode* marker = timeline ? LocateTimeLineTemplateNode(c, false) : LocateTemplateNode(c, false);
        QVERIFY(marker);
        if (route == QLatin1String("dating a node")) {
            // Cancelled, the setup stores its first settings: the sample's size.
            QCOMPARE(marker->bounds().size(), sample);
            const CanvasNode* month = LocateTimelineNode(c, MonthText(QDate(2004, 3, 1)), false, nullptr);
            QVERIFY(month);
            QCOMPARE(month->bounds().size(), sample);
        } else {
            QCOMPARE(marker->bounds().size(), QSizeF(0, 0));
        }
    }
};

QM_TEST_MAIN(TestTextSize)
#include "test_textsize.moc"
