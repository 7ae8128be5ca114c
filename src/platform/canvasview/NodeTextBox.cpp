#include "NodeTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>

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

// Where a piece of run that may hold room characters ends: where a line on screen may end, near
// room, else at room between two letters.
qsizetype PieceEnd(QStringView run, qsizetype room)
{
    if (room <= 0)
        return 0;
    const qsizetype from = std::max<qsizetype>(0, room - BreakSearch);
    const QStringView near = run.sliced(from, room + 1 - from);
    for (const auto type : {QTextBoundaryFinder::Line, QTextBoundaryFinder::Grapheme}) {
        QTextBoundaryFinder finder(type, near);
        finder.setPosition(room - from);
        const qsizetype at = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
        if (at > 0)
            return from + at;
    }
    return room;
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

// Puts text in at the cursor: each line break as it is given, or as typed, and a line that would
// grow longer than a piece in pieces.
void Insert(QTextCursor& cursor, QStringView text, bool given)
{
    const QTextCharFormat letters;
    const auto insertLine = [&](QStringView line) {
        while (line.size() > PieceLength - cursor.positionInBlock()) {
            const qsizetype end = PieceEnd(line, PieceLength - cursor.positionInBlock());
            if (end > 0)
                cursor.insertText(line.first(end).toString(), letters);
            cursor.insertBlock(PieceFormat(cursor.block()), BreakFormat(QString()));
            line = line.sliced(end);
        }
        if (!line.isEmpty())
            cursor.insertText(line.toString(), letters);
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = LineBreakAt(text, i);
        if (length == 0)
            continue;
        insertLine(text.sliced(start, i - start));
        cursor.insertBlock(QTextBlockFormat(), given ? BreakFormat(text.sliced(i, length).toString()) : letters);
        i += length - 1;
        start = i + 1;
    }
    insertLine(text.sliced(start));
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
    if (!isReadOnly()) {
        // Shift+Enter too: a line break, not a line separator.
        if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)) {
            QTextCursor cursor = textCursor();
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            setTextCursor(cursor);
            ensureCursorVisible();
            return;
        }
        if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier))
            crossPieceBreaks(false);
        else if (event->matches(QKeySequence::Delete))
            crossPieceBreaks(true);
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NodeTextBox::crossPieceBreaks(bool forward)
{
    // Both sides of the break between two pieces are one place in the text: the character a key
    // deletes there is the one beyond the break.
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return;
    const int from = cursor.position();
    if (forward) {
        while (cursor.atBlockEnd() && AfterPiece(cursor.block().next()))
            cursor.movePosition(QTextCursor::NextCharacter);
    } else {
        while (cursor.atBlockStart() && AfterPiece(cursor.block()))
            cursor.movePosition(QTextCursor::PreviousCharacter);
    }
    if (cursor.position() != from)
        setTextCursor(cursor);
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
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    Insert(cursor, source->text(), false);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
