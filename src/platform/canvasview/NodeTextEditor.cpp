#include "NodeTextEditor.h"

#include "CanvasRenderer.h"

#include <QKeyEvent>

NodeTextEditor::NodeTextEditor(QWidget* parent) : NodeTextBox(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    setLineBreak(QStringLiteral("\r\n"));
    document()->setDocumentMargin(2);
}

void NodeTextEditor::setText(const QString& text)
{
    NodeTextBox::setText(text);
    selectAll();
    // Its end, where the cursor is, in view, as when the box takes the text before it shows.
    ensureCursorVisible();
}

void NodeTextEditor::startTyping(const QString& typed)
{
    NodeTextBox::setText(typed);
    moveCursor(QTextCursor::End);
}

void NodeTextEditor::setLook(const QFont& font, const QColor& background, const QColor& foreground, int alignment)
{
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Text, foreground);
    setPalette(pal);
    setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; }").arg(SelectionColor().name()));
    const int h = alignment >= 0 && alignment <= 8 ? alignment / 3 : 2;
    const Qt::Alignment a = h == 0 ? Qt::AlignLeft : h == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    // Every paragraph; the text is laid out again only when the alignment changes.
    QTextOption option = document()->defaultTextOption();
    if (option.alignment() != a) {
        option.setAlignment(a);
        document()->setDefaultTextOption(option);
    }
}

void NodeTextEditor::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        finish(true);
        return;
    }
    if (key == Qt::Key_Escape) {
        finish(false);
        return;
    }
    NodeTextBox::keyPressEvent(event);
}

void NodeTextEditor::focusOutEvent(QFocusEvent* event)
{
    NodeTextBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        finish(true);
}

void NodeTextEditor::finish(bool keep)
{
    if (m_done)
        return;
    m_done = true;
    emit finished(keep);
}
