// The main window's group and level filter combos.
#include "frmMain.h"

#include "AppError.h"

#include "canvasops.h"
#include "clsfrmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>

namespace {
// One row per group or level: its name, checked when it is selected, its key in the item data;
// the combo's text names the selected ones, joined by ",".
template <class Collection, class Name>
void LoadCombo(QComboBox* combo, const Collection& items, Name name)
{
    combo->clear();
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    QStringList selected;
    for (int i = 1; i <= items.count(); ++i) {
        const auto& item = *items.Item(i);
        auto* row = new QStandardItem(name(item));
        row->setData(item.Key, Qt::UserRole);
        row->setCheckable(true);
        row->setCheckState(item.Selected ? Qt::Checked : Qt::Unchecked);
        model->appendRow(row);
        if (item.Selected)
            selected << name(item);
    }
    combo->lineEdit()->setText(selected.join(QLatin1Char(',')));
}
}

void frmMain::LoadCombos()
{
    PassUp("LoadCombos", [&] {
        LoadCombo(ssDBGroups, clsSettings().Groups(), [](const cGroup& g) { return g.GroupName; });
        LoadCombo(ssDBLevels, clsSettings().Levels(), [](const cLevel& l) { return l.LevelName; });
    });
}

void frmMain::DoFixColors()
{
    PassUp("DoFixColors", [&] {
        if (CanvasModel* canvas = CurrentCanvas())
            FixLevelColors(*canvas, clsSettings().Levels());
    });
}
