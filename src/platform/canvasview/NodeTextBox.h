#pragma once
// A box of several lines in which a node's text is edited: the in-place editor and the node
// dialog's text boxes. A node may hold millions of characters on one line, and the box opens on
// any such text at once: a text whose lines cannot be broken at words in time has them broken
// anywhere instead. Given a text, it gives it back exactly as it was (CR LF, no-break spaces and
// all) for as long as what it shows has not changed.
#include <QPlainTextEdit>

class NodeTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NodeTextBox(QWidget* parent);

    void setText(const QString& text);
    QString text() const;

private:
    QString m_given;
    QString m_shown;
};
