/*
 * Reads and writes the program's string settings under ProgramKey through cRegistry.
 */
#include "regsettings.h"

#include "AppError.h"
#include "cRegistry.h"

namespace {
QString AsText(const QVariant& v)
{
    // Otherwise a truth value would come back as "true" or "false" in lower case.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}
}

QString GetSet(const QString& name, const QVariant& defaultValue)
{
    return PassUp("GetSet", [&] {
        cRegistry reg;
        reg.ClassKey = HKEY_LOCAL_MACHINE;
        reg.SectionKey = ProgramKey;
        reg.ValueKey = name;
        reg.ValueType = REG_SZ;
        reg.Default = defaultValue;
        // The machine-wide reading becomes the default of the per-user one, giving user, then
        // machine, then the caller's default.
        reg.Default = reg.Value();
        reg.ClassKey = HKEY_CURRENT_USER;
        return AsText(reg.Value());
    });
}

void SaveSet(const QString& name, const QString& text)
{
    PassUp("SaveSet", [&] {
        cRegistry reg;
        reg.ClassKey = HKEY_CURRENT_USER;
        reg.SectionKey = ProgramKey;
        reg.ValueKey = name;
        reg.ValueType = REG_SZ;
        reg.setValue(text);
    });
}
