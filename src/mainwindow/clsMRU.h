#pragma once
// The recent-files list, per user in the registry: 26 slots "a" to "z" holding map paths and
// Order, the letters of the used slots, most recent first. The object keeps nothing itself;
// every call reads the registry afresh, so all windows share one list (the last writer wins).
// Paths keep their case and compare exactly: Linux file names are case-sensitive.
#include <QString>
#include <QStringList>

class clsMRU {
public:
    // Puts the file at the front of the list: its slot when it is listed already, else the first
    // free slot, else the least recently used one. Registry errors pass up unchanged.
    void AddFile(const QString& sFile);
    // The path in the slot with that letter; the empty text when the slot is unused.
    QString File2(const QString& MRU);
    // The path at that position of Order, from 1; the empty text past its end.
    QString File(int MRU);
    // The files at positions lStart to lMax of Order (lMax at most 26, lStart at least 1) that
    // still exist, most recent first, each once. A missing file, an empty slot and a file listed
    // again are skipped without a later one moving up; the end of Order ends the list.
    QStringList GetFiles(int lMax = 0, int lStart = 1);

private:
    static QString ToLongPath(const QString& path);
};
