#include "TestMain.h"

#include <QLocale>

FakeUi& TestUi()
{
    static FakeUi ui;
    return ui;
}

void PrepareTestProcess()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmere"));
    Ui::install(&TestUi());
}

#ifdef QM_LSAN_SUPPRESSIONS
// Run straight from a shell, the leak check leaves out the system libraries' own leaks as it does
// under CTest (whose LSAN_OPTIONS, when set, still win).
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" QM_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
#endif
