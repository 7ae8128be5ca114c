/*
 * Finds and selects list entries by text or item data, over either a QComboBox or a QListWidget,
 * through ListAccess. Each public call builds a ListAccess first, so the widget's kind is checked
 * before any look-up; the selecting calls reuse the finding calls, where -1 means nothing is
 * selected.
 */
#include "lists.h"

#include "errnumbers.h"

#include <QComboBox>
#include <QListWidget>

namespace {
// The members of a list that the look-ups use, over either kind of control.
class ListAccess {
public:
    explicit ListAccess(QWidget* w) : combo(qobject_cast<QComboBox*>(w)), listWidget(qobject_cast<QListWidget*>(w))
    {
        // A null widget is told apart from a widget of the wrong kind.
        if (!w)
            Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"));
        if (!combo && !listWidget)
            Raise(ErrNo::NotSupported, QStringLiteral("Object doesn't support this property or method"));
    }

    int count() const { return combo ? combo->count() : listWidget->count(); }
    QString text(int i) const { return combo ? combo->itemText(i) : listWidget->item(i)->text(); }
    int itemData(int i) const
    {
        // An entry with no data converts to 0, so it matches a value of 0.
        return (combo ? combo->itemData(i) : listWidget->item(i)->data(Qt::UserRole)).toInt();
    }
    int current() const { return combo ? combo->currentIndex() : listWidget->currentRow(); }
    void select(int i) const
    {
        if (combo) {
            combo->setCurrentIndex(i);
        } else {
            listWidget->setCurrentRow(i);
            // setCurrentRow(-1) makes no row current; the selection is cleared too, so nothing
            // stays highlighted.
            if (i < 0)
                listWidget->clearSelection();
        }
    }
    // Adds the text and returns where it went.
    int add(const QString& text) const
    {
        if (combo) {
            combo->addItem(text);
            return combo->count() - 1;
        }
        auto* item = new QListWidgetItem(text, listWidget);
        // A sorting list widget can place the item anywhere, so its row is asked for rather than
        // assumed.
        return listWidget->row(item);
    }

private:
    QComboBox* combo;
    QListWidget* listWidget;
};

template <class Match>
int FindFirst(const ListAccess& list, Match match)
{
    const int n = list.count();
    // Among duplicates the lowest index wins; an empty list gives -1.
    for (int i = 0; i < n; ++i)
        if (match(i))
            return i;
    return -1;
}
}

int DoFindIndex(QWidget* list, int value)
{
    return PassUp("DoFindIndex", [&] {
        ListAccess l(list);
        return FindFirst(l, [&](int i) { return l.itemData(i) == value; });
    });
}

int DoFindIndex2(QWidget* list, const QString& text)
{
    return PassUp("DoFindIndex2", [&] {
        ListAccess l(list);
        return FindFirst(l, [&](int i) { return l.text(i) == text; });
    });
}

void DoSetIndex(QWidget* list, int value)
{
    PassUp("DoSetIndex", [&] { ListAccess(list).select(DoFindIndex(list, value)); });
}

void DoSetIndex2(QWidget* list, const QString& text, bool add)
{
    PassUp("DoSetIndex2", [&] {
        ListAccess l(list);
        l.select(DoFindIndex2(list, text));
        // The text is added only when the look-up left nothing current.
        if (l.current() == -1 && add)
            l.select(l.add(text));
    });
}
