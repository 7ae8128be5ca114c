#include "clsfrmMain.h"

#include "clsPaths.h"

void clsfrmMain::setDatabase(const QString& path) { database_ = clsPaths().LongName(path); }
