#pragma once
// One row of the slice list that slice editing and the slice list editor pass between them.
#include <QString>

class cSlice {
public:
    QString SliceName;
    bool bNew = false;
    bool bDeleted = false;
    short iIndex = 0;
    QString Key;
};
