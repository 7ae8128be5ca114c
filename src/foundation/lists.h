#pragma once
// Finding and selecting an entry of a list-like control (QComboBox or QListWidget) by its
// text or by its item data, the whole number kept in Qt::UserRole (no data counts as 0).
// Entries count from 0; -1 is "none". Any other widget raises error 438, a null one 91.
#include <QString>

class QWidget;

// The first entry whose item data equals value, else -1.
int DoFindIndex(QWidget* list, int value);
// The first entry whose text equals text exactly (case counts), else -1.
int DoFindIndex2(QWidget* list, const QString& text);
// Selects the entry DoFindIndex finds; without one nothing is selected.
void DoSetIndex(QWidget* list, int value);
// Selects the entry DoFindIndex2 finds. Without one, when add is set, the text is added (at
// its sorted place in a sorting list, else at the end) and selected; else nothing is selected.
void DoSetIndex2(QWidget* list, const QString& text, bool add);
