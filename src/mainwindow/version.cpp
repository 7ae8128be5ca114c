/*
 * Fills the version from the build's QM_VERSION macros and formats it, so {1, 2, 3} reads "Version
 * 1.2.3".
 */
#include "version.h"

ProgramVersion AppVersion() { return {QM_VERSION_MAJOR, QM_VERSION_MINOR, QM_VERSION_PATCH}; }

QString VersionText(const ProgramVersion& version)
{
    return QStringLiteral("Version %1.%2.%3").arg(version.Major).arg(version.Minor).arg(version.Revision);
}

QString LegalCopyright() { return QStringLiteral("Copyright \u00A9 2026 The Quillmere authors. All rights reserved."); }
