#pragma once
// Texts a node may hold, which an editor of node texts must open on at once and give back exactly
// as they were when nothing was typed, and with only what was typed changed when something was:
// line breaks of every kind, characters outside the basic plane, spaces that do not break, and
// two million characters with and without a space. The tests and the benchmark of the in-place
// editor and of the node dialog share them.
#include <QString>
#include <QTest>

namespace nodetexts {

inline QString Repeated(const QString& piece, qsizetype length)
{
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

// That many characters of letters and digits without a space, or of words.
inline QString WithoutSpace(qsizetype length)
{
    return Repeated(QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789"), length);
}

inline QString InWords(qsizetype length)
{
    return Repeated(QStringLiteral("Plan the launch with the team and write it down. "), length);
}

// The column "text" of a data table, one row per text.
inline void AddRows()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("CR LF and a lone CR") << QStringLiteral("First\r\nsecond\r\n\r\nthird\rfourth");
    QTest::newRow("a line break at the end") << QStringLiteral("Carry on\n");
    QTest::newRow("surrogate pairs") << QStringLiteral("Clef \U0001D11E, face \U0001F600");
    QTest::newRow("a no-break space and a line separator") << QStringLiteral("10\u00A0km\u2028on foot");
    QTest::newRow("2,000,000 characters without a space") << WithoutSpace(2'000'000);
    QTest::newRow("2,000,000 characters in words") << InWords(2'000'000);
}

// The column "text": one row for each character a plain text box would write otherwise (a space,
// a line break, one kind of line break for all), and a line of 25,000 characters between two.
inline void AddKindRows()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a no-break space") << QStringLiteral("10\u00A0km on foot");
    QTest::newRow("a line separator") << QStringLiteral("First\u2028second");
    QTest::newRow("a paragraph separator") << QStringLiteral("First\u2029second");
    QTest::newRow("a lone CR") << QStringLiteral("First\rsecond");
    QTest::newRow("CR LF") << QStringLiteral("First\r\nsecond");
    QTest::newRow("LF") << QStringLiteral("First\nsecond");
    QTest::newRow("a long line between CR LF") << QStringLiteral("Start\r\n") + WithoutSpace(25'000) + QStringLiteral("\r\nend");
}

} // namespace nodetexts
