// The comma-separated export: the header, which records go out and how they are spelt, the save
// the export asks for first, and a reader that is not ours (Python's csv module).
#include "AppError.h"
#include "CsvTable.h"
#include "ExportMap.h"
#include "TestMain.h"
#include "mapsave.h"
#include "test_csvexchange_kit.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Collects one named column's text from every record in file order, so a whole column can be
// compared with an expected list at once. An empty table gives an empty list.
QStringList Column(const CsvTable& t, const QString& name)
{
    QStringList out;
    for (const CsvRecord& r : t.records())
        out << r.text(name);
    return out;
}

} // namespace

// Every test writes into one temporary directory that lives as long as the test object. Rows reuse
// the same file names, so tests remove or overwrite what an earlier row left behind.
class TestCsvExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Only builds a path inside the temporary directory; no file is created.
    QString Path(const QString& name) const { return dir.filePath(name); }

    // A saved map whose first slice is the exchange fixture, whose second holds one node and
    // whose third is empty.
    void SavedFixture(HeadlessWindow& w, const QString& map)
    {
        BuildExchangeSlice(w);
        w.AddCanvas();
        w.tabs.setTabCount(3);
        // Naming a file is what lets DoSave write without asking where.
        w.document.setDatabase(map);
        QVERIFY(DoSave(w));
        // A clean flag after the save is what later lets the export go ahead without asking to
        // save, as the "saved and unchanged" row of saveFirst expects.
        QVERIFY(!w.document.Dirty);
    }

private slots:
    void initTestCase()
    {
        SetExchangeWords();
        // Checked once before any test calls Path, because every file the tests touch lives there.
        QVERIFY(dir.isValid());
    }
    // Resets the shared test UI before each test, so prompts recorded by one test cannot satisfy
    // another test's checks.
    void init() { TestUi().clear(); }

    void headerIsTheColumnsOfBothTables()
    {
        HeadlessWindow w;
        SavedFixture(w, Path("header.qmap"));
        const QString csv = Path("header.csv");
        // Slice index 2 is the fixture's empty third slice, so the file holds nothing but the
        // header line.
        ExportMap(w, 2, csv);
        // The names are joined by a comma and a space, and the line is ended by CR LF with no
        // trailing separator.
        QCOMPARE(ReadBytes(csv), ExchangeColumns().join(", ").toUtf8() + "\r\n");
        // Each record must also have 47 cells; pythonReadsIt checks the same count from outside.
        QCOMPARE(ExchangeColumns().size(), 47);
    }

    // Which records go out, in which order, and which columns each fills.
    void recordsOfTheSlice_data()
    {
        QTest::addColumn<int>("slice");
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("descriptions");
        QTest::addColumn<QStringList>("texts");
        // These are the Description cells of slice 0's six records, in order. The first exercises
        // quote, comma and CR LF escaping, the second a leading "=", and the third non-ASCII text.
        // The fourth node and both links have empty descriptions.
        const QStringList fixtureTexts = {"Tom's \"plan\", part 1\r\nsecond line", "=SUM(A1:A2)",
                                          QString::fromUtf8("Über 計画 \xF0\x9F\x98\x80"), "", "", ""};
        // Four Node records come before the two Link records. Only the first link has a Text
        // value, and no node has one.
        QTest::newRow("nodes first, then links; each fills its own text column")
            << 0 << QByteArray() << QStringList{"Node", "Node", "Node", "Node", "Link", "Link"} << fixtureTexts
            << QStringList{"", "", "", "", "from \"a\", to b", ""};
        QTest::newRow("only the slice's own records") << 1 << QByteArray() << QStringList{"Node"}
                                                      << QStringList{"elsewhere"} << QStringList{""};
        // Zero records, yet the test still checks that the header carries every column.
        QTest::newRow("an empty slice gives the header alone") << 2 << QByteArray() << QStringList() << QStringList()
                                                               << QStringList();
        // The stale record must vanish: the expectation is the same as for the plain slice-1 row.
        QTest::newRow("an existing file is replaced, never appended to")
            << 1 << QByteArray("Type, Key\r\n\"Node\",\"old\"\r\n") << QStringList{"Node"} << QStringList{"elsewhere"}
            << QStringList{""};
    }
    void recordsOfTheSlice()
    {
        QFETCH(int, slice);
        QFETCH(QByteArray, existing);
        QFETCH(QStringList, types);
        QFETCH(QStringList, descriptions);
        QFETCH(QStringList, texts);
        HeadlessWindow w;
        const QString map = Path("records.qmap");
        SavedFixture(w, map);
        const QByteArray mapBytes = ReadBytes(map);
        const QString csv = Path("records.csv");
        // Removes the previous row's output so each row starts without the file unless it supplies
        // one.
        QFile::remove(csv);
        if (!existing.isEmpty())
            WriteBytes(csv, existing);
        // Exports the canvas object directly rather than a window and index. The Slice column
        // checked below must still carry this index.
        ExportMap(*w.canvases[slice], csv);
        // The map was saved and is unchanged, so no question may be asked.
        QVERIFY(TestUi().prompts.isEmpty());
        // The map is read, never written.
        QCOMPARE(ReadBytes(map), mapBytes);
        // Reads the output back through CsvTable, so these checks compare cell values rather than
        // spelling.
        const CsvTable t = CsvTable::ReadFile(csv);
        QCOMPARE(t.columns(), ExchangeColumns());
        QCOMPARE(Column(t, "Type"), types);
        QCOMPARE(Column(t, "Description"), descriptions);
        QCOMPARE(Column(t, "Text"), texts);
        for (const CsvRecord& r : t.records()) {
            QCOMPARE(r.integer("Slice"), slice);
            const bool node = r.text("Type") == "Node";
            // Link records hold their Zorder in the one zOrder column; node-only and link-only
            // columns stay empty in the other kind's records.
            QVERIFY(!r.text("zOrder").isEmpty());
            // Top and Shape are node-only columns, so they are empty in links. KeySource and Rigid
            // are link-only, so they are empty in nodes.
            QCOMPARE(r.text("Top").isEmpty(), !node);
            QCOMPARE(r.text("Shape").isEmpty(), !node);
            QCOMPARE(r.text("KeySource").isEmpty(), node);
            QCOMPARE(r.text("Rigid").isEmpty(), node);
        }
    }

    // Values spelt by their column's type: singles in their shortest form, a system colour as a
    // signed 32-bit value, Yes/No as True/False, texts quoted with their line breaks, keys as text.
    void spelling()
    {
        HeadlessWindow w;
        SavedFixture(w, Path("spelling.qmap"));
        const QString csv = Path("spelling.csv");
        ExportMap(w, 0, csv);
        const QByteArray bytes = ReadBytes(csv);
        // The first record's description holds CR LF, so the record spans lines[1] and lines[2].
        // Splitting on LF keeps the CR at the end of lines[1], and rejoining with '\n' restores
        // the record whole.
        const QList<QByteArray> lines = bytes.split('\n');
        // The file must not begin with the UTF-8 byte order mark.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        const QByteArray first = lines[1] + '\n' + lines[2];
        // Keys are generated when the fixture is built, so the expected record prefix takes the
        // key from the model.
        const QString key = w.canvases[0]->Nodes().at(0)->Key();
        // The type and the key are quoted; the numbers that follow are written bare.
        QVERIFY2(first.startsWith("\"Node\",\"" + key.toUtf8() + "\",200,100,630.25,1215.5,3,2,2,2.5,45,30,"),
                 first.constData());
        // An embedded double quote is doubled, so "plan" becomes ""plan"".
        QVERIFY2(first.contains(",\"Tom's \"\"plan\"\", part 1\r\nsecond line\",\"{"), first.constData());
        // The tag text follows the same quoting rules, with doubled quotes and a kept line break.
        // The two Yes/No cells before it are written False and True.
        QVERIFY2(bytes.contains("}\",3368601,-2147483643,255,False,True,\"\",\"|THEDATE=15 January 2026|NOTE=a, \"\"b\"\"\r\nc|"),
                 bytes.constData());
        // A text starting with "=" is written exactly as it is, with nothing added to stop a
        // spreadsheet from taking it as a formula.
        QVERIFY(bytes.contains(",\"=SUM(A1:A2)\","));
        QVERIFY(bytes.contains(QString::fromUtf8(",\"Über 計画 \xF0\x9F\x98\x80\",").toUtf8()));
        // Group and level are written as names, not keys. The comma between the two group names is
        // kept inside one quoted cell.
        QVERIFY(bytes.contains(",\"Ideas,Tasks\",\"Important\","));
        // A link record ends with its Text, a signed number and two Yes/No cells, followed by CR
        // LF.
        QVERIFY2(bytes.contains(",\"from \"\"a\"\", to b\",-2147483630,False,True\r\n"), bytes.constData());
    }

    // The map must be saved and unchanged first: the question, and what each answer and each
    // outcome of the save leads to.
    void saveFirst_data()
    {
        // When true, untitled clears the map's file name after the fixture is saved.
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<bool>("changed");
        // When true, secondTexts presses the DISPLAY format button before the export.
        QTest::addColumn<bool>("secondTexts");
        // An answer of 0 queues no message box answer.
        QTest::addColumn<int>("answer");
        // An empty saveAs string stands for a cancelled file choice.
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        // Nothing to save, so no question is asked and the file is written.
        QTest::newRow("saved and unchanged") << false << false << false << 0 << "" << false << true;
        // After No, nothing is written and the map file keeps its bytes, which is checked near the
        // end.
        QTest::newRow("changed, No") << false << true << false << int(MsgBoxResult::No) << "" << true << false;
        QTest::newRow("changed, Yes") << false << true << false << int(MsgBoxResult::Yes) << "" << true << true;
        // With the second texts shown the file is saved and exported all the same.
        QTest::newRow("changed, Yes, second texts shown")
            << false << true << true << int(MsgBoxResult::Yes) << "" << true << true;
        // Even after Yes, cancelling the file choice for an untitled map leaves no exchange file.
        QTest::newRow("untitled, Yes, file choice cancelled")
            << true << true << false << int(MsgBoxResult::Yes) << "" << true << false;
        // Choosing named.qmap lets the save succeed, so the export proceeds.
        QTest::newRow("untitled, Yes, saved") << true << true << false << int(MsgBoxResult::Yes) << "named.qmap" << true
                                              << true;
    }
    void saveFirst()
    {
        QFETCH(bool, untitled);
        QFETCH(bool, changed);
        QFETCH(bool, secondTexts);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        HeadlessWindow w;
        const QString map = Path("savefirst.qmap");
        // Clears files left by earlier rows, so the existence checks below see only this row's
        // work.
        QFile::remove(map);
        QFile::remove(Path("named.qmap"));
        SavedFixture(w, map);
        if (untitled)
            w.document.setDatabase(QString());
        if (changed) {
            // A recognisable text, so the output can show whether the edit was saved before it
            // went out.
            w.canvases[0]->Nodes().at(1)->setDescription("changed since the save");
            w.document.Dirty = true;
        }
        if (secondTexts)
            w.ClickFormatButton("DISPLAY");
        if (answer)
            TestUi().msgBoxAnswers.enqueue(answer);
        // A file answer is queued in every row, as an empty string when the choice is cancelled.
        TestUi().fileAnswers.enqueue(saveAs.isEmpty() ? QString() : Path(saveAs));
        // Kept so the No row can prove the map was left untouched.
        const QByteArray mapBefore = ReadBytes(map);
        const QString csv = Path("savefirst.csv");
        QFile::remove(csv);
        ExportMap(w, 0, csv);

        // Counts only message boxes; a file choice also records a prompt.
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf("MsgBox");
        QCOMPARE(boxes.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(boxes[0].text, QString("This operation requirers the Map to be saved.\r\rSave changes and continue?"));
            QCOMPARE(boxes[0].style, MsgBoxStyle::YesNo + MsgBoxStyle::Question);
            QCOMPARE(boxes[0].title, QString("Quillmere"));
        }
        QCOMPARE(QFile::exists(csv), written);
        if (written) {
            // What goes out is what the map file now holds.
            const QByteArray out = ReadBytes(csv);
            // The edited description may appear only when the map was changed and then saved.
            QCOMPARE(out.contains("changed since the save"), changed);
        } else if (answer == MsgBoxResult::No) {
            QCOMPARE(ReadBytes(map), mapBefore);
        }
        // No stray file beside the exchange file.
        QCOMPARE(QDir(dir.path()).entryList({"savefirst.csv*"}, QDir::Files), written ? QStringList{"savefirst.csv"} : QStringList());
    }

    // A save that fails ends the export unwritten, and the error names the export.
    void failingSaveWritesNothing()
    {
        HeadlessWindow w;
        SavedFixture(w, Path("fails.qmap"));
        // The folder "gone" does not exist in the temporary directory, so the save that Yes asks
        // for cannot succeed.
        w.document.setDatabase(Path("gone/fails.qmap"));
        // Marking the map as changed forces the question, and the queued Yes then starts the
        // failing save.
        w.document.Dirty = true;
        TestUi().msgBoxAnswers.enqueue(MsgBoxResult::Yes);
        const QString csv = Path("fails.csv");
        try {
            ExportMap(w, 0, csv);
            // Reached only if ExportMap returns without throwing.
            QFAIL("no error");
        } catch (const AppError& e) {
            // The error's Source holds DoSave's name and then ExportMap's, joined by CR LF.
            QVERIFY2(e.Source.endsWith("DoSave\r\nExportMap"), qPrintable(e.Source));
        }
        QVERIFY(!QFile::exists(csv));
    }

    // Python's csv module reads 47 cells a record, and our texts.
    void pythonReadsIt()
    {
        HeadlessWindow w;
        SavedFixture(w, Path("python.qmap"));
        const QString csv = Path("python.csv");
        ExportMap(w, 0, csv);
        QProcess python;
        // skipinitialspace is needed because the header separates names by a comma and a space;
        // without it, every name after the first would carry a leading blank. Positions 16 and 43
        // are the Description and Text columns, as the header row's values confirm below.
        python.start("python3", {"-c", "import csv, json, sys\n"
                                       "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                       "    rows = list(csv.reader(f, skipinitialspace=True))\n"
                                       "print(json.dumps([[len(r), r[16], r[43]] for r in rows]))\n",
                                 csv});
        // Allows up to 60 seconds for the Python interpreter.
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // One header row plus the six records of slice 0.
        QCOMPARE(rows.size(), 7);
        QStringList descriptions, texts;
        for (const QJsonValue& row : rows) {
            QCOMPARE(row[0].toInt(), 47);
            descriptions << row[1].toString();
            texts << row[2].toString();
        }
        // Python keeps CR LF inside the first description, so the quoted line break reaches
        // another reader whole.
        QCOMPARE(descriptions, QStringList({"Description", "Tom's \"plan\", part 1\r\nsecond line", "=SUM(A1:A2)",
                                            QString::fromUtf8("Über 計画 \xF0\x9F\x98\x80"), "", "", ""}));
        QCOMPARE(texts, QStringList({"Text", "", "", "", "", "from \"a\", to b", ""}));
    }
};

QM_TEST_MAIN(TestCsvExport)
#include "test_csvexport.moc"
