/*
 * Keeps the menu items in one list, where an item's number is its position plus one. AddItem
 * checks the parent and the key through Key2ID before it appends. Readers and setters of single
 * items go through at(), which raises 9 for any number outside 1 to Count. ShowPopup builds a menu
 * from the table as it stands when called, and reports a choice through Click with the item's
 * number.
 */
#include "SmartMenuXP.h"

#include "AppError.h"

#include <QMenu>

// Returns Count after the append, which is the new item's number: the third item added gets 3.
// Key2ID gives 0 for the empty key, so any number of items may have an empty key.
int SmartMenuXP::ItemTable::AddItem(const QString& parent, const QString& key, int kind, const QString& caption,
                                    const QIcon& picture, int shortcutModifier, int shortcutKey, int value,
                                    bool enabled, bool last)
{
    if (!parent.isEmpty() && Key2ID(parent) == 0)
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("No menu item has the key ") + parent);
    if (Key2ID(key) != 0)
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("A menu item with the key ") + key + QStringLiteral(" exists"));
    m_items.append(Item{parent, key, kind, caption, picture, shortcutModifier, shortcutKey, value, enabled, last});
    return Count();
}

// Scans in order and returns the first match plus one, so 0 is free to mean none.
int SmartMenuXP::ItemTable::Key2ID(const QString& key) const
{
    if (key.isEmpty())
        return 0;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Key == key)
            return i + 1;
    return 0;
}

const SmartMenuXP::Item& SmartMenuXP::ItemTable::at(int id) const
{
    if (id < 1 || id > m_items.size())
        Raise(ErrNo::SubscriptOutOfRange, QStringLiteral("No menu item has the number %1").arg(id));
    return m_items[id - 1];
}

// Reuses at's range check, so a bad number raises here too.
SmartMenuXP::Item& SmartMenuXP::ItemTable::item(int id) { return const_cast<Item&>(at(id)); }

QString SmartMenuXP::ItemTable::ItemKey(int id) const { return at(id).Key; }
int SmartMenuXP::ItemTable::Value(int id) const { return at(id).Value; }
void SmartMenuXP::ItemTable::setValue(int id, int value) { item(id).Value = value; }
bool SmartMenuXP::ItemTable::Enabled(int id) const { return at(id).Enabled; }
void SmartMenuXP::ItemTable::setEnabled(int id, bool enabled) { item(id).Enabled = enabled; }

// An unknown key gives a null icon instead of raising.
QIcon SmartMenuXP::ItemTable::ItemPicture(const QString& key) const
{
    const int id = Key2ID(key);
    return id ? at(id).Picture : QIcon();
}

QMenu* SmartMenuXP::ShowPopup(const QString& key, const QPoint& globalPos, QWidget* parent)
{
    auto* popup = new QMenu(parent);
    // The menu deletes itself once closed, so the returned pointer is only good while it is open.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    for (int id = 1; id <= MenuItems.Count(); ++id) {
        const Item& item = MenuItems.at(id);
        // Only the direct children of the key are shown, compared exactly; the empty key gives the
        // top-level items.
        if (item.Parent != key)
            continue;
        if (item.Kind == Separator) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(item.Picture, item.Caption);
        action->setObjectName(item.Key);
        action->setEnabled(item.Enabled);
        // Click is read when the action fires, not when the menu is built, so a handler set later
        // still receives the choice.
        QObject::connect(action, &QAction::triggered, popup, [this, id] {
            if (Click)
                Click(id);
        });
    }
    popup->popup(globalPos);
    return popup;
}
