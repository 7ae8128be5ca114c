// A map holding one large embedded attachment (300 MB, or the megabytes given as the first
// argument): its save (embedding the file) and its load (extracting it again) through DoSave and
// DoLoad on a headless window, each in a process of its own. Prints for each the time, best of
// a few runs, against the floor of copying the file once with read and write, and the process's
// peak memory against that of the same map without the attachment. Aims: memory a few MB above
// the map's own; time within a few times the floor.
#include "AppError.h"
#include "CanvasModel.h"
#include "HeadlessWindow.h"
#include "QtUi.h"
#include "keys.h"
#include "mapload.h"
#include "mapsave.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRuns = 3;
constexpr qint64 kPart = 1 << 20;

// --- In the child: one step, its time in milliseconds on standard output ---

// The time the step takes, in milliseconds; it must do its whole work.
double Timed(const char* what, const std::function<bool()>& step)
{
    QElapsedTimer t;
    t.start();
    if (!step())
        Raise(1, QStringLiteral("%1 returned false").arg(QLatin1String(what)));
    return t.nsecsElapsed() / 1e6;
}

double SaveMap(const QString& attachment, const QString& map)
{
    HeadlessWindow w;
    CanvasNode* n = w.canvases[0]->Nodes().Add(100, 100, 1200, 600);
    n->setKey(GetGUID());
    n->setDescription(QStringLiteral("holds the file"));
    if (!attachment.isEmpty()) {
        auto a = w.document.Attachments().add();
        a->Node = n->Key();
        a->Filename = attachment;
        a->Embed = true;
    }
    w.document.setDatabase(map);
    return Timed("DoSave", [&] { return DoSave(w); });
}

double LoadMap(const QString& map)
{
    HeadlessWindow w;
    w.document.setDatabase(map);
    return Timed("DoLoad", [&] { return DoLoad(w); });
}

// The floor: the file's bytes read and written once, a part at a time.
double CopyFile(const QString& from, const QString& to)
{
    return Timed("copying", [&] {
        QFile in(from), out(to);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QByteArray part;
        while (!(part = in.read(kPart)).isEmpty())
            out.write(part);
        return true;
    });
}

int Child(const QStringList& args)
{
    double ms = 0;
    if (args[0] == QLatin1String("save"))
        ms = SaveMap(args[1], args[2]);
    else if (args[0] == QLatin1String("load"))
        ms = LoadMap(args[1]);
    else
        ms = CopyFile(args[1], args[2]);
    std::printf("%.1f\n", ms);
    return 0;
}

// --- In the parent: each step run in a child; its time and peak resident memory ---

struct Figures {
    double ms = 1e300;
    double peakMb = 0;
};

Figures RunChild(const std::vector<std::string>& args)
{
    Figures best;
    for (int run = 0; run < kRuns; ++run) {
        int out[2];
        if (::pipe(out) != 0)
            std::exit(1);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv{const_cast<char*>("/proc/self/exe")};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv("/proc/self/exe", argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        std::string text;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(n));
        ::close(out[0]);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "step %s failed\n", args[0].c_str());
            std::exit(1);
        }
        best.ms = std::min(best.ms, std::atof(text.c_str()));
        best.peakMb = std::max(best.peakMb, usage.ru_maxrss / 1024.0);
    }
    return best;
}

void WriteRandomFile(const QString& path, qint64 bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::exit(1);
    QByteArray part(kPart, Qt::Uninitialized);
    QRandomGenerator random(20260115);
    for (qint64 done = 0; done < bytes; done += part.size()) {
        random.fillRange(reinterpret_cast<quint32*>(part.data()), part.size() / 4);
        f.write(part.constData(), std::min<qint64>(part.size(), bytes - done));
    }
}

int Parent(qint64 megabytes)
{
    QTemporaryDir dir;
    const std::string file = QFile::encodeName(dir.filePath(QStringLiteral("attachment.bin"))).toStdString();
    const std::string copy = QFile::encodeName(dir.filePath(QStringLiteral("copy.bin"))).toStdString();
    const std::string bare = QFile::encodeName(dir.filePath(QStringLiteral("bare.qmm"))).toStdString();
    const std::string big = QFile::encodeName(dir.filePath(QStringLiteral("big.qmm"))).toStdString();
    WriteRandomFile(QString::fromStdString(file), megabytes << 20);

    const Figures floor = RunChild({"copy", file, copy});
    const Figures saveBare = RunChild({"save", "", bare});
    const Figures saveBig = RunChild({"save", file, big});
    const Figures loadBare = RunChild({"load", bare});
    const Figures loadBig = RunChild({"load", big});

    std::printf("attachment: %lld MB; floor (copying it once): %.0f ms\n", megabytes, floor.ms);
    const auto line = [&](const char* what, const Figures& bare, const Figures& big) {
        std::printf("%s: %.0f ms, %.1fx the floor; peak %.0f MB, %.0f MB above the map's own (%.0f MB), %.2f of the attachment\n",
                    what, big.ms, big.ms / floor.ms, big.peakMb, big.peakMb - bare.peakMb, bare.peakMb,
                    (big.peakMb - bare.peakMb) / double(megabytes));
    };
    line("save (embedding)", saveBare, saveBig);
    line("load (extracting)", loadBare, loadBig);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A benchmark needs no screen: run headless unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QUILLMERE_APPDIR"))
        qputenv("QUILLMERE_APPDIR", QM_APP_DIR);
    const bool child = argc > 1 && (std::strcmp(argv[1], "save") == 0 || std::strcmp(argv[1], "load") == 0
                                    || std::strcmp(argv[1], "copy") == 0);
    if (!child)
        return Parent(argc > 1 ? std::atoll(argv[1]) : 300);
    QApplication app(argc, argv);
    QtUi ui;
    Ui::install(&ui);
    try {
        return Child(QCoreApplication::arguments().mid(1));
    } catch (...) {
        const AppError e = CurrentError();
        std::fprintf(stderr, "error %ld in %s: %s\n", e.Number, qPrintable(e.Source), qPrintable(e.Description));
        return 1;
    }
}
