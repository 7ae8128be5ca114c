#include "NodeTextEditor.h"

#include "CanvasRenderer.h"

#include <QKeyEvent>
#include <QTextBlock>

NodeTextEditor::NodeTextEditor(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    document()->setDocumentMargin(2);
}

void NodeTextEditor::setText(const QString& text)
{
    setPlainText(text);
    selectAll();
    setLook(font(), palette().color(QPalette::Base), palette().color(QPalette::Text), m_alignment);
}

void NodeTextEditor::startTyping(const QString& typed)
{
    setPlainText(typed);
    setLook(font(), palette().color(QPalette::Base), palette().color(QPalette::Text), m_alignment);
    moveCursor(QTextCursor::End);
}

void NodeTextEditor::setLook(const QFont& font, const QColor& background, const QColor& foreground, int alignment)
{
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, background);
    pal.setColor(QPalette::Text, foreground);
    setPalette(pal);
    setStyleSheet(QStringLiteral("QTextEdit { border: 1px solid %1; }").arg(SelectionColor().name()));
    m_alignment = alignment;
    const int h = alignment >= 0 && alignment <= 8 ? alignment / 3 : 2;
    const Qt::Alignment a = h == 0 ? Qt::AlignLeft : h == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    // Every paragraph, without disturbing the user's place in the text.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(a);
    all.mergeBlockFormat(format);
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
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void NodeTextEditor::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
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
