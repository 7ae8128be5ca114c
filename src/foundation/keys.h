#pragma once
// Keys (GUIDs in upper-case text with braces), counting texts and random numbers.
#include <QString>

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case; the empty text when none can be made.
QString GetGUID();
// True when the text, upper-cased, has the key form exactly.
bool CheckGUID(const QString& text);
// Non-overlapping occurrences of f in s, exact case; 0 when f is empty.
int CountOccurencies(const QString& s, const QString& f);

// Seeds the process's random generator from the clock; start-up calls it once.
void SeedRandom();
// Seeds it with a fixed number, so that the numbers that follow repeat from run to run.
void SeedRandom(quint64 seed);
// A uniform number r with 0 <= r < 1.
double Rnd();
// A whole number from lo to hi inclusive.
short GetRandom(long lo, long hi);
