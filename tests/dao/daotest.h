#pragma once
// Small helpers shared by the engine and document tests.
#include "AppError.h"
#include "FailureHelpers.h"
#include "dao.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The number of the error the call raises; 0 when it raises none.
template <class F>
long ErrorNumber(F&& call)
{
    return ErrorOf(std::forward<F>(call)).Number;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The number of rows of a table.
inline int CountRows(dao::Database& db, const QString& table)
{
    auto rs = db.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM ") + dao::QuoteName(table));
    return int(rs->Fields("n").Long());
}
