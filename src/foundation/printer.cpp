#include "printer.h"

#include <QPrinter>

QPrinter& CurrentPrinter()
{
    // Made on first use, once an application exists, and kept for the whole process.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

void CopyPrinterSettings(const QPrinter& from, QPrinter& to)
{
    to.setCopyCount(from.copyCount());
    to.setDuplex(from.duplex());
    to.setPageOrientation(from.pageLayout().orientation());
    to.setPageSize(from.pageLayout().pageSize());
    to.setResolution(from.resolution());
    to.setColorMode(from.colorMode());
    to.setPaperSource(from.paperSource());
}
