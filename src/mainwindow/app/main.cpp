#include "Handler.h"
#include "QtUi.h"
#include "exceptionfilter.h"
#include "keys.h"
#include "vocabulary.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    // Started by the exception filter only to show the box of a fault.
    if (RunFaultBox(argc, argv))
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    QtUi ui;
    Ui::install(&ui);

    QMainWindow window;
    RunHandler(QStringLiteral("MM_Source"), QStringLiteral("Main"), [&] {
        lMemory = 1048576;
        SeedRandom();
        InstallExceptionFilter();
        LoadTitle();
        LoadSettings();
        window.setWindowTitle(sTitle);
        window.resize(1024, 720);
        window.show();
    });
    if (!window.isVisible())
        return 1;
    return app.exec();
}
