#pragma once
// The map file's tables, from the one schema script that also builds the blank map template.tpl.
#include <QString>

// The script: every table of a map with its columns in order, the file's stamps, and the default
// groups and levels.
QString MapSchemaScript();
// Makes a blank map at path, which must not exist yet.
void CreateBlankMap(const QString& path);
