#pragma once
// Making keys: GUIDs as upper-case text in braces (GetGUID in keys.h is what callers use).
#include <QString>

class clsGUID {
public:
    // A new key, or the empty text when none can be made; never raises.
    QString CreateGUID();
};
