#pragma once
// An exchange file as the comma-separated import reads it: every record checked before anything
// is built, so that a bad file is reported with its line and never leaves half an import. Needs
// no canvas and no window.
#include "OleColor.h"

#include <QString>
#include <variant>
#include <vector>

// A node record as the import uses it; key is the key the file gives it (renewed when built).
struct ExchangeNode {
    int line = 0;
    QString key;
    float left = 0, top = 0, width = 0, height = 0;
    QString description;
    int shape = 0, picturePos = 0, drawStyle = 0, shadow = 0, shapeOrientation = 0, xTextMargin = 0, yTextMargin = 0;
    OleColor fillColor = 0, borderColor = 0, foreColor = 0;
    float drawWidth = 0;
    bool hidden = false, selectable = false, marked = false;
    QString tag, group, level;
    bool operator==(const ExchangeNode&) const = default;
};

// A link record; its ends are positions in ExchangeFile::records of node records before it.
struct ExchangeLink {
    int line = 0;
    size_t origin = 0, destination = 0;
    int arrowDest = 0, arrowMiddle = 0, arrowSource = 0, drawStyle = 0, style = 0, jumpStyle = 0;
    int arrowSizeDest = 0, arrowSizeMiddle = 0, arrowSizeSource = 0;
    OleColor foreColor = 0, lineColor = 0;
    float drawWidth = 0;
    QString text;
    bool hidden = false, oriented = false, marked = false, selectable = false;
    bool operator==(const ExchangeLink&) const = default;
};

using ExchangeRecord = std::variant<ExchangeNode, ExchangeLink>;

// Every record of an exchange file, in file order, checked.
struct ExchangeFile {
    QString path;
    std::vector<ExchangeRecord> records;
};

// Reads and checks the bytes of an exchange file; fileName names it in messages. A record whose
// Type is exactly "Node" is a node, any other a link. Raises an AppError naming the file, the
// line and the problem: a malformed file, a column the import reads missing, a value that is
// empty, not a number, not finite, out of its column's range or not a Yes/No value, a node key
// given twice (both lines named), a link whose end node the file does not hold before it.
ExchangeFile ParseExchangeFile(const QByteArray& bytes, const QString& fileName);
// The same for the file at path, which is only read. Errors pass up with "ImportMap".
ExchangeFile ReadExchangeFile(const QString& path);
