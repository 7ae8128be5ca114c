// Where the main window's menu choices and toolbar presses arrive. Every window-menu item, the
// main toolbar's file, clipboard and print buttons and (through the menu's shortcut keys) the
// keyboard end in the one dispatcher, SmartMenuXP1_Click, given the number of the command in the
// window's command table.
#include "frmMain.h"

#include "AppError.h"
#include "Handler.h"
#include "windowmenu.h"

#include <QAction>
#include <QHash>
#include <QToolBar>

void frmMain::MenuItemChosen(QAction* item)
{
    RunHandler(QStringLiteral("frmMain"), QStringLiteral("PopMenu1_Click"), [&] {
        const QString name = item->objectName();
        const SmartMenuXP::ItemTable& t = SmartMenuXP1a.MenuItems;
        if (name.startsWith(QLatin1String("mnuFileMRU("))) {
            SmartMenuXP1_Click(t.Key2ID(QStringLiteral("mnuFileMRU|") + item->data().toString()));
            return;
        }
        if (WindowMenuCheckItems().contains(name)) {
            // The menu has flipped its mark; the table follows it.
            if (name == QLatin1String("mnuViewRBPrompt"))
                return;
            SmartMenuXP1a.MenuItems.setValue(t.Key2ID(name), item->isChecked() ? 1 : 0);
        }
        SmartMenuXP1_Click(t.Key2ID(name));
    });
}

void frmMain::SmartMenuXP1_Click(int ID) { Q_UNUSED(ID); }

void frmMain::tlbMain_ButtonClick(QAction* button)
{
    static const QHash<QString, QString> menuKeys = {
        {QStringLiteral("NEW"), QStringLiteral("mnuFileNew")},   {QStringLiteral("OPEN"), QStringLiteral("mnuFileOpen")},
        {QStringLiteral("SAVE"), QStringLiteral("mnuFileSave")}, {QStringLiteral("CUT"), QStringLiteral("mnuEditCut")},
        {QStringLiteral("COPY"), QStringLiteral("mnuEditCopy")}, {QStringLiteral("PASTE"), QStringLiteral("mnuEditPaste")},
        {QStringLiteral("PRINT"), QStringLiteral("mnuFilePrint")},
    };
    const QString key = menuKeys.value(button->objectName());
    if (!key.isEmpty())
        SmartMenuXP1_Click(SmartMenuXP1a.MenuItems.Key2ID(key));
}

void frmMain::tlbFormat_ButtonClick(QAction* button) { Q_UNUSED(button); }

void frmMain::tlbFormat_ButtonMenuClick(QAction* item) { Q_UNUSED(item); }

QAction* frmMain::ToolbarButton(QToolBar* toolbar, const QString& key) const
{
    for (QAction* button : toolbar->actions())
        if (button->objectName() == key)
            return button;
    return nullptr;
}

bool frmMain::FormatButtonValue(const QString& key) const
{
    QAction* button = ToolbarButton(tlbFormat, key);
    return button && button->isChecked();
}

void frmMain::ClickFormatButton(const QString& sKey)
{
    PassUp("ClickFormatButton", [&] {
        QAction* button = ToolbarButton(tlbFormat, sKey);
        if (!button)
            Raise(ErrNo::InvalidProcedureCall, QStringLiteral("The format toolbar has no button ") + sKey);
        if (button->isCheckable())
            button->setChecked(!button->isChecked());
        RunHandler(QStringLiteral("frmMain"), QStringLiteral("tlbFormat_ButtonClick"),
                   [&] { tlbFormat_ButtonClick(button); });
    });
}
