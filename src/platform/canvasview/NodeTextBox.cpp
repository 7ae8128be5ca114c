#include "NodeTextBox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace {
// A paragraph longer than this keeps its layout whole, which would otherwise be made again for
// each move of the cursor and each paint.
constexpr int LongParagraph = 10000;

// Whether breaking the text's lines at word boundaries would take longer than for one run of
// LongParagraph characters without a space. That takes time in the square of each such run's
// length (the end of the run is looked for again from each of its lines); a text beyond it has
// its lines broken anywhere instead, in time in step with its length.
bool TooLongToBreakAtWords(QStringView text)
{
    double cost = 0;
    double run = 0;
    for (const QChar c : text) {
        if (c.isSpace() && c.decompositionTag() != QChar::NoBreak) {
            cost += run * run;
            run = 0;
        } else {
            ++run;
        }
    }
    return cost + run * run > double(LongParagraph) * LongParagraph;
}

// On a line break's own format: the characters it was given as. A line break without it was typed.
constexpr int GivenAs = QTextFormat::UserProperty + 1;

QTextCharFormat BreakFormat(const QString& givenAs)
{
    QTextCharFormat format;
    format.setProperty(GivenAs, givenAs);
    return format;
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

// Puts text in at the cursor, each line break as it is given, or as typed.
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
}

NodeTextBox::NodeTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    // Told of each change before it is laid out.
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= from + added; b = b.next()) {
            if (b.length() <= LongParagraph)
                continue;
            b.layout()->setCacheEnabled(true);
            if (wordWrapMode() != QTextOption::WrapAnywhere && TooLongToBreakAtWords(b.text()))
                setWordWrapMode(QTextOption::WrapAnywhere);
        }
    });
}

void NodeTextBox::setText(const QString& text)
{
    // Chosen before the text comes in, which lays it out.
    if (TooLongToBreakAtWords(text))
        setWordWrapMode(QTextOption::WrapAnywhere);
    setPlainText(QString());
    QTextDocument* doc = document();
    // Nothing to undo: the text as it was given is where the user starts.
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    // One change, laid out once.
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
    }
    QPlainTextEdit::keyPressEvent(event);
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
