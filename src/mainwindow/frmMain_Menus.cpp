// The main window's menus: the command table behind every command, the timeline node popup's
// table, and the window menu the user opens, kept in step with the table.
#include "frmMain.h"

#include "AppError.h"

#include "captions.h"
#include "clsMRU.h"
#include "clsPaths.h"
#include "printcommands.h"
#include "startup.h"
#include "vocabulary.h"
#include "windowmenu.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>

namespace {
using K = SmartMenuXP;

// The caption of a recent file: its full path when the path has at most 25 characters, else
// "..." and the last 25 characters of the full path.
QString RecentFileCaption(const QString& path)
{
    // The length test uses the path as given, but the text shown is its long name. A 20-character
    // path whose long name has 40 characters shows all 40. A 30-character path shows "..." and the
    // last 25 characters of its long name.
    const QString longName = clsPaths().LongName(path);
    return path.size() <= 25 ? longName : QStringLiteral("...") + longName.right(25);
}
}

// The command table is rebuilt from empty, then the popup table, then the window menu is matched
// to the table. That matching must come last because it looks up keys in the finished table.
void frmMain::BuildMenus()
{
    PassUp("BuildMenus", [&] {
        // The toolbar's print button works only while a printer is installed.
        if (QAction* print = ToolbarButton(tlbMain, QStringLiteral("PRINT")))
            print->setEnabled(PrinterInstalled());

        SmartMenuXP::ItemTable& t = SmartMenuXP1a.MenuItems;
        // Clearing first lets BuildMenus run again without adding every item twice.
        t.ClearItems();
        // This helper passes no icon and 0 for the two numbers after it. Value is the check state
        // for Check items, and enabled is the item's starting state.
        const auto add = [&](const char* parent, const char* key, int kind, const QString& caption,
                             int value = 0, bool enabled = true) {
            t.AddItem(QString::fromLatin1(parent), QString::fromLatin1(key), kind, caption, QIcon(), 0, 0, value,
                      enabled);
        };
        const auto s = [](const char* text) { return QString::fromLatin1(text); };

        add("", "mnuFile", K::Command, s("&File"));
        add("mnuFile", "mnuFileNew", K::Command, s("&New"));
        add("mnuFile", "mnuFileOpen", K::Command, s("&Open..."));
        add("mnuFile", "mnuFileSave", K::Command, s("&Save"));
        add("mnuFile", "mnuFileSaveAs", K::Command, s("&Save As..."));
        // Without bAuthor this key is not in the table, so the loop below hides any window-menu
        // action with that name.
        if (bAuthor)
            add("mnuFile", "mnuFileSaveAsTemplate", K::Command, s("&Save As Template..."));
        add("mnuFile", "mnuFileSep1", K::Separator, {});
        add("mnuFile", "mnuFileImport", K::Command, s("&Import..."));
        add("mnuFile", "mnuFileExport", K::Command, s("&Export..."));
        add("mnuFile", "mnuFileExportPicture", K::Command, s("&Export as picture..."));
        add("mnuFile", "mnuFileSep2", K::Separator, {});
        add("mnuFile", "mnuFilePageSetup", K::Command, s("Page Setup..."), 0, PrinterInstalled());
        add("mnuFile", "mnuFilePrint", K::Command, s("&Print..."), 0, PrinterInstalled());
        add("mnuFile", "mnuFilePrintPreview", K::Command, s("Print Preview..."), 0, PrinterInstalled());
        // The key of each recent file is "mnuFileMRU|" followed by its path, so the key carries
        // the path. The separator before them, which has no key, is added only when there is at
        // least one recent file.
        const QStringList recent = clsMRU().GetFiles(4, 1);
        if (!recent.isEmpty()) {
            add("mnuFile", "", K::Separator, {});
            for (const QString& path : recent)
                t.AddItem(s("mnuFile"), QStringLiteral("mnuFileMRU|") + path, K::Command, RecentFileCaption(path));
        }
        add("mnuFile", "mnuFileSep3", K::Separator, {});
        add("mnuFile", "mnuFileExit", K::Command, s("E&xit"));

        add("", "mnuEdit", K::Command, s("&Edit"));
        add("mnuEdit", "mnuEditUndo", K::Command, s("&Undo"));
        add("mnuEdit", "mnuEditRedo", K::Command, s("&Redo"));
        add("mnuEdit", "mnuEditSep1", K::Separator, {});
        add("mnuEdit", "mnuEditCut", K::Command, s("Cu&t"));
        add("mnuEdit", "mnuEditCopy", K::Command, s("&Copy"));
        add("mnuEdit", "mnuEditPaste", K::Command, s("&Paste"));
        add("mnuEdit", "", K::Separator, {});
        add("mnuEdit", "mnuEditCopyClipboard", K::Command, s("&Copy to clipboard"));
        add("mnuEdit", "", K::Separator, {});
        add("mnuEdit", "mnuEditSlices", K::Command, sSliceWord);
        add("mnuEditSlices", "mnuEditSlicesInsert", K::Command, s("&Insert"));
        add("mnuEditSlices", "mnuEditSlicesDelete", K::Command, s("&Delete"));
        add("mnuEditSlices", "mnuEditSlicesRename", K::Command, s("&Rename"));
        add("mnuEditSlices", "mnuEditSlicesSep1", K::Separator, {});
        add("mnuEditSlices", "mnuEditSlicesSlices", K::Command, s("&Edit..."));
        add("mnuEdit", "", K::Separator, {});
        // Select All uses the full AddItem call to pass 2 and 65 where the helper passes 0 and 0.
        t.AddItem(s("mnuEdit"), s("mnuEditSelectAll"), K::Command, s("&Select All"), QIcon(), 2, 65);
        add("mnuEdit", "mnuEditUnSelectAll", K::Command, s("&UnSelect All"));
        add("mnuEdit", "", K::Separator, {});
        add("mnuEdit", "mnuEditProperties", K::Command, s("Properties..."));

        add("", "mnuView", K::Command, s("&View"));
        add("mnuView", "mnuViewG", K::Command, s("&Grid"));
        // For Check items the table value, 0 or 1, is the check state that MenuChecked reads.
        add("mnuViewG", "mnuViewGrid", K::Check, s("&Grid Lines"));
        add("mnuViewG", "mnuViewSnapGrid", K::Check, s("&Snap to Grid"));
        add("mnuView", "mnuViewZoom", K::Command, s("&Zoom"));
        add("mnuViewZoom", "mnuViewZoom100", K::Command, s("100% (Normal)"));
        add("mnuViewZoom", "mnuViewZoom150", K::Command, s("150%"));
        add("mnuViewZoom", "mnuViewZoom75", K::Command, s("75%"));
        add("mnuViewZoom", "mnuViewZoomFit", K::Command, s("Fit in window"));
        add("mnuView", "mnuViewTimeline", K::Check, s("&Timeline"));
        add("mnuView", "mnuViewBackground", K::Command, s("&Background"));
        add("mnuViewBackground", "mnuViewBackgroundColor", K::Command, s("&Color..."));
        add("mnuViewBackground", "mnuViewBackgroundPicture", K::Command, s("&Picture"));
        add("mnuViewBackground", "", K::Separator, {});
        add("mnuViewBackground", "mnuViewBackgroundClear", K::Command, s("C&lear"));
        add("mnuView", "", K::Separator, {});
        add("mnuView", "mnuViewDefaultNode", K::Command, s("&Default ") + sNodeWord + s("..."));
        add("mnuView", "mnuViewTimelineSetup", K::Command, s("&Timeline Setup..."));
        add("mnuView", "", K::Separator, {});
        add("mnuView", "mnuViewLevels", K::Command, s("Level Setup..."));
        add("mnuView", "mnuViewGroups", K::Command, s("Group Setup..."));
        add("mnuView", "", K::Separator, {});
        // These two checks start from the stored startup-prompt and RHS-prompt settings, not from
        // 0.
        add("mnuView", "mnuViewStartup", K::Check, s("Show Startup ") + sMapWord, StartupPromptEnabled() ? 1 : 0);
        add("mnuView", "mnuViewRBPrompt", K::Check, s("Show RHS Prompt"), RHSPrompt() ? 1 : 0);

        add("", "mnuLayout", K::Command, s("&Layout"));
        add("mnuLayout", "mnuLayoutHExecute", K::Command, s("Hierarchical"));
        add("mnuLayout", "mnuLayoutTreeExecute", K::Command, s("Tree"));

        add("", "mnuHelp", K::Command, s("&Help"));
        add("mnuHelp", "mnuHelpHelp", K::Command, s("&Help"));
        add("mnuHelp", "mnuHelpWeb", K::Command, s("Visit Website"));
        add("mnuHelp", "mnuHelpAbout", K::Command, s("&About..."));

        // The timeline node popup has its own table on SMXP, rebuilt from empty under a PopupRoot
        // with no parent.
        SmartMenuXP::ItemTable& popup = SMXP.MenuItems;
        popup.ClearItems();
        popup.AddItem({}, s("mnuTemplateNode"), K::PopupRoot, {});
        // This entry reuses the picture of the main table's mnuViewTimeline item, so it must be
        // added after the main table is built.
        popup.AddItem(s("mnuTemplateNode"), s("mnuTemplateNodeOpen"), K::Command, s("Timeline Settings..."),
                      t.ItemPicture(s("mnuViewTimeline")));
        popup.AddItem(s("mnuTemplateNode"), {}, K::Separator, {});
        popup.AddItem(s("mnuTemplateNode"), s("mnuTemplateNodeHide"), K::Command, s("Hide"));
        popup.AddItem(s("mnuTemplateNode"), s("mnuTemplateNodeUnHide"), K::Command, s("UnHide"));
        // The click handler is assigned again on each build and sends the clicked ID to
        // SMXP_Click.
        SMXP.Click = [this](int ID) { SMXP_Click(ID); };

        // The window menu offers no command the table lacks, and shows the table's checks.
        for (QAction* item : WindowMenuItems(*menuBar()))
            if (!item->menu() && !item->isSeparator() && !item->objectName().startsWith(s("mnuFileMRU(")))
                item->setVisible(t.Key2ID(item->objectName()) != 0);
        // Checks are copied only after visibility is set, from the values the table was just built
        // with.
        SyncWindowMenuChecks();
    });
}

void frmMain::SyncWindowMenuChecks()
{
    // Each check item the window menu names takes the table's state. Names with no action in the
    // menu are skipped.
    for (const QString& name : WindowMenuCheckItems())
        if (QAction* item = MenuItem(name))
            item->setChecked(MenuChecked(name));
}

void frmMain::setMenuChecked(const QString& key, bool checked)
{
    // The table is written first because it holds the state MenuChecked reads. The action then
    // only mirrors it.
    SmartMenuXP::ItemTable& t = SmartMenuXP1a.MenuItems;
    t.setValue(t.Key2ID(key), checked ? 1 : 0);
    if (QAction* item = MenuItem(key))
        item->setChecked(checked);
}

bool frmMain::MenuChecked(const QString& key) const
{
    const SmartMenuXP::ItemTable& t = SmartMenuXP1a.MenuItems;
    const int id = t.Key2ID(key);
    // A key missing from the table gives ID 0 and counts as unchecked. Only a value of exactly 1
    // counts as checked.
    return id != 0 && t.Value(id) == 1;
}

QAction* frmMain::MenuItem(const QString& name) const { return WindowMenuItem(*menuBar(), name); }

void frmMain::ApplyVocabularyToMenu()
{
    // Every window-menu caption has its placeholders replaced with the current words. For example,
    // "&Default @NODE..." becomes "&Default " followed by sNodeWord and "...". Once replaced, the
    // placeholders are gone, so later word changes do not reach these captions.
    for (QAction* item : WindowMenuItems(*menuBar())) {
        QString caption = item->text();
        caption.replace(QStringLiteral("@NODE"), sNodeWord);
        caption.replace(QStringLiteral("@SLICE"), sSliceWord);
        caption.replace(QStringLiteral("@MAP"), sMapWord);
        item->setText(caption);
    }
}

void frmMain::EnablePrintItems()
{
    // Printer availability is read once and applied to all three print actions.
    const bool printer = PrinterInstalled();
    for (const char* name : {"mnuFilePrint", "mnuFilePrintPreview", "mnuFilePageSetup"})
        if (QAction* item = MenuItem(QString::fromLatin1(name)))
            item->setEnabled(printer);
}

void frmMain::LoadRecentFileItems()
{
    // All four slots are hidden first so that slots beyond the current list stay hidden. With two
    // recent files, slots 0 and 1 show and slots 2 and 3 stay hidden.
    const QStringList recent = clsMRU().GetFiles(4, 1);
    for (int i = 0; i < 4; ++i)
        if (QAction* item = MenuItem(RecentFileItemName(i)))
            item->setVisible(false);
    // The separator shows only when there is at least one recent file.
    if (QAction* separator = MenuItem(QStringLiteral("mnuFileSepMRU")))
        separator->setVisible(!recent.isEmpty());
    for (int i = 0; i < recent.size() && i < 4; ++i)
        if (QAction* item = MenuItem(RecentFileItemName(i))) {
            // The caption is escaped for display, while the action's data keeps the full path to
            // open.
            item->setText(EscapeCaption(RecentFileCaption(recent[i])));
            item->setData(recent[i]);
            item->setVisible(true);
        }
}

// This only records the file in the recent list. The menu shows it after the next
// LoadRecentFileItems.
void frmMain::AddRecentFile(const QString& path) { clsMRU().AddFile(path); }
