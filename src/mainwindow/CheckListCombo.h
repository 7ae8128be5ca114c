#pragma once
// A drop-down check list: rows of names with check boxes. A click on a row (or Space on it) does
// not close the list: it raises Click with the row, and the owner ticks what it stands for. The
// closed combo shows a text its owner sets (what is ticked). CloseUp follows every closing of the
// list, however it was closed.
#include <QComboBox>

class QStandardItemModel;

class CheckListCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CheckListCombo(QWidget* parent = nullptr);

    QStandardItemModel& rows() const;
    QString text() const { return m_text; }
    void setText(const QString& text);

    void showPopup() override;

signals:
    void Click(int row);
    void CloseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_open = false;
    bool m_pressed = false;
};
