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
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <numeric>
#include <cstdio>

namespace {

constexpr char ChildVariable[] = "QM_SAVE_CHILD";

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

// The child: builds the new version and saves it over the map, saying when the save starts.
int SaveInChild(const QString& path)
{
    HeadlessWindow w;
    BuildMap(w, 2000, QStringLiteral("new"));
    w.document.setDatabase(path);
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    const bool saved = DoSave(w);
    std::fputs(saved ? "saved\n" : "not saved\n", stdout);
    std::fflush(stdout);
    return saved ? 0 : 1;
}

// Saves in children at the same time, one map each, and kills each at a moment of its own save
// (or lets it finish): the children's own lines say when a save begins and ends.
class Lanes {
public:
    explicit Lanes(const QStringList& maps) : maps_(maps) {}

    // Starts a child per map; each is killed once its save has run for its delay in
    // milliseconds (a negative delay lets it finish). Returns the time each save took to its
    // end, or -1 for a killed one; empty when a child did not behave.
    QList<qint64> Run(const QList<qint64>& delays)
    {
        const int n = int(maps_.size());
        std::vector<std::unique_ptr<QProcess>> children;
        QList<qint64> began(n, -1), took(n, -1);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < n; ++i) {
            children.push_back(std::make_unique<QProcess>());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(ChildVariable, maps_[i]);
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
            children[i]->setProcessEnvironment(env);
            children[i]->start(QCoreApplication::applicationFilePath(), {});
        }
        for (int open = n; open > 0;) {
            open = 0;
            for (int i = 0; i < n; ++i) {
                QProcess& c = *children[i];
                c.waitForReadyRead(0);
                while (c.canReadLine()) {
                    const QByteArray line = c.readLine();
                    if (line == "saving\n")
                        began[i] = clock.elapsed();
                    else if (line == "saved\n")
                        took[i] = clock.elapsed() - began[i];
                }
                if (c.state() != QProcess::NotRunning && began[i] >= 0 && delays[i] >= 0
                    && clock.elapsed() >= began[i] + delays[i]) {
                    ::kill(pid_t(c.processId()), SIGKILL);
                    c.waitForFinished(10000);
                }
                if (!c.waitForFinished(0) && c.state() != QProcess::NotRunning)
                    ++open;
                if (clock.elapsed() > 240000)
                    return {};
            }
            QThread::usleep(500);
        }
        for (int i = 0; i < n; ++i)
            if (began[i] < 0 || (delays[i] < 0 && took[i] < 0))
                return {};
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
            BuildMap(old, 1000, QStringLiteral("old"));
            old.document.setDatabase(maps[0]);
            QVERIFY(DoSave(old));
        }
        const QByteArray oldBytes = ReadBytes(maps[0]);
        const QStringList oldRows = DumpMap(maps[0]);

        // Saves to the end give the new rows and the length of a save among the others.
        ::Lanes lanes(maps);
        const QList<qint64> lengths = lanes.Run(QList<qint64>(Lanes, -1));
        QCOMPARE(lengths.size(), Lanes);
        const qint64 length = std::accumulate(lengths.begin(), lengths.end(), qint64(0)) / Lanes;
        const QStringList newRows = DumpMap(maps[0]);
        QVERIFY(newRows != oldRows);

        // Moments from the start of a save to a little past its end.
        int olds = 0, news = 0;
        for (int round = 0; round < Moments / Lanes; ++round) {
            QList<qint64> delays;
            for (int lane = 0; lane < Lanes; ++lane) {
                QVERIFY(WriteBytes(maps[lane], oldBytes));
                delays << length * (round * Lanes + lane) / (Moments - 4);
            }
            QVERIFY(!lanes.Run(delays).isEmpty());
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
                    QVERIFY2(rows == oldRows || rows == newRows, qPrintable(QStringLiteral("delay %1 ms").arg(delays[lane])));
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
        qInfo("%d kills left the old map, %d the new one (a save takes %lld ms)", olds, news, length);
        QVERIFY(olds > 0);
        QVERIFY(news > 0);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PrepareTestProcess();
    const QString child = qEnvironmentVariable(ChildVariable);
    if (!child.isEmpty())
        return SaveInChild(child);
    // The forty kills take minutes on a busy machine: the test's own limit is the one CTest sets
    // for it, not QtTest's five minutes a function.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "880000");
    TestMapCrash tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_mapcrash.moc"
