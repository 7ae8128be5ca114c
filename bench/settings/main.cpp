// Reading the settings file at start-up (the title, then the settings): a good file of the
// shipped kind, and the files refused before their parse, 100,000 levels deep and a megabyte and
// a byte, which must cost no more than a good file of their size. Best of five runs each.
#include "BestOf.h"
#include "vocabulary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
constexpr int Runs = 5;

const QByteArray Head = "<?xml version=\"1.0\"?>\n<SETTINGS><TITLE>Taken</TITLE><MAP>Chart</MAP>";
const QByteArray Tail = "</SETTINGS>\n";

// levels below the root.
QByteArray Nested(int levels)
{
    return Head + QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels) + Tail;
}

// A file of the given size, filled by a comment.
QByteArray Sized(int size)
{
    return Head + "<!--" + QByteArray(size - int(Head.size() + Tail.size()) - 7, 'x') + "-->" + Tail;
}

// The best time; a file taken gives its title, a refused one leaves the title as it was.
double Load(const QString& path, const QByteArray& content, bool taken)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    file.close();
    const double ms = BestMs(Runs, [] { sTitle.clear(); }, [] {
        LoadTitle();
        LoadSettings();
    });
    if ((sTitle == QLatin1String("Taken")) != taken) {
        std::fprintf(stderr, "the file of %lld bytes was %s\n", qint64(content.size()), taken ? "refused" : "taken");
        std::exit(1);
    }
    return ms;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir appDir;
    qputenv("QUILLMERE_APPDIR", appDir.path().toLocal8Bit());
    const QString path = QDir(appDir.path()).filePath(QStringLiteral("Settings.nml"));

    std::printf("the title and settings read at start-up (best of %d):\n", Runs);
    std::printf("  64 levels, taken:             %8.2f ms\n", Load(path, Nested(63), true));
    std::printf("  1 MB, taken:                  %8.2f ms\n", Load(path, Sized(1024 * 1024), true));
    std::printf("  100,000 levels, refused:      %8.2f ms  (aim: no more than 1 MB taken)\n", Load(path, Nested(100000 - 1), false));
    std::printf("  1 MB and a byte, refused:     %8.2f ms  (aim: next to nothing)\n", Load(path, Sized(1024 * 1024 + 1), false));
    return 0;
}
