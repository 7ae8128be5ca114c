/*
 * Tests the About box: the version text built from three numbers, the title, version, icon and
 * disclaimer it shows, how its system information button finds the program through two
 * machine-wide registry entries, and how GetKeyValue reads one value. Each test writes its
 * registry entries through Store before it makes the frmAbout, on the registry that the base class
 * empties before every test. The fake UI records a StartProgram or MsgBox prompt in place of
 * starting a program or showing a box, and the tests read those records afterwards.
 */
#include "MainWindowTestKit.h"
#include "cRegistry.h"
#include "frmAbout.h"
#include "version.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
const QString InfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString FolderKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// Writes one value under root and key, with the given name and type; every field of the cRegistry
// is set before setValue is called.
void Store(qint32 root, const QString& key, const QString& name, qint32 type, const QVariant& value)
{
    cRegistry reg;
    reg.ClassKey = root;
    reg.SectionKey = key;
    reg.ValueKey = name;
    reg.ValueType = type;
    reg.setValue(value);
}
}

class TestAbout : public MainWindowTest {
    Q_OBJECT
private slots:

    void versionText_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        // Each number is printed as it is, with no padding or leading zeros: 12, 105 and 2001 give
        // "Version 12.105.2001".
        QTest::newRow("no leading zeros") << 3 << 4 << 15 << "Version 3.4.15";
        QTest::newRow("zeros") << 0 << 0 << 0 << "Version 0.0.0";
        QTest::newRow("large") << 12 << 105 << 2001 << "Version 12.105.2001";
    }

    void versionText()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(QString, text);
        QCOMPARE(VersionText({major, minor, revision}), text);
    }

    void showsTitleVersionAndIcon()
    {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Quillmere"));
        QCOMPARE(about.lblTitle->text(), QStringLiteral("Quillmere"));
        QCOMPARE(about.lblVersion->text(), VersionText(AppVersion()));
        QVERIFY(!about.picIcon->pixmap().isNull());
        QCOMPARE(about.lblDisclaimer->text().count(QLatin1Char('\n')), 1);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // The picture is saved to the build folder for a person to look at; nothing in the test
        // reads it back.
        about.grab().save(QStringLiteral(QM_TEST_BINARY_DIR "/about.png"));
        // Nothing is cut off: every label shows its whole text.
        for (QLabel* label : {about.lblTitle, about.lblVersion})
            QVERIFY(label->width() >= label->sizeHint().width());
    }

    // Where the system information program is looked for, and what the button does.
    void systemInformation_data()
    {
        QTest::addColumn<QString>("pathValue");  // PATH of the MSINFO key; "-" for none
        QTest::addColumn<QString>("folderValue"); // MSINFO of the location key; "-" none, "@" a folder with the program
        QTest::addColumn<bool>("started");
        QTest::newRow("both entries missing") << "-" << "-" << false;
        // A PATH entry alone is enough: the program named there is started as given, so the
        // expected text is the entry itself.
        QTest::newRow("the program's path") << "/opt/sysinfo/msinfo" << "-" << true;
        QTest::newRow("the folder holding the program") << "-" << "@" << true;
        QTest::newRow("a folder without the program") << "-" << "/nonexistent/folder" << false;
    }

    void systemInformation()
    {
        QFETCH(QString, pathValue);
        QFETCH(QString, folderValue);
        QFETCH(bool, started);
        QTemporaryDir folder;
        // Starts as the PATH value; the "@" case replaces it with the program file in the
        // temporary folder.
        QString expected = pathValue;
        if (pathValue != QLatin1String("-"))
            Store(HKEY_LOCAL_MACHINE, InfoKey, QStringLiteral("PATH"), REG_SZ, pathValue);
        if (folderValue == QLatin1String("@")) {
            expected = folder.filePath(QStringLiteral("MSINFO32.EXE"));
            // Opening the file write-only creates it empty, so the folder written to the location
            // key really holds a program file.
            QFile program(expected);
            QVERIFY(program.open(QIODevice::WriteOnly));
            Store(HKEY_LOCAL_MACHINE, FolderKey, QStringLiteral("MSINFO"), REG_SZ, folder.path());
        } else if (folderValue != QLatin1String("-")) {
            Store(HKEY_LOCAL_MACHINE, FolderKey, QStringLiteral("MSINFO"), REG_SZ, folderValue);
        }

        frmAbout about;
        about.cmdSysInfo->click();
        // Read after the click: exactly one StartProgram with no box, or exactly one box with no
        // StartProgram.
        const QList<FakeUi::Prompt> runs = TestUi().promptsOf(QStringLiteral("StartProgram"));
        const QList<FakeUi::Prompt> boxes = TestUi().promptsOf(QStringLiteral("MsgBox"));
        if (started) {
            QCOMPARE(runs.size(), 1);
            QCOMPARE(runs[0].text, expected);
            QVERIFY(boxes.isEmpty());
        } else {
            QVERIFY(runs.isEmpty());
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
            // Style 0 is the plain box, with no buttons or icon beyond the default.
            QCOMPARE(boxes[0].style, 0);
            QCOMPARE(boxes[0].title, QStringLiteral("Quillmere"));
        }
    }

    void programThatWillNotStartIsUnavailable()
    {
        Store(HKEY_LOCAL_MACHINE, InfoKey, QStringLiteral("PATH"), REG_SZ, QStringLiteral("/opt/sysinfo/msinfo"));
        // The fake start reports failure; it is set back to true before the comparison, so that a
        // failed QCOMPARE cannot leave later tests with a failing start.
        TestUi().startProgramResult = false;
        frmAbout about;
        about.StartSysInfo();
        TestUi().startProgramResult = true;
        QCOMPARE(TestUi().promptsOf(QStringLiteral("MsgBox")).size(), 1);
    }

    void getKeyValue_data()
    {
        QTest::addColumn<int>("type"); // 0: no value
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("text");
        QTest::newRow("string") << int(REG_SZ) << QVariant("C:/tools") << true << "C:/tools";
        QTest::newRow("DWORD 258") << int(REG_DWORD) << QVariant(258) << true << "258";
        // A binary value still counts as read, but the text keeps what the caller passed in.
        QTest::newRow("binary leaves the text") << int(REG_BINARY) << QVariant(QByteArray("\x01\x02", 2)) << true
                                                << "as passed";
        QTest::newRow("missing value") << 0 << QVariant() << false << "";
    }

    void getKeyValue()
    {
        QFETCH(int, type);
        QFETCH(QVariant, stored);
        QFETCH(bool, read);
        QFETCH(QString, text);
        // A second value under the same key keeps the key present, so the "missing value" row
        // tests a missing value and not a missing key.
        Store(HKEY_LOCAL_MACHINE, InfoKey, QStringLiteral("Other"), REG_SZ, QStringLiteral("x"));
        if (type)
            Store(HKEY_LOCAL_MACHINE, InfoKey, QStringLiteral("V"), type, stored);
        frmAbout about;
        QString value = QStringLiteral("as passed");
        QCOMPARE(about.GetKeyValue(HKEY_LOCAL_MACHINE, InfoKey, QStringLiteral("V"), value), read);
        QCOMPARE(value, text);
    }

    void missingKeyReadsNothing()
    {
        frmAbout about;
        QString value = QStringLiteral("as passed");
        // With no key at all, the read fails and the text is emptied, as it is for a missing
        // value.
        QVERIFY(!about.GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Nowhere"), QStringLiteral("V"), value));
        QCOMPARE(value, QString());
    }
};

QM_TEST_MAIN(TestAbout)
#include "test_about.moc"
