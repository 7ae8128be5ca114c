#include "printer.h"

#include <QPrinter>
#include <QPrinterInfo>

QPrinter& CurrentPrinter()
{
    // Made on first use, once an application exists, and kept for the whole process.
    static QPrinter* printer = [] {
        auto* made = new QPrinter(QPrinter::HighResolution);
        // Without a default printer Qt takes the first queue it finds, one the user never chose:
        // the application printer has none until the print dialog chooses one.
        if (QPrinterInfo::defaultPrinterName().isEmpty())
            made->setPrinterName(QString());
        return made;
    }();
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
