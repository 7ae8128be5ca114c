/*
 * Collects slides, each a layout with an optional title and PNG pictures placed in points, and
 * writes them as a PowerPoint package in one zip. toBytes first gathers every part with its
 * content type, so that the [Content_Types].xml listing them can lead the archive. The package
 * relationships follow, then the parts in the order they were gathered. Relationship ids tie the
 * parts together: the presentation's slide list, its relationship file and each slide's picture
 * entries are numbered from the same counters and must stay in step. saveAs writes the bytes,
 * replacing a link at the target name.
 */
#include "Presentation.h"

#include "AppError.h"
#include "ReplaceFile.h"
#include "ZipWriter.h"
#include "pptxparts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace slides {

namespace {

// The slide and the title layout's boxes, in points: a 16:9 slide with margins of 66 points
// at the sides, the title across the top and the content box below it.
constexpr double SlideWidth = 960;
constexpr double SlideHeight = 540;
// At 960 by 540 points the slide is 16:9, and with 66-point side margins both boxes are 828 points
// wide.
constexpr double SideMargin = 66;

const QString Source = QStringLiteral("Presentation");

// addPicture checks only that the bytes begin with this signature.
const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

QString Png(int number)
{
    // Media names are numbered across the whole deck, not per slide.
    return QStringLiteral("image%1.png").arg(number);
}

}

QSizeF Presentation::slideSize()
{
    return {SlideWidth, SlideHeight};
}

QRectF Presentation::titleBox()
{
    return {SideMargin, 29, SlideWidth - 2 * SideMargin, 105};
}

QRectF Presentation::contentBox()
{
    // The content box starts 10 points below the title box, which ends at 134, and it ends at 486,
    // leaving 54 points above the bottom edge.
    return {SideMargin, 144, SlideWidth - 2 * SideMargin, 342};
}

int Presentation::addSlide(SlideLayout layout, const QString& title)
{
    // A title given with any other layout is dropped, not stored.
    m_slides.append({layout, layout == SlideLayout::Title ? title : QString(), {}});
    // Slides are indexed from 0, the same index that addPicture takes.
    return int(m_slides.size()) - 1;
}

void Presentation::addPicture(int slide, const QByteArray& png, const QRectF& box)
{
    if (slide < 0 || slide >= m_slides.size())
        Raise(ErrNo::SubscriptOutOfRange, QStringLiteral("There is no slide %1.").arg(slide), Source);
    if (!png.startsWith(PngSignature))
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("The picture for slide %1 is not a PNG file.").arg(slide), Source);
    // A box far outside the slide is a caller's fault, and EMU must stay within 64 bits.
    const double limit = 100 * SlideWidth;
    const bool sane = std::isfinite(box.x()) && std::isfinite(box.y()) && std::abs(box.x()) < limit
        && std::abs(box.y()) < limit && box.width() > 0 && box.height() > 0 && box.width() < limit && box.height() < limit;
    if (!sane)
        Raise(ErrNo::InvalidProcedureCall,
              QStringLiteral("A picture cannot be placed at %1, %2 with a size of %3 by %4 points.")
                  .arg(box.x())
                  .arg(box.y())
                  .arg(box.width())
                  .arg(box.height()),
              Source);
    m_slides[slide].Pictures.append({png, box});
}

QByteArray Presentation::toBytes() const
{
    using namespace pptx;
    const QString layoutType = RelType("slideLayout");
    const QString ct = QStringLiteral("application/vnd.openxmlformats-officedocument.");
    const QString pml = ct + QStringLiteral("presentationml.");

    // Every part with its content type (none for relationships and pictures, which go by their
    // extension), gathered first so that the content types can lead the package.
    struct Part {
        QString Name;
        QByteArray Bytes;
        QString Type;
        bool Compress = true;
    };
    QList<Part> package;
    auto addPart = [&](const QString& name, const QByteArray& bytes, const QString& type) { package.append({name, bytes, type}); };
    // Relationship parts get no type and rely on the rels Default entry in the content types.
    auto addRels = [&](const QString& name, const QList<Relationship>& rels) { package.append({name, Relationships(rels), {}}); };

    QList<Relationship> presentationRels{{"rId1", RelType("slideMaster"), "slideMasters/slideMaster1.xml"},
                                         {"rId2", RelType("presProps"), "presProps.xml"},
                                         {"rId3", RelType("viewProps"), "viewProps.xml"},
                                         {"rId4", RelType("theme"), "theme/theme1.xml"},
                                         {"rId5", RelType("tableStyles"), "tableStyles.xml"}};
    // rId1 to rId5 are fixed, so slides follow from rId6 in slide order.
    const int firstSlideRel = int(presentationRels.size()) + 1;

    {
        XmlPart xml;
        xml.open("p:presentation", {{"xmlns:a", NsA}, {"xmlns:r", NsR}, {"xmlns:p", NsP}, {"saveSubsetFonts", "1"}});
        xml.open("p:sldMasterIdLst").empty("p:sldMasterId", {{"id", "2147483648"}, {"r:id", "rId1"}}).close();
        // An empty deck gets no sldIdLst element at all.
        if (!m_slides.isEmpty()) {
            xml.open("p:sldIdLst");
            for (int i = 0; i < m_slides.size(); ++i)
                xml.empty("p:sldId", {{"id", QString::number(256 + i)}, {"r:id", QStringLiteral("rId%1").arg(firstSlideRel + i)}});
            xml.close();
        }
        xml.empty("p:sldSz", {{"cx", Emu(SlideWidth)}, {"cy", Emu(SlideHeight)}});
        xml.empty("p:notesSz", {{"cx", "6858000"}, {"cy", "9144000"}});
        xml.close();
        addPart("ppt/presentation.xml", xml.bytes(), pml + "presentation.main+xml");
    }
    // These are appended after presentation.xml was written, using the same firstSlideRel + i
    // numbering as the sldIdLst, so entry i points to the slide numbered i + 1.
    for (int i = 0; i < m_slides.size(); ++i)
        presentationRels.append({QStringLiteral("rId%1").arg(firstSlideRel + i), RelType("slide"), QStringLiteral("slides/slide%1.xml").arg(i + 1)});
    addRels("ppt/_rels/presentation.xml.rels", presentationRels);

    addPart("ppt/slideMasters/slideMaster1.xml", SlideMaster(2), pml + "slideMaster+xml");
    // slideLayout1 is the title layout and slideLayout2 the blank one; each slide's rId1 below
    // depends on this numbering.
    addRels("ppt/slideMasters/_rels/slideMaster1.xml.rels",
            {{"rId1", layoutType, "../slideLayouts/slideLayout1.xml"},
             {"rId2", layoutType, "../slideLayouts/slideLayout2.xml"},
             {"rId3", RelType("theme"), "../theme/theme1.xml"}});
    const QList<Relationship> toMaster{{"rId1", RelType("slideMaster"), "../slideMasters/slideMaster1.xml"}};
    addPart("ppt/slideLayouts/slideLayout1.xml", TitleLayout(), pml + "slideLayout+xml");
    addRels("ppt/slideLayouts/_rels/slideLayout1.xml.rels", toMaster);
    addPart("ppt/slideLayouts/slideLayout2.xml", BlankLayout(), pml + "slideLayout+xml");
    addRels("ppt/slideLayouts/_rels/slideLayout2.xml.rels", toMaster);
    addPart("ppt/theme/theme1.xml", Theme(), ct + "theme+xml");

    // Counts pictures over all slides, so image names never repeat: two pictures on slide 1 and
    // one on slide 2 give image1, image2 and image3.
    int media = 0;
    for (int i = 0; i < m_slides.size(); ++i) {
        const Slide& slide = m_slides[i];
        QList<Relationship> rels{{"rId1", layoutType,
                                  slide.Layout == SlideLayout::Title ? "../slideLayouts/slideLayout1.xml" : "../slideLayouts/slideLayout2.xml"}};
        XmlPart xml;
        xml.open("p:sld", {{"xmlns:a", NsA}, {"xmlns:r", NsR}, {"xmlns:p", NsP}});
        xml.open("p:cSld");
        OpenShapeTree(xml);
        // Shape ids on each slide start at 2. The title takes 2 when there is one, and each
        // picture takes the next id.
        int shapeId = 2;
        if (slide.Layout == SlideLayout::Title)
            WritePlaceholder(xml, {shapeId++, "Title 1", "title", -1, {}, slide.Title, {}});
        for (const Picture& picture : slide.Pictures) {
            // rId1 is the layout, so the first picture is rId2 and the next rId3.
            const QString rel = QStringLiteral("rId%1").arg(rels.size() + 1);
            const QString file = Png(++media);
            rels.append({rel, RelType("image"), "../media/" + file});
            package.append({"ppt/media/" + file, picture.Png, {}, false});
            const int id = shapeId++;
            xml.open("p:pic");
            // The picture's name counts from id - 1, so it is Picture 1 on a blank slide and
            // Picture 2 after a title.
            xml.open("p:nvPicPr").empty("p:cNvPr", {{"id", QString::number(id)}, {"name", QStringLiteral("Picture %1").arg(id - 1)}});
            xml.open("p:cNvPicPr").empty("a:picLocks", {{"noChangeAspect", "1"}}).close().empty("p:nvPr").close();
            // The image is stretched to fill the box, so the box's proportions, not the image's,
            // decide its shape on the slide.
            xml.open("p:blipFill").empty("a:blip", {{"r:embed", rel}}).open("a:stretch").empty("a:fillRect").close().close();
            xml.open("p:spPr").open("a:xfrm");
            xml.empty("a:off", {{"x", Emu(picture.Box.x())}, {"y", Emu(picture.Box.y())}});
            xml.empty("a:ext", {{"cx", Emu(picture.Box.width())}, {"cy", Emu(picture.Box.height())}});
            xml.close().open("a:prstGeom", {{"prst", "rect"}}).empty("a:avLst").close().close();
            xml.close();
        }
        xml.close().close();
        xml.open("p:clrMapOvr").empty("a:masterClrMapping").close();
        xml.close();
        addPart(QStringLiteral("ppt/slides/slide%1.xml").arg(i + 1), xml.bytes(), pml + "slide+xml");
        addRels(QStringLiteral("ppt/slides/_rels/slide%1.xml.rels").arg(i + 1), rels);
    }

    addPart("ppt/presProps.xml", PresentationProperties(), pml + "presProps+xml");
    addPart("ppt/viewProps.xml", ViewProperties(), pml + "viewProps+xml");
    addPart("ppt/tableStyles.xml", TableStyles(), pml + "tableStyles+xml");
    // The core properties carry the current UTC time, so two calls never give the same bytes.
    addPart("docProps/core.xml", CoreProperties(QDateTime::currentDateTimeUtc()),
            QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml"));
    addPart("docProps/app.xml", AppProperties(int(m_slides.size())), ct + "extended-properties+xml");

    ZipWriter zip;
    {
        XmlPart xml;
        xml.open("Types", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"}});
        xml.empty("Default", {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
        xml.empty("Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
        xml.empty("Default", {{"Extension", "png"}, {"ContentType", "image/png"}});
        // Only typed parts get an Override, named with a leading slash. Relationship parts and
        // pictures fall back to the Default entries by extension.
        for (const Part& part : package)
            if (!part.Type.isEmpty())
                xml.empty("Override", {{"PartName", QLatin1Char('/') + part.Name}, {"ContentType", part.Type}});
        xml.close();
        // This goes into the zip first, before the package relationships and every other part.
        zip.add("[Content_Types].xml", xml.bytes());
    }
    zip.add("_rels/.rels", Relationships({{"rId1", RelType("officeDocument"), "ppt/presentation.xml"},
                                          {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                                           "docProps/core.xml"},
                                          {"rId3", RelType("extended-properties"), "docProps/app.xml"}}));
    for (const Part& part : package)
        zip.add(part.Name, part.Bytes, part.Compress);
    return zip.finish();
}

void Presentation::saveAs(const QString& path) const
{
    const QByteArray bytes = toBytes();
    QFileDevice::FileError error = QFileDevice::NoError;
    // A link at the name is replaced, never written through: an export's name may lie in a shared folder.
    if (WriteReplacing(path, bytes, &error, AtLink::Replace))
        return;
    // A missing folder gives PathNotFound. Any other failure, including a folder that exists but
    // refuses the write, gives PathFileAccess.
    if (!QFileInfo(path).dir().exists())
        Raise(ErrNo::PathNotFound, QStringLiteral("Path not found: %1").arg(path), Source);
    Raise(ErrNo::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(path), Source);
}

}
