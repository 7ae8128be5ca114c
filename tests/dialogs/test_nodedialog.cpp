// The node dialog: filled from the clicked node, its lists through the stored values; the Level
// tab filled on first entry; Apply writes the look to every selected node and the clicked one,
// the texts, hyperlink, attachments and date to the clicked one alone, as one undo step; what
// loading could not read stays as it was.
#include "CanvasModel.h"
#include "Clipping.h"
#include "ColorSwatch.h"
#include "Database.h"
#include "FailureHelpers.h"
#include "HeadlessWindow.h"
#include "ModalDriver.h"
#include "NodeTextBox.h"
#include "NodeTexts.h"
#include "TestMain.h"
#include "TextBoxPieces.h"
#include "cfrmAttachment.h"
#include "frmAttachment.h"
#include "frmNodeDialog.h"
#include "mapopen.h"
#include "tags.h"
#include "timelinenodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// A window with three tabs, two levels, two groups and three nodes A, B and C on its canvas.
struct Fixture {
    HeadlessWindow w;
    CanvasModel* c = w.canvases.isEmpty() ? w.AddCanvas() : w.canvases.first();
    CanvasNode* a = c->Nodes().Add(0, 0, 1000, 500);
    CanvasNode* b = c->Nodes().Add(0, 1000, 1000, 500);
    CanvasNode* cc = c->Nodes().Add(0, 2000, 1000, 500);
    QHash<QString, QString> keys; // "L1", "L2", "G1", "G2" to their keys
    Fixture()
    {
        w.tabs.captions = {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")};
        w.tabs.keys = {QString(), QString(), QString()};
        w.document.Levels().Clear();
        w.document.Groups().Clear();
        keys[QStringLiteral("L1")] = w.document.Levels().Create(QStringLiteral("L1"), true, 0x0000FF)->Key;
        keys[QStringLiteral("L2")] = w.document.Levels().Create(QStringLiteral("L2"), true, 0x00FF00)->Key;
        keys[QStringLiteral("G1")] = w.document.Groups().Create(QStringLiteral("G1"), true)->Key;
        keys[QStringLiteral("G2")] = w.document.Groups().Create(QStringLiteral("G2"), true)->Key;
        keys[QStringLiteral("gone")] = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
        a->setKey(QStringLiteral("A"));
        b->setKey(QStringLiteral("B"));
        cc->setKey(QStringLiteral("C"));
        for (CanvasNode* n : {a, b, cc})
            n->setDescription(n->Key());
        c->ClearUndo();
    }
    // "L2,gone" with the names replaced by their keys.
    QString Keys(const QString& names) const
    {
        QStringList out;
        for (const QString& n : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
            out << keys.value(n);
        return out.join(QLatin1Char(','));
    }
    void Open(frmNodeDialog& d, CanvasNode* node)
    {
        if (c->SelNodes().Count() < 2) {
            c->clearSelection();
            node->setIsSelected(true);
        }
        d.AF = c;
        d.oNode = node;
        d.Form_Load();
    }
    // The dialog on A, which holds text as both its texts, shown at its Text tab.
    bool OpenTextTab(frmNodeDialog& d, const QString& text)
    {
        a->setDescription(text);
        a->setEvent(text);
        Open(d, a);
        d.show();
        if (!QTest::qWaitForWindowExposed(&d))
            return false;
        d.SSIndexTab1->setCurrentIndex(1);
        return true;
    }
};

// The texts of the ticked rows, joined by commas.
QString Ticked(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out.join(QLatin1Char(','));
}

// The rows of a list as "text=data".
QString Rows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text() + QLatin1Char('=') + list->item(i)->data(Qt::UserRole).toString();
    return out.join(QLatin1Char(','));
}

void Click(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// A map file with the slices given as (Index, Text); Index may be any value.
QString MakeMap(const QTemporaryDir& dir, const QString& name, const QList<std::pair<QVariant, QString>>& slices)
{
    QString path = dir.filePath(name);
    auto db = OpenMapDatabase(path, true);
    if (!db)
        return {};
    for (const auto& [index, text] : slices)
        db->Execute(QStringLiteral("INSERT INTO [Slices] ([Index], [Text]) VALUES (?, ?)"), {index, text});
    db->Close();
    return path;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList ErrorBoxes()
{
    QStringList out;
    for (const FakeUi::Prompt& p : TestUi().promptsOf(QStringLiteral("MsgBox")))
        out << p.title + QLatin1Char('|') + p.text;
    return out;
}

} // namespace

class TestNodeDialog : public QObject {
    Q_OBJECT
private slots:
    void init() { TestUi().clear(); }

    void listsShowTheStoredValue_data()
    {
        QTest::addColumn<int>("prop");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char* name, NodeProp p, double v, const char* list, const char* shown) {
            QTest::newRow(name) << int(p) << v << QString::fromLatin1(list) << QString::fromLatin1(shown);
        };
        row("shape 20 has no entry", NodeProp::Shape, 20, "cboShape", "");
        row("shape 77", NodeProp::Shape, 77, "cboShape", "Display");
        row("shape 3", NodeProp::Shape, 3, "cboShape", "Losange");
        row("width 2.5 rounds to even", NodeProp::DrawWidth, 2.5, "cboDrawWidth", "2");
        row("width 3.5 rounds to even", NodeProp::DrawWidth, 3.5, "cboDrawWidth", "4");
        row("width 12 has no entry", NodeProp::DrawWidth, 12, "cboDrawWidth", "");
        row("margin 60 has no entry", NodeProp::xTextMargin, 60, "cboXMargin", "");
        row("margin 50", NodeProp::yTextMargin, 50, "cboYMargin", "50");
        row("auto size 2, blank kept", NodeProp::AutoSize, 2, "cboAutoSize", "Adjust Node Size to Picture ");
        row("alignment", NodeProp::Alignment, 7, "cboTextAlign", "Center Justify - Middle");
        row("picture position", NodeProp::PicturePos, 9, "cboPicturePosition", "Relative to Text");
    }
    // A value without an entry shows none, and Apply keeps it.
    void listsShowTheStoredValue()
    {
        QFETCH(int, prop);
        QFETCH(double, value);
        QFETCH(QString, list);
        QFETCH(QString, shown);
        Fixture f;
        f.a->setValue(NodeProp(prop), value);
        const CanvasValue stored = f.a->value(NodeProp(prop));
        frmNodeDialog d;
        f.Open(d, f.a);
        auto* combo = d.findChild<QComboBox*>(list);
        QVERIFY(combo);
        QCOMPARE(combo->currentIndex() < 0 ? QString() : combo->currentText(), shown);
        d.cmdApply_Click();
        if (shown.isEmpty())
            QVERIFY(SameValue(f.a->value(NodeProp(prop)), stored));
        QCOMPARE(ErrorBoxes(), QStringList());
    }

    void levelTab_data()
    {
        QTest::addColumn<QString>("level"); // the node's LEVEL entry, by names ("" none)
        QTest::addColumn<QString>("group"); // the node's GROUP entry, by names
        QTest::addColumn<QString>("levelsTicked");
        QTest::addColumn<QString>("groupsTicked");
        QTest::addColumn<long>("fill");
        QTest::newRow("level and two groups") << "L2" << "G1,G2" << "L2" << "G1,G2" << 0x00FF00L;
        QTest::newRow("removed level ticks the first") << "gone" << "G2" << "L1" << "G2" << 0x0000FFL;
        QTest::newRow("no entries tick the first rows") << "" << "" << "L1" << "G1" << 0x0000FFL;
        QTest::newRow("removed group ticks the first") << "L2" << "gone" << "L2" << "G1" << 0x00FF00L;
        QTest::newRow("removed and kept group") << "L1" << "G2,gone" << "L1" << "G1,G2" << 0x0000FFL;
    }
    // Entering the tab ticks what the node's entries name and takes the level's colour; Apply
    // writes the ticks back as keys.
    void levelTab()
    {
        QFETCH(QString, level);
        QFETCH(QString, group);
        QFETCH(QString, levelsTicked);
        QFETCH(QString, groupsTicked);
        QFETCH(long, fill);
        Fixture f;
        if (!level.isEmpty())
            SetTag(*f.a, QStringLiteral("Level"), f.Keys(level));
        if (!group.isEmpty())
            SetTag(*f.a, QStringLiteral("Group"), f.Keys(group));
        frmNodeDialog d;
        f.Open(d, f.a);
        QCOMPARE(d.lstLevels->count(), 0);
        d.SSIndexTab1->setCurrentIndex(3);
        QCOMPARE(Ticked(d.lstLevels), levelsTicked);
        QCOMPARE(Ticked(d.lstGroups), groupsTicked);
        QCOMPARE(long(d.picFillColor->BackColor()), fill);
        d.cmdApply_Click();
        QCOMPARE(GetTag(*f.a, QStringLiteral("LEVEL")), f.Keys(levelsTicked));
        QCOMPARE(GetTag(*f.a, QStringLiteral("GROUP")), f.Keys(groupsTicked));
        QCOMPARE(f.a->FillColor(), OleColor(fill));
    }

    // One level at a time, the clicked one; groups any number; the ticks outlive leaving the tab.
    void levelClicks()
    {
        Fixture f;
        frmNodeDialog d;
        f.Open(d, f.a);
        d.SSIndexTab1->setCurrentIndex(3);
        Click(d.lstLevels, 0); // the only ticked level, clicked
        QCOMPARE(Ticked(d.lstLevels), QStringLiteral("L1"));
        Click(d.lstLevels, 1);
        QCOMPARE(Ticked(d.lstLevels), QStringLiteral("L2"));
        QCOMPARE(d.picFillColor->BackColor(), OleColor(0x00FF00));
        Click(d.lstGroups, 1);
        Click(d.lstGroups, 0);
        QCOMPARE(Ticked(d.lstGroups), QStringLiteral("G2"));
        d.SSIndexTab1->setCurrentIndex(0);
        d.SSIndexTab1->setCurrentIndex(3);
        QCOMPARE(Ticked(d.lstLevels), QStringLiteral("L2"));
        QCOMPARE(Ticked(d.lstGroups), QStringLiteral("G2"));
    }

    void levelsLeftAlone_data()
    {
        QTest::addColumn<bool>("levels");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<bool>("visit");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("group");
        QTest::newRow("tab never entered") << true << true << false << "L2" << "G1";
        QTest::newRow("no levels, no groups: not visited") << false << false << true << "L2" << "G1";
        // With groups but no level, the groups are written and the level is kept.
        QTest::newRow("no levels: level kept") << false << true << true << "L2" << "";
    }
    void levelsLeftAlone()
    {
        QFETCH(bool, levels);
        QFETCH(bool, groups);
        QFETCH(bool, visit);
        Fixture f;
        SetTag(*f.a, QStringLiteral("Level"), f.keys[QStringLiteral("L2")]);
        SetTag(*f.a, QStringLiteral("Group"), f.keys[QStringLiteral("G1")]);
        if (!levels)
            f.w.document.Levels().Clear();
        if (!groups)
            f.w.document.Groups().Clear();
        frmNodeDialog d;
        f.Open(d, f.a);
        if (visit)
            d.SSIndexTab1->setCurrentIndex(3);
        if (groups && visit)
            Click(d.lstGroups, 0); // unticks G1
        d.cmdApply_Click();
        QCOMPARE(GetTag(*f.a, QStringLiteral("LEVEL")), f.keys[QStringLiteral("L2")]);
        QFETCH(QString, group);
        QCOMPARE(GetTag(*f.a, QStringLiteral("GROUP")), f.Keys(group));
    }

    // A and B selected, C clicked outside the selection: all three get the look and, the Level
    // tab visited, the level; only C gets the texts. One Undo takes it all back.
    void applyTargets()
    {
        Fixture f;
        f.a->setIsSelected(true);
        f.b->setIsSelected(true);
        frmNodeDialog d;
        f.Open(d, f.cc);
        QVERIFY(!d.SSIndexTab1->isTabEnabled(2));
        d.cboShape->setCurrentIndex(d.cboShape->findText(QStringLiteral("Octogon")));
        d.txtText->setPlainText(QStringLiteral("clicked"));
        d.txtOther->setPlainText(QStringLiteral("second"));
        d.SSIndexTab1->setCurrentIndex(3);
        Click(d.lstLevels, 1);
        TestUi().colorAnswers << 0x112233;
        d.cmdChangeBorder_Click();
        d.cmdApply_Click();
        for (CanvasNode* n : {f.a, f.b, f.cc}) {
            QCOMPARE(n->Shape(), 15);
            QCOMPARE(n->BorderColor(), OleColor(0x112233));
            QCOMPARE(GetTag(*n, QStringLiteral("LEVEL")), f.keys[QStringLiteral("L2")]);
            QCOMPARE(n->Description(), n == f.cc ? QStringLiteral("clicked") : n->Key());
            QCOMPARE(n->Event(), n == f.cc ? QStringLiteral("second") : QString());
        }
        QVERIFY(f.w.document.Dirty);
        QVERIFY(!f.c->undoGroupOpen());
        QCOMPARE(f.c->undoStack()->count(), 1);
        f.c->Undo();
        for (CanvasNode* n : {f.a, f.b, f.cc}) {
            QCOMPARE(n->Description(), n->Key());
            QCOMPARE(GetTag(*n, QStringLiteral("LEVEL")), QString());
            QVERIFY(n->Shape() != 15);
        }
    }

    void hyperlinkApply_data()
    {
        QTest::addColumn<bool>("box");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("row"); // -1: no row selected
        QTest::addColumn<QString>("record"); // "map|slice|tab key index" or "" for none
        QTest::addColumn<QString>("hyper");
        QTest::newRow("this map, second tab") << true << 0 << 1 << "|2|1" << "Yes";
        QTest::newRow("this map, first tab") << true << 0 << 0 << "|1|0" << "Yes";
        QTest::newRow("other map, its Index") << true << 1 << 1 << "other|2|" << "Yes";
        QTest::newRow("box not ticked") << false << 0 << 1 << "" << "No";
        QTest::newRow("no row selected") << true << 0 << -1 << "" << "No";
    }
    // The record is rebuilt from the tab: this map by tab number and tab key, another map by its
    // path and the slice's Index.
    void hyperlinkApply()
    {
        QFETCH(bool, box);
        QFETCH(int, option);
        QFETCH(int, row);
        QFETCH(QString, record);
        QFETCH(QString, hyper);
        QTemporaryDir dir;
        const QString other = MakeMap(dir, QStringLiteral("other.qmm"), {{2, QStringLiteral("Z")}, {1, QStringLiteral("Y")}});
        QVERIFY(!other.isEmpty());
        Fixture f;
        // An old record of the node, which Apply replaces.
        auto old = f.w.document.Hyperlinks().add(QStringLiteral("A"));
        old->Node = QStringLiteral("A");
        old->Slice = 3;
        SetTag(*f.a, QStringLiteral("HYPER"), QStringLiteral("Yes"));
        frmNodeDialog d;
        f.Open(d, f.a);
        QCOMPARE(d.lstSlice->currentRow(), 2);
        if (!box)
            d.chkHyperlink->click();
        if (option == 1) {
            d.SetHyperlinkMap(other);
            d.optLink[1]->click();
        }
        d.lstSlice->setCurrentRow(row);
        d.cmdApply_Click();
        QCOMPARE(ErrorBoxes(), QStringList());
        QCOMPARE(GetTag(*f.a, QStringLiteral("HYPER")), hyper);
        const cHyperlinks& links = f.w.document.Hyperlinks();
        QCOMPARE(links.count(), record.isEmpty() ? 0 : 1);
        if (record.isEmpty())
            return;
        const cHyperlink& h = **links.begin();
        const QStringList parts = record.split(QLatin1Char('|'));
        QCOMPARE(h.Key, QStringLiteral("A"));
        QCOMPARE(h.Node, QStringLiteral("A"));
        QCOMPARE(h.Map, parts[0].isEmpty() ? QString() : other);
        QCOMPARE(int(h.Slice), parts[1].toInt());
        QCOMPARE(h.SliceKey, parts[2].isEmpty() ? QString() : f.w.tabs.TabKey(parts[2].toInt()));
    }

    // Another map's slices in the order of their Index, carrying it; the file is not touched.
    void otherMapSlices()
    {
        QTemporaryDir dir;
        const QString path = MakeMap(dir, QStringLiteral("other.qmm"),
                                     {{2, QStringLiteral("Third")}, {0, QStringLiteral("First")}, {1, QStringLiteral("Second")}});
        const QByteArray before = Bytes(path);
        Fixture f;
        frmNodeDialog d;
        f.Open(d, f.a);
        d.chkHyperlink->click();
        d.SetHyperlinkMap(path);
        QCOMPARE(Rows(d.lstSlice), QStringLiteral("First=0,Second=1,Third=2"));
        QCOMPARE(d.lstSlice->currentRow(), 0);
        QCOMPARE(d.HyperlinkMap(), path);
        QCOMPARE(Bytes(path), before);
        // Back to this map and again to the other: listed again without asking.
        d.optLink[0]->click();
        QCOMPARE(Rows(d.lstSlice), QStringLiteral("First=1,Second=2,Third=3"));
        QVERIFY(!d.cmdBrowseLink->isEnabled());
        QCOMPARE(d.HyperlinkMap(), path);
        d.optLink[1]->click();
        QVERIFY(d.cmdBrowseLink->isEnabled());
        QCOMPARE(Rows(d.lstSlice), QStringLiteral("First=0,Second=1,Third=2"));
        QVERIFY(TestUi().promptsOf(QStringLiteral("Open")).isEmpty());
        QCOMPARE(Bytes(path), before);
    }

    void otherMapBadInput_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("message"); // a part of the one message; "" for none
        QTest::newRow("fraction and text Index") << "index" << "Good=1" << "no whole number";
        QTest::newRow("no Slices table") << "noslices" << "" << "Slices";
        QTest::newRow("missing file") << "missing" << "" << "cannot be opened";
        QTest::newRow("not a map") << "text" << "" << "not a map";
    }
    // The message names the file; the list holds what could be read.
    void otherMapBadInput()
    {
        QFETCH(QString, kind);
        QFETCH(QString, listed);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("missing.qmm"));
        if (kind == QLatin1String("index")) {
            path = MakeMap(dir, QStringLiteral("bad.qmm"), {{1.5, QStringLiteral("Half")}, {1, QStringLiteral("Good")},
                                                           {QStringLiteral("x"), QStringLiteral("Text")}});
        } else if (kind == QLatin1String("noslices")) {
            path = MakeMap(dir, QStringLiteral("bad.qmm"), {});
            auto db = OpenMapDatabase(path, false);
            db->Execute(QStringLiteral("DROP TABLE [Slices]"));
            db->Close();
        } else if (kind == QLatin1String("text")) {
            path = dir.filePath(QStringLiteral("notes.qmm"));
            QFile t(path);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write("just some notes");
        }
        Fixture f;
        frmNodeDialog d;
        f.Open(d, f.a);
        d.chkHyperlink->click();
        d.optLink[1]->setChecked(true);
        d.lblFilename->setProperty("fullPath", path);
        d.optLink_Click(1);
        QCOMPARE(Rows(d.lstSlice), listed);
        const QStringList boxes = ErrorBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(path) && boxes[0].contains(message), qPrintable(boxes[0]));
    }

    // Browsing to a file that is no map changes nothing.
    void browsingToNoMapChangesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.qmm"));
        QFile t(path);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("just some notes");
        t.close();
        Fixture f;
        frmNodeDialog d;
        f.Open(d, f.a);
        d.chkHyperlink->click();
        TestUi().fileAnswers << path;
        d.optLink[1]->click(); // no map named yet: asks for one at once
        QCOMPARE(TestUi().promptsOf(QStringLiteral("Open")).size(), 1);
        QCOMPARE(d.lstSlice->count(), 0);
        QCOMPARE(d.HyperlinkMap(), QString());
        QCOMPARE(ErrorBoxes(), QStringList());
    }

    void storedHyperlinkShown_data()
    {
        QTest::addColumn<QString>("hyper");
        QTest::addColumn<QString>("record"); // "slice|tab key index" for this map; "" none
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("rows");
        QTest::newRow("entry No, record: shown greyed") << "No" << "2|" << false << 1 << 3;
        QTest::newRow("entry Yes, no record: empty list") << "Yes" << "" << true << -1 << 0;
        QTest::newRow("slice matching no row") << "Yes" << "7|" << true << -1 << 3;
        // The tab key wins over the number: the slice has moved to the third tab.
        QTest::newRow("tab key of a moved slice") << "Yes" << "1|2" << true << 2 << 3;
    }
    void storedHyperlinkShown()
    {
        QFETCH(QString, hyper);
        QFETCH(QString, record);
        QFETCH(bool, ticked);
        QFETCH(int, row);
        QFETCH(int, rows);
        Fixture f;
        SetTag(*f.a, QStringLiteral("HYPER"), hyper);
        if (!record.isEmpty()) {
            auto h = f.w.document.Hyperlinks().add(QStringLiteral("A"));
            h->Node = QStringLiteral("A");
            h->Slice = short(record.section(QLatin1Char('|'), 0, 0).toInt());
            const QString tab = record.section(QLatin1Char('|'), 1);
            if (!tab.isEmpty())
                h->SliceKey = f.w.tabs.TabKey(tab.toInt());
        }
        frmNodeDialog d;
        f.Open(d, f.a);
        QCOMPARE(d.chkHyperlink->isChecked(), ticked);
        QVERIFY(d.optLink[0]->isChecked());
        QCOMPARE(d.lstSlice->isEnabled(), ticked);
        QVERIFY(!d.cmdBrowseLink->isEnabled());
        QCOMPARE(d.lstSlice->count(), rows);
        QCOMPARE(d.lstSlice->currentRow(), row);
        d.cmdApply_Click();
        QCOMPARE(GetTag(*f.a, QStringLiteral("HYPER")), QString(ticked && row >= 0 ? "Yes" : "No"));
        QCOMPARE(f.w.document.Hyperlinks().count(), ticked && row >= 0 ? 1 : 0);
    }

    // Rows keep their records' keys through Apply, new rows get new keys; New, Edit and Delete
    // change only the list until Apply; Open hands the file to its program.
    void attachments()
    {
        Fixture f;
        for (const char* name : {"/data/one.txt", "/data/two.txt"}) {
            auto r = f.w.document.Attachments().add();
            r->Node = QStringLiteral("A");
            r->Filename = QString::fromLatin1(name);
            r->Embed = name[6] == 't' && name[7] == 'w';
        }
        auto foreign = f.w.document.Attachments().add();
        foreign->Node = QStringLiteral("B");
        foreign->Filename = QStringLiteral("/data/b.txt");
        QStringList keys;
        for (const auto& r : f.w.document.Attachments())
            keys << r->Key;
        frmNodeDialog d;
        f.Open(d, f.a);
        QTreeWidget* list = d.lvwAttachments;
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("Yes"));

        // New: the picker opens with the dialog; OK with Embed ticked.
        TestUi().fileAnswers << QStringLiteral("/data/three.txt");
        ModalDriver add([&](QWidget* w) {
            auto* dlg = qobject_cast<frmAttachment*>(w);
            QVERIFY(dlg);
            QTRY_COMPARE_WITH_TIMEOUT(dlg->FilePath(), QStringLiteral("/data/three.txt"), PatienceMs);
            dlg->chkEmbed->setChecked(true);
            dlg->cmdOK->click();
        });
        d.cmdAttNew_Click();
        QVERIFY(add.ran() && !add.timedOut());
        QCOMPARE(list->topLevelItemCount(), 3);
        const QString newKey = list->topLevelItem(2)->data(0, Qt::UserRole).toString();
        QCOMPARE(newKey.size(), 38);

        // Edit the first row: Embed ticked; the row keeps its key.
        list->setCurrentItem(list->topLevelItem(0));
        ModalDriver edit([&](QWidget* w) {
            auto* dlg = qobject_cast<frmAttachment*>(w);
            QVERIFY(dlg);
            QCOMPARE(dlg->FilePath(), QStringLiteral("/data/one.txt"));
            dlg->chkEmbed->setChecked(true);
            dlg->cmdOK->click();
        });
        d.cmdAttEdit_Click();
        QVERIFY(edit.ran() && !edit.timedOut());
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Yes"));
        QCOMPARE(list->topLevelItem(0)->data(0, Qt::UserRole).toString(), keys[0]);

        // Open and double-click hand the selected file over.
        d.cmdAttOpen_Click();
        d.lvwAttachments_DblClick();
        const auto opened = TestUi().promptsOf(QStringLiteral("OpenFile"));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0].text, QStringLiteral("/data/one.txt"));

        // Delete the second row, without a question.
        const int boxes = TestUi().promptsOf(QStringLiteral("MsgBox")).size();
        list->setCurrentItem(list->topLevelItem(1));
        d.cmdAttDelete_Click();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), boxes);

        for (int press = 0; press < 2; ++press) {
            d.cmdApply_Click();
            QStringList now;
            for (const auto& r : f.w.document.Attachments())
                now << r->Node + QLatin1Char(':') + r->Filename + QLatin1Char(':') + (r->Embed ? "Y" : "N")
                           + QLatin1Char(':') + r->Key;
            now.sort();
            QStringList expected{QStringLiteral("A:/data/one.txt:Y:") + keys[0],
                                 QStringLiteral("A:/data/three.txt:Y:") + newKey,
                                 QStringLiteral("B:/data/b.txt:N:") + keys[2]};
            expected.sort();
            QCOMPARE(now, expected);
        }
    }

    // A file that is gone: LaunchFile's message, and the row stays.
    void openingAMissingFile()
    {
        Fixture f;
        auto r = f.w.document.Attachments().add();
        r->Node = QStringLiteral("A");
        r->Filename = QStringLiteral("/nowhere/gone.txt");
        TestUi().openFileResult = false;
        frmNodeDialog d;
        f.Open(d, f.a);
        d.lvwAttachments->setCurrentItem(d.lvwAttachments->topLevelItem(0));
        d.cmdAttOpen_Click();
        TestUi().openFileResult = true;
        const QStringList boxes = ErrorBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].contains(QStringLiteral("'/nowhere/gone.txt'")));
        d.cmdApply_Click();
        QCOMPARE(f.w.document.Attachments().count(), 1);
    }

    // A hyperlink to a map that is gone, an attachment and a timeline link: loading reports the
    // map once, and Apply keeps all three.
    void applyKeepsWhatItCouldNotShow()
    {
        Fixture f;
        auto h = f.w.document.Hyperlinks().add(QStringLiteral("A"));
        h->Node = QStringLiteral("A");
        h->Map = QStringLiteral("/nowhere/gone.qmm");
        h->Slice = 4;
        SetTag(*f.a, QStringLiteral("HYPER"), QStringLiteral("Yes"));
        auto att = f.w.document.Attachments().add();
        att->Node = QStringLiteral("A");
        att->Filename = QStringLiteral("/data/kept.txt");
        CanvasNode* tmpl = LocateTimeLineTemplateNode(*f.c, true);
        tmpl->setWidth(1500);
        tmpl->setHeight(1000);
        LocateTimelineNode(*f.c, QStringLiteral("05 March 2004"), true, f.a);
        frmNodeDialog d;
        f.Open(d, f.a);
        const QStringList boxes = ErrorBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(QStringLiteral("Error in frmNodeDialog: Sub Form_Load|")));
        QVERIFY(boxes[0].contains(QStringLiteral("/nowhere/gone.qmm")));
        QVERIFY(d.chkDate->isChecked());
        QCOMPARE(d.SSDateCombo1->date(), QDate(2004, 3, 5));
        d.cmdApply_Click();
        QCOMPARE(ErrorBoxes().size(), 1);
        QCOMPARE(f.w.document.Hyperlinks().count(), 1);
        QCOMPARE(h->Map, QStringLiteral("/nowhere/gone.qmm"));
        QCOMPARE(int(h->Slice), 4);
        QCOMPARE(GetTag(*f.a, QStringLiteral("HYPER")), QStringLiteral("Yes"));
        QCOMPARE(f.w.document.Attachments().count(), 1);
        QCOMPARE((*f.w.document.Attachments().begin())->Key, att->Key);
        int timeline = 0;
        for (CanvasLink* l : f.a->AllLinks())
            timeline += l->Marked() && !l->Selectable();
        QCOMPARE(timeline, 1);
        QCOMPARE(f.a->AllLinks().at(0)->DestinationNode()->Description(), QStringLiteral("05 March 2004"));
    }

    void dating_data()
    {
        QTest::addColumn<QString>("dayText"); // the day node's text of the node's timeline link
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("ticked");    // the box as loaded
        QTest::addColumn<QString>("dated");  // the day the node is linked to after Apply ("" none)
        QTest::newRow("dated, kept ticked: date changed") << "05 March 2004" << true << true << "09 April 2004";
        QTest::newRow("dated, unticked: links go") << "05 March 2004" << false << true << "";
        QTest::newRow("not dated, ticked") << "" << true << false << "09 April 2004";
        // A day text that reads as no date: unticked, and the link stays unless the box is ticked.
        QTest::newRow("unreadable day kept") << "someday" << false << false << "someday";
        QTest::newRow("unreadable day, ticked anew") << "someday" << true << false << "09 April 2004";
    }
    void dating()
    {
        QFETCH(QString, dayText);
        QFETCH(bool, tick);
        QFETCH(bool, ticked);
        QFETCH(QString, dated);
        Fixture f;
        CanvasNode* tmpl = LocateTimeLineTemplateNode(*f.c, true);
        tmpl->setWidth(1500);
        tmpl->setHeight(1000);
        CanvasLink* plain = f.c->AddLink(f.a, f.b);
        if (!dayText.isEmpty()) {
            CanvasNode* day = f.c->Nodes().Add(0, 0, 10, 10);
            day->setDescription(dayText);
            day->setSelectable(false);
            day->setHidden(true);
            CanvasLink* l = f.c->AddLink(f.a, day);
            l->setSelectable(false);
            l->setMarked(true);
        }
        frmNodeDialog d;
        f.Open(d, f.a);
        QVERIFY(d.SSIndexTab1->isTabEnabled(2));
        QCOMPARE(d.chkDate->isChecked(), ticked);
        QCOMPARE(d.SSDateCombo1->isEnabled(), ticked);
        if (d.chkDate->isChecked() != tick)
            d.chkDate->click();
        if (tick)
            d.SSDateCombo1->setDate(QDate(2004, 4, 9));
        d.cmdApply_Click();
        QCOMPARE(ErrorBoxes().size(), dayText == QLatin1String("someday") ? 1 : 0);
        QStringList days;
        for (CanvasLink* l : f.a->AllLinks())
            if (l->Marked() && !l->Selectable())
                days << l->DestinationNode()->Description();
        QCOMPARE(days.join(QLatin1Char(',')), dated);
        QVERIFY(f.a->AllLinks().contains(plain));
    }

    // An Apply that fails while dating reports it, leaves no undo group open, and one Undo takes
    // back what it wrote.
    void failedApplyClosesItsStep()
    {
        Fixture f;
        CanvasNode* tmpl = LocateTimeLineTemplateNode(*f.c, true);
        tmpl->setWidth(1500);
        tmpl->setHeight(1000);
        SetTag(*f.c, QStringLiteral("MISSING"), QStringLiteral("maybe"));
        f.c->ClearUndo();
        frmNodeDialog d;
        f.Open(d, f.a);
        d.txtText->setPlainText(QStringLiteral("changed"));
        d.chkDate->click();
        d.cmdApply_Click();
        const QStringList boxes = ErrorBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(QStringLiteral("Error in frmNodeDialog: Sub cmdApply_Click|")));
        QVERIFY(!f.c->undoGroupOpen());
        QCOMPARE(f.a->Description(), QStringLiteral("changed"));
        QCOMPARE(f.c->undoStack()->count(), 1);
        f.c->Undo();
        QCOMPARE(f.a->Description(), QStringLiteral("A"));
    }

    // Enter in the node text makes a new line; elsewhere it presses OK. Cancel writes nothing.
    void enterAndCancel()
    {
        Fixture f;
        {
            frmNodeDialog d;
            d.AF = f.c;
            d.oNode = f.a;
            ModalDriver drive([&](QWidget*) {
                d.SSIndexTab1->setCurrentIndex(1);
                d.txtText->setFocus();
                QTRY_VERIFY_WITH_TIMEOUT(d.txtText->hasFocus(), PatienceMs);
                QVERIFY(!d.OKButton->isDefault());
                QTest::keyClick(d.txtText, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClick(d.txtText, Qt::Key_Return);
                QTest::keyClicks(d.txtText, QStringLiteral("next"));
                d.cboShape->setFocus();
                QTRY_VERIFY_WITH_TIMEOUT(d.OKButton->isDefault(), PatienceMs);
                QTest::keyClick(&d, Qt::Key_Return);
            });
            QCOMPARE(d.exec(), int(QDialog::Accepted));
            QVERIFY(!drive.timedOut());
        }
        QCOMPARE(f.a->Description(), QStringLiteral("A\nnext"));
        {
            frmNodeDialog d;
            d.AF = f.c;
            d.oNode = f.a;
            ModalDriver drive([&](QWidget*) {
                d.txtText->setPlainText(QStringLiteral("cancelled"));
                d.CancelButton->click();
            });
            QCOMPARE(d.exec(), int(QDialog::Rejected));
        }
        QCOMPARE(f.a->Description(), QStringLiteral("A\nnext"));
    }

    // The Text tab opens on whatever texts the node holds, drawn, and Apply with nothing typed
    // writes them back exactly as they were.
    void theTextsComeBackAsTheyWere_data() { nodetexts::AddRows(); }
    void theTextsComeBackAsTheyWere()
    {
        QFETCH(QString, text);
        Fixture f;
        frmNodeDialog d;
        QVERIFY(f.OpenTextTab(d, text));
        QVERIFY(!d.txtText->grab().isNull());
        d.tabText->setCurrentIndex(1);
        QVERIFY(!d.txtOther->grab().isNull());
        d.cmdApply_Click();
        QCOMPARE(f.a->Description().size(), text.size());
        QVERIFY(f.a->Description() == text);
        QCOMPARE(f.a->Event().size(), text.size());
        QVERIFY(f.a->Event() == text);
    }

    // Typing changes only what is typed, in both text boxes: the rest of each text comes back as
    // the node held it, and a line break typed is written as LF.
    void typingChangesOnlyWhatIsTyped_data() { nodetexts::AddKindRows(); }
    void typingChangesOnlyWhatIsTyped()
    {
        QFETCH(QString, text);
        Fixture f;
        frmNodeDialog d;
        QVERIFY(f.OpenTextTab(d, text));
        for (NodeTextBox* box : {d.txtText, d.txtOther}) {
            d.tabText->setCurrentIndex(box == d.txtText ? 0 : 1);
            QVERIFY(box->isVisible());
            QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_X);
            QTest::keyClick(box, Qt::Key_Return);
        }
        d.cmdApply_Click();
        QCOMPARE(f.a->Description(), text + "x\n");
        QCOMPARE(f.a->Event(), text + "x\n");
    }

    // In both text boxes a key at the edge of two pieces of a long line acts as it does anywhere
    // in a line, as in a box that holds the line whole, the box then shows what its text holds
    // (no piece edge inside a word), and Apply writes the text as it reads.
    void aKeyAtAPieceEdgeActsAsAnywhere_data()
    {
        textpieces::KeyAtEdge::AddColumns();
        const int ctrl = Qt::ControlModifier;
        const QString none;
        QTest::newRow("Backspace at the start of a piece")
            << "words" << true << int(Qt::Key_Backspace) << 0 << none << none;
        QTest::newRow("Ctrl+Backspace at the start of a piece, in a run of letters")
            << "run" << true << int(Qt::Key_Backspace) << ctrl << none << none;
        QTest::newRow("Ctrl+Delete at the end of a piece")
            << "words" << false << int(Qt::Key_Delete) << ctrl << none << none;
        QTest::newRow("Enter at the end of a piece") << "words" << false << int(Qt::Key_Return) << 0 << none << none;
        QTest::newRow("a letter typed at the start of a piece")
            << "words" << true << int(Qt::Key_X) << 0 << QStringLiteral("x") << none;
        QTest::newRow("an emoji pasted at the end of a piece")
            << "a long word" << false << int(Qt::Key_V) << ctrl << none << QStringLiteral("\U0001F600\U0001F600 go");
    }
    void aKeyAtAPieceEdgeActsAsAnywhere()
    {
        const auto row = textpieces::KeyAtEdge::Fetch();
        const QString text = textpieces::LongLine(row.line);
        Fixture f;
        frmNodeDialog d;
        QVERIFY(f.OpenTextTab(d, text));
        QString expected;
        for (NodeTextBox* box : {d.txtText, d.txtOther}) {
            d.tabText->setCurrentIndex(box == d.txtText ? 0 : 1);
            QVERIFY(box->isVisible());
            QPlainTextEdit whole;
            QVERIFY(textpieces::AtFirstEdge(*box, whole, text, row.afterEdge) > 0);
            row.press(box, &whole);
            expected = whole.toPlainText();
            QCOMPARE(box->text(), expected);
            QCOMPARE(textpieces::EdgesFault(*box), QString());
        }
        d.cmdApply_Click();
        QCOMPARE(f.a->Description(), expected);
        QCOMPARE(f.a->Event(), expected);
    }

    // Picture: a file that is no picture is reported by name and changes nothing; Clear empties.
    void pictures()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("drawing.wmf"));
        QFile t(bad);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("not a picture Qt can read");
        t.close();
        const QString good = dir.filePath(QStringLiteral("dot.png"));
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(good));
        Fixture f;
        frmNodeDialog d;
        f.Open(d, f.a);
        TestUi().fileAnswers << good << bad << QString();
        d.cmdBrowse_Click();
        QVERIFY(!d.Picture().isNull());
        const CanvasPicture chosen = d.Picture();
        d.cmdBrowse_Click();
        QCOMPARE(d.Picture(), chosen);
        const QStringList boxes = ErrorBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].startsWith(QStringLiteral("Error in frmNodeDialog: Sub cmdBrowse_Click|")));
        QVERIFY(boxes[0].contains(bad));
        d.cmdBrowse_Click(); // cancelled
        QCOMPARE(d.Picture(), chosen);
        const auto opens = TestUi().promptsOf(QStringLiteral("Open"));
        QCOMPARE(opens[0].extra,
                 QStringLiteral("All Picture Types|*.bmp;*.wmf;*.emf;*.gif;*.jpg;*.jpeg|Bitmaps|*.bmp|Metafiles|*.wmf|"
                                "Enhanced Metafiles|*.emf|GIF|*.gif|JPEG|*.jpg;*.jpeg"));
        d.cmdApply_Click();
        QCOMPARE(f.a->Picture(), chosen);
        d.cmdClear_Click();
        d.cmdApply_Click();
        QVERIFY(f.a->Picture().isNull());
    }

    // Font dialog: a cancel keeps the font and the colour, yet sets the style buttons from the font.
    void fontAndStyleButtons()
    {
        Fixture f;
        Font bold;
        bold.Bold = true;
        f.a->setFont(bold);
        f.a->setForeColor(0x445566);
        frmNodeDialog d;
        f.Open(d, f.a);
        TestUi().fontAnswers << std::nullopt;
        d.cmdFont_Click();
        QCOMPARE(d.TextFont(), bold);
        QCOMPARE(d.picForeColor->BackColor(), OleColor(0x445566));
        const QList<QAction*> buttons = d.tlbMain->actions();
        QVERIFY(buttons[0]->isChecked() && !buttons[1]->isChecked() && !buttons[2]->isChecked());
        buttons[1]->trigger(); // ITALIC
        QVERIFY(d.TextFont().Italic);
        d.cmdApply_Click();
        QVERIFY(f.a->Font().Bold && f.a->Font().Italic);
    }

    // Shown, every tab's captions fit; each tab's picture goes into the build folder.
    void shownTabsFit()
    {
        Fixture f;
        auto r = f.w.document.Attachments().add();
        r->Node = QStringLiteral("A");
        r->Filename = QStringLiteral("/home/someone/documents/minutes of the meeting.odt");
        f.a->setDescription(QStringLiteral("A node with some text"));
        frmNodeDialog d;
        d.AF = f.c;
        d.oNode = f.a;
        f.a->setIsSelected(true);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        for (int tab = 0; tab < d.SSIndexTab1->count(); ++tab) {
            d.SSIndexTab1->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            QCOMPARE(ClippedCaptions(&d), QStringList());
            const QString name = QStringLiteral(QM_TEST_BINARY_DIR "/frmNodeDialog-%1-%2.png")
                                     .arg(tab)
                                     .arg(d.SSIndexTab1->tabText(tab));
            QVERIFY(d.grab().save(name));
        }
    }
};

QM_TEST_MAIN(TestNodeDialog)
#include "test_nodedialog.moc"
