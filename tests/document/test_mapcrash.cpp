// A save killed at any moment: the map file opens and holds exactly the old or the new rows,
// and what the killed save left beside it goes at the next open or save of the map.
#include "CanvasModel.h"
#include "HeadlessWindow.h"
#include "MapDump.h"
#include "TestMain.h"
#include "dao.h"
#include "daotest.h"
#include "mapopen.h"
#include "mapsave.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <numeric>

namespace {

constexpr char ChildVariable[] = "QM_SAVE_CHILD";
constexpr char BudgetVariable[] = "QM_SAVE_CPU_BUDGET";

// A map of that many nodes in a row, each linked to the next through two bends; the keys are
// made from the numbers, so two builds give the same rows.
void BuildMap(HeadlessWindow& w, int nodes, const QString& label)
{
    CanvasModel& c = *w.canvases[0];
    CanvasNode* previous = nullptr;
    for (int i = 0; i < nodes; ++i) {
        CanvasNode* n = c.Nodes().Add(100 + 300 * (i % 50), 100 + 900 * (i / 50), 250, 400);
        n->setKey(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i, 12, 10, QLatin1Char('0')));
        n->setDescription(QStringLiteral("%1 node %2").arg(label).arg(i));
        if (previous) {
            CanvasLink* l = previous->OutLinks().Add(n);
            QList<QPointF> points = l->Points();
            points.insert(1, points.first() + QPointF(10, 10));
            points.insert(2, points.last() - QPointF(10, 10));
            l->setPoints(points);
        }
        previous = n;
    }
}

// The CPU time the process has used, in nanoseconds.
qint64 CpuNanoseconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The child: builds the new version and saves it over the map. With a budget it is killed once
// its save has used that much CPU time: the moment depends on the work done, not on how busy the
// machine is. It says how much CPU time a save it finishes took.
int SaveInChild(const QString& path, qint64 budget)
{
    HeadlessWindow w;
    // Large enough that a save writes many pages in several steps, each a moment to be killed at.
    BuildMap(w, 1000, QStringLiteral("new"));
    w.document.setDatabase(path);
    if (budget >= 0) {
        sigevent kill {};
        kill.sigev_notify = SIGEV_SIGNAL;
        kill.sigev_signo = SIGKILL;
        timer_t timer {};
        // A zero time would disarm the timer: the earliest moment is one nanosecond in.
        itimerspec at {};
        at.it_value.tv_sec = time_t(std::max<qint64>(budget, 1) / 1000000000);
        at.it_value.tv_nsec = long(std::max<qint64>(budget, 1) % 1000000000);
        if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &kill, &timer) != 0 || timer_settime(timer, 0, &at, nullptr) != 0)
            return 2;
    }
    const qint64 began = CpuNanoseconds();
    const bool saved = DoSave(w);
    std::printf("saved in %lld\n", static_cast<long long>(CpuNanoseconds() - began));
    std::fflush(stdout);
    return saved ? 0 : 1;
}

// Saves in children at the same time, one map each, each killed at a moment of its own save
// measured in its own CPU time (or let finish).
class Lanes {
public:
    explicit Lanes(const QStringList& maps) : maps_(maps) {}

    // Starts a child per map with its CPU budget in nanoseconds (negative: no kill) and waits
    // for all. Returns the CPU time of each save that finished, -1 for a killed one; empty when
    // a child did not behave (ended otherwise than by finishing its save or by the kill).
    QList<qint64> Run(const QList<qint64>& budgets)
    {
        const int n = int(maps_.size());
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < n; ++i) {
            children.push_back(std::make_unique<QProcess>());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(ChildVariable, maps_[i]);
            env.insert(BudgetVariable, QString::number(budgets[i]));
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
            children[i]->setProcessEnvironment(env);
            children[i]->start(QCoreApplication::applicationFilePath(), {});
        }
        QList<qint64> took(n, -1);
        for (int i = 0; i < n; ++i) {
            QProcess& c = *children[i];
            // However long a busy machine takes: the test's own limit is the one CTest sets.
            if (!c.waitForFinished(-1))
                return {};
            const QByteArray out = c.readAllStandardOutput();
            if (c.exitStatus() == QProcess::NormalExit && c.exitCode() == 0 && out.startsWith("saved in "))
                took[i] = out.mid(9).trimmed().toLongLong();
            else if (c.exitStatus() != QProcess::CrashExit || c.exitCode() != SIGKILL || budgets[i] < 0)
                return {};
        }
        return took;
    }

private:
    QStringList maps_;
};

QStringList Beside(const QString& map)
{
    QStringList names = QDir(QFileInfo(map).path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeAll(QFileInfo(map).fileName());
    return names;
}

} // namespace

class TestMapCrash : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void aKilledSaveLeavesTheOldOrTheNewMap()
    {
        constexpr int Lanes = 4;
        constexpr int Moments = 40;
        QStringList maps;
        for (int i = 0; i < Lanes; ++i) {
            maps << dir_.filePath(QStringLiteral("lane%1/map.qmm").arg(i));
            QDir().mkpath(QFileInfo(maps.last()).path());
        }
        {
            HeadlessWindow old;
            BuildMap(old, 500, QStringLiteral("old"));
            old.document.setDatabase(maps[0]);
            QVERIFY(DoSave(old));
        }
        const QByteArray oldBytes = ReadBytes(maps[0]);
        const QStringList oldRows = DumpMap(maps[0]);

        // Saves to the end give the new rows and the CPU time a save takes.
        ::Lanes lanes(maps);
        const QList<qint64> lengths = lanes.Run(QList<qint64>(Lanes, -1));
        QCOMPARE(lengths.size(), Lanes);
        const qint64 length = std::accumulate(lengths.begin(), lengths.end(), qint64(0)) / Lanes;
        const QStringList newRows = DumpMap(maps[0]);
        QVERIFY(newRows != oldRows);

        // Moments from the start of a save to half its length past its end: the CPU time a save
        // takes still varies by some tenths with what else the machine runs.
        int olds = 0, news = 0;
        for (int round = 0; round < Moments / Lanes; ++round) {
            QList<qint64> budgets;
            for (int lane = 0; lane < Lanes; ++lane) {
                QVERIFY(WriteBytes(maps[lane], oldBytes));
                budgets << length * 3 * (round * Lanes + lane) / (2 * (Moments - 1));
            }
            QVERIFY(!lanes.Run(budgets).isEmpty());
            for (int lane = 0; lane < Lanes; ++lane) {
                const QString& map = maps[lane];
                // The map opens and is one version or the other, whole.
                {
                    QString path = map;
                    const QStringList left = Beside(map);
                    // What was left beside it is recognisable as a killed save's...
                    for (const QString& name : left)
                        QVERIFY2(name.startsWith(".map.qmm.qm-tmp-"), qPrintable(name));
                    const QStringList rows = DumpMap(map);
                    QVERIFY2(rows == oldRows || rows == newRows, qPrintable(QStringLiteral("killed at %1 ns").arg(budgets[lane])));
                    (rows == oldRows ? olds : news) += 1;
                    // ...and goes at the next open, or save, of the map.
                    if (lane % 2 == 0) {
                        QVERIFY(OpenMapDatabase(path, false));
                    } else {
                        HeadlessWindow small;
                        small.canvases[0]->Nodes().Add(0, 0, 100, 100);
                        small.document.setDatabase(map);
                        QVERIFY(DoSave(small));
                    }
                }
                QVERIFY2(Beside(map).isEmpty(), qPrintable(Beside(map).join(", ")));
            }
        }
        qInfo("%d kills left the old map, %d the new one (a save takes %lld ms of CPU time)", olds, news,
              length / 1000000);
        QVERIFY(olds > 0);
        QVERIFY(news > 0);
    }
};

int main(int argc, char** argv)
{
    UseTestEnvironment();
    QApplication app(argc, argv);
    PrepareTestProcess();
    const QString child = qEnvironmentVariable(ChildVariable);
    if (!child.isEmpty())
        return SaveInChild(child, qEnvironmentVariable(BudgetVariable).toLongLong());
    // The forty kills take minutes on a busy machine: the test's own limit is the one CTest sets
    // for it, not QtTest's five minutes a function.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "880000");
    TestMapCrash tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_mapcrash.moc"
