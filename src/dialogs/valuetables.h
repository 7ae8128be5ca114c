#pragma once
// The drop-down lists of node properties that the node dialog and the timeline setup dialog
// share: each entry's caption and the value the canvas stores. A list is filled from its table
// and then set and read through the value (item data), never through position or caption.
#include <QString>
#include <span>

class QComboBox;

struct ValueEntry {
    const char* caption;
    int value;
};

namespace ValueTables {
// Shape: 0 to 15, then 50 to 77; 16 to 49 have no entry.
std::span<const ValueEntry> Shape();
std::span<const ValueEntry> ShapeOrientation();
std::span<const ValueEntry> DrawStyle();
// "0" to "8".
std::span<const ValueEntry> DrawWidth();
std::span<const ValueEntry> Shadow();
std::span<const ValueEntry> AutoSize();
// 3 x horizontal (0 left, 1 right, 2 centre) + vertical (0 top, 1 middle, 2 bottom).
std::span<const ValueEntry> Alignment();
// "0" to "50", for both text margins.
std::span<const ValueEntry> TextMargin();
std::span<const ValueEntry> PicturePosition();
// The timeline's arrangements (TM_ALIGN): two columns and three rows.
std::span<const ValueEntry> Arrangement();
// The month formats a timeline offers; the text is what is stored.
std::span<const char* const> DateFormats();

// Links: the arrow heads (the same list at either end and in the middle), their sizes, the
// styles of the line's course and the jumps where lines cross.
std::span<const ValueEntry> ArrowKind();
std::span<const ValueEntry> ArrowSize();
std::span<const ValueEntry> LinkStyle();
std::span<const ValueEntry> JumpStyle();
}

// Empties the list and fills it with the table's captions, each carrying its value.
void FillValueList(QComboBox* list, std::span<const ValueEntry> table);
// The value of the selected entry; false when no entry is selected.
bool SelectedValue(const QComboBox* list, int& value);
// Selects the entry of a stored number, rounded to a whole one first (halves to even): a border
// width of 2.5 selects "2", 3.5 selects "4". Without such an entry nothing is selected.
void SelectWholeValue(QComboBox* list, double value);
