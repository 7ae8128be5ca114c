#pragma once
#include <QString>

class clsGUID {
public:
    // A new key, or the empty text when none can be made; never raises.
    QString CreateGUID();
};
