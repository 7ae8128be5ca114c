// The group and level list editors: OK writes the rows back into the document's collection,
// in-place edits go through the edit hook, and Default rewrites the blank map's table whole or
// not at all.
#include "Clipping.h"
#include "BlankMapRows.h"
#include "FakeUi.h"
#include "ScopedAppDir.h"
#include "TestMain.h"
#include "blankmap.h"
#include "cGroups.h"
#include "cLevels.h"
#include "dao.h"
#include "frmGroups.h"
#include "frmLevels.h"
#include "vocabulary.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QSet>
#include <QTreeWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The members as "Name*" (Selected) joined by commas; a member whose key was not among the keys
// given ends in "+".
template <class Members, class Name>
QString Describe(const Members& members, Name name, const QSet<QString>& oldKeys)
{
    // Each member is expected to be pointer-like with Selected and Key, and the name callback gets
    // the dereferenced member. For example, groups A (Selected), B and C with "new Zeta" added
    // give "A*,B,C,Zeta*+" when the old keys are those of A, B and C.
    QStringList out;
    for (const auto& m : members)
        out << name(*m) + (m->Selected ? QStringLiteral("*") : QString())
                   + (oldKeys.contains(m->Key) ? QString() : QStringLiteral("+"));
    return out.join(QLatin1Char(','));
}
// With the default empty key set no key is found, so every member ends in "+".
QString Describe(const cGroups& g, const QSet<QString>& old = {})
{
    return Describe(g, [](const cGroup& x) { return x.GroupName; }, old);
}
QString Describe(const cLevels& l, const QSet<QString>& old = {})
{
    return Describe(l, [](const cLevel& x) { return x.LevelName; }, old);
}
// Collects the Key of each member. Taken before a script runs, it lets Describe mark with "+" only
// the members created after that point.
template <class Members>
QSet<QString> Keys(const Members& members)
{
    QSet<QString> keys;
    for (const auto& m : members)
        keys << m->Key;
    return keys;
}

// The rows on screen in the form of BlankMapRows.
QString ScreenRows(const frmListEditor& dlg, bool colours)
{
    // Uses the same shape as Describe, plus ":colour" in lowercase hex without leading zeros for
    // levels. RGB(10, 20, 95) packs to 0x5f140a and prints as "5f140a", and colour 0 prints as
    // "0".
    QStringList out;
    for (const frmListEditor::Row& r : dlg.Rows())
        out << r.Text + (r.Ticked ? QStringLiteral("*") : QString())
                   + (colours ? QLatin1Char(':') + QString::number(r.Color, 16) : QString());
    return out.join(QLatin1Char(','));
}

// Shows the dialog without blocking and waits until it can take keys.
void Show(QDialog& dlg)
{
    // Activation is waited for because the key clicks in CommitEdit go to the focused in-place
    // editor.
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
}

// Commits the open in-place editor of the row with the text, as Enter does.
void CommitEdit(frmListEditor& dlg, int row, const QString& text)
{
    // Looks for a QLineEdit set as the index widget of column 0 of that row.
    auto* editor = qobject_cast<QLineEdit*>(dlg.lvwColor->indexWidget(dlg.lvwColor->model()->index(row, 0)));
    QVERIFY2(editor, "no in-place editor is open on the row");
    editor->setText(text);
    // Return is what commits the text; setting the text alone leaves the row unchanged.
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits and closes the editor a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.lvwColor->indexWidget(dlg.lvwColor->model()->index(row, 0)), PatienceMs);
}

// A row past the end gives a null item and so clears the current item.
void SelectRow(frmListEditor& dlg, int row) { dlg.lvwColor->setCurrentItem(dlg.lvwColor->topLevelItem(row)); }

// Runs a script of steps on the shown dialog, separated by ";": "rename R text", "tick R",
// "untick R", "new text", "delete R", "ok", "cancel" (rows from 0).
void RunScript(frmListEditor& dlg, const QString& script)
{
    // SkipEmptyParts lets a script end in ";" without an extra empty step.
    for (const QString& step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = step.trimmed().split(QLatin1Char(' '));
        // Everything from the third word on is joined back with single spaces, so "rename 1 Beta
        // and more" gives "Beta and more".
        const QString rest = w.mid(2).join(QLatin1Char(' '));
        if (w[0] == QLatin1String("rename")) {
            // The row is made current before the Edit handler runs, and CommitEdit then looks for
            // the editor on that same row.
            SelectRow(dlg, w[1].toInt());
            dlg.cmdEdit_Click();
            CommitEdit(dlg, w[1].toInt(), rest);
        } else if (w[0] == QLatin1String("tick") || w[0] == QLatin1String("untick")) {
            // Setting the check state directly stands for a click on the box.
            dlg.lvwColor->topLevelItem(w[1].toInt())
                ->setCheckState(0, w[0] == QLatin1String("tick") ? Qt::Checked : Qt::Unchecked);
        } else if (w[0] == QLatin1String("new")) {
            dlg.cmdNew_Click();
            // The new row is taken to be the last one, so its editor is looked for at rowCount() -
            // 1, and the name starts at the second word.
            CommitEdit(dlg, dlg.rowCount() - 1, w.mid(1).join(QLatin1Char(' ')));
        } else if (w[0] == QLatin1String("delete")) {
            SelectRow(dlg, w[1].toInt());
            dlg.cmdDelete_Click();
        } else if (w[0] == QLatin1String("ok")) {
            dlg.cmdOK->click();
        } else if (w[0] == QLatin1String("cancel")) {
            dlg.cmdCancel->click();
        } else {
            // QFAIL ends RunScript at the unknown step, so later steps are not run.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

// A document's groups and levels made of the same three members: A (Selected), B and C.
struct Document {
    cGroups groups;
    cLevels levels;
    Document()
    {
        // The collections are emptied first so the three created here are their only members.
        groups.Clear();
        levels.Clear();
        for (const char* name : {"A", "B", "C"}) {
            groups.Create(QString::fromLatin1(name), name[0] == 'A');
            // Each level's blue part is 30 plus the letter's code, so the colours differ: A gives
            // RGB(10, 20, 95) and C gives RGB(10, 20, 97).
            levels.Create(QString::fromLatin1(name), name[0] == 'A', RGB(10, 20, 30 + name[0]));
        }
    }
};

// Both editors over a Document; one of them is picked for a test.
struct Editors {
    Document doc;
    frmGroups groups;
    frmLevels levels;
    bool forLevels;
    // Both dialogs point at the same Document, so a test can drive either one and read the result
    // from doc.
    explicit Editors(bool forLevels) : forLevels(forLevels)
    {
        groups.cGroups = &doc.groups;
        levels.cLevels = &doc.levels;
    }
    frmListEditor& dlg() { return forLevels ? static_cast<frmListEditor&>(levels) : groups; }
    // The name of the blank map's table that Default writes for the chosen editor.
    QString table() const { return forLevels ? QStringLiteral("Levels") : QStringLiteral("Groups"); }
    // The document's collection, described with the keys it has now (no "+").
    QString members() const
    {
        return forLevels ? Describe(doc.levels, Keys(doc.levels)) : Describe(doc.groups, Keys(doc.groups));
    }
};

// Runs a script on the blank map.
void Execute(const QString& sql)
{
    // The connection is closed after the script so the dialog later opens the file on its own.
    auto db = dao::OpenDatabase(BlankMapPath());
    db->ExecuteScript(sql);
    db->Close();
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file compares equal to itself
    // before and after.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}

class TestListEditors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { LoadSettings(); }

    void okWritesTheListBack_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        // "+" marks a member with a new key; the others keep theirs.
        QTest::newRow("rename") << "rename 1 Beta and more; ok" << "A*,Beta and more,C";
        // Unticking A and ticking C moves the single "*" from A to C.
        QTest::newRow("tick and untick") << "tick 2; untick 0; ok" << "A,B,C*";
        QTest::newRow("add at the end") << "new Zeta; ok" << "A*,B,C,Zeta*+";
        QTest::newRow("delete") << "delete 1; ok" << "A*,C";
        // Deleting A and then adding a row leaves the two kept members in order, with the new one
        // last and ticked.
        QTest::newRow("delete first, then add") << "delete 0; new Alpha; ok" << "B,C,Alpha*+";
        QTest::newRow("add, then delete it") << "new Zeta; delete 3; ok" << "A*,B,C";
        // Cancel after every kind of step leaves the collection and its keys as they were.
        QTest::newRow("cancel") << "rename 0 X; delete 1; new Y; tick 2; cancel" << "A*,B,C";
    }
    void okWritesTheListBack()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        ScopedFakeUi ui;
        Editors e(false);
        Document& doc = e.doc;
        // Keys are taken before either script runs, so "+" marks only members that OK created.
        const auto groupKeys = Keys(doc.groups);
        const auto levelKeys = Keys(doc.levels);

        Show(e.groups);
        RunScript(e.groups, script);
        QCOMPARE(Describe(doc.groups, groupKeys), expected);
        // The result must be Accepted exactly when the script's last step is "ok".
        QCOMPARE(e.groups.result(), script.endsWith(QLatin1String("ok")) ? QDialog::Accepted : QDialog::Rejected);

        Show(e.levels);
        RunScript(e.levels, script);
        QCOMPARE(Describe(doc.levels, levelKeys), expected);
        QCOMPARE(e.levels.result(), e.groups.result());
        // A kept level keeps its colour.
        for (const auto& l : doc.levels)
            if (levelKeys.contains(l->Key))
                QCOMPARE(l->Color, RGB(10, 20, 30 + l->LevelName.at(0).unicode()));

        // No script here may raise a message box.
        QCOMPARE(ui->promptsOf(QStringLiteral("MsgBox")).size(), 0);
    }

    void commasInNames_data()
    {
        QTest::addColumn<bool>("levels");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("questions");
        // With Yes the commas are dropped and the spaces after them stay, so "one, two, three"
        // becomes "one two three".
        QTest::newRow("group, Yes: commas removed") << false << int(MsgBoxResult::Yes) << "A*,one two three,C" << 1;
        QTest::newRow("group, No: name kept") << false << int(MsgBoxResult::No) << "A*,B,C" << 1;
        // No question is asked for levels, so the answer 0 is queued but never used.
        QTest::newRow("level: taken as typed") << true << 0 << "A*,one, two, three,C" << 0;
    }
    void commasInNames()
    {
        QFETCH(bool, levels);
        QFETCH(int, answer);
        QFETCH(QString, expected);
        QFETCH(int, questions);
        ScopedFakeUi ui;
        ui->msgBoxAnswers.enqueue(answer);
        Editors e(levels);
        Show(e.dlg());
        RunScript(e.dlg(), QStringLiteral("rename 1 one, two, three; ok"));
        QCOMPARE(e.members(), expected);
        const auto asked = ui->promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(asked.size(), questions);
        if (questions) {
            QCOMPARE(asked[0].text,
                QStringLiteral("Commas (,) are not allowed.\r\rWould you like to use this text with commas?"));
            QCOMPARE(asked[0].style, MsgBoxStyle::YesNo + MsgBoxStyle::Question);
        }
        // Renaming a row asks for no colour.
        QCOMPARE(ui->promptsOf(QStringLiteral("Color")).size(), 0);
    }

    void aNewLevelIsGivenItsColourWhenNamed_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<OleColor>("expected");
        QTest::newRow("colour chosen") << long(RGB(51, 102, 153)) << RGB(51, 102, 153);
        // A colour answer of -1 is the cancelled dialog, and the expected colour is then 0.
        QTest::newRow("colour dialog cancelled: the list's default text colour") << -1L << OleColor(0);
    }
    void aNewLevelIsGivenItsColourWhenNamed()
    {
        QFETCH(long, answer);
        QFETCH(OleColor, expected);
        ScopedFakeUi ui;
        ui->colorAnswers.enqueue(answer);
        Editors e(true);
        frmLevels& dlg = e.levels;
        Show(dlg);
        RunScript(dlg, QStringLiteral("new Fresh"));
        const auto asked = ui->promptsOf(QStringLiteral("Color"));
        QCOMPARE(asked.size(), 1);
        // Rows count from 0 and Item from 1 here: row 3 and Item(4) are both the fourth member,
        // the new one.
        QCOMPARE(dlg.RowColor(3), expected);
        RunScript(dlg, QStringLiteral("ok"));
        const auto fresh = e.doc.levels.Item(4);
        QCOMPARE(fresh->LevelName, QStringLiteral("Fresh"));
        QVERIFY(fresh->Selected);
        QCOMPARE(fresh->Color, expected);
    }

    void defaultWritesTheRowsOnScreen_data()
    {
        QTest::addColumn<bool>("levels");
        QTest::newRow("groups") << false;
        QTest::newRow("levels") << true;
    }
    void defaultWritesTheRowsOnScreen()
    {
        QFETCH(bool, levels);
        ScopedFakeUi ui;
        Editors e(levels);
        ScopedAppDir app{"template.tpl"};
        Show(e.dlg());
        // The apostrophes in the names put quote characters into the rows Default writes. The
        // steps leave O'Brien unticked, B deleted, C ticked and a new ticked row.
        RunScript(e.dlg(), QStringLiteral("rename 0 O'Brien; untick 0; tick 2; delete 1; new It's new"));
        // The Yes is queued only after the script so that it answers Default's question.
        ui->msgBoxAnswers.enqueue(MsgBoxResult::Yes);
        e.dlg().cmdDefault->click();

        const QString screen = ScreenRows(e.dlg(), levels);
        // The level colours are those of Document: A's RGB(10, 20, 95) prints as 5f140a and C's as
        // 61140a. The new level's colour prints as 0.
        QCOMPARE(screen, levels ? QStringLiteral("O'Brien:5f140a,C*:61140a,It's new*:0")
                                : QStringLiteral("O'Brien,C*,It's new*"));
        // The blank map must hold exactly the rows on screen, in order.
        QCOMPARE(BlankMapRows(e.table()), screen);
        // The document is not touched, and Cancel keeps it whole.
        RunScript(e.dlg(), QStringLiteral("cancel"));
        QCOMPARE(e.members(), QStringLiteral("A*,B,C"));
    }

    void defaultFailingPartWayChangesNothing_data() { defaultWritesTheRowsOnScreen_data(); }
    void defaultFailingPartWayChangesNothing()
    {
        QFETCH(bool, levels);
        ScopedFakeUi ui;
        Editors e(levels);
        ScopedAppDir app{"template.tpl"};
        // The engine refuses the third row, after two were written.
        Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"%1\" WHEN NEW.\"%2\" = 'Refused' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused on purpose'); END;")
                        .arg(e.table(), levels ? QStringLiteral("Level") : QStringLiteral("Group")));
        // The table is read after the trigger is created, so "before" is the blank map's rows as
        // they are.
        const QString before = BlankMapRows(e.table());
        Show(e.dlg());
        // Renaming row 2 makes the third row inserted the one the trigger refuses.
        RunScript(e.dlg(), QStringLiteral("rename 2 Refused"));
        ui->msgBoxAnswers.enqueue(MsgBoxResult::Yes);
        e.dlg().cmdDefault->click();

        // Equal rows show that the two rows written before the refusal were not kept either.
        QCOMPARE(BlankMapRows(e.table()), before);
        const auto boxes = ui->promptsOf(QStringLiteral("MsgBox"));
        // The first box is the confirmation and the second is the error.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].title, QStringLiteral("Error in %1: Sub cmdDefault_Click").arg(e.dlg().objectName()));
        QVERIFY2(boxes[1].text.contains(QStringLiteral("refused on purpose")), qPrintable(boxes[1].text));
    }

    void defaultAsksWhenItShould_data()
    {
        QTest::addColumn<bool>("levels");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("writes");
        QTest::newRow("groups shown, Yes") << false << true << int(MsgBoxResult::Yes) << true << true;
        QTest::newRow("groups shown, No") << false << true << int(MsgBoxResult::No) << true << false;
        // Groups ask even when the dialog was never shown, while hidden levels write without
        // asking.
        QTest::newRow("groups hidden still ask") << false << false << int(MsgBoxResult::Yes) << true << true;
        QTest::newRow("levels shown, Yes") << true << true << int(MsgBoxResult::Yes) << true << true;
        QTest::newRow("levels shown, No") << true << true << int(MsgBoxResult::No) << true << false;
        QTest::newRow("levels hidden ask nothing") << true << false << 0 << false << true;
    }
    void defaultAsksWhenItShould()
    {
        QFETCH(bool, levels);
        QFETCH(bool, shown);
        QFETCH(int, answer);
        QFETCH(bool, asks);
        QFETCH(bool, writes);
        ScopedFakeUi ui;
        Editors e(levels);
        ScopedAppDir app{"template.tpl"};
        const QString before = BlankMapRows(e.table());
        frmListEditor& dlg = e.dlg();
        if (shown)
            Show(dlg);
        else
            dlg.Form_Load();
        // An answer of 0 queues nothing, for the row where no question is expected.
        if (answer)
            ui->msgBoxAnswers.enqueue(answer);
        dlg.cmdDefault_Click();

        const auto asked = ui->promptsOf(QStringLiteral("MsgBox"));
        QCOMPARE(asked.size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(asked[0].text, QStringLiteral("This will affect all new Maps!\r\rContinue?"));
            QCOMPARE(asked[0].style, MsgBoxStyle::YesNo + MsgBoxStyle::Question);
        }
        QCOMPARE(BlankMapRows(e.table()), writes ? ScreenRows(dlg, levels) : before);
        // Without this check a write and a skipped write would look the same.
        QVERIFY(before != ScreenRows(dlg, levels));
    }

    void defaultReportsABadBlankMap_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not a database") << "text";
        QTest::newRow("without the table") << "no table";
        QTest::newRow("read-only") << "read-only";
    }
    void defaultReportsABadBlankMap()
    {
        QFETCH(QString, damage);
        // The superuser can write a file with mode 0444, so the read-only case cannot fail for
        // that user.
        if (damage == QLatin1String("read-only") && geteuid() == 0)
            QSKIP("the superuser writes read-only files");
        ScopedFakeUi ui;
        Editors e(false);
        ScopedAppDir app{"template.tpl"};
        const QString path = BlankMapPath();
        if (damage == QLatin1String("missing"))
            QVERIFY(QFile::remove(path));
        if (damage == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Text in the shape of a table, which the database cannot open.
            f.write("Group,Selected\r\nGeneral,True\r\n");
        }
        if (damage == QLatin1String("no table"))
            Execute(QStringLiteral("DROP TABLE \"Groups\";"));
        if (damage == QLatin1String("read-only"))
            QVERIFY(chmod(QFile::encodeName(path).constData(), 0444) == 0);
        // For a missing file this is empty, and the file must still be absent afterwards.
        const QByteArray before = Bytes(path);

        frmListEditor& dlg = e.dlg();
        Show(dlg);
        RunScript(dlg, QStringLiteral("rename 0 Renamed; new Added"));
        ui->msgBoxAnswers.enqueue(MsgBoxResult::Yes);
        dlg.cmdDefault_Click();

        const auto boxes = ui->promptsOf(QStringLiteral("MsgBox"));
        // The confirmation and then the error, whose text must name the blank map's path.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].title, QStringLiteral("Error in frmGroups: Sub cmdDefault_Click"));
        QVERIFY2(boxes[1].text.contains(path), qPrintable(boxes[1].text));
        QCOMPARE(Bytes(path), before);
        QCOMPARE(e.members(), QStringLiteral("A*,B,C"));
        // The error leaves the dialog open and the document's collection untouched.
        QVERIFY(dlg.isVisible());
    }

    // Pictures of both editors over the blank map's groups and levels, beside the test's build
    // files, to look at; every caption fits its control.
    void pictures()
    {
        ScopedFakeUi ui;
        // Fresh collections that are not tied to a Document.
        cGroups groups;
        cLevels levels;
        frmGroups groupEditor;
        frmLevels levelEditor;
        groupEditor.cGroups = &groups;
        levelEditor.cLevels = &levels;
        const std::initializer_list<frmListEditor*> editors{&groupEditor, &levelEditor};
        for (frmListEditor* dlg : editors) {
            Show(*dlg);
            SelectRow(*dlg, 1);
            // ClippedCaptions must return an empty list, meaning every caption fits its control.
            QCOMPARE(ClippedCaptions(dlg), QStringList());
            // Each picture is named after the dialog's objectName.
            QVERIFY(dlg->grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/%1.png").arg(dlg->objectName())));
        }
        QCOMPARE(levelEditor.lvwColor->headerItem()->text(0), QStringLiteral("Level"));
        QCOMPARE(groupEditor.fraList->title(), QStringLiteral("&Groups"));
    }
};

QM_TEST_MAIN(TestListEditors)
#include "test_listeditors.moc"
