/*
 * Fills frmListEditor with a Group column and a Selected tick from cGroups. Edited rows are
 * written back through StoreRows, which creates groups for new rows with Create.
 */
#include "frmGroups.h"

#include "Ui.h"
#include "cGroups.h"

frmGroups::frmGroups(QWidget* parent)
    : frmListEditor({QStringLiteral("frmGroups"), QStringLiteral("Groups"), QStringLiteral("&Groups"),
                     QStringLiteral("Group"), QStringLiteral("Groups"),
                     {QStringLiteral("Group"), QStringLiteral("Selected")}, false},
                    parent)
{
}

// Each row carries the group's Key, name and Selected flag, with 0 in the last field.
QList<frmListEditor::Row> frmGroups::memberRows() const
{
    QList<Row> rows;
    for (const auto& g : Input(cGroups))
        rows.append({g->Key, g->GroupName, g->Selected, 0});
    return rows;
}

void frmGroups::storeRows()
{
    auto& members = Input(cGroups);
    StoreRows(
        members, [&](const Row& row) { return members.Create(row.Text, true); },
        [](cGroup& g, const Row& row) {
            g.GroupName = row.Text;
            g.Selected = row.Ticked;
        });
}

QVariantList frmGroups::values(const Row& row) const { return {row.Text, row.Ticked}; }

void frmGroups::afterLabelEdit(int, const QString&, bool& Cancel, QString& NewString)
{
    // For a name with a comma, Yes keeps the edit with the commas removed ("a,b" becomes "ab"),
    // and No cancels the edit.
    if (!NewString.contains(QLatin1Char(',')))
        return;
    if (Ui::get().MsgBox(QStringLiteral("Commas (,) are not allowed.\r\rWould you like to use this text with commas?"),
                         MsgBoxStyle::YesNo + MsgBoxStyle::Question)
        == MsgBoxResult::Yes)
        NewString.remove(QLatin1Char(','));
    else
        Cancel = true;
}
