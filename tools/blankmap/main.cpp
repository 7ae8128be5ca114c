// Builds the blank map, template.tpl, from the map schema script.
// Usage: qm_blankmap <output path>. The file is made beside the output and renamed over it, so a
// failed build never leaves half a blank map.
#include "AppError.h"
#include "mapschema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm_blankmap <output path>\n");
        return 2;
    }
    const QString target = QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath();
    QTemporaryDir work(QFileInfo(target).absolutePath() + QStringLiteral("/.blankmap-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "qm_blankmap: cannot make a working folder beside %s\n", argv[1]);
        return 1;
    }
    const QString made = work.filePath(QStringLiteral("template.tpl"));
    try {
        CreateBlankMap(made);
    } catch (const AppError& e) {
        std::fprintf(stderr, "qm_blankmap: %s (error %ld)\n", qPrintable(e.Description), e.Number);
        return 1;
    }
    if (std::rename(QFile::encodeName(made).constData(), QFile::encodeName(target).constData()) != 0) {
        std::perror("qm_blankmap");
        return 1;
    }
    return 0;
}
