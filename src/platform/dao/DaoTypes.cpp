/*
 * Translates between the engine's field types and SQLite declared column types, and builds quoted
 * column definitions for CREATE TABLE. DeclaredType and TypeOfDeclared work in opposite
 * directions. ColumnDefinition joins QuoteName and DeclaredType, then adds the NOT NULL defaults
 * that text and Yes/No columns carry.
 */
#include "DaoTypes.h"

#include <QRegularExpression>

namespace dao {

// A size of zero or less falls back to 255 for VARCHAR and VARBINARY. Any type not listed, dbText
// included, becomes VARCHAR, so DeclaredType(99, 0) gives "VARCHAR(255)".
QString DeclaredType(int type, int size)
{
    switch (type) {
    case dbBoolean: return QStringLiteral("BOOLEAN");
    case dbByte: return QStringLiteral("TINYINT");
    case dbInteger: return QStringLiteral("SMALLINT");
    case dbLong: return QStringLiteral("INTEGER");
    case dbCurrency: return QStringLiteral("CURRENCY");
    case dbSingle: return QStringLiteral("FLOAT");
    case dbDouble: return QStringLiteral("DOUBLE");
    case dbDate: return QStringLiteral("DATETIME");
    case dbBinary: return QStringLiteral("VARBINARY(%1)").arg(size > 0 ? size : 255);
    case dbLongBinary: return QStringLiteral("BLOB");
    case dbMemo: return QStringLiteral("TEXT");
    case dbDecimal: return QStringLiteral("DECIMAL(18,4)");
    case dbText:
    default: return QStringLiteral("VARCHAR(%1)").arg(size > 0 ? size : 255);
    }
}

// The tests run in order and the first match wins, so BOOL is checked before INT and TINYINT and
// SMALLINT before the general INT test.
int TypeOfDeclared(const QString& declared, int* size)
{
    const QString d = declared.trimmed().toUpper();
    // Only the first number after an opening parenthesis is captured: "VARCHAR(38)" gives 38 and
    // "DECIMAL(18,4)" gives 18, though the decimal branch ignores it.
    static const QRegularExpression lengthRx(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = lengthRx.match(d);
    const int given = m.hasMatch() ? m.captured(1).toInt() : 0;
    // Writes the size only when the caller passed somewhere to put it.
    auto result = [&](int type, int n) {
        if (size)
            *size = n;
        return type;
    };
    if (d.contains(QLatin1String("BOOL")))
        return result(dbBoolean, 1);
    if (d.startsWith(QLatin1String("TINYINT")))
        return result(dbByte, 1);
    if (d.startsWith(QLatin1String("SMALLINT")))
        return result(dbInteger, 2);
    // A substring test, so "INTEGER", "BIGINT" and "MEDIUMINT" all read as dbLong with size 4.
    if (d.contains(QLatin1String("INT")))
        return result(dbLong, 4);
    if (d.startsWith(QLatin1String("FLOAT")) || d.startsWith(QLatin1String("REAL")) || d.startsWith(QLatin1String("SINGLE")))
        return result(dbSingle, 4);
    if (d.contains(QLatin1String("DOUB")))
        return result(dbDouble, 8);
    if (d.startsWith(QLatin1String("DEC")) || d.startsWith(QLatin1String("NUMERIC")))
        return result(dbDecimal, 17);
    if (d.startsWith(QLatin1String("CURRENCY")))
        return result(dbCurrency, 8);
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return result(dbDate, 8);
    // "VARCHAR(38)" gives dbText with size 38, and "CHAR" with no length gives 255.
    if (d.contains(QLatin1String("CHAR")))
        return result(dbText, given > 0 ? given : 255);
    if (d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB")) || d.contains(QLatin1String("MEMO")))
        return result(dbMemo, 0);
    if (d.contains(QLatin1String("BINARY")))
        return result(dbBinary, given > 0 ? given : 255);
    // An empty declared type means long binary; any other unmatched type falls back to
    // 255-character text.
    if (d.isEmpty() || d.contains(QLatin1String("BLOB")))
        return result(dbLongBinary, 0);
    return result(dbText, 255);
}

bool IsTextType(int type) { return type == dbText || type == dbMemo; }

QString QuoteName(const QString& name)
{
    QString n = name;
    // Doubling each double quote keeps the whole name as one identifier: a"b becomes "a""b".
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString ColumnDefinition(const QString& name, int type, int size)
{
    QString def = QuoteName(name) + QLatin1Char(' ') + DeclaredType(type, size);
    // Every other type gets no constraint and may hold NULL. For example, ("Name", dbText, 38)
    // gives "Name" VARCHAR(38) NOT NULL DEFAULT '' COLLATE NOCASE.
    if (IsTextType(type))
        def += QLatin1String(" NOT NULL DEFAULT '' COLLATE NOCASE");
    else if (type == dbBoolean)
        def += QLatin1String(" NOT NULL DEFAULT 0");
    return def;
}

} // namespace dao
