#pragma once
// A box of several lines in which a node's text is edited: the in-place editor and the node
// dialog's text boxes. It gives back the text it was given with only what was typed changed: each
// line break keeps the characters it was given as (CR LF, a lone CR, LF, U+2029...), no-break
// spaces and line separators stay, and a line break typed is written as the box's own. A node may
// hold millions of characters on one line: a line longer than a piece is shown in pieces, each
// starting a line on screen where a line may end, so that a key, a new width or a new font lays
// out only the pieces it touches or that show. The pieces are no part of the text: a key acts on
// the text as it reads, across the edge of a piece too, and an edit at an edge cuts the pieces
// around it again.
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
    // Puts a line break in at the cursor, as typed, in place of what is selected.
    void insertLineBreak();
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool estimateLines();
    QString textBetween(int from, int to) const;
    bool touchesPieceEdge(int from, int to) const;
    int reachAcrossPieces(int position, QTextCursor::MoveOperation move) const;
    void replaceAcrossPieces(int from, int to, const QString& text);
    QString m_lineBreak = QStringLiteral("\n");
};
