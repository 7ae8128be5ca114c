#pragma once
// Reads the rows of a table of the blank map template.tpl in the application folder.
#include <QString>

#include <functional>

namespace dao {
class Recordset;
}

// Calls each for every row of the table, in stored order. Errors of the engine pass unchanged.
void ForEachBlankMapRow(const QString& table, const std::function<void(dao::Recordset&)>& each);
// The blank map's path: template.tpl in the application folder, its name found without regard to case.
QString BlankMapPath();
