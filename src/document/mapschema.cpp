#include "mapschema.h"

#include "AppError.h"
#include "dao.h"

#include <QFile>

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
