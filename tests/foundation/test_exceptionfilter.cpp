/*
 * Tests the crash filter. It checks the names given to exception codes and the mapping of a POSIX
 * signal and its si_code onto those codes. End to end, it checks that a real fault in a child
 * process is reported, and that the fault then ends the child by the same signal. The test binary
 * doubles as the child: main runs Fault for "--fault <kind>" before any Qt set-up, and RunFaultBox
 * handles the box run. The parent sets QUILLMERE_FAULT_BOX_TO_STDOUT and expects the box's text on
 * the child's standard output.
 */
#include "TestMain.h"
#include "exceptionfilter.h"

#include <QProcess>
#include <QTemporaryFile>
#include <csignal>
#include <cstdio>
#include <sys/mman.h>
#include <sys/resource.h>

// This executable is also the faulting child: "--fault <kind>" installs the filter and
// commits the fault; "--fault-box <name>" is the box run the filter starts.
namespace {

// volatile, so the compiler cannot fold the division or the null read at compile time, nor drop
// them.
volatile int g_zero = 0;
volatile int g_seven = 7;
volatile int* volatile g_null = nullptr;

// The faults must reach the processor: the sanitizers would otherwise catch them first.
__attribute__((no_sanitize("address", "undefined"))) int ReadNull() { return *g_null; }
__attribute__((no_sanitize("address", "undefined"))) int DivideByZero() { return g_seven / g_zero; }
// Answers -1 when the file or the mapping cannot be made. Fault then prints "went on -1", which
// the test fails on.
__attribute__((no_sanitize("address", "undefined"))) int ReadPastMappedFile()
{
    // A page of a mapping that lies past the end of its (empty) file cannot be paged in.
    QTemporaryFile file;
    if (!file.open())
        return -1;
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, int(file.handle()), 0);
    if (page == MAP_FAILED)
        return -1;
    return *static_cast<volatile char*>(page);
}
#pragma GCC diagnostic ignored "-Winfinite-recursion"
// Each call keeps a 4096-byte volatile frame and uses it after the recursive call returns. The
// recursion therefore cannot become a loop, and the stack runs out.
__attribute__((no_sanitize("address", "undefined"))) int Recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = char(depth);
    return Recurse(depth + 1) + frame[0];
}

int Fault(const char* kind)
{
    // No core file is left behind by the deliberately crashing child.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    InstallExceptionFilter();
    // Printed and flushed before the fault: the process dies by a signal, so unflushed stdio
    // output would be lost. The parent uses the line to tell that the child got this far.
    std::fprintf(stderr, "faulting\n");
    std::fflush(stderr);
    const QByteArray k(kind);
    int r = 0;
    // An unknown kind commits no fault and falls through to "went on 0".
    if (k == "null")
        r = ReadNull();
    else if (k == "divide")
        r = DivideByZero();
    else if (k == "illegal")
        __builtin_trap();
    else if (k == "bus")
        r = ReadPastMappedFile();
    else if (k == "stack")
        r = Recurse(0);
    // Reached only when the filter let the program go on.
    std::fprintf(stderr, "went on %d\n", r);
    // Reached only if the filter returned, which the parent treats as a failure.
    return 0;
}

} // namespace

class TestExceptionFilter : public QObject {
    Q_OBJECT
private slots:
    void exceptionNames_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("name");
        // Codes missing from the table show as "Unknown (&H" plus eight upper-case hex digits,
        // zero-padded.
        QTest::newRow("access") << 0xC0000005u << "Access Violation";
        QTest::newRow("int divide") << 0xC0000094u << "Integer Divide By Zero";
        QTest::newRow("guard page") << 0x80000001u << "Guard Page Violation";
        QTest::newRow("control-c") << 0xC000013Au << "Control-C Exit";
        QTest::newRow("float inexact") << 0xC000008Fu << "Floating Point Inexact Result";
        QTest::newRow("not in the table") << 0xC0000017u << "Unknown (&HC0000017)";
        QTest::newRow("padded") << 1u << "Unknown (&H00000001)";
        QTest::newRow("lower-case hex is upper") << 0xabcdef12u << "Unknown (&HABCDEF12)";
    }

    void exceptionNames()
    {
        QFETCH(quint32, code);
        QFETCH(QString, name);
        QCOMPARE(GetExceptionText(code), name);
    }

    void signalsStandForExceptions_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("segv") << SIGSEGV << int(SEGV_MAPERR) << "Access Violation";
        QTest::newRow("int divide") << SIGFPE << int(FPE_INTDIV) << "Integer Divide By Zero";
        QTest::newRow("int overflow") << SIGFPE << int(FPE_INTOVF) << "Integer Overflow";
        QTest::newRow("float divide") << SIGFPE << int(FPE_FLTDIV) << "Divide By Zero";
        QTest::newRow("float underflow") << SIGFPE << int(FPE_FLTUND) << "Float Underflow";
        QTest::newRow("float invalid") << SIGFPE << int(FPE_FLTINV) << "Invalid Operation";
        QTest::newRow("subscript") << SIGFPE << int(FPE_FLTSUB) << "Array Bounds Exceeded";
        QTest::newRow("misaligned") << SIGBUS << int(BUS_ADRALN) << "Data Type Misalignment";
        QTest::newRow("paging") << SIGBUS << int(BUS_ADRERR) << "In Page Error";
        QTest::newRow("illegal") << SIGILL << int(ILL_ILLOPN) << "Illegal Instruction";
        QTest::newRow("privileged") << SIGILL << int(ILL_PRVOPC) << "Privileged Instruction";
    }

    void signalsStandForExceptions()
    {
        QFETCH(int, signal);
        QFETCH(int, code);
        QFETCH(QString, name);
        // The signal pair is turned into a code and checked through the name GetExceptionText
        // gives it, so both tables are checked together.
        QCOMPARE(GetExceptionText(ExceptionCodeOfSignal(signal, code, reinterpret_cast<void*>(0x10))), name);
    }

    void aFaultIsReportedAndEndsTheProcess_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("null pointer") << "null" << SIGSEGV << "Access Violation";
        QTest::newRow("divide by zero") << "divide" << SIGFPE << "Integer Divide By Zero";
        QTest::newRow("trap") << "illegal" << SIGILL << "Illegal Instruction";
        QTest::newRow("past a mapped file") << "bus" << SIGBUS << "In Page Error";
        // Endless recursion also raises SIGSEGV but must be named "Stack Overflow", so the filter
        // has to tell a stack fault from other access faults.
        QTest::newRow("endless recursion") << "stack" << SIGSEGV << "Stack Overflow";
    }

    void aFaultIsReportedAndEndsTheProcess()
    {
        QFETCH(QString, kind);
        QFETCH(int, signal);
        QFETCH(QString, name);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMERE_FAULT_BOX_TO_STDOUT"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // The child is this same executable, taking the "--fault" branch of main.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fault"), kind});
        QVERIFY(child.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());

        QVERIFY2(err.contains(QStringLiteral("faulting\n")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Error ") + name + QLatin1Char('\n')), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("went on")), qPrintable(err));
        // The box: the application title over "Error " and the name.
        QCOMPARE(out, QStringLiteral("Quillmere\nError ") + name + QLatin1Char('\n'));
        // The process ended by the signal itself.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), signal);
    }
};

// Written out in place of QM_TEST_MAIN, because the child modes must be handled before any
// application object is made.
int main(int argc, char** argv)
{
    // Exactly two arguments after the program name select the faulting child; it returns without
    // ever starting the test runner.
    if (argc == 3 && qstrcmp(argv[1], "--fault") == 0)
        return Fault(argv[2]);
    // When the arguments ask for the box, RunFaultBox shows it, and this process then exits with
    // 0.
    if (RunFaultBox(argc, argv))
        return 0;
    UseTestEnvironment();
    QApplication app(argc, argv);
    PrepareTestProcess();
    TestExceptionFilter tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_exceptionfilter.moc"
