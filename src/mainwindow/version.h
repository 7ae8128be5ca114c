#pragma once
// The program's version and the legal notice of its version information, as the splash and the
// about window show them.
#include <QString>

struct ProgramVersion {
    int Major = 0;
    int Minor = 0;
    int Revision = 0;
};

// The version this program was built as.
ProgramVersion AppVersion();
// "Version " + major + "." + minor + "." + revision, plain decimal numbers.
QString VersionText(const ProgramVersion& version = AppVersion());
// The legal notice.
QString LegalCopyright();
