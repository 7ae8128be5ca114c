#include "QtUi.h"
#include "exceptionfilter.h"
#include "frmMain.h"
#include "icons.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Started by the exception filter only to show the box of a fault.
    if (RunFaultBox(argc, argv))
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    QtUi ui;
    Ui::install(&ui);
    UseIconTheme();

    SetCommand(CommandLineText(QApplication::arguments().mid(1)));
    Main();
    // The process lives as long as one of its main windows does.
    if (frmMain::Windows().isEmpty())
        return 1;
    return QApplication::exec();
}
