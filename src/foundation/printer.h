#pragma once
// The process's current printer: the one printing uses. It starts as the system's default
// printer, or as no printer when the system has no default; the printer dialog (ShowPrinter)
// changes it.
class QPrinter;

QPrinter& CurrentPrinter();

// Copies the settings a printer dialog chooses (copies, duplex, orientation, paper size,
// resolution, colour mode, paper source) from one printer onto another; a setting the
// target does not support is left as the target has it.
void CopyPrinterSettings(const QPrinter& from, QPrinter& to);
