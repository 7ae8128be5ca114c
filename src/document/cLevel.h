#pragma once
// A node level with its colour; its key is made new whenever the level is made.
#include "OleColor.h"
#include "keys.h"

#include <QString>

class cLevel {
public:
    QString LevelName;
    bool Selected = false;
    OleColor Color = 0;
    QString Key = GetGUID();
};
