/*
 * Opens the blank map, walks one table in rowid order handing each row to the caller, then closes
 * the recordset and the database.
 */
#include "blankmap.h"

#include "AppFolder.h"
#include "dao.h"

QString BlankMapPath() { return AppFile(QStringLiteral("template.tpl")); }

void ForEachBlankMapRow(const QString& table, const std::function<void(dao::Recordset&)>& each)
{
    auto db = dao::OpenDatabase(BlankMapPath());
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(dao::QuoteName(table)));
    for (; !rs->Eof(); rs->MoveNext())
        each(*rs);
    rs->Close();
    db->Close();
}
