#include "QtUi.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    QtUi ui;
    Ui::install(&ui);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillmere"));
    window.resize(1024, 720);
    window.show();
    return app.exec();
}
