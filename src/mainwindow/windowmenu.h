#pragma once
// The menu bar of a main window as the user sees it: the File, Edit, View, Layout and Help
// menus with their captions and shortcut keys. Every item is a QAction whose objectName is the
// item's name, which is also the key of the window's command for it ("mnuFileOpen"); separators
// and submenu heads carry names too. The four recent-file items are named "mnuFileMRU(0)" to
// "mnuFileMRU(3)", start hidden and hold their file's path in their data.
#include <QString>
#include <QStringList>

class QAction;
class QMenuBar;

// Fills an empty menu bar; captions still hold the vocabulary placeholders ("@SLICE").
void BuildWindowMenu(QMenuBar& bar);
// The item with that name, or nullptr.
QAction* WindowMenuItem(const QMenuBar& bar, const QString& name);
// Every item of the menu bar, menus and submenus in order, each item after its menu's head.
QList<QAction*> WindowMenuItems(const QMenuBar& bar);
// The names of the items that carry a check mark.
const QStringList& WindowMenuCheckItems();
// The name of recent-file item i (0 to 3).
QString RecentFileItemName(int i);
