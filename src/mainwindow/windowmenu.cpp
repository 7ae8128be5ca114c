/*
 * Builds the menu bar from one static table. Each entry becomes a command item, a separator
 * (caption "-") or, when it has items of its own, a submenu filled recursively. Every QAction, and
 * each submenu's QMenu, gets the entry's name as objectName, and lookups by name walk the bar's
 * actions depth first. The check-item list decides which commands are checkable, and the
 * recent-file rows start hidden.
 */
#include "windowmenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <vector>

namespace {
// An entry with a non-empty items list becomes a submenu and its shortcut is not read. The
// defaults let most rows give only a name and a caption.
struct Entry {
    const char* name;
    const char* caption; // "-" for a separator
    const char* shortcut = "";
    std::vector<Entry> items = {};
};

// Built on the first call and kept for the process. Captions are read as UTF-8, names and
// shortcuts as Latin-1. The four recent-file rows have empty captions.
const std::vector<Entry>& Design()
{
    static const std::vector<Entry> design = {
        {"mnuFile", "&File", "", {
            {"mnuFileNew", "&New", "Ctrl+N"},
            {"mnuFileOpen", "&Open...", "Ctrl+O"},
            {"mnuFileSave", "&Save", "Ctrl+S"},
            {"mnuFileSaveAs", "Save As..."},
            {"mnuFileSaveAsTemplate", "Save As Template"},
            {"mnuFileSep1", "-"},
            {"mnuFileImport", "&Import..."},
            {"mnuFileExport", "&Export..."},
            {"mnuFileExportPicture", "Export as picture..."},
            {"mnuFileSep2", "-"},
            {"mnuFilePageSetup", "Page Setup..."},
            {"mnuFilePrint", "&Print...", "Ctrl+P"},
            {"mnuFilePrintPreview", "Print Preview..."},
            {"mnuFileSepMRU", "-"},
            {"mnuFileMRU(0)", ""},
            {"mnuFileMRU(1)", ""},
            {"mnuFileMRU(2)", ""},
            {"mnuFileMRU(3)", ""},
            {"mnuFileSep3", "-"},
            {"mnuFileExit", "E&xit"},
        }},
        {"mnuEdit", "&Edit", "", {
            {"mnuEditUndo", "&Undo", "Ctrl+Z"},
            {"mnuEditRedo", "&Redo"},
            {"mnuEditSep1", "-"},
            {"mnuEditCut", "Cu&t", "Ctrl+X"},
            {"mnuEditCopy", "&Copy", "Ctrl+C"},
            {"mnuEditPaste", "&Paste", "Ctrl+V"},
            {"mnuEditSep2", "-"},
            {"mnuEditCopyClipboard", "Copy to clipboard"},
            {"mnuEditSep3", "-"},
            {"mnuEditSlices", "@SLICE", "", {
                {"mnuEditSlicesInsert", "&Insert"},
                {"mnuEditSlicesDelete", "&Delete"},
                {"mnuEditSlicesRename", "&Rename"},
                {"mnuEditSlicesSep1", "-"},
                {"mnuEditSlicesSlices", "&Edit..."},
            }},
            {"mnuEditSep4", "-"},
            {"mnuEditSelectAll", "&Select All", "Ctrl+A"},
            {"mnuEditUnSelectAll", "&Unselect All"},
            {"mnuEditSep5", "-"},
            {"mnuEditProperties", "Properties..."},
        }},
        {"mnuView", "&View", "", {
            {"mnuViewG", "&Grid", "", {
                {"mnuViewGrid", "&Grid Lines"},
                {"mnuViewSnapGrid", "&Snap to Grid"},
            }},
            {"mnuViewZoom", "&Zoom", "", {
                {"mnuViewZoom100", "100% (Normal)"},
                {"mnuViewZoom150", "150%"},
                {"mnuViewZoom75", "75%"},
                {"mnuViewZoomFit", "Fit in window"},
            }},
            {"mnuViewTimeline", "&Timeline"},
            {"mnuViewBackgroun", "&Background", "", {
                {"mnuViewBackgroundColor", "&Color..."},
                {"mnuViewBackgroundPicture", "&Picture..."},
                {"mnuViewBackgroundSep1", "-"},
                {"mnuViewBackgroundClear", "C&lear"},
            }},
            {"mnuViewSep1", "-"},
            {"mnuViewDefaultNode", "&Default @NODE..."},
            {"mnuViewTimelineSetup", "T&imeline Setup..."},
            {"mnuViewSep2", "-"},
            {"mnuViewLevels", "Level Setup..."},
            {"mnuViewGroups", "Group Setup..."},
            {"mnuViewSep3", "-"},
            {"mnuViewStartup", "Show Startup @MAP"},
            {"mnuViewRBPrompt", "Show Template Prompt"},
        }},
        {"mnuLayout", "&Layout", "", {
            {"mnuLayoutHExecute", "&Hierarchical"},
            {"mnuLayoutTreeExecute", "&Tree"},
        }},
        {"mnuHelp", "&Help", "", {
            {"mnuHelpHelp", "&Help", "F1"},
            {"mnuHelpWeb", "Visit Website"},
            {"mnuHelpAbout", "&About..."},
        }},
    };
    return design;
}

void AddEntries(QMenu& menu, const std::vector<Entry>& entries)
{
    for (const Entry& e : entries) {
        const QString name = QString::fromLatin1(e.name);
        QAction* action = nullptr;
        if (!e.items.empty()) {
            QMenu* sub = menu.addMenu(QString::fromUtf8(e.caption));
            sub->setObjectName(name);
            // The head action is named as well as the QMenu, so a search over actions finds
            // submenus too.
            action = sub->menuAction();
            AddEntries(*sub, e.items);
        } else if (qstrcmp(e.caption, "-") == 0) {
            action = menu.addSeparator();
        } else {
            action = menu.addAction(QString::fromUtf8(e.caption));
            // An empty shortcut string sets none. QKeySequence parses the portable text form, such
            // as "Ctrl+N" or "F1".
            if (*e.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            // Whether an item is checkable comes only from the name list, not from the table, and
            // it is read anew each time a bar is built.
            action->setCheckable(WindowMenuCheckItems().contains(name));
        }
        action->setObjectName(name);
        // The prefix match hides all four rows, mnuFileMRU(0) to mnuFileMRU(3).
        if (name.startsWith(QLatin1String("mnuFileMRU(")))
            action->setVisible(false);
    }
}

// Depth first: each action is appended before its submenu's actions, so a submenu's head comes
// right before its items.
void Collect(const QList<QAction*>& actions, QList<QAction*>& into)
{
    for (QAction* a : actions) {
        into.append(a);
        if (QMenu* sub = a->menu())
            Collect(sub->actions(), into);
    }
}
}

void BuildWindowMenu(QMenuBar& bar)
{
    // Top-level entries are always made menus, whatever their items hold, and their shortcut field
    // is not read.
    for (const Entry& top : Design()) {
        QMenu* menu = bar.addMenu(QString::fromUtf8(top.caption));
        menu->setObjectName(QString::fromLatin1(top.name));
        // Naming the menuAction lets WindowMenuItem find top menus such as "mnuFile" among the
        // collected actions.
        menu->menuAction()->setObjectName(QString::fromLatin1(top.name));
        AddEntries(*menu, top.items);
    }
}

QList<QAction*> WindowMenuItems(const QMenuBar& bar)
{
    QList<QAction*> all;
    Collect(bar.actions(), all);
    return all;
}

QAction* WindowMenuItem(const QMenuBar& bar, const QString& name)
{
    // Each call collects the whole bar again and walks it in order; the first action with the name
    // wins.
    for (QAction* a : WindowMenuItems(bar))
        if (a->objectName() == name)
            return a;
    return nullptr;
}

const QStringList& WindowMenuCheckItems()
{
    static const QStringList names = {QStringLiteral("mnuViewStartup"), QStringLiteral("mnuViewGrid"),
                                      QStringLiteral("mnuViewSnapGrid"), QStringLiteral("mnuViewTimeline"),
                                      QStringLiteral("mnuViewRBPrompt")};
    return names;
}

// There is no range check: RecentFileItemName(5) gives a name that no item carries, and
// WindowMenuItem then returns nullptr.
QString RecentFileItemName(int i) { return QStringLiteral("mnuFileMRU(%1)").arg(i); }
