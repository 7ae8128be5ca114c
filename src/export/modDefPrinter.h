#pragma once
// Makes a named printer the default printer, through the printer profile: its "PrinterPorts"
// entry gives the driver and the port, and the "Device" entry of section "windows" names the
// default. The print window prints on the default printer, so printing from the preview switches
// the default to the chosen printer, prints and switches back. The profile is this process's own
// (PrinterProfile.h): no other program's default printer ever changes.

#include <QString>

// Makes the printer the default when its driver and port are found; otherwise does nothing.
void SetDefaultPrinterWinNT(const QString& printerName);
// The first two comma-separated fields of a "PrinterPorts" value: the driver, and the port when a
// comma follows it; empty texts for what is not there.
void GetDriverAndPort(const QString& buffer, QString& driverName, QString& printerPort);
// Writes "name,driver,port" as the default printer and announces the change.
void SetDefaultPrinter(const QString& printerName, const QString& driverName, const QString& printerPort);
