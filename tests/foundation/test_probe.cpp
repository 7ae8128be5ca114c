/*
 * Checks the memory-load reading and the limits drawn from it. A fake UI sets the load, and the
 * probe's answers follow it. Separately, the load is parsed from /proc/meminfo text as the share
 * of memory not available, and the real machine's reading is compared with a parse of that file.
 */
#include "QtUi.h"
#include "TestMain.h"
#include "probe.h"

#include <QFile>

class TestProbe : public QObject {
    Q_OBJECT
private slots:
    void readsTheMemoryLoad_data()
    {
        QTest::addColumn<int>("load");
        QTest::addColumn<bool>("opening");
        QTest::addColumn<bool>("loading");
        QTest::newRow("35") << 35 << true << true;
        QTest::newRow("79") << 79 << true << true;
        // 80 is the boundary: opening is still allowed at 80, but loading only below it.
        QTest::newRow("80 opens, stops loading") << 80 << true << false;
        QTest::newRow("81") << 81 << false << false;
        QTest::newRow("85") << 85 << false << false;
    }

    void readsTheMemoryLoad()
    {
        QFETCH(int, load);
        QFETCH(bool, opening);
        QFETCH(bool, loading);
        ScopedFakeUi ui;
        ui->memoryLoad = load;
        QCOMPARE(GetFreeResources(), -1);
        QCOMPARE(GetMemoryLoad(), load);
        QCOMPARE(GetResourceUsage(), load);
        QCOMPARE(ResourcesAllowOpening(), opening);
        QCOMPARE(ResourcesAllowLoading(), loading);
    }

    void memoryLoadFromMeminfo_data()
    {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<int>("load");
        // Worked: 1000 kB total with 350 available leaves 650 used of 1000, which gives 65.
        // MemFree is not counted when MemAvailable is present.
        QTest::newRow("available") << QByteArray("MemTotal:  1000 kB\nMemFree:  100 kB\nMemAvailable:  350 kB\n")
                                   << 65;
        // 809 of 1000 used is 80.9 percent, kept as 80.
        QTest::newRow("fraction dropped") << QByteArray("MemTotal: 1000 kB\nMemAvailable: 191 kB\n") << 80;
        // Without MemAvailable, free, buffers and cache are summed as available: 100 + 50 + 200 =
        // 350, which again gives 65.
        QTest::newRow("old kernel: free, buffers and cache")
            << QByteArray("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 200 kB\n") << 65;
        QTest::newRow("nothing free") << QByteArray("MemTotal: 1000 kB\nMemAvailable: 0 kB\n") << 100;
        QTest::newRow("available above total") << QByteArray("MemTotal: 1000 kB\nMemAvailable: 1001 kB\n") << 0;
        QTest::newRow("no total") << QByteArray("MemFree: 100 kB\n") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void memoryLoadFromMeminfo()
    {
        QFETCH(QByteArray, meminfo);
        QFETCH(int, load);
        QCOMPARE(QtUi::MemoryLoadFromMeminfo(meminfo), load);
    }

    void machineLoadComesFromProcMeminfo()
    {
        QFile f(QStringLiteral("/proc/meminfo"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const int expected = QtUi::MemoryLoadFromMeminfo(f.readAll());
        const int load = QtUi().MemoryLoad();
        // The two loads are read at different moments, so they may differ by up to two points.
        QVERIFY2(qAbs(load - expected) <= 2, qPrintable(QStringLiteral("%1 against %2").arg(load).arg(expected)));
    }
};

QM_TEST_MAIN(TestProbe)
#include "test_probe.moc"
