#pragma once
// The program's own text settings in the registry, under its program key: per-user values
// win over machine-wide ones.
#include <QString>
#include <QVariant>

inline const QString ProgramKey = QStringLiteral("SOFTWARE\\Velquin\\Quillmere");

// The per-user value, else the machine-wide one, else the default ("True"/"False" for a truth
// value, digits for a number); the empty text when none is there.
QString GetSet(const QString& name, const QVariant& defaultValue = {});
// Writes a string value under the program key of the current user.
void SaveSet(const QString& name, const QString& text);
