#pragma once
// A window's table of menu commands, without widgets: items keyed by command ("mnuFileOpen"),
// each with its parent, kind, caption, shortcut, check state and enabled flag. Other code finds
// an item's number by its key (Key2ID) and reads or sets its check state (Value); the menus the
// user sees are drawn elsewhere and carry the same keys. Item numbers count from 1.
#include <QIcon>
#include <QList>
#include <QString>
#include <functional>

class QMenu;
class QPoint;
class QWidget;

class SmartMenuXP {
public:
    // Kinds of item.
    enum Kind { PopupRoot = 0, Command = 1, Check = 2, Separator = 3 };

    struct Item {
        QString Parent; // the parent's key; empty at the top level
        QString Key;
        int Kind = Command;
        QString Caption;
        QIcon Picture;
        int ShortcutModifier = 0; // 2 Ctrl
        int ShortcutKey = 0;      // a key code (65 is A)
        int Value = 0;            // check state: 1 checked, 0 not
        bool Enabled = true;
        bool Last = true;
    };

    class ItemTable {
    public:
        void ClearItems() { m_items.clear(); }
        // Adds an item after the others and returns its number. A parent that is no key of the
        // table, or a key already in use, raises 5: the table never holds two items of one key.
        int AddItem(const QString& parent, const QString& key, int kind, const QString& caption,
                    const QIcon& picture = {}, int shortcutModifier = 0, int shortcutKey = 0, int value = 0,
                    bool enabled = true, bool last = true);
        int Count() const { return int(m_items.size()); }
        // The number of the item with the key (exact case); 0 for none and for the empty key.
        int Key2ID(const QString& key) const;
        // The item's key; raises 9 for a number that names no item.
        QString ItemKey(int id) const;
        // The check state of an item: 1 checked, 0 not. Raises 9 for a number that names no item.
        int Value(int id) const;
        void setValue(int id, int value);
        bool Enabled(int id) const;
        void setEnabled(int id, bool enabled);
        // The picture of the item with the key; a null icon when it has none or there is none.
        QIcon ItemPicture(const QString& key) const;
        const Item& at(int id) const;

    private:
        Item& item(int id);
        QList<Item> m_items;
    };

    ItemTable MenuItems;
    // Opens, at a point of the screen, a popup of the items under the key as they stand now
    // (captions, pictures, separators, enabled flags); it goes when it closes. Choosing an item
    // raises Click.
    QMenu* ShowPopup(const QString& key, const QPoint& globalPos, QWidget* parent);
    // The control's Click event: raised with the item's number when the user chooses an item of
    // a popup. Nothing happens while it is empty.
    std::function<void(int ID)> Click;
};
