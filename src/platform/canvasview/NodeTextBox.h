#pragma once
// A box of several lines in which a node's text is edited: the in-place editor and the node
// dialog's text boxes. It gives back the text it was given with only what was typed changed: each
// line break keeps the characters it was given as (CR LF, a lone CR, LF, U+2029...), no-break
// spaces and line separators stay, and a line break typed is written as the box's own. A node may
// hold millions of characters on one line: a line longer than a piece is shown in pieces, each
// starting a line on screen, so that a key, a new width or a new font lays out only the pieces
// it touches or that show. The pieces are no part of the text.
#include <QPlainTextEdit>

class NodeTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NodeTextBox(QWidget* parent);

    void setText(const QString& text);
    QString text() const;
    // What a line break typed is written as: LF unless told.
    void setLineBreak(const QString& lineBreak) { m_lineBreak = lineBreak; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool estimateLines();
    QString textBetween(int from, int to) const;
    void crossPieceBreaks(bool forward);
    QString m_lineBreak = QStringLiteral("\n");
};
