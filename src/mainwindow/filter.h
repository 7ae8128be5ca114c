#pragma once
// The group and level filter over a document and its canvases, apart from the widgets that show
// it. Groups and levels are told by key everywhere: the lists carry each member's key, the ticks
// are the members' Selected flags, and the lists' texts (the ticked names) only show them, so a
// name may hold any character. A node whose GROUP or LEVEL entry is missing or empty is left as
// it is; a key in a node that names no group or level counts as ticked. Running the filter
// records no undo step and marks nothing changed.
#include <QString>
#include <Qt>

class CanvasModel;
class DocumentWindow;
class QStandardItemModel;
class cGroups;
class cLevels;

// The data role of a filter row that holds its member's key.
constexpr int FilterKeyRole = Qt::UserRole + 1;

// Fills the rows of a filter list from the collection: one per member, in collection order, with
// its name, checked when it is Selected, and its key. Returns the list's text (ComboText).
QString LoadCombo(QStandardItemModel& rows, const cGroups& groups);
QString LoadCombo(QStandardItemModel& rows, const cLevels& levels);

// The names of the Selected members, in collection order, joined by ",".
QString ComboText(const cGroups& groups);
QString ComboText(const cLevels& levels);

// A click on a row: its check flips, and so does the Selected flag of the member with the row's
// key. Returns the list's new text. A row of no member changes nothing.
QString ClickRow(QStandardItemModel& rows, int row, cGroups& groups);
QString ClickRow(QStandardItemModel& rows, int row, cLevels& levels);

// Whether the comma list of a node's group keys holds one of the comma list of keys sGroupText;
// keys compare whole and regardless of case, empty pieces count for nothing.
bool NodeInGroup(QString sNodeGroup, QString sGroupText);

// Hides each node of the canvas whose groups are all unticked or whose level is unticked, shows
// the others, deselects what it hides, and makes the links at those nodes follow: a link is
// hidden when a node at its end is; one between a node and a timeline date node (Marked)
// follows the node, and is hidden as well when the canvas shows no month node.
void FilterCanvas(CanvasModel& canvas, const cGroups& groups, const cLevels& levels);

// The filter over every slice of the window, after the current slice's timeline nodes are shown
// or hidden as View > Timeline says.
void ApplyFilter(DocumentWindow& window);
