// The comma-separated import: a slice travels through the export and back, bad files change
// nothing, group and level names find this window's keys, and the reader takes the spellings
// other programs write.
#include "AppError.h"
#include "ExportMap.h"
#include "ImportMap.h"
#include "TestMain.h"
#include "UndoGroup.h"
#include "mapsave.h"
#include "test_csvexchange_kit.h"

#include <QSet>
#include <QTemporaryDir>

namespace {

// Keys of a canvas's nodes as a set, so copies can be checked for overlap. Nodes for which
// IsMarker is true are left out.
QSet<QString> NodeKeys(CanvasModel& c)
{
    QSet<QString> keys;
    for (CanvasNode* n : c.Nodes())
        if (!IsMarker(*n))
            keys.insert(n->Key());
    return keys;
}

} // namespace

// All exchange and map files live in one temporary directory owned by the test object.
class TestCsvImport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Exports the fixture slice of a saved map and returns the exchange file's path.
    QString ExportFixture(HeadlessWindow& source)
    {
        BuildExchangeSlice(source);
        source.document.setDatabase(Path("source.qmap"));
        // qFatal is used because a function that returns a value cannot use QVERIFY. The export
        // needs a saved map so that it asks no question.
        if (!DoSave(source))
            qFatal("fixture map not saved");
        const QString csv = Path("slice.csv");
        ExportMap(source, 0, csv);
        return csv;
    }

private slots:
    void initTestCase()
    {
        SetExchangeWords();
        QVERIFY(dir.isValid());
    }
    void init() { TestUi().clear(); }

    // Same nodes, texts, looks, tag lists and links under new keys; a second import gives a
    // second copy with keys of its own; the file stays as it was.
    void roundTripGivesTheSliceUnderNewKeys()
    {
        HeadlessWindow source;
        const QString csv = ExportFixture(source);
        // Kept to prove that importing reads the file and never writes it.
        const QByteArray before = ReadBytes(csv);

        HeadlessWindow target;
        CanvasModel& slice = *target.canvases[0];
        // The import goes into a fresh window's first slice, so every node on it comes from the
        // file.
        ImportMap(slice, csv);
        QCOMPARE(ReadBytes(csv), before);
        QVERIFY(target.document.Dirty);
        // ExchangeSummary compares nodes, texts, looks, tag lists and links without keys, so the
        // copy matches despite its new keys.
        const QStringList expected = ExchangeSummary(source, *source.canvases[0]);
        const QStringList once = ExchangeSummary(target, slice);
        QCOMPARE(once, expected);
        const QSet<QString> sourceKeys = NodeKeys(*source.canvases[0]);
        const QSet<QString> firstKeys = NodeKeys(slice);
        QVERIFY(!firstKeys.intersects(sourceKeys));
        // Imported links carry an empty key.
        for (CanvasLink* l : slice.links())
            QCOMPARE(l->Key(), QString());

        // A second import into the same slice adds a second copy beside the first.
        ImportMap(slice, csv);
        QSet<QString> secondKeys = NodeKeys(slice);
        // Removing the first copy's keys leaves only the second copy's. An equal count then means
        // every node of the second copy got a key not used before.
        secondKeys.subtract(firstKeys);
        QCOMPARE(secondKeys.size(), firstKeys.size());
        QVERIFY(!secondKeys.intersects(sourceKeys));
        for (const QString& k : firstKeys + secondKeys)
            QVERIFY(!k.isEmpty());
        // Both copies are one step each on the slice's undo stack.
        QCOMPARE(slice.undoStack()->count(), 2);
        // The progress bar ran to 100 and was set back.
        QVERIFY(target.progressValues.contains(100));
        // The progress value is set back to 0 and the status text is cleared once the import ends.
        QCOMPARE(target.progressValues.last(), 0);
        QCOMPARE(target.statusTexts.last(), QString());
    }

    // A node's group and level cells become this window's keys by exact name.
    void groupsAndLevelsByName_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("levelName");
        QTest::newRow("two groups and a level") << "Ideas,Tasks" << "Important" << "Ideas,Tasks" << "Important";
        // Only "Ideas" is known, so only its key is kept.
        QTest::newRow("an unknown group is dropped") << "Ideas,Nowhere" << "Normal" << "Ideas" << "Normal";
        QTest::newRow("no known group, no known level") << "Nowhere" << "Nowhere" << "" << "";
        // A name that differs only in letter case matches nothing.
        QTest::newRow("names compare exactly") << "ideas" << "important" << "" << "";
        QTest::newRow("empty cells") << "" << "" << "" << "";
    }
    void groupsAndLevelsByName()
    {
        QFETCH(QString, group);
        QFETCH(QString, level);
        QFETCH(QString, groups);
        QFETCH(QString, levelName);
        Cells node = NodeCells("K1", "grouped");
        // Cells are written as given, so a text cell carries its own quotes.
        node["Group"] = '"' + group + '"';
        node["Level"] = '"' + level + '"';
        // The old GROUP and LEVEL entries in the tag must be replaced by keys looked up from the
        // Group and Level cells. THEDATE must pass through unchanged.
        node["Tag"] = "\"|GROUP={OLD}|LEVEL={OLD}|THEDATE=DIAGRAM\"";
        const QString csv = Path("groups.csv");
        WriteBytes(csv, ExchangeText({node}));
        HeadlessWindow w;
        ImportMap(*w.canvases[0], csv);
        CanvasNode* n = w.canvases[0]->Nodes().at(0);
        // The expected key comes from this window's own lookup of the expected names, so the test
        // does not depend on the key values.
        QCOMPARE(GetTag(*n, "GROUP"), w.document.Groups().KeyForGroupName(groups));
        QCOMPARE(GetTag(*n, "LEVEL"), w.document.Levels().KeyForLevelName(levelName));
        QCOMPARE(GetTag(*n, "THEDATE"), QString("DIAGRAM"));
    }

    // A bad file is reported with its line and the problem, and nothing changes.
    void badFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("where");
        const Cells a = NodeCells("A", "a");
        const Cells b = NodeCells("B", "b");
        // Returns a copy with one cell replaced, leaving the shared records a and b intact.
        auto with = [](Cells c, const QString& column, const QString& value) {
            c[column] = value;
            return c;
        };
        QByteArray unclosed = ExchangeText({a});
        // Dropping the final CR LF and adding a field makes the only record one field longer than
        // the header. The added field's quote is never closed either.
        unclosed.chop(2);
        unclosed += ",\"open\r\n";
        QTest::newRow("unclosed quote") << ExchangeText({a, with(b, "Description", "\"never closed")}) << "line 3";
        QTest::newRow("text after a closing quote") << ExchangeText({with(a, "Description", "\"a\"b")}) << "line 2";
        QTest::newRow("more fields than the header") << unclosed << "line 2";
        QByteArray nul = ExchangeText({with(a, "Description", "\"a")});
        // Puts a NUL byte just before the closing quote. The explicit length 4 keeps the NUL from
        // being read as the end of the literal.
        nul.replace("\"a\"", QByteArray("\"a\0\"", 4));
        QTest::newRow("NUL") << nul << "line 2";
        QStringList noShape = ExchangeColumns();
        noShape.removeAll("Shape");
        // A missing column is reported by its quoted name, not by a line.
        QTest::newRow("a column the import reads is missing") << ExchangeText({a}, noShape) << "\"Shape\"";
        QStringList noKeyDest = ExchangeColumns();
        noKeyDest.removeAll("KeyDest");
        // Link columns are required even when the file holds only nodes.
        QTest::newRow("no link column in a file of nodes") << ExchangeText({a}, noKeyDest) << "\"KeyDest\"";
        QTest::newRow("empty number") << ExchangeText({a, with(b, "Left", "")}) << "line 3";
        QTest::newRow("not a number") << ExchangeText({with(a, "Top", "12cm")}) << "line 2";
        QTest::newRow("infinite") << ExchangeText({with(a, "Width", "inf")}) << "line 2";
        QTest::newRow("not a number at all") << ExchangeText({with(a, "Height", "nan")}) << "line 2";
        // 1e39 is a valid double but lies beyond the range of a single.
        QTest::newRow("beyond a single") << ExchangeText({with(a, "Height", "1e39")}) << "line 2";
        QTest::newRow("beyond 16 bits") << ExchangeText({with(a, "ShapeOrientation", "40000")}) << "line 2";
        QTest::newRow("beyond 32 bits") << ExchangeText({with(a, "Shape", "4294967296")}) << "line 2";
        QTest::newRow("colour beyond 32 bits") << ExchangeText({with(a, "FillColor", "-2147483649")}) << "line 2";
        QTest::newRow("not Yes/No") << ExchangeText({with(a, "Hidden", "maybe")}) << "line 2";
        QTest::newRow("empty Yes/No") << ExchangeText({with(a, "Marked", "")}) << "line 2";
        // A link may name only nodes given on earlier lines, so B appearing after the link is an
        // error.
        QTest::newRow("link before its nodes") << ExchangeText({a, LinkCells("A", "B", "ab"), b}) << "line 3";
        QTest::newRow("link naming no node") << ExchangeText({a, b, LinkCells("A", "C", "ac")}) << "line 4";
        // Only "Node" exactly is a node: the record is read as a link without ends.
        QTest::newRow("lower-case node is a link") << ExchangeText({a, with(b, "Type", "node")}) << "line 3";
        // As in the row above, anything other than "Node" makes a link record, here one without
        // ends.
        QTest::newRow("empty type is a link") << ExchangeText({a, with(b, "Type", "")}) << "line 3";
        // The message names both the line holding the repeated key and the line where the key
        // first appeared.
        QTest::newRow("a node key twice") << ExchangeText({a, b, with(NodeCells("a", "again"), "Type", "Node")})
                                          << "line 4: the node key \"a\" is given on line 2";
        QTest::newRow("empty file") << QByteArray() << "line 1";
    }
    void badFileChangesNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, where);
        const QString csv = Path("bad.csv");
        WriteBytes(csv, bytes);
        HeadlessWindow w;
        CanvasModel& slice = *w.canvases[0];
        AddExchangeNode(slice, "already here", 0, 0);
        // Clearing the history makes the empty undo stack checked later prove that the import left
        // no step.
        slice.ClearUndo();
        const QStringList before = ExchangeSummary(w, slice);
        try {
            ImportMap(slice, csv);
            QFAIL("no error");
        } catch (const AppError& e) {
            // The description names both the file and the place of the problem.
            QVERIFY2(e.Description.contains(csv) && e.Description.contains(where), qPrintable(e.Description));
            QVERIFY(e.Source.endsWith("ImportMap"));
        }
        QCOMPARE(ExchangeSummary(w, slice), before);
        QCOMPARE(slice.undoStack()->count(), 0);
        // The window was clean before the import and must still be clean after it fails.
        QVERIFY(!w.document.Dirty);
        QCOMPARE(ReadBytes(csv), bytes);
        QCOMPARE(w.statusTexts.last(), QString());
    }

    // Files other programs write read the same as the export's own spelling.
    void otherSpellingsReadAlike_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const Cells a = NodeCells("A", QString::fromUtf8("Café"));
        Cells b = NodeCells("B", "b");
        // Yes, no and -1 are other programs' spellings of the True, False and True values the
        // reference file uses below.
        b["Hidden"] = "Yes";
        b["Selectable"] = "no";
        b["Marked"] = "-1";
        const Cells ab = LinkCells("A", "B", "ab");
        const QByteArray plain = ExchangeText({a, b, ab});
        QTest::newRow("as the export writes") << plain;
        QStringList shuffled = ExchangeColumns();
        // The import finds cells by header name, not by position.
        std::reverse(shuffled.begin(), shuffled.end());
        QTest::newRow("shuffled columns") << ExchangeText({a, b, ab}, shuffled);
        QTest::newRow("header joined by a comma alone") << ExchangeText({a, b, ab}, ExchangeColumns(), ",");
        // Column names match regardless of letter case.
        QTest::newRow("names in other letter cases") << ExchangeText({a, b, ab}, ExchangeColumns()).replace("Description", "DESCRIPTION").replace("KeySource", "keysource");
        QByteArray lf = plain;
        QTest::newRow("LF line ends") << lf.replace("\r\n", "\n");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF") + plain;
        QByteArray cp1252 = plain;
        // Café is written with é as the single byte 0xE9. It must read back as the same text,
        // which the last check of the test confirms.
        QTest::newRow("Windows-1252") << cp1252.replace(QString::fromUtf8("Café").toUtf8(), QByteArray("Caf\xE9"));
        QStringList fewer = ExchangeColumns();
        for (const char* ignored : {"Event", "TextPos", "Alignment", "AutoSize", "Transparent", "Font", "Picture",
                                    "zOrder", "Slice", "Rigid"})
            fewer.removeAll(ignored);
        QTest::newRow("without the columns the import ignores") << ExchangeText({a, b, ab}, fewer);
    }
    void otherSpellingsReadAlike()
    {
        QFETCH(QByteArray, bytes);
        // The reference file holds the same records spelt as the export writes them, True and
        // False included. It is imported into a window of its own for comparison.
        const Cells a = NodeCells("A", QString::fromUtf8("Café"));
        Cells b = NodeCells("B", "b");
        b["Hidden"] = "True";
        b["Selectable"] = "False";
        b["Marked"] = "True";
        const QString reference = Path("reference.csv");
        WriteBytes(reference, ExchangeText({a, b, LinkCells("A", "B", "ab")}));
        HeadlessWindow expected;
        ImportMap(*expected.canvases[0], reference);

        const QString csv = Path("spelling.csv");
        WriteBytes(csv, bytes);
        HeadlessWindow w;
        ImportMap(*w.canvases[0], csv);
        QCOMPARE(ExchangeSummary(w, *w.canvases[0]), ExchangeSummary(expected, *expected.canvases[0]));
        QCOMPARE(w.canvases[0]->Nodes().at(0)->Description(), QString::fromUtf8("Café"));
    }

    // A failed import takes back its own changes and nothing else: the user's step before it stays
    // on the canvas and in the history, and nothing of the import is left to redo.
    void failedImportTakesBackOnlyItsOwnChanges_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("replace");
        // A place no canvas takes: the file reads, the node cannot be made.
        Cells far = NodeCells("B", "far");
        // 1e12 is a valid single, so the file reads, but no canvas can place a node there.
        far["Left"] = "1e12";
        // Fails at the first record, before the import has changed anything.
        QTest::newRow("before its first change") << ExchangeText({far}) << false;
        QTest::newRow("after a node") << ExchangeText({NodeCells("A", "new"), far}) << false;
        // Replace clears the slice first, so the failure has to undo the clearing too.
        QTest::newRow("after clearing the slice") << ExchangeText({far}) << true;
    }
    void failedImportTakesBackOnlyItsOwnChanges()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, replace);
        const QString csv = Path("fails.csv");
        WriteBytes(csv, bytes);
        HeadlessWindow w;
        CanvasModel& slice = *w.canvases[0];
        AddExchangeNode(slice, "loaded", 0, 0);
        // Clearing the history keeps the node named "loaded" out of the undo stack, so only the
        // user's step sits on it.
        slice.ClearUndo();
        {
            // The guard groups everything done in its scope into one undo step, closed at the
            // brace.
            UndoGroup step(slice, 1, QStringLiteral("Add Node"));
            AddExchangeNode(slice, "the user's", 2000, 0);
        }
        QVERIFY_THROWS_EXCEPTION(AppError, ImportMap(slice, csv, replace));
        // The loaded node survives even in the replacing row, so the clearing was taken back.
        QCOMPARE(NodeTexts(slice), (QStringList{"loaded", "the user's"}));
        QCOMPARE(slice.undoStack()->count(), 1);
        // The index sits at the end of the one step, which means nothing of the import is left to
        // redo.
        QCOMPARE(slice.undoStack()->index(), 1);
        QVERIFY(!w.document.Dirty);
        // Undo and redo still reach the user's step unchanged.
        slice.Undo();
        QCOMPARE(NodeTexts(slice), QStringList{"loaded"});
        slice.Redo();
        QCOMPARE(NodeTexts(slice), (QStringList{"loaded", "the user's"}));
    }

    // Clearing the slice first is part of the same undo step; the file is checked before.
    void replacingIsOneUndoStep()
    {
        const QString csv = Path("replace.csv");
        WriteBytes(csv, ExchangeText({NodeCells("A", "new")}));
        HeadlessWindow w;
        CanvasModel& slice = *w.canvases[0];
        AddExchangeNode(slice, "old", 0, 0);
        slice.ClearUndo();
        // Reading the file first checks it completely before the slice is touched. The parsed file
        // is then handed to ImportMap.
        const ExchangeFile file = ReadExchangeFile(csv);
        ImportMap(slice, file, true);
        QCOMPARE(NodeTexts(slice), QStringList{"new"});
        // Clearing the old node and adding the new one form a single step.
        QCOMPARE(slice.undoStack()->count(), 1);
        // One undo removes the new node and brings back the old one.
        slice.Undo();
        QCOMPARE(NodeTexts(slice), QStringList{"old"});
    }
};

QM_TEST_MAIN(TestCsvImport)
#include "test_csvimport.moc"
