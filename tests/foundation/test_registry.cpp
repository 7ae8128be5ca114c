/*
 * Exercises cRegistry and the GetSet/SaveSet helpers against a per-user hive and a machine-wide
 * hive. XDG_CONFIG_HOME and XDG_CONFIG_DIRS are pointed at folders inside a temporary directory
 * before any test runs. Both hive files are removed before each test, so no value carries over.
 * Most tests build a cRegistry through Aimed, write or read through it, then check the value and
 * the ValueType it reports afterwards. Raised errors are caught with ErrorOf and checked for
 * number, description and source.
 */
#include "AppError.h"
#include "FailureHelpers.h"
#include "TestMain.h"
#include "cRegistry.h"
#include "regsettings.h"

#include <QFile>
#include <QTemporaryDir>

// Lets registry::Value be a QTest data column, as storedFormsRead_data needs.
Q_DECLARE_METATYPE(registry::Value)

namespace {

// Builds a cRegistry aimed at one value: the root hive, a section path (the program key unless one
// is given), the value name and the type to write with. Only these four fields are set, so Default
// keeps whatever the constructor gives it.
cRegistry Aimed(qint32 root, const QString& name, qint32 type, const QString& key = ProgramKey)
{
    cRegistry reg;
    reg.ClassKey = root;
    reg.SectionKey = key;
    reg.ValueKey = name;
    reg.ValueType = type;
    return reg;
}

// The Source expected on every error raised inside cRegistry; SaveSet's errors append a line with
// its own name to it.
const QString Source = QStringLiteral("test_registry.cRegistry");

} // namespace

// config owns the temporary folder that both hives live under for the whole test case.
class TestRegistry : public QObject {
    Q_OBJECT

    QTemporaryDir config;

private slots:
    void initTestCase()
    {
        // Set before any hive is opened: the per-user hive goes under user/ and the machine-wide
        // hive under machine/.
        qputenv("XDG_CONFIG_HOME", config.filePath(QStringLiteral("user")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", config.filePath(QStringLiteral("machine")).toLocal8Bit());
        // QM_TEST_MAPS is the variable the round-trip rows expand. QM_TEST_UNSET is removed so
        // that a reference to it has nothing to expand to.
        qputenv("QM_TEST_MAPS", "/srv/maps");
        qunsetenv("QM_TEST_UNSET");
    }

    void init()
    {
        // init runs before every test function and every data row, so each starts from empty
        // hives.
        QFile::remove(registry::RegistryHive::CurrentUser().fileName());
        QFile::remove(registry::RegistryHive::LocalMachine().fileName());
    }

    // Each row gives the type to write with, the value written, the value expected when read back
    // with REG_NONE, and the type Value() then reports.
    void typedValuesRoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("read");
        QTest::addColumn<int>("typeRead");
        QTest::newRow("string") << int(REG_SZ) << QVariant("plain text") << QVariant("plain text") << int(REG_SZ);
        QTest::newRow("empty string") << int(REG_SZ) << QVariant("") << QVariant("") << int(REG_SZ);
        // A %NAME% reference in a REG_SZ write is stored as REG_EXPAND_SZ and read back expanded:
        // %QM_TEST_MAPS%/new reads as /srv/maps/new.
        QTest::newRow("reference becomes expandable")
            << int(REG_SZ) << QVariant("%QM_TEST_MAPS%/new") << QVariant("/srv/maps/new") << int(REG_EXPAND_SZ);
        QTest::newRow("unset variable stays as written")
            << int(REG_SZ) << QVariant("%QM_TEST_UNSET%/x") << QVariant("%QM_TEST_UNSET%/x") << int(REG_EXPAND_SZ);
        // An unset reference is left in place, and the reference right after it is still expanded:
        // %QM_TEST_UNSET%%QM_TEST_MAPS% reads as %QM_TEST_UNSET%/srv/maps.
        QTest::newRow("closing sign opens the next reference")
            << int(REG_SZ) << QVariant("%QM_TEST_UNSET%%QM_TEST_MAPS%") << QVariant("%QM_TEST_UNSET%/srv/maps")
            << int(REG_EXPAND_SZ);
        // A lone percent sign makes no reference, so even a REG_EXPAND_SZ write comes back as
        // REG_SZ.
        QTest::newRow("one percent sign stays a string") << int(REG_EXPAND_SZ) << QVariant("50% zoom") << QVariant("50% zoom")
                                                         << int(REG_SZ);
        // %% has no name between its signs and does not count as a reference.
        QTest::newRow("two adjacent signs stay a string") << int(REG_SZ) << QVariant("100%% sure") << QVariant("100%% sure")
                                                          << int(REG_SZ);
        QTest::newRow("binary") << int(REG_BINARY) << QVariant(QByteArray("\0\x01\xff", 3))
                                << QVariant(QByteArray("\0\x01\xff", 3)) << int(REG_BINARY);
        // A DWORD write takes any integer that fits in 32 bits, a short included.
        QTest::newRow("dword") << int(REG_DWORD) << QVariant(15000) << QVariant(qint32(15000)) << int(REG_DWORD);
        QTest::newRow("negative dword") << int(REG_DWORD) << QVariant(-2) << QVariant(qint32(-2)) << int(REG_DWORD);
        QTest::newRow("short dword") << int(REG_DWORD) << QVariant::fromValue(short(7)) << QVariant(qint32(7))
                                     << int(REG_DWORD);
        // 0xFFFFFFFF is kept as its bit pattern and reads back as the signed -1.
        QTest::newRow("unsigned 32 bits") << int(REG_DWORD) << QVariant(qlonglong(0xFFFFFFFF)) << QVariant(qint32(-1))
                                          << int(REG_DWORD);
        // Asking for REG_DWORD_BIG_ENDIAN still stores a native REG_DWORD, and that is the type
        // read back.
        QTest::newRow("big-endian asked, native written")
            << int(REG_DWORD_BIG_ENDIAN) << QVariant(256) << QVariant(qint32(256)) << int(REG_DWORD);
    }

    // Writes with one cRegistry and reads with a second whose value name and section are spelled
    // in another letter case, with ValueType set to REG_NONE. This shows that names match without
    // regard to case, and that Value() sets ValueType from what is stored.
    void typedValuesRoundTrip()
    {
        QFETCH(int, type);
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);
        QFETCH(int, typeRead);
        cRegistry writer = Aimed(HKEY_CURRENT_USER, QStringLiteral("V"), type);
        writer.setValue(written);
        cRegistry reader = Aimed(HKEY_CURRENT_USER, QStringLiteral("v"), REG_NONE,
                                 QStringLiteral("software\\VELQUIN\\quillmere"));
        QCOMPARE(reader.Value(), read);
        QCOMPARE(reader.ValueType, typeRead);
    }

    // Stores raw typed bytes straight into the per-user hive, without going through cRegistry's
    // write checks, then reads them through cRegistry to check how each stored form is decoded.
    void storedFormsRead_data()
    {
        QTest::addColumn<registry::Value>("stored");
        QTest::addColumn<QVariant>("read");
        // The big-endian bytes 00 00 01 00 decode to 256.
        QTest::newRow("big-endian 00 00 01 00")
            << registry::Value{REG_DWORD_BIG_ENDIAN, QByteArray("\0\0\x01\0", 4)} << QVariant(qint32(256));
        // Five stored bytes come back as four characters: the zero between the items and the one
        // after the last item stay, and only the final terminator goes.
        QTest::newRow("multi-string keeps its inner zeros")
            << registry::Value{REG_MULTI_SZ, QByteArray("a\0b\0\0", 5)} << QVariant(QString::fromLatin1("a\0b\0", 4));
        // A type number with no decoding of its own comes back as the raw bytes.
        QTest::newRow("other type as bytes") << registry::Value{11, QByteArray("12345678")} << QVariant(QByteArray("12345678"));
        // A stored DWORD shorter than four bytes is padded, so the single byte 05 reads as 5.
        QTest::newRow("short dword padded") << registry::Value{REG_DWORD, QByteArray("\x05", 1)} << QVariant(qint32(5));
    }

    void storedFormsRead()
    {
        QFETCH(registry::Value, stored);
        QFETCH(QVariant, read);
        QVERIFY(registry::RegistryHive::CurrentUser().setValue(ProgramKey, QStringLiteral("S"), stored));
        // The REG_SZ given here is replaced by the stored type once the value is read, as the last
        // check confirms.
        cRegistry reg = Aimed(HKEY_CURRENT_USER, QStringLiteral("S"), REG_SZ);
        QCOMPARE(reg.Value(), read);
        QCOMPARE(quint32(reg.ValueType), stored.type);
    }

    // Value() returns Default (an invalid QVariant until set) when the value, its section or the
    // whole root is missing. A miss leaves ValueType as it was.
    void aMissingValueReadsAsDefault()
    {
        cRegistry reg = Aimed(HKEY_CURRENT_USER, QStringLiteral("Nothing"), REG_DWORD);
        QCOMPARE(reg.Value(), QVariant());
        reg.Default = -1;
        QCOMPARE(reg.Value(), QVariant(-1));
        reg.SectionKey = QStringLiteral("SOFTWARE\\Nowhere");
        QCOMPARE(reg.Value(), QVariant(-1));
        QCOMPARE(reg.ValueType, int(REG_DWORD));
        reg.ClassKey = HKEY_CLASSES_ROOT;
        QCOMPARE(reg.Value(), QVariant(-1));
    }

    // Each row gives the root, the type to write with and the value. The expected error is
    // RegistryWrite, whose message names the root as a number, then the section, the value name
    // and the value as text, or else the generic Registry number.
    void writeErrors_data()
    {
        const QString failure = QStringLiteral("Failed to set registry value Key: '-2147483647',Section: "
                                               "'SOFTWARE\\Velquin\\Quillmere',Key: 'W' to value: '%1'");
        QTest::addColumn<qint32>("root");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("message");
        // Type 9 has no write path here and is refused.
        QTest::newRow("type 9") << HKEY_CURRENT_USER << 9 << QVariant("abc") << ErrNo::RegistryWrite << failure.arg("abc");
        // A DWORD write refuses text even when it looks like a number, a fraction, and 2 to the
        // 32nd, the first value past 32 bits.
        QTest::newRow("text as dword") << HKEY_CURRENT_USER << int(REG_DWORD) << QVariant("12") << ErrNo::RegistryWrite
                                       << failure.arg("12");
        QTest::newRow("fraction as dword") << HKEY_CURRENT_USER << int(REG_DWORD) << QVariant(1.5) << ErrNo::RegistryWrite
                                           << failure.arg("1.5");
        QTest::newRow("beyond 32 bits") << HKEY_CURRENT_USER << int(REG_DWORD) << QVariant(qlonglong(1) << 32)
                                        << ErrNo::RegistryWrite << failure.arg("4294967296");
        QTest::newRow("multi-string") << HKEY_CURRENT_USER << int(REG_MULTI_SZ) << QVariant("a") << ErrNo::RegistryWrite
                                      << failure.arg("a");
        // A text value written as REG_BINARY fails with the generic Registry number and a message
        // that names no key.
        QTest::newRow("text as binary") << HKEY_CURRENT_USER << int(REG_BINARY) << QVariant("abc") << ErrNo::Registry
                                        << "Application-defined or object-defined error";
        // A root with no hive here fails with the Registry number, and the same message shows the
        // root as a different number.
        QTest::newRow("no such root") << HKEY_CLASSES_ROOT << int(REG_SZ) << QVariant("abc") << ErrNo::Registry
                                      << QString(failure.arg("abc")).replace("-2147483647", "-2147483648");
    }

    void writeErrors()
    {
        QFETCH(qint32, root);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(long, number);
        QFETCH(QString, message);
        // The cRegistry is a temporary, so the error can only come from setValue; ErrorOf returns
        // what was raised.
        AppError e = ErrorOf([&] { Aimed(root, QStringLiteral("W"), type).setValue(value); });
        QCOMPARE(e.Number, number);
        QCOMPARE(e.Description, message);
        QCOMPARE(e.Source, Source);
        // Nothing was written.
        QCOMPARE(Aimed(HKEY_CURRENT_USER, QStringLiteral("W"), REG_SZ).Value(), QVariant());
    }

    // Takes one section through its key operations in order. Deleting a value in a missing section
    // fails to open the section. Once CreateKey has made it, the open succeeds but the value is
    // still missing. The first DeleteKey succeeds and a second one fails. Each failure has its own
    // message.
    void keyOperationErrors()
    {
        cRegistry reg = Aimed(HKEY_CURRENT_USER, QStringLiteral("Gone"), REG_SZ, QStringLiteral("SOFTWARE\\Nowhere"));
        AppError e = ErrorOf([&] { reg.DeleteValue(); });
        QCOMPARE(e.Number, ErrNo::Registry);
        QCOMPARE(e.Description,
                 QStringLiteral("Failed to open key '-2147483647',Section: 'SOFTWARE\\Nowhere' for delete access"));
        QVERIFY(reg.CreateKey());
        e = ErrorOf([&] { reg.DeleteValue(); });
        QCOMPARE(e.Description,
                 QStringLiteral("Failed to delete registry Key: '-2147483647',Section: 'SOFTWARE\\Nowhere',Key: 'Gone"));
        QVERIFY(reg.DeleteKey());
        QVERIFY(!reg.KeyExists());
        e = ErrorOf([&] { reg.DeleteKey(); });
        QCOMPARE(e.Description, QStringLiteral("Failed to delete registry Key: '-2147483647',Section: 'SOFTWARE\\Nowhere"));
        QCOMPARE(e.Source, Source);
    }

    // Two values are written with SaveSet and an MRU subsection is created under the program key,
    // so that key holds exactly two values and one section.
    void enumerations()
    {
        SaveSet(QStringLiteral("Header"), QStringLiteral("h"));
        SaveSet(QStringLiteral("Footer"), QStringLiteral("f"));
        // An empty value name is enough here, because CreateKey acts on the section alone.
        Aimed(HKEY_CURRENT_USER, {}, REG_SZ, ProgramKey + QStringLiteral("\\MRU")).CreateKey();
        cRegistry reg = Aimed(HKEY_CURRENT_USER, {}, REG_SZ);
        // names and count start out holding leftovers, to show that both enumerations replace them
        // rather than append. Values come back in the order they were written.
        QStringList names{QStringLiteral("left over")};
        long count = 9;
        QVERIFY(reg.EnumerateValues(names, count));
        QCOMPARE(names, (QStringList{QStringLiteral("Header"), QStringLiteral("Footer")}));
        QCOMPARE(count, 2L);
        QVERIFY(reg.EnumerateSections(names, count));
        QCOMPARE(names, QStringList{QStringLiteral("MRU")});
        QCOMPARE(count, 1L);
    }

    void perUserWinsOverMachineWide_data()
    {
        // machine and user are written only when valid. fallback is passed to GetSet as its
        // default, and result is the text GetSet returns.
        QTest::addColumn<QVariant>("machine"); // invalid: absent
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<QVariant>("fallback");
        QTest::addColumn<QString>("result");
        QTest::newRow("machine-wide only") << QVariant("M") << QVariant() << QVariant() << "M";
        QTest::newRow("per-user wins") << QVariant("M") << QVariant("U") << QVariant() << "U";
        // An empty per-user string still counts as present and hides both the machine-wide value
        // and the default.
        QTest::newRow("empty per-user value wins") << QVariant("M") << QVariant("") << QVariant("D") << "";
        QTest::newRow("per-user only") << QVariant() << QVariant("U") << QVariant("D") << "U";
        QTest::newRow("machine-wide over default") << QVariant("M") << QVariant() << QVariant("D") << "M";
        QTest::newRow("nothing") << QVariant() << QVariant() << QVariant() << "";
        QTest::newRow("default text") << QVariant() << QVariant() << QVariant("1") << "1";
        // A bool default comes back as True, and numbers come back as their decimal text.
        QTest::newRow("default truth value") << QVariant() << QVariant() << QVariant(true) << "True";
        QTest::newRow("default number") << QVariant() << QVariant() << QVariant(5) << "5";
        QTest::newRow("stored number") << QVariant(7) << QVariant() << QVariant() << "7";
    }

    // store writes ints as REG_DWORD and everything else as REG_SZ, so the stored number row shows
    // GetSet turning a DWORD into text.
    void perUserWinsOverMachineWide()
    {
        QFETCH(QVariant, machine);
        QFETCH(QVariant, user);
        QFETCH(QVariant, fallback);
        QFETCH(QString, result);
        const QString name = QStringLiteral("DontStartup");
        auto store = [&](qint32 root, const QVariant& v) {
            if (v.isValid())
                Aimed(root, name, v.typeId() == QMetaType::Int ? REG_DWORD : REG_SZ).setValue(v);
        };
        store(HKEY_LOCAL_MACHINE, machine);
        store(HKEY_CURRENT_USER, user);
        QCOMPARE(GetSet(name, fallback), result);
    }

    // SaveSet leaves a REG_SZ value in the per-user hive. GetSet finds it under the name in
    // another case, and the machine-wide hive never gains the program key.
    void saveSetWritesAPerUserString()
    {
        SaveSet(QStringLiteral("Ori"), QStringLiteral("2"));
        cRegistry reg = Aimed(HKEY_CURRENT_USER, QStringLiteral("Ori"), REG_NONE);
        QCOMPARE(reg.Value(), QVariant("2"));
        QCOMPARE(reg.ValueType, int(REG_SZ));
        QCOMPARE(GetSet(QStringLiteral("ORI")), QStringLiteral("2"));
        QVERIFY(!registry::RegistryHive::LocalMachine().keyExists(ProgramKey));
    }

    // Pointing XDG_CONFIG_HOME at a plain file makes the per-user write fail. The variable is
    // restored before any check, because a failing QCOMPARE returns at once and would otherwise
    // leave later tests writing there.
    void saveSetPassesAFailureUp()
    {
        const QByteArray home = qgetenv("XDG_CONFIG_HOME");
        // A folder that cannot be made: its parent is a file.
        QFile blocker(config.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        qputenv("XDG_CONFIG_HOME", blocker.fileName().toLocal8Bit());
        AppError e = ErrorOf([] { SaveSet(QStringLiteral("Header"), QStringLiteral("x")); });
        qputenv("XDG_CONFIG_HOME", home);
        QCOMPARE(e.Number, ErrNo::Registry);
        QVERIFY(e.Description.startsWith(QStringLiteral("Failed to set registry value Key: '")));
        // SaveSet passes the error on with its own name appended to Source after a CR LF.
        QCOMPARE(e.Source, Source + QStringLiteral("\r\nSaveSet"));
    }
};

// Runs TestRegistry as the entry point of this test program.
QM_TEST_MAIN(TestRegistry)
#include "test_registry.moc"
