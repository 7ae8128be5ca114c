#pragma once
// Opening a file with the program that opens its kind, through the Ui service, so that tests
// see the request instead of a program starting.
#include <QString>

class cOpenFile {
public:
    // Hands the file to the program that opens its kind, or, when there is none, offers the
    // choice of programs. False after the failure message when neither could be done.
    bool LaunchFile(const QString& path);
};
