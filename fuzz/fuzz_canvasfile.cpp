// Fuzzes the canvas file reader: any bytes either load or raise the program's error, never
// crash, leak or trip a sanitizer; and what loads writes a file that reads back the same.
#include "AppError.h"
#include "CanvasModel.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CanvasModel canvas;
    try {
        canvas.loadFromBytes(bytes);
    } catch (const AppError&) {
        if (canvas.nodeCount() != 0 || canvas.linkCount() != 0) {
            std::fprintf(stderr, "a refused file left items on the canvas\n");
            std::abort();
        }
        return 0;
    }
    const QByteArray written = canvas.saveToBytes();
    CanvasModel again;
    again.loadFromBytes(written);
    if (again.saveToBytes() != written) {
        std::fprintf(stderr, "a loaded file does not read back the same after a save\n");
        std::abort();
    }
    return 0;
}
