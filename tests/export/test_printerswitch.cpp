// Switching the default printer through the process's printer profile: reading a driver and a
// port, a known and an unknown queue, switching back, and who hears of it.
#include "PrinterProfile.h"
#include "TestMain.h"
#include "modDefPrinter.h"

#include <QSignalSpy>

class TestPrinterSwitch : public QObject {
    Q_OBJECT

    PrinterProfile& profile = PrinterProfile::instance();

    // Reads the [windows] Device entry; the "(none)" fallback tells an absent entry apart from an
    // empty one.
    QString Device() const
    {
        return profile.GetProfileString(QStringLiteral("windows"), QStringLiteral("Device"), QStringLiteral("(none)"));
    }

private slots:
    // Runs before every test. switchAndBack expects Alpha back even though the last switchTo row
    // leaves "Comma,Queue" as the default, so setting the queue source must rebuild the profile
    // from these two lambdas.
    void init()
    {
        // The first lambda lists the queues and the second gives the system default; "Comma,Queue"
        // tests a name holding the entries' own separator.
        profile.setQueueSource(
            [] { return QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Comma,Queue")}; },
            [] { return QStringLiteral("Alpha"); });
    }

    void driverAndPort_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("port");
        // The port needs a comma after it: "drv,port" gives driver "drv" and no port, while
        // "cups,Beta," gives port "Beta".
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("no comma") << "drv" << "" << "";
        QTest::newRow("one comma: no port") << "drv,port" << "drv" << "";
        QTest::newRow("driver, port and two time-outs") << "drv,port,15,45" << "drv" << "port";
        QTest::newRow("no driver") << ",port,15" << "" << "port";
        QTest::newRow("a queue's entry") << "cups,Beta," << "cups" << "Beta";
    }
    void driverAndPort()
    {
        QFETCH(QString, value);
        // The "stale" starting values show that both outputs are overwritten, even by an empty
        // string.
        QString driver = QStringLiteral("stale"), port = QStringLiteral("stale");
        GetDriverAndPort(value, driver, port);
        QTEST(driver, "driver");
        QTEST(port, "port");
    }

    // Each queue Qt lists has its entry; the default starts as the system's default queue.
    void profileListsTheQueues()
    {
        QCOMPARE(profile.GetProfileString(QStringLiteral("PrinterPorts"), QStringLiteral("Beta"), {}),
                 QStringLiteral("cups,Beta,"));
        // Section and key match whatever their letter case, but the value keeps its own.
        QCOMPARE(profile.GetProfileString(QStringLiteral("printerports"), QStringLiteral("beta"), {}),
                 QStringLiteral("cups,Beta,"));
        QCOMPARE(profile.GetProfileString(QStringLiteral("PrinterPorts"), QStringLiteral("Gamma"), QStringLiteral("-")),
                 QStringLiteral("-"));
        // Device is "name,driver,port", here built from Alpha's PrinterPorts entry "cups,Alpha,".
        QCOMPARE(Device(), QStringLiteral("Alpha,cups,Alpha"));
        QCOMPARE(profile.DefaultPrinterName(), QStringLiteral("Alpha"));
    }

    void switchTo_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("defaultPrinter");
        QTest::addColumn<int>("announcements");
        QTest::newRow("known queue") << "Beta" << "Beta,cups,Beta" << "Beta" << 1;
        QTest::newRow("unknown queue: nothing changes") << "Gamma" << "Alpha,cups,Alpha" << "Alpha" << 0;
        QTest::newRow("empty name: nothing changes") << "" << "Alpha,cups,Alpha" << "Alpha" << 0;
        // The port stops at the name's own comma, so the device reads "Comma,Queue,cups,Comma".
        QTest::newRow("a queue whose name holds a comma") << "Comma,Queue" << "Comma,Queue,cups,Comma" << "Comma,Queue" << 1;
    }
    void switchTo()
    {
        QFETCH(QString, printer);
        QSignalSpy spy(&profile, &PrinterProfile::settingChange);
        SetDefaultPrinterWinNT(printer);
        QTEST(Device(), "device");
        QTEST(profile.DefaultPrinterName(), "defaultPrinter");
        // A real switch announces settingChange once, with "windows" as its argument; an unknown
        // or empty name announces nothing.
        QTEST(int(spy.size()), "announcements");
        for (const QList<QVariant>& args : spy)
            QCOMPARE(args.at(0).toString(), QStringLiteral("windows"));
    }

    // An entry of driver, port and two time-outs makes "name,driver,port"; switching back with the
    // former name writes that printer back.
    void switchAndBack()
    {
        // Delta is not among the listed queues; a PrinterPorts entry written directly is enough to
        // switch to it. The two time-outs are dropped, so the device becomes
        // "Delta,winspool,Ne01:".
        profile.WriteProfileString(QStringLiteral("PrinterPorts"), QStringLiteral("Delta"),
                                   QStringLiteral("winspool,Ne01:,15,45"));
        const QString before = profile.DefaultPrinterName();
        SetDefaultPrinterWinNT(QStringLiteral("Delta"));
        QCOMPARE(Device(), QStringLiteral("Delta,winspool,Ne01:"));
        SetDefaultPrinterWinNT(before);
        QCOMPARE(Device(), QStringLiteral("Alpha,cups,Alpha"));
    }

    // Without a system default queue there is no default printer until one is switched to.
    void noSystemDefault()
    {
        // The empty default name stands for a system with no default queue.
        profile.setQueueSource([] { return QStringList{QStringLiteral("Beta")}; }, [] { return QString(); });
        QCOMPARE(profile.DefaultPrinterName(), QString());
        SetDefaultPrinterWinNT(QStringLiteral("Beta"));
        QCOMPARE(profile.DefaultPrinterName(), QStringLiteral("Beta"));
    }
};

QM_TEST_MAIN(TestPrinterSwitch)
#include "test_printerswitch.moc"
