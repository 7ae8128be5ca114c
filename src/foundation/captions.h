#pragma once
// User text (a slice name, a file path, a folder name) in a caption that takes "&" as the mark of
// an access key: tabs, menu items, tool box pages. Each "&" is doubled so that it shows as itself
// and gives the caption no access key; the caption's text reads back as the user's text.
#include <QString>

inline QString EscapeCaption(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

inline QString UnescapeCaption(QString caption) { return caption.replace(QStringLiteral("&&"), QStringLiteral("&")); }
