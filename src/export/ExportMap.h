#pragma once
// The comma-separated export of one slice: its nodes and links as the saved map file holds them,
// written as an exchange file that the comma-separated import reads back into any map.
#include <QByteArray>
#include <QString>

class CanvasModel;
class DocumentWindow;
namespace dao {
class Database;
}

// The exchange file of one slice of an open map database: a header of "Type", the Nodes
// columns and the Links columns not yet named (compared without regard to case), in their
// tables' order; then a record per node and a record per link of the slice, in stored order,
// each value spelt by its column's type and the columns of the other kind left empty.
QByteArray ExchangeBytes(dao::Database& map, int slice);

// Exports the slice with that index of the window's map to path. An untitled or changed map is
// saved first, after the user agrees; No, a save that writes nothing or a save that fails ends
// the export with nothing written. The map file is read, never written; the exchange file is
// written whole beside path and then put in its place. Errors pass up with "ExportMap".
void ExportMap(DocumentWindow& window, int slice, const QString& path);
// The same for the canvas of a window (WindowOf), whose slice is its index among the window's
// canvases.
void ExportMap(CanvasModel& canvas, const QString& path);
