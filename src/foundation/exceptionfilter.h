#pragma once
// The process-wide filter for faults: a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL) is
// named like the processor exception it stands for, reported as "Error " + name on stderr and
// in a box, and the process ends. It never goes on after a fault: going on could write a
// damaged map.
#include <QString>

// The name of an exception code: one of 23 names, else "Unknown (&H" + eight hex digits + ")".
QString GetExceptionText(quint32 code);

// The exception code a fatal signal stands for (si_code tells the kinds of SIGFPE, SIGBUS and
// SIGILL apart); 0 for a signal the filter does not take.
quint32 ExceptionCodeOfSignal(int signal, int code, const void* address);

// Installs the filter for the rest of the process. Start-up calls it right after SeedRandom().
void InstallExceptionFilter();

// The filter cannot show a box from inside a signal handler; it starts the program again
// with this argument and the name, and that run only shows the box.
inline constexpr const char FaultBoxArgument[] = "--fault-box";
// When the arguments ask for the fault box only: shows it and returns true.
bool RunFaultBox(int argc, char** argv);
