#pragma once
// A node group; its key is made new whenever the group is made.
#include "keys.h"

#include <QString>

class cGroup {
public:
    QString GroupName;
    bool Selected = false;
    QString Key = GetGUID();
};
