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
