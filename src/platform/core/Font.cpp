/*
 * Rounds font sizes to four decimals, converts fonts to and from QFont, and lists the system's
 * families with foundry suffixes removed and each name kept once.
 */
#include "Font.h"

#include <QFontDatabase>
#include <QHashFunctions>
#include <QSet>
#include <cmath>

double RoundFontSize(double points)
{
    // 8.250049 becomes 82500.49, rounds to 82500 and comes back as 8.25.
    return std::nearbyint(points * 10000.0) / 10000.0;
}

void Font::setSize(double points) { Size = RoundFontSize(points); }

QStringList FontFamilies()
{
    QStringList families;
    QSet<QString> listed;
    for (QString family : QFontDatabase::families()) {
        // foundry must be above 0, so a name that begins with " [" is never cut down to nothing.
        const qsizetype foundry = family.lastIndexOf(QLatin1String(" ["));
        if (foundry > 0 && family.endsWith(QLatin1Char(']')))
            family.truncate(foundry);
        if (!listed.contains(family)) {
            listed.insert(family);
            families << family;
        }
    }
    return families;
}

bool Font::operator==(const Font& o) const
{
    // Sizes are compared after rounding, so a size stored without setSize still compares at four
    // decimals; qHash rounds the same way.
    return Name == o.Name && RoundFontSize(Size) == RoundFontSize(o.Size) && Bold == o.Bold && Italic == o.Italic
        && Underline == o.Underline && Strikethrough == o.Strikethrough;
}

size_t qHash(const Font& f, size_t seed)
{
    return qHashMulti(seed, f.Name, RoundFontSize(f.Size), f.Bold, f.Italic, f.Underline, f.Strikethrough);
}

QFont Font::toQFont() const
{
    QFont f(Name);
    // A size of 0 or less falls back to 8.25 points.
    f.setPointSizeF(Size > 0 ? Size : 8.25);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(Strikethrough);
    return f;
}

Font Font::fromQFont(const QFont& f)
{
    Font r;
    r.Name = f.family();
    r.setSize(f.pointSizeF());
    // Any weight from bold upward counts as bold.
    r.Bold = f.weight() >= QFont::Bold;
    r.Italic = f.italic();
    r.Underline = f.underline();
    r.Strikethrough = f.strikeOut();
    return r;
}
