#pragma once
// A font as the program keeps it: a plain value, compared field by field. The one rule for two
// fonts being the same: the name as the user chose it (its case counts), the size to 4 decimals,
// and the four flags.
#include <QFont>
#include <QString>
#include <QStringList>

struct Font {
    QString Name = QStringLiteral("Arial");
    double Size = 8.25; // points, kept to 4 decimals
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;

    // Keeps the size to 4 decimals; every place where a size enters the program sets it so.
    void setSize(double points);
    bool operator==(const Font& o) const;
    bool operator!=(const Font& o) const { return !(*this == o); }

    QFont toQFont() const;
    static Font fromQFont(const QFont& f);
};

double RoundFontSize(double points);
// The font families of the system, each named once and in order. A family that several foundries
// supply ("C059 [urw]", "C059 [UKWN]") is one name to the user, and a font of that name finds it.
QStringList FontFamilies();
// Equal fonts hash alike.
size_t qHash(const Font& f, size_t seed = 0);
