/*
 * SetDefaultPrinterWinNT reads the printer's "PrinterPorts" value from the process's printer
 * profile, has GetDriverAndPort split out its first two comma fields, and only when both are
 * non-empty calls SetDefaultPrinter to write "name,driver,port" as the "Device" entry of "windows"
 * and announce it. Each step runs inside PassUp under its own name.
 */
#include "modDefPrinter.h"

#include "AppError.h"
#include "PrinterProfile.h"

namespace {
// The profile is read into a buffer of this many characters, its closing zero included.
constexpr int LookupBuffer = 1024;
}

void SetDefaultPrinterWinNT(const QString& printerName)
{
    PassUp("SetDefaultPrinterWinNT", [&] {
        // The value is cut to 1023 characters, the buffer less its closing zero, so a longer entry
        // loses its end.
        const QString buffer = PrinterProfile::instance()
                                   .GetProfileString(QStringLiteral("PrinterPorts"), printerName, QString())
                                   .left(LookupBuffer - 1);
        QString driverName, printerPort;
        GetDriverAndPort(buffer, driverName, printerPort);
        if (!driverName.isEmpty() && !printerPort.isEmpty())
            SetDefaultPrinter(printerName, driverName, printerPort);
    });
}

void GetDriverAndPort(const QString& buffer, QString& driverName, QString& printerPort)
{
    PassUp("GetDriverAndPort", [&] {
        // Both outputs are cleared first, so a value with no comma leaves both empty and the
        // caller sets nothing.
        driverName.clear();
        printerPort.clear();
        const qsizetype first = buffer.indexOf(QLatin1Char(','));
        if (first < 0)
            return;
        driverName = buffer.left(first);
        const qsizetype second = buffer.indexOf(QLatin1Char(','), first + 1);
        if (second < 0)
            return;
        // Example: "drv,port,rest" gives "drv" and "port"; "drv,port" has no second comma, so the
        // port stays empty.
        printerPort = buffer.mid(first + 1, second - first - 1);
    });
}

void SetDefaultPrinter(const QString& printerName, const QString& driverName, const QString& printerPort)
{
    PassUp("SetDefaultPrinter", [&] {
        PrinterProfile& profile = PrinterProfile::instance();
        profile.WriteProfileString(QStringLiteral("windows"), QStringLiteral("Device"),
                                   printerName + QLatin1Char(',') + driverName + QLatin1Char(',') + printerPort);
        profile.SendSettingChange(QStringLiteral("windows"));
    });
}
