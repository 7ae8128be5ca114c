/*
 * Tests the vocabulary globals filled from the program's XML settings file. LoadTitle and
 * LoadSettings read the file in the folder named by QUILLMERE_APPDIR into globals such as sTitle,
 * sMapWord, bAuthor, lMemory and the export font fields. Val parses numbers leniently, and
 * ReplaceVocabulary swaps @ placeholders for the loaded words. Each test points QUILLMERE_APPDIR
 * at a temporary folder holding one fixture, resets every global, and loads. Results are checked
 * one global at a time through ValueOf, or all at once through AllValues to prove that a refused
 * file changed nothing.
 */
#include "AppError.h"
#include "FailureHelpers.h"
#include "TestMain.h"
#include "vocabulary.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace {

// Every value back at its start, the title marked so that "left as it was" shows.
void ResetVocabulary()
{
    // Strings are cleared and flags and sizes zeroed. lMemory gets 1048576 because the rows where
    // MEMORY is 0 or empty expect exactly that value after a load.
    for (QString* s : {&sSliceWord, &sMapWord, &sMapExt, &sTemplateExt, &sNodeWord, &sLinkWord, &sFlatWord, &sFlatExt,
                       &sMemoryText, &sExportFont, &sExportHeaderFont, &sExportDataFont})
        s->clear();
    sTitle = QStringLiteral("unchanged");
    for (bool* b : {&bAuthor, &bExportBold, &bExportItalic, &bExportUnderline, &bExportHeaderBold, &bExportHeaderItalic,
                    &bExportHeaderUnderline, &bExportDataBold, &bExportDataItalic, &bExportDataUnderline})
        *b = false;
    for (double* d : {&dExportSize, &dExportHeaderSize, &dExportDataSize})
        *d = 0;
    lMemory = 1048576;
}

// Every value the settings file gives, in one list to compare.
QVariantList AllValues()
{
    // ApplicationTitle() is included so that a refused file is shown to have left the title alone
    // too.
    return {sTitle, sSliceWord, sMapWord, sMapExt, sTemplateExt, sNodeWord, sLinkWord, sFlatWord, sFlatExt,
            bAuthor, sMemoryText, lMemory, bExportBold, bExportItalic, bExportUnderline, dExportSize, sExportFont,
            bExportHeaderBold, bExportHeaderItalic, bExportHeaderUnderline, dExportHeaderSize, sExportHeaderFont,
            bExportDataBold, bExportDataItalic, bExportDataUnderline, dExportDataSize, sExportDataFont,
            ApplicationTitle()};
}

// Finds the getter for one global by the name the settingsTable rows use. The getter runs at call
// time, so it sees what LoadSettings left. A name missing from the table yields an empty
// std::function, and calling that throws std::bad_function_call, so every row name must be listed
// here.
QVariant ValueOf(const QString& name)
{
    static const QHash<QString, std::function<QVariant()>> values = {
        {"sTitle", [] { return QVariant(sTitle); }},
        {"sMapWord", [] { return QVariant(sMapWord); }},
        {"bAuthor", [] { return QVariant(bAuthor); }},
        {"sMemoryText", [] { return QVariant(sMemoryText); }},
        {"lMemory", [] { return QVariant(lMemory); }},
        {"bExportBold", [] { return QVariant(bExportBold); }},
        {"bExportItalic", [] { return QVariant(bExportItalic); }},
        {"bExportUnderline", [] { return QVariant(bExportUnderline); }},
        {"dExportSize", [] { return QVariant(dExportSize); }},
        {"bExportHeaderBold", [] { return QVariant(bExportHeaderBold); }},
        {"dExportHeaderSize", [] { return QVariant(dExportHeaderSize); }},
        {"sExportHeaderFont", [] { return QVariant(sExportHeaderFont); }},
        {"dExportDataSize", [] { return QVariant(dExportDataSize); }},
    };
    return values.value(name)();
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir appDir;
    // QUILLMERE_APPDIR as found at start, which names the folder with the shipped settings file;
    // restored after each test.
    QByteArray builtAppDir;

    // The application folder holds the fixture as its settings file ("" for none).
    void UseSettings(const QString& fixture, const QString& fileName = QStringLiteral("Settings.nml"))
    {
        // Every file is removed first, so a copy left under another name or case by an earlier
        // test cannot be read instead.
        for (const QString& f : QDir(appDir.path()).entryList(QDir::Files))
            QFile::remove(appDir.filePath(f));
        // An empty fixture leaves the folder empty, for the cases with no settings file.
        if (!fixture.isEmpty())
            QVERIFY(QFile::copy(FixturePath(QStringLiteral("settings/") + fixture), appDir.filePath(fileName)));
        qputenv("QUILLMERE_APPDIR", appDir.path().toLocal8Bit());
    }

private slots:
    void initTestCase() { builtAppDir = qgetenv("QUILLMERE_APPDIR"); }
    // Runs after every test function and data row, so a changed QUILLMERE_APPDIR or global cannot
    // reach the next one.
    void cleanup()
    {
        qputenv("QUILLMERE_APPDIR", builtAppDir);
        ResetVocabulary();
    }

    // Loads the shipped file and checks only its shape: words are present, extensions are at most
    // four lower-case characters, the memory text holds a CR LF break and both export sizes are
    // above zero.
    void theShippedFileGivesEveryWord()
    {
        qputenv("QUILLMERE_APPDIR", builtAppDir);
        ResetVocabulary();
        LoadSettings();
        QCOMPARE(sTitle, QStringLiteral("Quillmere"));
        QCOMPARE(ApplicationTitle(), QStringLiteral("Quillmere"));
        for (const QString* word : {&sMapWord, &sSliceWord, &sNodeWord, &sLinkWord, &sFlatWord, &sExportHeaderFont,
                                    &sExportDataFont})
            QVERIFY(!word->isEmpty());
        for (const QString* ext : {&sMapExt, &sTemplateExt, &sFlatExt}) {
            QVERIFY(!ext->isEmpty() && ext->size() <= 4);
            QCOMPARE(*ext, ext->toLower());
        }
        QVERIFY(bAuthor);
        QVERIFY(sMemoryText.contains(QStringLiteral("\r\n")));
        QVERIFY(dExportHeaderSize > 0 && dExportDataSize > 0);
    }

    // Each row loads one fixture and compares one global, named as in ValueOf, with its expected
    // value.
    void settingsTable_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVariant>("expected");
        // When a key appears twice, the first one counts.
        QTest::newRow("first of two titles") << "duplicates.nml" << "sTitle" << QVariant("First Title");
        // These rows show that flags read as numbers: 1, -1 and a hexadecimal value are true,
        // while True, yes and empty are false.
        QTest::newRow("AUTHOR True is false") << "duplicates.nml" << "bAuthor" << QVariant(false);
        // A lower-case /n becomes CR LF, while an upper-case /N stays as written.
        QTest::newRow("/n is a line break, /N is not")
            << "duplicates.nml" << "sMemoryText" << QVariant("Too little memory is free.\r\nClose a map./NThen try again.");
        // MEMORY 0, like an empty MEMORY, leaves lMemory at its preset.
        QTest::newRow("MEMORY 0 keeps the preset") << "duplicates.nml" << "lMemory" << QVariant(qint32(1048576));
        // A comma ends the number, so the header size reads as 10.
        QTest::newRow("a comma stops the number") << "duplicates.nml" << "dExportHeaderSize" << QVariant(10.0);
        // With EXPORT present twice, the header flag is still found, below the second one.
        QTest::newRow("path found below the second EXPORT") << "duplicates.nml" << "bExportHeaderBold" << QVariant(true);
        // Blanks between the digits are skipped, as Val does, and the size reads as 11.5.
        QTest::newRow("blanks between digits skipped") << "duplicates.nml" << "dExportDataSize" << QVariant(11.5);
        QTest::newRow("missing key is empty") << "duplicates.nml" << "sMapWord" << QVariant(QString());
        QTest::newRow("AUTHOR 1 is true") << "numbers.nml" << "bAuthor" << QVariant(true);
        // MEMORY is rounded to a whole number, and this fixture's value comes out as 2049.
        QTest::newRow("MEMORY rounds") << "numbers.nml" << "lMemory" << QVariant(qint32(2049));
        QTest::newRow("flag -1 is true") << "numbers.nml" << "bExportBold" << QVariant(true);
        QTest::newRow("flag yes is false") << "numbers.nml" << "bExportItalic" << QVariant(false);
        QTest::newRow("flag in hexadecimal") << "numbers.nml" << "bExportUnderline" << QVariant(true);
        // An &O octal size reads as 15, and the exponent form below reads as 10.
        QTest::newRow("size in octal") << "numbers.nml" << "dExportSize" << QVariant(15.0);
        QTest::newRow("empty flag is false") << "numbers.nml" << "bExportHeaderBold" << QVariant(false);
        QTest::newRow("size with an exponent") << "numbers.nml" << "dExportDataSize" << QVariant(10.0);
        QTest::newRow("empty MEMORY keeps the preset") << "sparse.nml" << "lMemory" << QVariant(qint32(1048576));
        QTest::newRow("no EXPORT: flag false") << "sparse.nml" << "bExportHeaderBold" << QVariant(false);
        QTest::newRow("no EXPORT: size 0") << "sparse.nml" << "dExportHeaderSize" << QVariant(0.0);
        QTest::newRow("no EXPORT: font empty") << "sparse.nml" << "sExportHeaderFont" << QVariant(QString());
        QTest::newRow("word read") << "sparse.nml" << "sMapWord" << QVariant("Chart");
        // A file that fails to parse, or no file at all, leaves every global as ResetVocabulary
        // set it, so sTitle stays unchanged.
        QTest::newRow("broken XML reads nothing") << "broken.nml" << "sTitle" << QVariant("unchanged");
        QTest::newRow("no settings file reads nothing") << "" << "sTitle" << QVariant("unchanged");
        // A file with a different root element is still taken: the keys come out empty and replace
        // the marked title.
        QTest::newRow("other root: keys empty") << "otherroot.nml" << "sTitle" << QVariant(QString());
    }

    void settingsTable()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, value);
        QFETCH(QVariant, expected);
        UseSettings(fixture);
        ResetVocabulary();
        LoadSettings();
        QCOMPARE(ValueOf(value), expected);
    }

    // The file is found even when its name differs in case from Settings.nml.
    void settingsFileFoundWithoutRegardToCase()
    {
        UseSettings(QStringLiteral("sparse.nml"), QStringLiteral("settings.NML"));
        LoadSettings();
        QCOMPARE(sMapWord, QStringLiteral("Chart"));
    }

    // LoadTitle reads only the title and makes it the application title; sMapWord stays empty.
    void titleAloneBecomesTheApplicationTitle()
    {
        UseSettings(QStringLiteral("sparse.nml"));
        ResetVocabulary();
        LoadTitle();
        QCOMPARE(sTitle, QStringLiteral("Sparse"));
        QCOMPARE(ApplicationTitle(), QStringLiteral("Sparse"));
        QCOMPARE(sMapWord, QString());
    }

    // With no settings file and an empty sTitle, ApplicationTitle falls back to the application
    // name. The old name is put back before the check, so a failure cannot leak the test name into
    // later tests.
    void aMissingFileKeepsTheApplicationTitle()
    {
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Built-in"));
        sTitle.clear();
        UseSettings({});
        LoadTitle();
        LoadSettings();
        const QString title = ApplicationTitle();
        QCoreApplication::setApplicationName(name);
        QCOMPARE(title, QStringLiteral("Built-in"));
    }

    // A MEMORY value beyond 32 bits raises error 6, with LoadSettings appended to Source, and no
    // global in AllValues changes.
    void aMemoryBeyond32BitsPassesUpAndChangesNothing()
    {
        UseSettings(QStringLiteral("toobig.nml"));
        ResetVocabulary();
        const QVariantList before = AllValues();
        const AppError e = ErrorOf([] { LoadSettings(); });
        QCOMPARE(e.Number, 6L);
        QVERIFY(e.Source.endsWith(QStringLiteral("\r\nLoadSettings")));
        QCOMPARE(AllValues(), before);
    }

    // Files that would stall start-up in the parse are refused before it, like a broken file.
    // Each one is a good settings file apart from its size or depth, so taking it would show.
    // What the refusals cost is measured by bench_settings.
    void limitsOfSizeAndDepth_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("taken");
        const QByteArray head = "<?xml version=\"1.0\"?>\n<SETTINGS><TITLE>Taken</TITLE><MAP>Chart</MAP>";
        const QByteArray tail = "</SETTINGS>\n";
        // The root is the first level; this nesting below it adds the rest.
        auto nested = [&](int levels) {
            // nested(n) makes n+1 levels counting the root, so nested(63) is 64 levels and
            // nested(64) is 65.
            return head + QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels) + tail;
        };
        // A file of the given size, filled by a comment.
        auto sized = [&](int size) {
            // 7 is the length of <!-- and --> together, so the result is exactly size bytes: head,
            // tail, 7 and the run of x add up to size.
            return head + "<!--" + QByteArray(size - int(head.size() + tail.size()) - 7, 'x') + "-->" + tail;
        };
        // 64 levels is the deepest file taken, and any deeper file is refused.
        QTest::newRow("100,000 levels") << nested(100000 - 1) << false;
        QTest::newRow("65 levels") << nested(64) << false;
        QTest::newRow("64 levels") << nested(63) << true;
        // 1048576 bytes is the largest file taken, and one byte more is refused.
        QTest::newRow("1 MB and a byte") << sized(1024 * 1024 + 1) << false;
        QTest::newRow("1 MB") << sized(1024 * 1024) << true;
    }

    // The file is written directly rather than copied from a fixture, and both loaders run. A
    // refused file must leave AllValues exactly as reset, title included.
    void limitsOfSizeAndDepth()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, taken);
        UseSettings({});
        QFile file(appDir.filePath(QStringLiteral("Settings.nml")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        ResetVocabulary();
        const QVariantList before = AllValues();
        LoadTitle();
        LoadSettings();
        if (taken) {
            QCOMPARE(sTitle, QStringLiteral("Taken"));
            QCOMPARE(sMapWord, QStringLiteral("Chart"));
        } else {
            QCOMPARE(AllValues(), before);
        }
    }

    void lenientNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("word") << "True" << 0.0;
        // Blanks and tabs anywhere are skipped, so '  1 2\t3 ' reads as 123.
        QTest::newRow("blanks everywhere") << "  1 2\t3 " << 123.0;
        // The point is the decimal separator whatever the locale, and a comma or a second point
        // ends the number.
        QTest::newRow("point whatever the locale") << "2048.6" << 2048.6;
        QTest::newRow("comma stops") << "10,5" << 10.0;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("leading point") << ".5" << 0.5;
        // A blank between the sign and the digits is allowed, but a second sign gives 0.
        QTest::newRow("signed with a blank") << "- 3" << -3.0;
        QTest::newRow("two signs") << "--3" << 0.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        // An e with no digits after it is dropped, so 7e reads as 7.
        QTest::newRow("exponent without digits") << "7e" << 7.0;
        QTest::newRow("letters stop") << "12abc" << 12.0;
        // &H and &O, in either case, read hexadecimal and octal and stop at the first digit
        // outside the base: &HFG is 15 and &O78 is 7. A bare prefix gives 0.
        QTest::newRow("hexadecimal") << "&H1f" << 31.0;
        QTest::newRow("hexadecimal stops at G") << "&HFG" << 15.0;
        QTest::newRow("octal") << "&o17" << 15.0;
        QTest::newRow("octal stops at 8") << "&O78" << 7.0;
        QTest::newRow("bare prefix") << "&H" << 0.0;
    }

    void lenientNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(Val(text), number);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        // @MAP and @BOOK both take sMapWord, and @SLICE and @SHEET both take sSliceWord. Only the
        // exact upper-case spelling is replaced, and text next to it, such as a plural s, stays.
        QTest::newRow("plural around the word") << "Include @NODEs" << "Include Nodes";
        QTest::newRow("every occurrence") << "@SLICE of @SLICE" << "Slice of Slice";
        QTest::newRow("map and book") << "@MAP/@BOOK" << "Map/Map";
        QTest::newRow("sheet and link") << "Export All @SHEET's @LINKs" << "Export All Slice's Links";
        QTest::newRow("exact case only") << "@map @Node" << "@map @Node";
    }

    void placeholders()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        // The words are set here and cleared again by cleanup through ResetVocabulary.
        sMapWord = QStringLiteral("Map");
        sSliceWord = QStringLiteral("Slice");
        sNodeWord = QStringLiteral("Node");
        sLinkWord = QStringLiteral("Link");
        QCOMPARE(ReplaceVocabulary(caption), shown);
    }

    // With the words cleared by cleanup, a placeholder is replaced by an empty string rather than
    // left in place.
    void placeholdersWithoutWordsVanish() { QCOMPARE(ReplaceVocabulary(QStringLiteral("New @MAP")), QStringLiteral("New ")); }
};

QM_TEST_MAIN(TestSettings)
#include "test_settings.moc"
