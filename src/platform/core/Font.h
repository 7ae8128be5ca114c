#pragma once
// A font as the program keeps it: a plain value, compared field by field.
#include <QFont>
#include <QString>

struct Font {
    QString Name = QStringLiteral("Arial");
    double Size = 8.25; // points, kept to 4 decimals
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;

    void setSize(double points);
    // Names match without regard to case.
    bool operator==(const Font& o) const;
    bool operator!=(const Font& o) const { return !(*this == o); }

    QFont toQFont() const;
    static Font fromQFont(const QFont& f);
};

double RoundFontSize(double points);
