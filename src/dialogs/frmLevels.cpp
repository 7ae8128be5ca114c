#include "frmLevels.h"

#include "cLevels.h"
#include "commondialogs.h"

#include <QPushButton>
#include <QTreeWidget>

frmLevels::frmLevels(QWidget* parent)
    : frmListEditor({QStringLiteral("frmLevels"), QStringLiteral("Levels"), QStringLiteral("&Levels"),
                     QStringLiteral("Level"), QStringLiteral("Levels"),
                     {QStringLiteral("Level"), QStringLiteral("Selected"), QStringLiteral("Colour")}, true},
                    parent)
{
    cmdColor = addSideButton(QStringLiteral("Colo&r"), cmdDefault);
    connect(cmdColor, &QPushButton::clicked, this, [this] { cmdColor_Click(); });
}

QList<frmListEditor::Row> frmLevels::memberRows() const
{
    QList<Row> rows;
    for (const auto& l : Input(cLevels))
        rows.append({l->Key, l->LevelName, l->Selected, l->Color});
    return rows;
}

void frmLevels::storeRows()
{
    auto& members = Input(cLevels);
    StoreRows(
        members, [&](const Row& row) { return members.Create(row.Text, true, 0); },
        [](cLevel& l, const Row& row) {
            l.LevelName = row.Text;
            l.Selected = row.Ticked;
            l.Color = row.Color;
        });
}

QVariantList frmLevels::values(const Row& row) const { return {row.Text, row.Ticked, qlonglong(row.Color)}; }

void frmLevels::afterLabelEdit(int row, const QString& before, bool&, QString& NewString)
{
    if (before != QStringLiteral("New Item"))
        return;
    // The new level is named: it takes the name now, and its colour is chosen at once.
    lvwColor->topLevelItem(row)->setText(0, NewString);
    cmdColor_Click();
}

void frmLevels::cmdColor_Click()
{
    handle("cmdColor_Click", [&] {
        const int row = currentRow();
        if (row < 0)
            return;
        const long chosen = ShowColorDialog(this, true, long(RowColor(row)));
        if (chosen != -1)
            setRowColor(row, OleColor(chosen));
    });
}
