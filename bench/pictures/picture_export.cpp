// A picture export as one process, as bench_pictures times it against Dia's: start, load a canvas
// file, write the whole diagram's picture, end. An .svg path gets the SVG that "Export as
// picture..." writes; a .png path the PNG picture that exports embed, at the clipboard
// picture's size.
//     picture_export <canvas file> <out.svg | out.png>
#include "AppError.h"
#include "CanvasModel.h"
#include "CanvasPictures.h"
#include "ReplaceFile.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_export <canvas file> <out.svg | out.png>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString in = QString::fromLocal8Bit(argv[1]), out = QString::fromLocal8Bit(argv[2]);
    try {
        CanvasModel canvas;
        canvas.LoadFile(in);
        if (out.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            if (!WriteReplacing(out, CanvasPicturePng(canvas)))
                Raise(75, QStringLiteral("Path/File access error"));
        } else {
            SaveCanvasImage(canvas, 0, out);
        }
    } catch (const AppError& e) {
        std::fprintf(stderr, "picture_export: %s (error %ld)\n", qPrintable(e.Description), e.Number);
        return 1;
    }
    return 0;
}
