#include "CheckListCombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QStylePainter>

CheckListCombo::CheckListCombo(QWidget* parent) : QComboBox(parent)
{
    setModel(new QStandardItemModel(this));
    setEditable(false);
    // The combo's own filter on the list closes it on a click; this one comes first.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    // The list's frame: its hiding is the closing, whoever closed it.
    view()->window()->installEventFilter(this);
}

QStandardItemModel& CheckListCombo::rows() const { return *static_cast<QStandardItemModel*>(model()); }

void CheckListCombo::setText(const QString& text)
{
    m_text = text;
    setToolTip(text);
    update();
}

void CheckListCombo::showPopup()
{
    m_open = true;
    m_pressed = false;
    QComboBox::showPopup();
    // The list drops below the combo, whose text says what is ticked while the user ticks, when
    // the screen has room for it there; else it stays where the style put it.
    QWidget* popup = view()->window();
    const QPoint below = mapToGlobal(QPoint(0, height()));
    if (const QScreen* shown = screen(); shown && below.y() + popup->height() <= shown->availableGeometry().bottom())
        popup->move(below.x(), below.y());
}

bool CheckListCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view()->window() && event->type() == QEvent::Hide && m_open) {
        m_open = false;
        emit CloseUp();
        return false;
    }
    if (watched == view()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
            // The release of the press that opened the list is no click on a row.
            const bool clicked = m_pressed && event->type() == QEvent::MouseButtonRelease;
            m_pressed = false;
            const QModelIndex index = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (clicked && index.isValid())
                emit Click(index.row());
            return true;
        }
    } else if (watched == view() && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            if (view()->currentIndex().isValid())
                emit Click(view()->currentIndex().row());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CheckListCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = m_text;
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
