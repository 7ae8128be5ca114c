#pragma once
// The box in which a node's text is edited in place, over the node. Enter keeps the text,
// Shift+Enter starts a new line, Escape gives up; leaving the box keeps the text.
#include "NodeTextBox.h"

class NodeTextEditor : public NodeTextBox {
    Q_OBJECT
public:
    explicit NodeTextEditor(QWidget* parent);

    // Shows the text, all of it selected.
    void setText(const QString& text);
    // Replaces the text with what the user began to type on the node.
    void startTyping(const QString& typed);
    // The node's font (already zoomed), colours and alignment (as the node's Alignment).
    void setLook(const QFont& font, const QColor& background, const QColor& foreground, int alignment);

signals:
    // Raised once: keep is false when the user gave up.
    void finished(bool keep);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void finish(bool keep);
    bool m_done = false;
};
