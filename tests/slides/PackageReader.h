#pragma once
// Reads a written .pptx back with libzip for the tests: its entries, their bytes, and the
// slides in presentation order as the package's relationships give them.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

struct PackageReader {
    explicit PackageReader(const QString& path);

    bool ok = false;
    QStringList names; // in archive order
    QMap<QString, QByteArray> entries;

    QByteArray part(const QString& name) const { return entries.value(name); }
    // The relationships of a part: id to the target's part name, resolved against the part's folder.
    QMap<QString, QString> relationships(const QString& partName) const;
    // The slide parts in the order of the presentation's slide list.
    QStringList slideOrder() const;
    // The texts of the a:t elements of a part, joined per paragraph.
    QStringList texts(const QString& partName) const;
};

// The folder of a part name ("ppt/slides/slide1.xml" -> "ppt/slides"), and a relative target
// resolved against it.
QString ResolvePartName(const QString& folder, const QString& target);
