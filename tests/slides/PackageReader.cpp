#include "PackageReader.h"

#include <QDir>
#include <QXmlStreamReader>

#include <zip.h>

PackageReader::PackageReader(const QString& path)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    ok = true;
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        zip_stat_t st;
        zip_file_t* file = zip_stat_index(archive, zip_uint64_t(i), 0, &st) == 0 ? zip_fopen_index(archive, zip_uint64_t(i), 0) : nullptr;
        if (!file) {
            ok = false;
            break;
        }
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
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
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(folder.isEmpty() ? target : folder + QLatin1Char('/') + target);
}

QMap<QString, QString> PackageReader::relationships(const QString& partName) const
{
    const qsizetype slash = partName.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : partName.left(slash);
    const QString file = partName.mid(slash + 1);
    const QString relsName = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
    QMap<QString, QString> out;
    QXmlStreamReader xml(part(relsName));
    while (!xml.atEnd()) {
        xml.readNext();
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
        if (xml.isStartElement() && xml.qualifiedName() == QLatin1String("a:t"))
            paragraph += xml.readElementText();
        else if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("a:p")) {
            out.append(paragraph);
            paragraph.clear();
        }
    }
    return out;
}
