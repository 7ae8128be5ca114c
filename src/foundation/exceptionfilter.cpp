#include "exceptionfilter.h"

#include "QtUi.h"
#include "vocabulary.h"

#include <QApplication>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct ExceptionName {
    quint32 code;
    const char* name;
};

constexpr ExceptionName Names[] = {
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single Step"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000008, "Invalid Handle"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Non Continuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide By Zero"},
    {0xC000008F, "Floating Point Inexact Result"},
    {0xC0000090, "Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide By Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Control-C Exit"},
};

constexpr quint32 AccessViolation = 0xC0000005;
constexpr quint32 DataTypeMisalignment = 0x80000002;
constexpr quint32 InPageError = 0xC0000006;
constexpr quint32 IllegalInstruction = 0xC000001D;
constexpr quint32 PrivilegedInstruction = 0xC0000096;
constexpr quint32 StackOverflow = 0xC00000FD;
constexpr quint32 InvalidOperation = 0xC0000090;

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Environment variable for headless runs (the tests): the fault box writes its title and text
// to stdout instead of showing a window nobody could close.
constexpr char BoxToStdout[] = "QUILLMERE_FAULT_BOX_TO_STDOUT";

// The bounds of the main thread's stack, to tell a stack overflow from other bad addresses.
uintptr_t g_stackLow = 0;
uintptr_t g_stackHigh = 0;

// The handler runs on its own stack, so that it can run when the stack is used up.
alignas(16) char g_altStack[128 * 1024];

const char* NameOf(quint32 code)
{
    for (const ExceptionName& n : Names)
        if (n.code == code)
            return n.name;
    return nullptr;
}

// write(2) until all is out; nothing in a signal handler may allocate or lock.
void WriteAll(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

// The filter. Only async-signal-safe calls: write, _Fork, execve, waitpid, raise.
void MyExceptionFilter(int signal, siginfo_t* info, void*)
{
    const char* name = NameOf(ExceptionCodeOfSignal(signal, info->si_code, info->si_addr));
    if (!name)
        name = "Access Violation";
    WriteAll(STDERR_FILENO, "Error ");
    WriteAll(STDERR_FILENO, name);
    WriteAll(STDERR_FILENO, "\n");

    // The box: our own program, started again only to show it.
    char exe[] = "/proc/self/exe";
    char argument[sizeof FaultBoxArgument];
    std::memcpy(argument, FaultBoxArgument, sizeof FaultBoxArgument);
    char* argv[] = {exe, argument, const_cast<char*>(name), nullptr};
    pid_t child = _Fork();
    if (child == 0) {
        ::execve(exe, argv, environ);
        ::_exit(127);
    }
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // SA_RESETHAND put the default action back; the signal, pending until the handler
    // returns, ends the process. It never goes on after a fault.
    ::raise(signal);
}

} // namespace

QString GetExceptionText(quint32 code)
{
    if (const char* name = NameOf(code))
        return QString::fromLatin1(name);
    return QStringLiteral("Unknown (&H%1)").arg(QString::number(code, 16).toUpper(), 8, QLatin1Char('0'));
}

quint32 ExceptionCodeOfSignal(int signal, int code, const void* address)
{
    switch (signal) {
    case SIGSEGV: {
        const uintptr_t at = reinterpret_cast<uintptr_t>(address);
        // A fault just below the lowest page the stack may grow to is the stack running out.
        constexpr uintptr_t reach = 256 * 1024;
        if (g_stackLow && at < g_stackHigh && at + reach >= g_stackLow && at < g_stackLow + reach)
            return StackOverflow;
        return AccessViolation;
    }
    case SIGBUS:
        return code == BUS_ADRALN ? DataTypeMisalignment : InPageError;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTSUB: return 0xC000008C;
        default: return InvalidOperation;
        }
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? PrivilegedInstruction : IllegalInstruction;
    default:
        return 0;
    }
}

void InstallExceptionFilter()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* low = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &low, &size) == 0) {
            g_stackLow = reinterpret_cast<uintptr_t>(low);
            g_stackHigh = g_stackLow + size;
        }
        pthread_attr_destroy(&attr);
    }

    stack_t alt{};
    alt.ss_sp = g_altStack;
    alt.ss_size = sizeof g_altStack;
    sigaltstack(&alt, nullptr);

    struct sigaction action {};
    action.sa_sigaction = MyExceptionFilter;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int s : FatalSignals)
        sigaction(s, &action, nullptr);
}

bool RunFaultBox(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], FaultBoxArgument) != 0)
        return false;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    QtUi ui;
    Ui::install(&ui);
    try {
        LoadTitle();
    } catch (...) {
        // The built-in title serves.
    }
    const QString text = QStringLiteral("Error ") + QString::fromLocal8Bit(argv[2]);
    const QString title = ApplicationTitle();
    if (qEnvironmentVariableIsSet(BoxToStdout)) {
        std::fprintf(stdout, "%s\n%s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        std::fflush(stdout);
    } else {
        Ui::get().MsgBox(text, MsgBoxStyle::OKOnly, title);
    }
    Ui::install(nullptr);
    return true;
}
