// Fuzzes the settings file reader: any bytes in Settings.nml leave the program with its settings
// read, or with every setting as it was and the program's error, never a crash, leak, hang or
// sanitizer report.
#include "AppError.h"
#include "FuzzApp.h"
#include "AppFolder.h"
#include "vocabulary.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// Every value the reader sets, in one comparable list.
QVariantList Settings()
{
    return {sTitle,        sSliceWord,        sMapWord,          sMapExt,           sTemplateExt,     sNodeWord,
            sLinkWord,     sFlatWord,         sFlatExt,          bAuthor,           sMemoryText,      lMemory,
            bExportBold,   bExportItalic,     bExportUnderline,  dExportSize,       sExportFont,      bExportHeaderBold,
            bExportHeaderItalic, bExportHeaderUnderline, dExportHeaderSize, sExportHeaderFont, bExportDataBold,
            bExportDataItalic, bExportDataUnderline, dExportDataSize, sExportDataFont, sWebAddress};
}

QString settingsFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartApplication<QApplication>(argc, argv);
    static QTemporaryDir folder;
    qputenv("QUILLMERE_APPDIR", QFile::encodeName(folder.path()));
    settingsFile = AppFile(QStringLiteral("Settings.nml"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFile file(settingsFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    try {
        LoadTitle();
    } catch (const AppError&) {
    }
    const QVariantList before = Settings();
    try {
        LoadSettings();
    } catch (const AppError&) {
        if (Settings() != before) {
            std::fprintf(stderr, "a settings file that was refused changed the settings\n");
            std::abort();
        }
    }
    return 0;
}
