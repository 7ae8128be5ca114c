/*
 * Tests CsvWriter and CsvTable against each other and against other programs. Data-driven slots
 * pin how the writer spells each value type and which records, headers and values it refuses.
 * Other slots pin which byte layouts from other producers the reader accepts, and how its error
 * messages name the file, line and problem. The typed accessors of CsvRecord are checked by
 * writing a cell, parsing it back and reading it. The remaining slots cover a round trip through a
 * saved file, Python's csv module reading the writer's output, and refusal of paths that are not
 * regular files of sane size. Every slot that touches the disk works inside the shared temporary
 * directory `dir`.
 */
#include "AppError.h"
#include "CsvTable.h"
#include "CsvWriter.h"
#include "FailureHelpers.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <limits>
#include <sys/stat.h>

using Rows = QList<QStringList>;

namespace {

// Flattens each record to its field list so QCOMPARE can check a whole table against a Rows
// literal in one step.
Rows Records(const CsvTable& t)
{
    Rows rows;
    for (const CsvRecord& r : t.records())
        rows.append(r.fields());
    return rows;
}

// A single text that combines a comma, doubled quotes, a CR LF break, formula-like text and
// characters beyond ASCII, reused by the round-trip and Python slots.
const QString Texts = QString::fromUtf8("comma, \"quote\"\r\nnext line, =SUM(A1) caf\xc3\xa9 \xf0\x9f\x98\x80");

}

class TestCsv : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Each row pairs a value with the exact bytes expected in the middle cell. Text is always
    // quoted, even when it is empty or all digits. Numbers and booleans are bare, and an invalid
    // QVariant gives an empty cell.
    void writerSpellsByType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("cell");
        QTest::newRow("text") << QVariant(QStringLiteral("Node")) << QByteArray("\"Node\"");
        QTest::newRow("empty text") << QVariant(QString()) << QByteArray("\"\"");
        QTest::newRow("digits stay text") << QVariant(QStringLiteral("12")) << QByteArray("\"12\"");
        // Quotes inside the text are doubled and the CR LF stays inside the quotes, so the cell
        // spans two physical lines.
        QTest::newRow("comma, quotes, CR LF")
            << QVariant(QStringLiteral("a,\"b\"\r\nc")) << QByteArray("\"a,\"\"b\"\"\r\nc\"");
        QTest::newRow("formula-like text as it is") << QVariant(QStringLiteral("=1+2")) << QByteArray("\"=1+2\"");
        QTest::newRow("beyond ASCII in UTF-8")
            << QVariant(QString::fromUtf8("\xc3\xa9\xf0\x9f\x98\x80")) << QByteArray("\"\xc3\xa9\xf0\x9f\x98\x80\"");
        QTest::newRow("long") << QVariant(qint32(-2147483643)) << QByteArray("-2147483643");
        QTest::newRow("64-bit") << QVariant(qint64(1) << 40) << QByteArray("1099511627776");
        QTest::newRow("single 0.1") << QVariant(0.1f) << QByteArray("0.1");
        QTest::newRow("single twips") << QVariant(1440.5f) << QByteArray("1440.5");
        // Floats are expected in their shortest form that reads back, so 1e20f gives "1e+20" and
        // the smallest denormal gives "1e-45", not a padded fixed-point spelling.
        QTest::newRow("single large") << QVariant(1e20f) << QByteArray("1e+20");
        QTest::newRow("single tiny") << QVariant(std::numeric_limits<float>::denorm_min()) << QByteArray("1e-45");
        QTest::newRow("double 0.1") << QVariant(0.1) << QByteArray("0.1");
        // A double gets as many digits as it needs to read back exactly, which is 16 digits for
        // one third.
        QTest::newRow("double third") << QVariant(1.0 / 3) << QByteArray("0.3333333333333333");
        QTest::newRow("double whole") << QVariant(-15.0) << QByteArray("-15");
        QTest::newRow("true") << QVariant(true) << QByteArray("True");
        QTest::newRow("false") << QVariant(false) << QByteArray("False");
        QTest::newRow("nothing") << QVariant() << QByteArray();
    }

    void writerSpellsByType()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, cell);
        // German locale: numbers must still use a point.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        CsvWriter w({"Type", "Value", "After"});
        // The keys "value" and "TYPE" differ in case from the header, so names must match
        // case-insensitively. "After" is never given, which leaves the trailing empty cell before
        // CR LF.
        w.addRecord({{"value", value}, {"TYPE", QStringLiteral("x")}});
        // Restored before QCOMPARE, because a failing QCOMPARE returns at once and would leave the
        // German default in place for later slots.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The header is expected with a space after each comma, while data cells are joined by
        // bare commas.
        QCOMPARE(w.bytes(), "Type, Value, After\r\n\"x\"," + cell + ",\r\n");
    }

    void writerRefuses_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<long>("error");
        const QStringList ab{"A", "B"};
        QTest::newRow("no such column") << ab << "C" << QVariant(1) << ErrNo::ItemNotFound;
        // "a" names the same column as "A", which the record already set to "first", so setting a
        // column twice is detected case-insensitively.
        QTest::newRow("column twice") << ab << "a" << QVariant(1) << ErrNo::InvalidProcedureCall;
        QTest::newRow("not finite") << ab << "B" << QVariant(qInf()) << ErrNo::InvalidProcedureCall;
        QTest::newRow("NaN single") << ab << "B" << QVariant(std::numeric_limits<float>::quiet_NaN()) << ErrNo::InvalidProcedureCall;
        QTest::newRow("NUL in text") << ab << "B" << QVariant(QStringLiteral("a") + QChar(0)) << ErrNo::InvalidProcedureCall;
        QTest::newRow("bytes") << ab << "B" << QVariant(QByteArray("x")) << ErrNo::TypeMismatch;
        // In these header rows the constructor itself must throw, before addRecord runs. Name and
        // value are unused.
        QTest::newRow("header name twice") << QStringList{"Key", "KEY"} << "" << QVariant() << ErrNo::InvalidProcedureCall;
        QTest::newRow("empty header name") << QStringList{"Key", ""} << "" << QVariant() << ErrNo::InvalidProcedureCall;
        QTest::newRow("no columns") << QStringList{} << "" << QVariant() << ErrNo::InvalidProcedureCall;
    }

    void writerRefuses()
    {
        QFETCH(QStringList, columns);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(long, error);
        const AppError e = ErrorOf([&] {
            CsvWriter w(columns);
            // Every record first sets A to valid text, so the second pair is the only one under
            // test.
            w.addRecord({{"A", QStringLiteral("first")}, {name, value}});
        });
        QCOMPARE(e.Number, error);
    }

    // After a refused record, the writer's bytes must equal those held before the call. A valid
    // A=2 must not be written ahead of the NaN that fails in B.
    void failedRecordLeavesTheBytes()
    {
        CsvWriter w({"A", "B"});
        w.addRecord({{"A", 1}});
        const QByteArray before = w.bytes();
        QVERIFY(ErrorOf([&] { w.addRecord({{"A", 2}, {"B", qQNaN()}}); }).Number != 0);
        QCOMPARE(w.bytes(), before);
    }

    void headerNamesThatNeedQuotesReadBack()
    {
        const QStringList names{"Type", " padded ", "a,b", "say \"x\""};
        CsvWriter w(names);
        // Only names that need it are quoted: one with outer spaces, one with a comma and one with
        // quotes. "Type" stays bare.
        QCOMPARE(w.bytes(), QByteArray("Type, \" padded \", \"a,b\", \"say \"\"x\"\"\"\r\n"));
        QCOMPARE(CsvTable::Parse(w.bytes()).columns(), names);
        // A first name that starts like a byte order mark keeps that character.
        const QStringList marked{QChar(0xFEFF) + QStringLiteral("Key"), QStringLiteral("A")};
        // A leading U+FEFF in the first name must survive a write and parse rather than be dropped
        // as a byte order mark.
        QCOMPARE(CsvTable::Parse(CsvWriter(marked).bytes()).columns(), marked);
    }

    void readerTakesWhatOthersWrite_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<Rows>("rows");
        const QStringList ab{"A", "B"};
        // Cases from other producers: header spacing, LF or lone CR line ends, a leading byte
        // order mark, and bytes that are not UTF-8.
        QTest::newRow("ours") << QByteArray("A, B\r\n\"x\",1\r\n\"\",\r\n") << ab << Rows{{"x", "1"}, {"", ""}};
        QTest::newRow("header without spaces, LF") << QByteArray("A,B\n1,2\n3,4") << ab << Rows{{"1", "2"}, {"3", "4"}};
        QTest::newRow("CR alone") << QByteArray("A,B\r1,2\r") << ab << Rows{{"1", "2"}};
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf" "A,B\r\n\"\xc3\xa9\",2\r\n") << ab
                                         << Rows{{QString::fromUtf8("\xc3\xa9"), "2"}};
        QTest::newRow("Windows-1252") << QByteArray("A,B\r\ncaf\xe9,\x80\x93\x9d\r\n") << ab
                                      << Rows{{QString::fromUtf8("caf\xc3\xa9"), QString::fromUtf8("\xe2\x82\xac\xe2\x80\x9c\xc2\x9d")}};
        // Valid UTF-8 sequences are kept as they are, while the other bytes are read one at a time
        // as in the Windows-1252 row.
        QTest::newRow("UTF-8 and stray bytes mixed")
            << QByteArray("A,B\r\n\xc3\xa9\xe9,\xed\xa0\x80\xf0\x9f\x98\x80\r\n") << ab
            << Rows{{QString::fromUtf8("\xc3\xa9\xc3\xa9"), QString::fromUtf8("\xc3\xad\xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80")}};
        QTest::newRow("line breaks inside quotes kept")
            << QByteArray("A,B\r\n\"1\r\n2\n3\r4\",\"a\"\"b\"\r\n") << ab << Rows{{"1\r\n2\n3\r4", "a\"b"}};
        // Spaces outside the quotes of a quoted field are dropped.
        QTest::newRow("spaces around quoted fields") << QByteArray("A, B\r\n \"x\" , \"y\"\r\n") << ab << Rows{{"x", "y"}};
        // In a data field without quotes, spaces belong to the value. The header's ", B" still
        // yields "B", so spaces are dropped around bare header names.
        QTest::newRow("spaces in bare fields stay") << QByteArray("A, B\r\n x ,y \r\n") << ab << Rows{{" x ", "y "}};
        // Blank lines after the last record are ignored. A blank line between records is an error,
        // as the error cases show.
        QTest::newRow("blank lines at the end") << QByteArray("A,B\r\n1,2\r\n\r\n\n\r\n") << ab << Rows{{"1", "2"}};
        QTest::newRow("header only") << QByteArray("A, B\r\n") << ab << Rows{};
        QTest::newRow("quoted header") << QByteArray("\"A\", \" B\"\r\n1,2\r\n") << QStringList{"A", " B"} << Rows{{"1", "2"}};
        // With one column, a blank line in the middle is a record holding one empty field.
        QTest::newRow("one column, blank record") << QByteArray("A\r\n\r\nx\r\n") << QStringList{"A"} << Rows{{""}, {"x"}};
    }

    void readerTakesWhatOthersWrite()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, columns);
        QFETCH(Rows, rows);
        const CsvTable t = CsvTable::Parse(bytes);
        QCOMPARE(t.columns(), columns);
        QCOMPARE(Records(t), rows);
    }

    void readerNamesLineAndProblem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty file") << QByteArray("") << "in.csv, line 1: the file is empty";
        QTest::newRow("only line breaks") << QByteArray("\r\n\r\n") << "in.csv, line 1: the file is empty";
        QTest::newRow("unclosed quote names where it opened")
            << QByteArray("A,B\r\n1,2\r\n\"x\r\n3,4\r\n") << "in.csv, line 3: a quoted field is not closed";
        QTest::newRow("text after a closing quote")
            << QByteArray("A,B\r\n\"a\r\nb\"c,2\r\n") << "in.csv, line 3: text after a closing quote";
        QTest::newRow("quote inside a bare field")
            << QByteArray("A,B\r\n1,2\r\nab\"c,2\r\n") << "in.csv, line 3: a quote inside a field";
        QTest::newRow("too few fields")
            << QByteArray("A,B\r\n1,2\r\n3\r\n") << "in.csv, line 3: the record has 1 fields where the header names 2";
        QTest::newRow("too many fields")
            << QByteArray("A,B\r\n\"x\r\ny\",2,3\r\n") << "in.csv, line 2: the record has 3 fields";
        // The blank line counts as a one-field record here because more records follow it.
        QTest::newRow("blank line between records")
            << QByteArray("A,B\r\n1,2\r\n\r\n3,4\r\n") << "in.csv, line 3: the record has 1 fields";
        // The length is passed because a char-pointer QByteArray stops at the first NUL. The parts
        // are 5 + 5 + 2 + 1 + 2 = 15 bytes.
        QTest::newRow("NUL bare") << QByteArray("A,B\r\n1,2\r\n3,\0\r\n", 15) << "in.csv, line 3: the file holds a NUL";
        QTest::newRow("NUL quoted") << QByteArray("A,B\r\n\"\r\n\0\",2\r\n", 14) << "in.csv, line 3: the file holds a NUL";
        QTest::newRow("header name empty") << QByteArray("A,,B\r\n") << "in.csv, line 1: column 2 has no name";
        // Duplicate names are found case-insensitively, and the message quotes the second
        // spelling.
        QTest::newRow("header name twice") << QByteArray("Key, key\r\n") << "in.csv, line 1: the column \"key\" is named twice";
    }

    void readerNamesLineAndProblem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const AppError e = ErrorOf([&] { CsvTable::Parse(bytes, QStringLiteral("in.csv")); });
        QCOMPARE(e.Number, ErrNo::ExternalFormat);
        // Only the start of the message is pinned, so its wording may go on past the part checked.
        QVERIFY2(e.Description.startsWith(message), qPrintable(e.Description));
    }

    // An invalid expected value marks a cell the accessor must refuse with TypeMismatch.
    void typedFields_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QVariant>("value"); // invalid: an error naming line 2 and the column
        QTest::newRow("number") << "number" << "1.5" << QVariant(1.5);
        QTest::newRow("number spaced") << "number" << " -3 " << QVariant(-3.0);
        QTest::newRow("number exponent") << "number" << "1e+20" << QVariant(1e20);
        QTest::newRow("number empty") << "number" << "" << QVariant();
        QTest::newRow("number text") << "number" << "12abc" << QVariant();
        // A decimal comma is refused whatever the locale.
        QTest::newRow("number comma") << "number" << "1,5" << QVariant();
        QTest::newRow("number inf") << "number" << "inf" << QVariant();
        QTest::newRow("number nan") << "number" << "nan" << QVariant();
        QTest::newRow("number too large") << "number" << "1e400" << QVariant();
        QTest::newRow("single") << "single" << "0.1" << QVariant(0.1f);
        QTest::newRow("single largest") << "single" << "3.4028235e+38" << QVariant(std::numeric_limits<float>::max());
        QTest::newRow("single too large") << "single" << "1e39" << QVariant();
        QTest::newRow("integer") << "integer" << "-2147483643" << QVariant(qint64(-2147483643));
        // A whole value written with a fraction part is accepted as an integer. 12.5 is refused.
        QTest::newRow("integer as 12.0") << "integer" << "12.0" << QVariant(qint64(12));
        QTest::newRow("integer fraction") << "integer" << "12.5" << QVariant();
        // 2147483648 is one past the largest 32-bit value, so integers are held to the 32-bit
        // range even though qint64 is returned.
        QTest::newRow("integer too large") << "integer" << "2147483648" << QVariant();
        QTest::newRow("integer too large as float") << "integer" << "3e9" << QVariant();
        QTest::newRow("integer empty") << "integer" << "" << QVariant();
        // Booleans accept any letter case and outer spaces, and both 1 and -1 read as true.
        for (const char* yes : {"True", "yes", "YES", "1", "-1", " tRuE "})
            QTest::newRow(qPrintable(QStringLiteral("boolean %1").arg(yes))) << "boolean" << yes << QVariant(true);
        for (const char* no : {"False", "no", "No", "0"})
            QTest::newRow(qPrintable(QStringLiteral("boolean %1").arg(no))) << "boolean" << no << QVariant(false);
        QTest::newRow("boolean other") << "boolean" << "2" << QVariant();
        QTest::newRow("boolean empty") << "boolean" << "" << QVariant();
    }

    void typedFields()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cell);
        QFETCH(QVariant, value);
        // The cell goes through the writer and parser, so the test sees it as the reader sees any
        // cell of a saved file.
        CsvWriter w({"Key", "Cell"});
        w.addRecord({{"Key", "k"}, {"Cell", cell}});
        const CsvTable t = CsvTable::Parse(w.bytes(), "in.csv");
        const CsvRecord& r = t.records().front();
        QVariant got;
        const AppError e = ErrorOf([&] {
            // Each kind uses a different spelling of the column name, so every accessor is also
            // checked for case-insensitive lookup.
            if (kind == u"number")
                got = r.number("cell");
            else if (kind == u"single")
                got = r.single("CELL");
            else if (kind == u"integer")
                got = r.integer("Cell");
            else
                got = r.boolean("cell");
        });
        if (value.isValid()) {
            QCOMPARE(e.Number, 0L);
            QCOMPARE(got, value);
        } else {
            QCOMPARE(e.Number, ErrNo::TypeMismatch);
            QVERIFY2(e.Description.startsWith(QStringLiteral("in.csv, line 2: column \"")), qPrintable(e.Description));
        }
    }

    void missingColumnNamesTheHeader()
    {
        const CsvTable t = CsvTable::Parse("A\r\n1\r\n", "in.csv");
        const AppError e = ErrorOf([&] { t.records().front().text("Left"); });
        QCOMPARE(e.Number, ErrNo::ItemNotFound);
        QCOMPARE(e.Description, QStringLiteral("in.csv, line 1: there is no column \"Left\""));
        // The lookup is case-insensitive and gives -1 for an absent name rather than raising.
        QCOMPARE(t.columnIndex("a"), 0);
        QCOMPARE(t.columnIndex("Left"), -1);
    }

    void recordsKnowTheirLines()
    {
        const CsvTable t = CsvTable::Parse("A\r\n\"1\r\n2\"\n3\r\n");
        QCOMPARE(t.records()[0].line(), 2);
        QCOMPARE(t.records()[1].line(), 4);
    }

    void roundTrip()
    {
        // Singles of every magnitude come back bit for bit from their shortest form.
        QList<float> singles{0.1f, -1440.25f, 1e-45f, std::numeric_limits<float>::max(), -0.0f, 16777217.0f};
        // A fixed seed keeps the 2000 values the same on every run. Random bit patterns reach
        // denormals, huge magnitudes and negative zero.
        QRandomGenerator random(20);
        while (singles.size() < 2000) {
            const quint32 bits = random.generate();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            // Infinities and NaNs are skipped because the writer refuses them.
            if (std::isfinite(f))
                singles.append(f);
        }
        CsvWriter w({"Type", "Description", "Left", "ForeColor", "Hidden", "Tag"});
        for (float f : singles)
            w.addRecord({{"Type", QStringLiteral("Node")}, {"Description", Texts}, {"Left", f},
                         {"ForeColor", qint32(-2147483643)}, {"Hidden", f > 0}, {"Tag", QStringLiteral("|GROUP=a,b")}});
        const QString path = dir.filePath("round.csv");
        w.save(path);
        const CsvTable t = CsvTable::ReadFile(path);
        // QRandomGenerator's plain generate() needs no seed beyond the one above, and every
        // appended single must come back as its own record.
        QCOMPARE(t.records().size(), size_t(singles.size()));
        for (qsizetype i = 0; i < singles.size(); ++i) {
            const CsvRecord& r = t.records()[size_t(i)];
            const float back = r.single("left");
            // memcmp compares bit patterns, so -0.0 must come back as -0.0, a case an equality
            // comparison would miss.
            QVERIFY2(std::memcmp(&back, &singles[i], sizeof back) == 0, qPrintable(r.text("left")));
            QCOMPARE(r.text("Description"), Texts);
            QCOMPARE(r.integer("ForeColor"), qint64(-2147483643));
            QCOMPARE(r.boolean("Hidden"), singles[i] > 0);
            QCOMPARE(r.text("tag"), QStringLiteral("|GROUP=a,b"));
        }
        // No byte order mark.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first four bytes must be the header's own text, with nothing placed before it.
        QVERIFY(f.read(4) == "Type");
    }

    void pythonsCsvModuleReadsIt()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // A missing interpreter fails the slot rather than skipping it.
        QVERIFY2(!python.isEmpty(), "python3 is not installed: scripts/install-deps test");
        CsvWriter w({"Type", "Description", "Left", "Hidden", "Text"});
        w.addRecord({{"Type", "Node"}, {"Description", Texts}, {"Left", 1440.5f}, {"Hidden", true}});
        // Only Type and Text are set, so the other cells are empty. Text holds two quote
        // characters, which must come back as they are.
        w.addRecord({{"Type", "Link"}, {"Text", QStringLiteral("\"\"")}});
        const QString path = dir.filePath("python.csv");
        w.save(path);
        QProcess p;
        // strict=True makes the csv module raise on malformed quoting. lstrip removes the space
        // the writer puts after each header comma, which the csv module keeps by default.
        p.start(python, {"-c", "import csv, json, sys\n"
                               "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                               "    print(json.dumps([[c.lstrip(' ') for c in r] for r in csv.reader(f, strict=True)]))\n",
                         path});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        // The header plus the two records, so the multi-line Description must not split a record.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].toArray().toVariantList(), QVariantList({"Type", "Description", "Left", "Hidden", "Text"}));
        QCOMPARE(rows[1].toArray().toVariantList(), QVariantList({"Node", Texts, "1440.5", "True", ""}));
        QCOMPARE(rows[2].toArray().toVariantList(), QVariantList({"Link", "", "", "", "\"\""}));
    }

    void fileErrorsNameThePath()
    {
        const QString missing = dir.filePath("missing.csv");
        AppError e = ErrorOf([&] { CsvTable::ReadFile(missing); });
        QCOMPARE(e.Number, ErrNo::FileNotFound);
        QVERIFY(e.Description.contains(missing));
        const QString folder = dir.filePath("nowhere/out.csv");
        // Saving into a folder that does not exist is a PathFileAccess error, not FileNotFound.
        e = ErrorOf([&] { CsvWriter({"A"}).save(folder); });
        QCOMPARE(e.Number, ErrNo::PathFileAccess);
        QVERIFY(e.Description.contains(folder));
    }

    // A named pipe, a device or a file past the size no exchange file reaches is refused at once.
    void onlyRegularFilesOfSaneSizeAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("named pipe") << "pipe" << "is a named pipe, not a file";
        QTest::newRow("device") << "/dev/zero" << "is a device, not a file";
        QTest::newRow("over the limit") << "huge" << "is larger than 256 MB";
    }
    void onlyRegularFilesOfSaneSizeAreRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        // A kind that starts with '/' is used as a path as it stands, which here is /dev/zero.
        // Other kinds name a file in the temporary directory.
        const QString file = kind.startsWith('/') ? kind : dir.filePath(kind + ".csv");
        if (kind == "pipe") {
            // A FIFO with no writer is used. Opening such a pipe for reading would wait for a
            // writer, so the refusal must come before any read.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (kind == "huge") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file must be one byte over CsvTable::MaxFileBytes.
            QVERIFY(f.resize(CsvTable::MaxFileBytes + 1)); // sparse: nothing is written
        }
        const AppError e = ErrorOf([&] { CsvTable::ReadFile(file); });
        QCOMPARE(e.Number, ErrNo::PathFileAccess);
        QVERIFY2(e.Description.contains(why) && e.Description.contains(file), qPrintable(e.Description));
        if (kind == "huge")
            QFile::remove(file);
    }

    void saveReplacesTheFile()
    {
        const QString path = dir.filePath("replace.csv");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is longer than the new contents, so any leftover bytes would show after
        // "A\r\n".
        old.write(QByteArray(5000, 'x'));
        old.close();
        CsvWriter w({"A"});
        w.save(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The same QFile object is reopened on the path to read what save() left there.
        QCOMPARE(old.readAll(), QByteArray("A\r\n"));
    }
};

QM_TEST_MAIN(TestCsv)
#include "test_csv.moc"
