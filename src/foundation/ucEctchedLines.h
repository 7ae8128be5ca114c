#pragma once
// The etched separator: a grey line and a white one 20 twips apart, vertical or horizontal.
#include <QLineF>
#include <QWidget>

class ucEctchedLines : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Vertical READ Vertical WRITE setVertical)
public:
    explicit ucEctchedLines(QWidget* parent = nullptr);

    bool Vertical() const { return m_vertical; }
    // Lays the lines out again at once.
    void setVertical(bool vertical);

    // The two lines in twips of the control: lin1 grey (808080), lin2 white (FFFFFF).
    QLineF lin1() const { return m_lin1; }
    QLineF lin2() const { return m_lin2; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void layOut();

    bool m_vertical = true;
    QLineF m_lin1;
    QLineF m_lin2;
};
