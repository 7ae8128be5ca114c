/*
 * Holds the fixed caption-and-value tables behind the property drop-downs, and the helpers that
 * move values in and out of a QComboBox. Each table is a constexpr array in an unnamed namespace,
 * reached only through the ValueTables accessors, which return spans over it. FillValueList puts
 * each table value into the item data, and SelectedValue and SelectWholeValue then work through
 * that data. A table may therefore skip numbers or order its entries freely without breaking
 * stored values.
 */
#include "valuetables.h"

#include "lists.h"

#include <QComboBox>

#include <cmath>

namespace {
// From Process on, position and value part: the 17th entry (index 16) carries 50, so a shape list
// can only be read back through item data, never through currentIndex.
constexpr ValueEntry ShapeTable[] = {
    {"Ellipse", 0},
    {"Rectangle", 1},
    {"Round Rectangle", 2},
    {"Losange", 3},
    {"North Triangle", 4},
    {"South Triangle", 5},
    {"East Triangle", 6},
    {"West Triangle", 7},
    {"Hexagon", 8},
    {"Rectangle Edge Bump", 9},
    {"Rectangle Edge Etched", 10},
    {"Rectangle Edge Raised", 11},
    {"Rectangle Edge Sunken", 12},
    {"Triangle", 13},
    {"Pentagon", 14},
    {"Octogon", 15},
    {"Process", 50},
    {"Alternate Process", 51},
    {"Decision", 52},
    {"Data", 53},
    {"Predefined Process", 54},
    {"Internal Storage", 55},
    {"Document", 56},
    {"Multi Document", 57},
    {"Termination", 58},
    {"Preperation", 59},
    {"Manual Input", 60},
    {"Manual Operation", 61},
    {"Connector", 62},
    {"Off Page Connection", 63},
    {"Card", 64},
    {"PunchedTape", 65},
    {"Summing Junction", 66},
    {"Or", 67},
    {"Collate", 68},
    {"Sort", 69},
    {"Extract", 70},
    {"Merge", 71},
    {"Stored Data", 72},
    {"Delay", 73},
    {"Sequential Access", 74},
    {"Magnetic Disk", 75},
    {"Direct Access Storage", 76},
    {"Display", 77},
};

// Each value counts quarter turns, so 2 is "Angle 180".
constexpr ValueEntry ShapeOrientationTable[] = {
    {"Angle 0", 0},
    {"Angle 90", 1},
    {"Angle 180", 2},
    {"Angle 270", 3},
};

constexpr ValueEntry DrawStyleTable[] = {
    {"Solid", 0},        {"Dash", 1},        {"Dot", 2},          {"Dash-Dot", 3},
    {"Dash-Dot-Dot", 4}, {"Transparent", 5}, {"Inside Solid", 6},
};

// Each caption is its width written out, so caption and value agree; a stored width outside 0 to 8
// has no entry.
constexpr ValueEntry DrawWidthTable[] = {
    {"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8},
};

constexpr ValueEntry ShadowTable[] = {
    {"No Shadow", 0},
    {"Right Bottom Shadow", 1},
    {"Right Top Shadow", 2},
    {"Left Top Shadow", 3},
    {"Left Bottom Shadow", 4},
};

// The third caption ends in a blank; it is the caption users have always seen.
constexpr ValueEntry AutoSizeTable[] = {
    {"None", 0},
    {"Adjust Picture Size to Node", 1},
    {"Adjust Node Size to Picture ", 2},
    {"Adjust Node Size to Text", 3},
};

// Worked through the header's formula: "Center Justify - Middle" is 3 x 2 + 1 = 7, and "Right
// Justify - Bottom" is 3 x 1 + 2 = 5.
constexpr ValueEntry AlignmentTable[] = {
    {"Left Justify - Top", 0},    {"Left Justify - Middle", 1},   {"Left Justify - Bottom", 2},
    {"Right Justify - Top", 3},   {"Right Justify - Middle", 4},  {"Right Justify - Bottom", 5},
    {"Center Justify - Top", 6},  {"Center Justify - Middle", 7}, {"Center Justify - Bottom", 8},
};

constexpr ValueEntry TextMarginTable[] = {
    {"0", 0},   {"1", 1},   {"2", 2},   {"3", 3},   {"4", 4},   {"5", 5},   {"6", 6},   {"7", 7},   {"8", 8},
    {"9", 9},   {"10", 10}, {"11", 11}, {"12", 12}, {"13", 13}, {"14", 14}, {"15", 15}, {"16", 16}, {"17", 17},
    {"18", 18}, {"19", 19}, {"20", 20}, {"21", 21}, {"22", 22}, {"23", 23}, {"24", 24}, {"25", 25}, {"26", 26},
    {"27", 27}, {"28", 28}, {"29", 29}, {"30", 30}, {"31", 31}, {"32", 32}, {"33", 33}, {"34", 34}, {"35", 35},
    {"36", 36}, {"37", 37}, {"38", 38}, {"39", 39}, {"40", 40}, {"41", 41}, {"42", 42}, {"43", 43}, {"44", 44},
    {"45", 45}, {"46", 46}, {"47", 47}, {"48", 48}, {"49", 49}, {"50", 50},
};

// Values 0 to 8 follow the same 3 x horizontal + vertical order as the alignments, and one extra
// entry, 9, lies outside that grid.
constexpr ValueEntry PicturePositionTable[] = {
    {"Left - Top", 0},   {"Left - Middle", 1},   {"Left - Bottom", 2},   {"Right - Top", 3},
    {"Right - Middle", 4}, {"Right - Bottom", 5}, {"Center - Top", 6},  {"Center - Middle", 7},
    {"Center - Bottom", 8}, {"Relative to Text", 9},
};

// Values 0 to 4; the timeline setup dialog keeps the chosen value as text, with "4" (Center) as
// its starting value.
constexpr ValueEntry ArrangementTable[] = {
    {"Left", 0}, {"Right", 1}, {"Top", 2}, {"Bottom", 3}, {"Center", 4},
};

constexpr ValueEntry ArrowKindTable[] = {
    {"No Arrow", 0},
    {"Filled Circle", 1},
    {"Empty Circle", 2},
    {"Filled Arrow 15", 3},
    {"Empty Arrow 15", 4},
    {"Filled Arrow 30", 5},
    {"Empty Arrow 30", 6},
    {"Filled Arrow 45", 7},
    {"Empty Arrow 45", 8},
    {"Filled Fork 30", 9},
    {"Empty Fork 30", 10},
    {"Filled Closed Fork 30", 11},
    {"Empty Closed Fork 30", 12},
    {"Filled Losange 45", 13},
    {"Empty Losange 45", 14},
    {"Many 45", 15},
    {"Many Optional 45", 16},
    {"One 30", 17},
    {"One Optional 30", 18},
    {"One Or Many 45", 19},
    {"Opened Arrow 15", 20},
    {"Opened Arrow 30", 21},
    {"Opened Arrow 45", 22},
    {"Filled Losange 15", 23},
    {"Filled Losange 30", 24},
    {"Empty Losange 15", 25},
    {"Empty Losange 30", 26},
    {"Filled Half Arrow 15", 27},
    {"Filled Half Arrow 30", 28},
    {"Filled Half Arrow 45", 29},
    {"Empty Half Arrow 15", 30},
    {"Empty Half Arrow 30", 31},
    {"Empty Half Arrow 45", 32},
};

constexpr ValueEntry ArrowSizeTable[] = {
    {"Small", 0},
    {"Medium", 1},
    {"Big", 2},
};

constexpr ValueEntry LinkStyleTable[] = {
    {"Polyline", 0},       {"Bezier", 1},          {"V H", 2},           {"H V", 3},
    {"V H V", 4},          {"H V H", 5},           {"V H V H", 6},       {"H V H V", 7},
    {"V H V H V", 8},      {"H V H V H", 9},       {"V H V H V H", 10},  {"H V H V H V", 11},
    {"V H V H V H V", 12}, {"H V H V H V H", 13},  {"Spline", 14},
};

constexpr ValueEntry JumpStyleTable[] = {
    {"No Jump", 0},
    {"Arch Jump", 1},
    {"Break in the line", 2},
};

// Plain strings without values: the chosen text itself is what a timeline stores, so editing a
// caption here changes what is written for new choices.
constexpr const char* DateFormatTable[] = {
    "MM YYYY", "MMM YYYY", "MMMM YYYY", "MM YY", "MMM YY", "MMMM YY",
    "MM-YYYY", "MMM-YYYY", "MMMM-YYYY", "MM-YY", "MMM-YY", "MMMM-YY",
};
}

namespace ValueTables {
// Each span takes its length from its array, so adding an entry to a table needs no count kept
// anywhere else.
std::span<const ValueEntry> Shape() { return ShapeTable; }
std::span<const ValueEntry> ShapeOrientation() { return ShapeOrientationTable; }
std::span<const ValueEntry> DrawStyle() { return DrawStyleTable; }
std::span<const ValueEntry> DrawWidth() { return DrawWidthTable; }
std::span<const ValueEntry> Shadow() { return ShadowTable; }
std::span<const ValueEntry> AutoSize() { return AutoSizeTable; }
std::span<const ValueEntry> Alignment() { return AlignmentTable; }
std::span<const ValueEntry> TextMargin() { return TextMarginTable; }
std::span<const ValueEntry> PicturePosition() { return PicturePositionTable; }
std::span<const ValueEntry> Arrangement() { return ArrangementTable; }
std::span<const char* const> DateFormats() { return DateFormatTable; }
std::span<const ValueEntry> ArrowKind() { return ArrowKindTable; }
std::span<const ValueEntry> ArrowSize() { return ArrowSizeTable; }
std::span<const ValueEntry> LinkStyle() { return LinkStyleTable; }
std::span<const ValueEntry> JumpStyle() { return JumpStyleTable; }
}

void FillValueList(QComboBox* list, std::span<const ValueEntry> table)
{
    // Clearing first lets a list be filled again without doubling its entries.
    list->clear();
    for (const ValueEntry& e : table)
        list->addItem(QString::fromLatin1(e.caption), e.value);
}

bool SelectedValue(const QComboBox* list, int& value)
{
    // An empty list, or one with no selection, has index -1, and value then keeps whatever the
    // caller put in it.
    if (list->currentIndex() < 0)
        return false;
    value = list->currentData().toInt();
    return true;
}

// Rounding first means a stored 2.9999 selects the entry 3, where a plain int conversion would
// give 2.
void SelectWholeValue(QComboBox* list, double value) { DoSetIndex(list, int(std::nearbyint(value))); }
