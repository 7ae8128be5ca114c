#pragma once
// Ordering the rows of a table by the date one of its columns holds.
#include "StringTable.h"

// Longest value a sorted cell may hold.
constexpr int SortValueLimit = 255;

// Rewrites the table from row 1 on: first the rows whose column 0 is not empty, in ascending
// order of the date in dateColumn (read with ReadDate; rows of the same date keep their
// order), then the rows whose column 0 is empty, in their own order. Every row is kept.
// A sorted row whose date text is no date or whose value is longer than SortValueLimit raises,
// as does a column outside the table; the table is then left as it was.
void Sort2DArray(StringTable& table, int dateColumn);
