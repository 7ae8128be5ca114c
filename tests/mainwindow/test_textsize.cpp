// A node set to "Adjust Node Size to Text" takes its text's size whenever the user changes its
// text, font, margins, shape or border width, by any route, within the same undo step; sizes read
// from a file stand, the second texts shown give every box back when they go, and the hidden
// marker nodes never take a size of their own.
#include "CanvasModel.h"
#include "CanvasRenderer.h"
#include "CanvasView.h"
#include "MainWindowTestKit.h"
#include "ModalDriver.h"
#include "NodeTextBox.h"
#include "NodeCollection.h"
#include "frmNodeDialog.h"
#include "frmTimelineSetup.h"
#include "timelinenodes.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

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
    int xMargin, yMargin, autoSize, shape;
    double drawWidth;
    bool operator==(const Shown&) const = default;
};
Shown ShownOf(const CanvasNode& n)
{
    return {n.bounds(), n.Description(), n.Font(), n.xTextMargin(), n.yTextMargin(), n.AutoSize(), n.Shape(), n.DrawWidth()};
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
    // Each route that changes a node's text, font, margins, Auto Size, shape or border width: a node at AutoSize 3
    // takes the size its text now needs, any other keeps its box; one Undo takes the change and
    // the size back together.
    void everyRouteFollowsTheText_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("autoSize"); // the node's AutoSize after the route
        const char* routes[] = {"font size box",  "bold button",    "second texts shown", "typed in place",
                                "dialog text",    "dialog font",    "dialog margins",     "dialog auto size",
                                "dialog shape",   "dialog draw width"};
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
                } else {
                    SelectValue(d.cboAutoSize, autoSize);
                }
            });
        }

        const Shown after = ShownOf(*n);
        QVERIFY2(after != before, "the route changed nothing");
        if (autoSize == 3) {
            QCOMPARE(after.bounds, AutoSizedBounds(*n));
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
    // second text while they show, and gets the box it had back when they go, whatever takes them
    // away for a moment; what a save, a copy or a cut writes is the node as it is without them.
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
        const QRectF box = n->bounds();
        QAction* display = w.ToolbarButton(w.tlbFormat, QStringLiteral("DISPLAY"));

        display->trigger();
        const QString both = n->Description();
        const QRectF shown = n->bounds();
        QVERIFY(both != text);
        // Grown where the second text needs room, nowhere smaller.
        QCOMPARE(shown, QRectF(box.topLeft(), box.size().expandedTo(AutoSizedBounds(*n).size())));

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
            if (route == QLatin1String("cut"))
                return;
        } else if (route == QLatin1String("node properties")) {
            QRectF inDialog;
            InNodeProperties(w, n, [&](frmNodeDialog&) { inDialog = n->bounds(); });
            QCOMPARE(inDialog, box);
        }
        QCOMPARE(n->Description(), both);
        QCOMPARE(n->bounds(), shown);

        display->trigger();
        QCOMPARE(n->Description(), text);
        QCOMPARE(n->bounds(), box);

        const auto oneOfTheLooks = [&] {
            return (n->Description() == text && n->bounds() == box) || (n->Description() == both && n->bounds() == shown);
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
