#include "mapschema.h"

#include "AppError.h"
#include "dao.h"

#include <QFile>
#include <QRegularExpression>

// The script is built into the library; a static library registers its resources on first use
// (outside any namespace, as the macro needs).
static void LoadResources() { Q_INIT_RESOURCE(document); }

QString MapSchemaScript()
{
    LoadResources();
    QFile f(QStringLiteral(":/document/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        Raise(ErrNo::FileNotFound, QStringLiteral("File not found"), QStringLiteral("MapSchemaScript"));
    return QString::fromUtf8(f.readAll());
}

const QList<MapTable>& MapTables()
{
    // Read from the script, whose every table starts with a line of its own and has a column on
    // each line after it.
    static const QList<MapTable> tables = [] {
        QList<MapTable> all;
        static const QRegularExpression table(QStringLiteral("^CREATE TABLE \"(\\w+)\""));
        static const QRegularExpression column(QStringLiteral("^\\s+\"(\\w+)\""));
        for (const QString& line : MapSchemaScript().split(QLatin1Char('\n'))) {
            if (const QRegularExpressionMatch m = table.match(line); m.hasMatch())
                all.append({m.captured(1), {}});
            else if (const QRegularExpressionMatch c = column.match(line); c.hasMatch() && !all.isEmpty())
                all.last().columns << c.captured(1);
        }
        return all;
    }();
    return tables;
}

void CreateBlankMap(const QString& path)
{
    PassUp("CreateBlankMap", [&] {
        auto db = dao::CreateDatabase(path);
        try {
            // One transaction: one flush to disk instead of one per table.
            db->ExecuteScript(QStringLiteral("BEGIN;\n") + MapSchemaScript() + QStringLiteral("\nCOMMIT;"));
        } catch (...) {
            db->Close();
            QFile::remove(path);
            throw;
        }
    });
}
