#include "NodeTextBox.h"

#include <QTextBlock>
#include <QTextLayout>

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
    m_given = text;
    setPlainText(text);
    m_shown = toPlainText();
}

QString NodeTextBox::text() const
{
    const QString shown = toPlainText();
    return shown == m_shown ? m_given : shown;
}
