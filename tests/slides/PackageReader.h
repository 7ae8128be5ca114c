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
    // What keeps the package from being whole, one line each: the content types not first, an XML
    // part that is not well-formed, an override naming a missing part, an entry without a content
    // type, a relationship whose target is missing. Empty for a sound package; relationshipCount
    // (when given) receives how many relationships were followed.
    QStringList problems(int* relationshipCount = nullptr) const;
};

// The folder of a part name ("ppt/slides/slide1.xml" -> "ppt/slides"), and a relative target
// resolved against it.
QString ResolvePartName(const QString& folder, const QString& target);

// The value of an attribute of the element with that qualified name ("a:off"), at its occurrence
// (from 0) in the part; empty when there is none.
QString XmlAttribute(const QByteArray& xml, const QString& element, const QString& attribute, int occurrence = 0);
