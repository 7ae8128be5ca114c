/*
 * Loads a whole .pptx into memory with libzip and answers questions about its parts by name. The
 * constructor reads every entry once into names and entries and sets ok; all other methods only
 * read those. relationships finds a part's _rels file and resolves each target through
 * ResolvePartName; slideOrder and problems build on it, while texts and XmlAttribute scan a single
 * part's XML with QXmlStreamReader.
 */
#include "PackageReader.h"

#include <QDir>
#include <QXmlStreamReader>

#include <zip.h>

PackageReader::PackageReader(const QString& path)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // If the archive cannot be opened, ok stays false and names and entries stay empty.
    if (!archive)
        return;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // ok is set before the loop so an archive with no entries is readable; a failing entry clears
    // it and ends the loop, keeping the entries read so far.
    ok = true;
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        zip_stat_t st;
        // The stat gives the entry's size and name; the entry is opened only if the stat
        // succeeded.
        zip_file_t* file = zip_stat_index(archive, zip_uint64_t(i), 0, &st) == 0 ? zip_fopen_index(archive, zip_uint64_t(i), 0) : nullptr;
        if (!file) {
            ok = false;
            break;
        }
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        // A short read clears ok, which ends the loop once this entry is stored.
        ok = zip_fread(file, bytes.data(), st.size) == zip_int64_t(st.size);
        zip_fclose(file);
        const QString name = QString::fromUtf8(st.name);
        names.append(name);
        entries.insert(name, bytes);
    }
    zip_close(archive);
}

QString ResolvePartName(const QString& folder, const QString& target)
{
    // A leading slash means the package root: "/ppt/media/image1.png" becomes
    // "ppt/media/image1.png".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    // cleanPath folds "..": folder "ppt/slides" with "../slideLayouts/slideLayout1.xml" gives
    // "ppt/slideLayouts/slideLayout1.xml".
    return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
}

QMap<QString, QString> PackageReader::relationships(const QString& partName) const
{
    const qsizetype slash = partName.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : partName.left(slash);
    const QString file = partName.mid(slash + 1);
    // "ppt/slides/slide1.xml" gives "ppt/slides/_rels/slide1.xml.rels"; an empty part name gives
    // the package's own "_rels/.rels".
    const QString relsName = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
    QMap<QString, QString> out;
    // A missing rels part reads as empty bytes and so yields an empty map.
    QXmlStreamReader xml(part(relsName));
    while (!xml.atEnd()) {
        xml.readNext();
        // Matched by local name, so any prefix is accepted; a repeated Id keeps the later target.
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
            out.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                       ResolvePartName(folder, xml.attributes().value(QLatin1String("Target")).toString()));
    }
    return out;
}

QStringList PackageReader::slideOrder() const
{
    const QMap<QString, QString> rels = relationships(QStringLiteral("ppt/presentation.xml"));
    QStringList slides;
    QXmlStreamReader xml(part(QStringLiteral("ppt/presentation.xml")));
    while (!xml.atEnd()) {
        xml.readNext();
        // The element and its r:id attribute are matched by literal prefix; an id absent from rels
        // still adds an empty entry, keeping the count.
        if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("p:sldId"))
            slides.append(rels.value(xml.attributes().value(QLatin1String("r:id")).toString()));
    }
    return slides;
}

QStringList PackageReader::texts(const QString& partName) const
{
    QStringList out;
    QXmlStreamReader xml(part(partName));
    QString paragraph;
    while (!xml.atEnd()) {
        xml.readNext();
        // readElementText consumes the run through its end tag; runs are joined until the
        // paragraph closes, and a paragraph without text adds an empty string.
        if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("a:t"))
            paragraph += xml.readElementText();
        else if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("a:p")) {
            out.append(paragraph);
            paragraph.clear();
        }
    }
    return out;
}

QStringList PackageReader::problems(int* relationshipCount) const
{
    QStringList out;
    if (!ok)
        return {QStringLiteral("the archive cannot be read")};
    const QString typesName = QStringLiteral("[Content_Types].xml");
    // An empty archive also fails this, since value(0) is then empty.
    if (names.value(0) != typesName)
        out.append(QStringLiteral("the content types are not the first entry"));

    for (const QString& name : names) {
        // Only XML and relationship parts are parsed; media entries are skipped.
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        QXmlStreamReader xml(part(name));
        // Reading to the end is enough for hasError to report the first well-formedness error.
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            out.append(name + QStringLiteral(": ") + xml.errorString());
    }

    QXmlStreamReader types(part(typesName));
    QStringList defaults, overrides;
    while (!types.atEnd()) {
        types.readNext();
        if (types.isStartElement() && types.name() == QLatin1String("Default"))
            defaults.append(types.attributes().value(QLatin1String("Extension")).toString());
        if (types.isStartElement() && types.name() == QLatin1String("Override"))
            overrides.append(types.attributes().value(QLatin1String("PartName")).toString().mid(1));
    }
    for (const QString& name : overrides)
        if (!entries.contains(name))
            out.append(QStringLiteral("content type of a missing part: ") + name);
    for (const QString& name : names)
        if (name != typesName && !overrides.contains(name) && !defaults.contains(name.section(QLatin1Char('.'), -1)))
            out.append(QStringLiteral("no content type: ") + name);

    int followed = 0;
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".rels")))
            continue;
        // The source part comes from the rels name: "ppt/slides/_rels/slide1.xml.rels" gives
        // "ppt/slides/slide1.xml" after chopped(5) drops ".rels".
        const QString source = QString(name).remove(QStringLiteral("_rels/")).chopped(5);
        for (const QString& target : relationships(source)) {
            if (!entries.contains(target))
                out.append(name + QStringLiteral(" -> missing ") + target);
            // Each relationship counts once, whether or not its target exists.
            ++followed;
        }
    }
    if (relationshipCount)
        *relationshipCount = followed;
    return out;
}

QString XmlAttribute(const QByteArray& xml, const QString& element, const QString& attribute, int occurrence)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        // occurrence drops only on matching elements, so 1 selects the second match; the attribute
        // is looked up by the given qualified name.
        if (reader.isStartElement() && reader.qualifiedName() == element && occurrence-- == 0)
            return reader.attributes().value(attribute).toString();
    }
    return {};
}
