#pragma once
// What a node text box shows of a line longer than a piece: where its pieces meet, each starting a
// line on screen, and whether such a line end stands where the text may end a line. The tests of
// the in-place editor and of the node dialog's text boxes share them.
#include "NodeTexts.h"
#include "NodeTextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>

namespace textpieces {

// How many characters of the line break at text[i] end a block, 0 where there is none.
inline int LineBreakLength(const QString& text, int i)
{
    if (i >= text.size())
        return 0;
    const char16_t c = text[i].unicode();
    if (c == u'\r')
        return i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
    return c == u'\n' || c == 0x2029 ? 1 : 0;
}

// Where each block of the box starts in its text.
inline QList<int> BlockStarts(const NodeTextBox& box)
{
    const QString text = box.text();
    QList<int> starts;
    int at = 0;
    for (QTextBlock block = box.document()->firstBlock(); block.isValid(); block = block.next()) {
        starts << at;
        at += block.length() - 1;
        at += LineBreakLength(text, at);
    }
    return starts;
}

// The places of the text where two pieces of a line meet.
inline QList<int> PieceEdges(const NodeTextBox& box)
{
    const QString text = box.text();
    QList<int> edges;
    int at = 0;
    for (QTextBlock block = box.document()->firstBlock(); block.next().isValid(); block = block.next()) {
        at += block.length() - 1;
        const int lineBreak = LineBreakLength(text, at);
        if (lineBreak == 0)
            edges << at;
        at += lineBreak;
    }
    return edges;
}

// The place in the box's text of a place in its document.
inline int TextPlace(const NodeTextBox& box, int position)
{
    const QTextBlock block = box.document()->findBlock(position);
    return BlockStarts(box).at(block.blockNumber()) + position - block.position();
}

// The place in the box's document of a place in its text; where two pieces meet, at the end of
// the one before or at the start of the one after.
inline int DocumentPosition(const NodeTextBox& box, int place, bool afterEdge)
{
    const QList<int> starts = BlockStarts(box);
    int number = int(std::upper_bound(starts.begin(), starts.end(), place) - starts.begin()) - 1;
    if (!afterEdge && number > 0 && starts[number] == place && PieceEdges(box).contains(place))
        --number;
    const QTextBlock block = box.document()->findBlockByNumber(number);
    return block.position() + place - starts[number];
}

// What is wrong with a line end on screen where pieces meet, or nothing: it stands where the text
// may end a line (between words), or, in a run of letters with nowhere to end a line for 50 of
// them, between two characters; never inside a character, nor as an empty line.
inline QString EdgeFault(const QString& text, int edge)
{
    if (edge <= 0 || edge >= text.size())
        return QStringLiteral("an empty piece at %1").arg(edge);
    if (LineBreakLength(text, edge - 1) > 0)
        return QStringLiteral("a piece after a line break at %1").arg(edge);
    QTextBoundaryFinder grapheme(QTextBoundaryFinder::Grapheme, text);
    grapheme.setPosition(edge);
    if (!grapheme.isAtBoundary())
        return QStringLiteral("a piece ends inside a character at %1").arg(edge);
    QTextBoundaryFinder line(QTextBoundaryFinder::Line, text);
    line.setPosition(edge);
    if (line.isAtBoundary())
        return QString();
    const qsizetype before = line.toPreviousBoundary();
    if (before >= 0 && edge - before < 50)
        return QStringLiteral("a piece ends inside a word at %1: \"%2|%3\"")
            .arg(edge)
            .arg(text.mid(edge - 10, 10), text.mid(edge, 10));
    return QString();
}

// The first fault of the box's piece edges, or nothing.
inline QString EdgesFault(const NodeTextBox& box)
{
    const QString text = box.text();
    const QList<int> edges = PieceEdges(box);
    for (int i = 0; i < edges.size(); ++i) {
        if (i > 0 && edges[i] == edges[i - 1])
            return QStringLiteral("an empty piece at %1").arg(edges[i]);
        const QString fault = EdgeFault(text, edges[i]);
        if (!fault.isEmpty())
            return fault;
    }
    return QString();
}

// A text with one line longer than a piece: numbered words ("words"), a run of letters without a
// space between two words ("run"), or a word of 9,998 letters before a long one (any other kind).
inline QString LongLine(const QString& kind)
{
    if (kind == QLatin1String("words")) {
        QString text;
        for (int i = 1; i <= 1600; ++i)
            text += QStringLiteral("w%1 ").arg(i, 6, 10, QLatin1Char('0'));
        return text;
    }
    if (kind == QLatin1String("run"))
        return QStringLiteral("start ") + nodetexts::WithoutSpace(12'000) + QStringLiteral(" end");
    return QString(9998, QLatin1Char('x')) + QLatin1Char(' ') + QString(5000, QLatin1Char('y'));
}

// A key pressed and released, with the text it types.
inline void Press(QWidget* to, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(to, &release);
}

// The cursor of the box, which holds text, at the first place where two pieces meet, at the end of
// the piece before or at the start of the one after, and the cursor of a box that holds the text
// in one piece (whole) at the same place; that place, or -1 where no pieces meet.
inline int AtFirstEdge(NodeTextBox& box, QPlainTextEdit& whole, const QString& text, bool afterEdge)
{
    const QList<int> edges = PieceEdges(box);
    if (edges.isEmpty())
        return -1;
    QTextCursor at = box.textCursor();
    at.setPosition(DocumentPosition(box, edges.first(), afterEdge));
    box.setTextCursor(at);
    whole.setPlainText(text);
    at = whole.textCursor();
    at.setPosition(edges.first());
    whole.setTextCursor(at);
    return edges.first();
}

// A row of a table of keys pressed where two pieces meet: the kind of long line (as LongLine
// takes it), on which side of the edge the cursor is, the key, its modifiers, the text it types
// and what the clipboard holds.
struct KeyAtEdge {
    QString line;
    bool afterEdge;
    int key;
    int modifiers;
    QString typed;
    QString pasted;

    static void AddColumns()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("afterEdge");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
    }
    static KeyAtEdge Fetch()
    {
        QFETCH(QString, line);
        QFETCH(bool, afterEdge);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        return {line, afterEdge, key, modifiers, typed, pasted};
    }
    // The key pressed in the box and, as a box that holds the line whole takes the line break
    // the box types (Enter without Shift), in that one.
    void press(QWidget* box, QWidget* whole) const
    {
        if (!pasted.isEmpty())
            QApplication::clipboard()->setText(pasted);
        Press(box, key, Qt::KeyboardModifiers(modifiers), typed);
        Press(whole, key, Qt::KeyboardModifiers(key == Qt::Key_Return ? 0 : modifiers), typed);
    }
};

} // namespace textpieces
