#pragma once
// Template files. A template database is an SQLite file with one table, Template, whose first
// row holds in MAP the bytes of a canvas file (the slice) and in IMAGE the bytes of an icon file
// (the templates bar's picture); readers open it read-only and use the first row alone. A flat
// template is a canvas file that merely carries the template extension. Both kinds live in the
// Templates folder of the application folder and its first-level sub-folders.
#include <QString>

// The name of a template database made for an empty path, in the application folder.
inline constexpr char DefaultTemplateDBName[] = "QmTemplate.mdb";

// Makes an empty template database at the path, in place of any file there. An empty path
// becomes the application folder's DefaultTemplateDBName, and the caller's variable receives it.
void CreateTemplateDB(QString& path);
// Writes the template database at templateFile from a canvas file and an icon file, taken byte
// for byte. The new database is complete before it takes the place of a file at templateFile: a
// failure leaves that file as it was.
void CreateTemplate(const QString& canvasFile, const QString& iconFile, const QString& templateFile);
// Writes the bytes of a field ("MAP" or "IMAGE") of a template database's first row, as they
// stand, into the file target. A database without a row raises 3021.
void ReadTemplateBlob(const QString& templateFile, const QString& field, const QString& target);
// True when the file loads as a canvas file (a flat template); false for anything else, a
// missing or unreadable file included. Never raises.
bool TestTemplateFile(const QString& path);
// True when the name ends in "." and the template extension (sTemplateExt), in any letter case.
bool HasTemplateExtension(const QString& name);
