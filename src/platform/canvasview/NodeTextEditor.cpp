#include "NodeTextEditor.h"

#include "CanvasRenderer.h"

#include <QKeyEvent>

NodeTextEditor::NodeTextEditor(QWidget* parent) : NodeTextBox(parent)
{
    // A line in the selection's colour around it, which its frame draws: the box stays opaque,
    // and a key or the cursor's blink does not draw the canvas under it again.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setForegroundRole(QPalette::Link);
    QPalette pal = palette();
    pal.setColor(QPalette::Link, SelectionColor());
    setPalette(pal);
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
    // Each part only when it changes: the view asks at each move, and a new font lays the text
    // out again.
    if (font != this->font())
        setFont(font);
    if (palette().color(QPalette::Base) != background || palette().color(QPalette::Text) != foreground) {
        QPalette pal = palette();
        pal.setColor(QPalette::Base, background);
        pal.setColor(QPalette::Text, foreground);
        setPalette(pal);
    }
    const int h = alignment >= 0 && alignment <= 8 ? alignment / 3 : 2;
    const Qt::Alignment a = h == 0 ? Qt::AlignLeft : h == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    // Every paragraph.
    QTextOption option = document()->defaultTextOption();
    if (option.alignment() != a) {
        option.setAlignment(a);
        document()->setDefaultTextOption(option);
    }
}

void NodeTextEditor::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter with Shift held, whatever else is, starts a new line.
        if (event->modifiers() & Qt::ShiftModifier)
            insertLineBreak();
        else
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
