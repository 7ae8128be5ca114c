#include "NodeTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
// The longest piece a line is shown in: laying one out again, at a key, takes a few ms.
constexpr qsizetype PieceLength = 10000;
// How far back from the longest piece a place is looked for where a line on screen may end
// (between words), for the piece to end there.
constexpr qsizetype BreakSearch = 1000;

// On a line break's own format: the characters it was given as, or nothing where a line was cut
// into pieces. A line break without it was typed.
constexpr int GivenAs = QTextFormat::UserProperty + 1;

QTextCharFormat BreakFormat(const QString& givenAs)
{
    QTextCharFormat format;
    format.setProperty(GivenAs, givenAs);
    return format;
}

// Whether the line break before a block ends a piece of a line, not a line.
bool AfterPiece(const QTextBlock& block)
{
    if (!block.isValid() || block.blockNumber() == 0)
        return false;
    const QTextCharFormat format = block.charFormat();
    return format.hasProperty(GivenAs) && format.stringProperty(GivenAs).isEmpty();
}

// How many characters of the line break at text[i] the document takes as one (CR LF, a lone CR,
// LF, U+2029 and the frame marks U+FDD0 and U+FDD1 all end a block); 0 where there is none.
qsizetype LineBreakAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c == u'\r')
        return i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
    return c == u'\n' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 ? 1 : 0;
}

// Where a piece of run that may hold room characters (fewer than run has) ends: where a line on
// screen may end, near room, else between two characters, never inside one (a letter with its
// marks, the two halves of a surrogate pair).
qsizetype PieceEnd(QStringView run, qsizetype room)
{
    const qsizetype from = std::max<qsizetype>(0, room - BreakSearch);
    const QStringView near = run.sliced(from, room + 1 - from);
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, near);
    QTextBoundaryFinder line(QTextBoundaryFinder::Line, near);
    line.setPosition(room - from);
    // A line may end after a space and before a mark that the space carries.
    qsizetype at = line.isAtBoundary() ? line.position() : line.toPreviousBoundary();
    for (; at > 0; at = line.toPreviousBoundary()) {
        letters.setPosition(at);
        if (letters.isAtBoundary())
            return from + at;
    }
    letters.setPosition(room - from);
    at = letters.isAtBoundary() ? letters.position() : letters.toPreviousBoundary();
    if (at > 0)
        return from + at;
    // A letter may carry more marks than the search looks at: as far back as the piece goes.
    QTextBoundaryFinder piece(QTextBoundaryFinder::Grapheme, run.first(room + 1));
    piece.setPosition(room);
    at = piece.toPreviousBoundary();
    if (at > 0)
        return at;
    return run[room].isLowSurrogate() && run[room - 1].isHighSurrogate() ? room - 1 : room;
}

// The format of a piece that follows the piece in block: the direction of its line, which its
// first piece takes from its first letters, so that a piece beginning with letters written the
// other way is not shown as a line of its own direction.
QTextBlockFormat PieceFormat(const QTextBlock& block)
{
    QTextBlockFormat format;
    format.setLayoutDirection(block.blockFormat().layoutDirection() == Qt::LayoutDirectionAuto
                                  ? block.textDirection()
                                  : block.blockFormat().layoutDirection());
    return format;
}

// Cuts a block longer than a piece into pieces. The last piece holds at least half a piece, so
// that a box open at the end of a line shows the text before the cursor, not a few letters of it.
void CutIntoPieces(const QTextBlock& block)
{
    const QString text = block.text();
    if (text.size() <= PieceLength)
        return;
    QList<qsizetype> ends;
    for (qsizetype start = 0; text.size() - start > PieceLength;) {
        const qsizetype left = text.size() - start;
        const qsizetype room = left < PieceLength * 3 / 2 ? left / 2 : PieceLength;
        start += PieceEnd(QStringView(text).sliced(start), room);
        ends << start;
    }
    const QTextBlockFormat format = PieceFormat(block);
    QTextCursor cursor(block);
    // From the last, so that each end is still where it was found.
    for (auto end = ends.crbegin(); end != ends.crend(); ++end) {
        cursor.setPosition(block.position() + int(*end));
        cursor.insertBlock(format, BreakFormat(QString()));
    }
}

// Cuts each block from first to last that is longer than a piece into pieces.
void CutLongBlocks(QTextBlock first, const QTextBlock& last)
{
    const int end = last.blockNumber();
    for (QTextBlock block = first; block.isValid() && block.blockNumber() <= end;) {
        const QTextBlock next = block.next();
        CutIntoPieces(block);
        block = next;
    }
}

// Puts text in at the cursor, each line break as it is given, or as typed. Its lines are not cut
// into pieces yet.
void Insert(QTextCursor& cursor, QStringView text, bool given)
{
    const QTextCharFormat letters;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = LineBreakAt(text, i);
        if (length == 0)
            continue;
        if (i > start)
            cursor.insertText(text.sliced(start, i - start).toString(), letters);
        cursor.insertBlock(QTextBlockFormat(), given ? BreakFormat(text.sliced(i, length).toString()) : letters);
        i += length - 1;
        start = i + 1;
    }
    if (start < text.size())
        cursor.insertText(text.sliced(start).toString(), letters);
}

// Whether a key puts text in as typed, as the box takes it: a character, not a shortcut.
bool Types(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format)
        return true;
    if (event->modifiers() == Qt::ControlModifier || event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse
           || (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}
}

NodeTextBox::NodeTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this, layout] {
        if (estimateLines())
            emit layout->documentSizeChanged(layout->documentSize());
    });
}

bool NodeTextBox::estimateLines()
{
    // A piece not laid out yet counts as the lines its length takes at the letters' mean width,
    // not as one line: the scroll bar stands for the whole text.
    const double width = std::max(1.0, viewport()->width() - 2 * document()->documentMargin());
    const double letter = QFontMetricsF(font()).averageCharWidth();
    bool changed = false;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block.layout()->lineCount() > 0)
            continue;
        const int lines = std::max(1, int(std::ceil(block.length() * letter / width)));
        if (lines != block.lineCount()) {
            block.setLineCount(lines);
            changed = true;
        }
    }
    return changed;
}

void NodeTextBox::setText(const QString& text)
{
    setPlainText(QString());
    QTextDocument* doc = document();
    // Nothing to undo: the text as it was given is where the user starts.
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    // One change, which lays out only what shows.
    cursor.beginEditBlock();
    Insert(cursor, text, true);
    CutLongBlocks(doc->firstBlock(), doc->lastBlock());
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    moveCursor(QTextCursor::Start);
}

QString NodeTextBox::text() const
{
    return textBetween(0, document()->characterCount() - 1);
}

QString NodeTextBox::textBetween(int from, int to) const
{
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        if (block.position() > from) {
            const QTextCharFormat format = block.charFormat();
            text += format.hasProperty(GivenAs) ? format.stringProperty(GivenAs) : m_lineBreak;
        }
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        text += QStringView(block.text()).sliced(start - block.position(), end - start);
    }
    return text;
}

void NodeTextBox::keyPressEvent(QKeyEvent* event)
{
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Shift+Enter too: a line break, not a line separator.
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)) {
        insertLineBreak();
        return;
    }
    // A key that changes the text next to the edge of a piece, or across it, acts on the text as
    // it reads, as on a line of one piece; any other key is the box's own.
    const QTextCursor cursor = textCursor();
    int from = cursor.selectionStart();
    int to = cursor.selectionEnd();
    QString typed;
    if (Types(event)) {
        typed = event->text();
    } else if (cursor.hasSelection()) {
        if (event->matches(QKeySequence::Cut)) {
            if (touchesPieceEdge(from, to))
                copy();
        } else if (!(event->key() == Qt::Key_Backspace || event->matches(QKeySequence::Delete)
                     || event->matches(QKeySequence::DeleteStartOfWord)
                     || event->matches(QKeySequence::DeleteEndOfWord))) {
            to = from;
        }
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        from = reachAcrossPieces(from, QTextCursor::PreviousCharacter);
    } else if (event->matches(QKeySequence::Delete)) {
        to = reachAcrossPieces(to, QTextCursor::NextCharacter);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        from = reachAcrossPieces(from, QTextCursor::PreviousWord);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        to = reachAcrossPieces(to, QTextCursor::NextWord);
    }
    if ((typed.isEmpty() && from == to) || !touchesPieceEdge(from, to)) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    replaceAcrossPieces(from, to, typed);
}

void NodeTextBox::insertLineBreak()
{
    QTextCursor cursor = textCursor();
    if (touchesPieceEdge(cursor.selectionStart(), cursor.selectionEnd())) {
        replaceAcrossPieces(cursor.selectionStart(), cursor.selectionEnd(), QStringLiteral("\n"));
        return;
    }
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool NodeTextBox::touchesPieceEdge(int from, int to) const
{
    const QTextDocument* doc = document();
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= to + 1; block = block.next())
        if (block.position() >= from && AfterPiece(block))
            return true;
    return false;
}

int NodeTextBox::reachAcrossPieces(int position, QTextCursor::MoveOperation move) const
{
    // The pieces the key may reach: beyond the edge of a piece, as far as a word goes on there.
    QTextDocument* doc = document();
    const bool forward = move == QTextCursor::NextCharacter || move == QTextCursor::NextWord;
    const bool letter = move == QTextCursor::NextCharacter || move == QTextCursor::PreviousCharacter;
    QTextBlock first = doc->findBlock(position);
    QTextBlock last = first;
    QTextCursor probe(doc);
    for (int at = position;;) {
        QTextBlock block = doc->findBlock(at);
        if (at == (forward ? block.position() + block.length() - 1 : block.position())) {
            const QTextBlock beyond = forward ? block.next() : block.previous();
            if (!AfterPiece(forward ? beyond : block))
                break;
            block = beyond;
            (forward ? last : first) = block;
            at = forward ? block.position() : block.position() + block.length() - 1;
        }
        if (letter)
            break;
        probe.setPosition(at);
        probe.movePosition(move);
        at = probe.position();
        if (at != (forward ? block.position() + block.length() - 1 : block.position()))
            break;
    }
    // Where it stops, found in the text of those pieces as one line, as a box that holds the line
    // in one piece finds it.
    QString line;
    QList<int> starts; // of each piece in the line
    for (QTextBlock block = first;; block = block.next()) {
        starts << int(line.size());
        line += block.text();
        if (block == last)
            break;
    }
    const auto placeInLine = [&](int at) {
        const QTextBlock block = doc->findBlock(at);
        return starts[block.blockNumber() - first.blockNumber()] + at - block.position();
    };
    const int place = placeInLine(position);
    int reached = place;
    if (move == QTextCursor::PreviousCharacter) {
        // As Backspace takes it: one character, both halves of a surrogate pair.
        reached = place - (place >= 2 && line[place - 1].isLowSurrogate() && line[place - 2].isHighSurrogate() ? 2 : 1);
        reached = std::max(0, reached);
    } else {
        QTextLayout layout(line);
        const auto mode = letter ? QTextLayout::SkipCharacters : QTextLayout::SkipWords;
        reached = forward ? layout.nextCursorPosition(place, mode) : layout.previousCursorPosition(place, mode);
    }
    const int piece = int(std::upper_bound(starts.begin(), starts.end(), reached) - starts.begin()) - 1;
    return doc->findBlockByNumber(first.blockNumber() + piece).position() + reached - starts[piece];
}

void NodeTextBox::replaceAcrossPieces(int from, int to, const QString& text)
{
    // In one step to undo: what lies between from and to (the edges of pieces with it) gives way
    // to the text, and the pieces on both sides of it are joined and cut again, so that no edge
    // stands where the text has no place to end a line: the screen shows what the text holds.
    QTextDocument* doc = document();
    const QTextBlock first = doc->findBlock(std::max(0, from - 1));
    const QTextBlock last = doc->findBlock(std::min(to + 1, doc->characterCount() - 1));
    const int start = first.position();
    QTextCursor end(doc);
    end.setPosition(last.position() + last.length() - 1);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    Insert(cursor, text, false);
    QList<int> edges;
    for (QTextBlock block = doc->findBlock(start).next(); block.isValid() && block.position() <= end.position();
         block = block.next())
        if (AfterPiece(block))
            edges << block.position() - 1;
    QTextCursor edge(doc);
    for (auto at = edges.crbegin(); at != edges.crend(); ++at) {
        edge.setPosition(*at);
        edge.setPosition(*at + 1, QTextCursor::KeepAnchor);
        edge.removeSelectedText();
    }
    CutLongBlocks(doc->findBlock(start), doc->findBlock(end.position()));
    cursor.endEditBlock();
    QTextCursor caret = textCursor();
    caret.setPosition(cursor.position());
    setTextCursor(caret);
    ensureCursorVisible();
}

QMimeData* NodeTextBox::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void NodeTextBox::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    const QTextCursor cursor = textCursor();
    replaceAcrossPieces(cursor.selectionStart(), cursor.selectionEnd(), source->text());
}
