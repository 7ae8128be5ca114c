/*
 * Writes the fixed XML parts of a .pptx package and the DrawingML pieces that the master, layouts
 * and slides share; each part function returns one finished part as bytes from its own XmlPart.
 * The writers take an XmlPart by reference and must be called in document order: each open() needs
 * its close(). Helpers such as OpenShapeTree leave an element open for the caller to fill and
 * close. Placeholder boxes come from Presentation in points and reach the XML as EMU through
 * Emu(). The master refers to its layouts as rId1 up to its layout count, so the package must give
 * the layouts those ids in that order.
 */
#include "pptxparts.h"

#include "Presentation.h"

#include <QCoreApplication>

#include <cmath>

namespace slides::pptx {

const QString NsA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString NsR = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString NsP = QStringLiteral("http://schemas.openxmlformats.org/presentationml/2006/main");

QString RelType(const char* name)
{
    // For example, RelType("slideLayout") gives NsR followed by "/slideLayout".
    return NsR + QLatin1Char('/') + QLatin1String(name);
}

QString Emu(double points)
{
    // Rounds to the nearest whole EMU, with halves going away from zero: 960 points give 12192000,
    // and 0.5 points give 6350.
    return QString::number(std::llround(points * EmuPerPoint));
}

QByteArray Relationships(const QList<Relationship>& relationships)
{
    XmlPart xml;
    // The relationships part uses a default namespace, so its element names carry no prefix.
    xml.open("Relationships", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/relationships"}});
    for (const Relationship& r : relationships)
        xml.empty("Relationship", {{"Id", r.Id}, {"Type", r.Type}, {"Target", r.Target}});
    xml.close();
    return xml.bytes();
}

namespace {

XmlPart::Attributes PmlRoot(const XmlPart::Attributes& more = {})
{
    // Every PresentationML root declares the a, r and p prefixes first, and any further
    // attributes, such as a layout's type, follow them.
    return XmlPart::Attributes{{"xmlns:a", NsA}, {"xmlns:r", NsR}, {"xmlns:p", NsP}} + more;
}

void WriteBox(XmlPart& xml, const QRectF& box)
{
    // Offsets and extents are written as EMU: a box at (48, 30) of 864 by 90 points gives x
    // 609600, y 381000, cx 10972800 and cy 1143000.
    xml.open("a:xfrm")
        .empty("a:off", {{"x", Emu(box.x())}, {"y", Emu(box.y())}})
        .empty("a:ext", {{"cx", Emu(box.width())}, {"cy", Emu(box.height())}})
        .close();
}

void WriteSchemeFill(XmlPart& xml, const char* scheme)
{
    // The colour is named rather than given as RGB, so it follows the theme through the master's
    // colour map.
    xml.open("a:solidFill").empty("a:schemeClr", {{"val", scheme}}).close();
}

// One level of a text style: line spacing, space before, bullet, then the run defaults in the
// theme's major (titles) or minor font.
void WriteLevel(XmlPart& xml, const char* level, int points, bool major, const QString& bullet)
{
    // A bulleted level gets a 228600 EMU (18 point) left margin and the same amount as a negative
    // indent, so its first line, which carries the bullet, starts 18 points left of the lines that
    // follow.
    if (bullet.isEmpty())
        xml.open(level, {{"algn", "l"}});
    else
        xml.open(level, {{"marL", "228600"}, {"indent", "-228600"}, {"algn", "l"}});
    xml.open("a:lnSpc").empty("a:spcPct", {{"val", "90000"}}).close();
    // Bulleted paragraphs get space before them; plain ones get none.
    xml.open("a:spcBef").empty("a:spcPts", {{"val", bullet.isEmpty() ? "0" : "1000"}}).close();
    if (bullet.isEmpty())
        xml.empty("a:buNone");
    else
        xml.empty("a:buFont", {{"typeface", "Arial"}}).empty("a:buChar", {{"char", bullet}});
    // sz is written as points times 100, so 44 becomes 4400.
    xml.open("a:defRPr", {{"sz", QString::number(points * 100)}, {"kern", "1200"}});
    WriteSchemeFill(xml, "tx1");
    // +mj- and +mn- refer to the theme's major and minor fonts, and the suffix picks the Latin,
    // East Asian or complex-script one.
    const QString font = major ? QStringLiteral("+mj-") : QStringLiteral("+mn-");
    xml.empty("a:latin", {{"typeface", font + "lt"}}).empty("a:ea", {{"typeface", font + "ea"}}).empty("a:cs", {{"typeface", font + "cs"}});
    // Closes a:defRPr, then the level element.
    xml.close().close();
}

void WriteFonts(XmlPart& xml, const char* slot)
{
    // Only a Latin typeface is named; the East Asian and complex-script typefaces are left empty.
    xml.open(slot).empty("a:latin", {{"typeface", "Arial"}}).empty("a:ea", {{"typeface", ""}}).empty("a:cs", {{"typeface", ""}}).close();
}

// A layout of the given placeholders, each taking its look from the master.
QByteArray Layout(const char* type, const char* name, const QList<Placeholder>& placeholders)
{
    XmlPart xml;
    xml.open("p:sldLayout", PmlRoot({{"type", type}, {"preserve", "1"}}));
    xml.open("p:cSld", {{"name", name}});
    // The tree stays open for the placeholders until the close() below, which also closes p:cSld.
    OpenShapeTree(xml);
    for (const Placeholder& p : placeholders)
        WritePlaceholder(xml, p);
    xml.close().close();
    // The layout keeps the master's colour mapping instead of giving its own.
    xml.open("p:clrMapOvr").empty("a:masterClrMapping").close();
    xml.close();
    return xml.bytes();
}

}

void OpenShapeTree(XmlPart& xml)
{
    xml.open("p:spTree");
    // The group takes shape id 1, so the placeholders written by the callers number their ids from
    // 2.
    xml.open("p:nvGrpSpPr").empty("p:cNvPr", {{"id", "1"}, {"name", ""}}).empty("p:cNvGrpSpPr").empty("p:nvPr").close();
    xml.open("p:grpSpPr").open("a:xfrm");
    xml.empty("a:off", {{"x", "0"}, {"y", "0"}})
        .empty("a:ext", {{"cx", "0"}, {"cy", "0"}})
        .empty("a:chOff", {{"x", "0"}, {"y", "0"}})
        .empty("a:chExt", {{"cx", "0"}, {"cy", "0"}});
    // Closes a:xfrm and p:grpSpPr; p:spTree stays open for the caller.
    xml.close().close();
}

void WritePlaceholder(XmlPart& xml, const Placeholder& p)
{
    xml.open("p:sp");
    xml.open("p:nvSpPr").empty("p:cNvPr", {{"id", QString::number(p.Id)}, {"name", p.Name}});
    xml.open("p:cNvSpPr").empty("a:spLocks", {{"noGrp", "1"}}).close();
    XmlPart::Attributes ph;
    // With no type and an idx of -1, the element is written as a bare p:ph.
    if (!p.Type.isEmpty())
        ph.append({"type", p.Type});
    if (p.Idx >= 0)
        ph.append({"idx", QString::number(p.Idx)});
    xml.open("p:nvPr").empty("p:ph", ph).close();
    xml.close();
    // QRectF::isEmpty is true for a zero or negative width or height, and such a placeholder gets
    // bare shape properties so that it takes its geometry from the layout.
    if (p.Box.isEmpty()) {
        xml.empty("p:spPr");
    } else {
        xml.open("p:spPr");
        WriteBox(xml, p.Box);
        xml.close();
    }
    // An empty Anchor writes bodyPr without attributes, so the anchor is inherited.
    xml.open("p:txBody").empty("a:bodyPr", p.Anchor.isEmpty() ? XmlPart::Attributes{} : XmlPart::Attributes{{"anchor", p.Anchor}});
    xml.empty("a:lstStyle").open("a:p");
    // Empty text leaves the paragraph holding only its end-of-paragraph properties.
    if (!p.Text.isEmpty())
        xml.open("a:r").empty("a:rPr", {{"lang", "en-US"}, {"dirty", "0"}}).text("a:t", p.Text).close();
    xml.empty("a:endParaRPr", {{"lang", "en-US"}});
    xml.close().close();
    // Ends p:sp; the closes above ended a:p and p:txBody.
    xml.close();
}

QByteArray Theme()
{
    XmlPart xml;
    // The theme declares only the a prefix, since it holds no PresentationML elements.
    xml.open("a:theme", {{"xmlns:a", NsA}, {"name", "Quillmere"}});
    xml.open("a:themeElements");

    xml.open("a:clrScheme", {{"name", "Quillmere"}});
    const std::pair<const char*, const char*> colours[] = {
        {"a:dk1", "000000"},     {"a:lt1", "FFFFFF"},     {"a:dk2", "44546A"},     {"a:lt2", "E7E6E6"},
        {"a:accent1", "4472C4"}, {"a:accent2", "ED7D31"}, {"a:accent3", "A5A5A5"}, {"a:accent4", "FFC000"},
        {"a:accent5", "5B9BD5"}, {"a:accent6", "70AD47"}, {"a:hlink", "0563C1"},   {"a:folHlink", "954F72"}};
    // Each colour slot gets one fixed RGB value.
    for (auto [slot, rgb] : colours)
        xml.open(slot).empty("a:srgbClr", {{"val", rgb}}).close();
    xml.close();

    xml.open("a:fontScheme", {{"name", "Quillmere"}});
    // The major and minor fonts are the same: Arial for Latin text, nothing else named.
    WriteFonts(xml, "a:majorFont");
    WriteFonts(xml, "a:minorFont");
    xml.close();

    // Three of each style, as the format scheme requires; plain ones in the placeholder colour.
    xml.open("a:fmtScheme", {{"name", "Quillmere"}});
    xml.open("a:fillStyleLst");
    for (int i = 0; i < 3; ++i)
        WriteSchemeFill(xml, "phClr");
    xml.close();
    xml.open("a:lnStyleLst");
    // Line widths are in EMU: 0.5, 1 and 1.5 points at 12,700 EMU per point.
    for (const char* width : {"6350", "12700", "19050"}) {
        xml.open("a:ln", {{"w", width}, {"cap", "flat"}, {"cmpd", "sng"}, {"algn", "ctr"}});
        WriteSchemeFill(xml, "phClr");
        xml.empty("a:prstDash", {{"val", "solid"}}).empty("a:miter", {{"lim", "800000"}});
        xml.close();
    }
    xml.close();
    xml.open("a:effectStyleLst");
    for (int i = 0; i < 3; ++i)
        xml.open("a:effectStyle").empty("a:effectLst").close();
    xml.close();
    xml.open("a:bgFillStyleLst");
    for (int i = 0; i < 3; ++i)
        WriteSchemeFill(xml, "phClr");
    xml.close();
    xml.close();

    // Closes a:themeElements; a:theme is closed after the two empty lists.
    xml.close();
    xml.empty("a:objectDefaults").empty("a:extraClrSchemeLst");
    xml.close();
    return xml.bytes();
}

QByteArray SlideMaster(int layoutCount)
{
    XmlPart xml;
    xml.open("p:sldMaster", PmlRoot());
    xml.open("p:cSld");
    // The background uses the scheme colour bg1, which the clrMap below maps to lt1, white in this
    // theme.
    xml.open("p:bg").open("p:bgRef", {{"idx", "1001"}}).empty("a:schemeClr", {{"val", "bg1"}}).close().close();
    OpenShapeTree(xml);
    // The master's title and body boxes are the same ones the title layout uses. Title text is
    // centred vertically, and body text sits at the top.
    WritePlaceholder(xml, {2, "Title Placeholder 1", "title", -1, Presentation::titleBox(), {}, "ctr"});
    WritePlaceholder(xml, {3, "Text Placeholder 2", "body", 1, Presentation::contentBox(), {}, "t"});
    // Closes p:spTree, then p:cSld.
    xml.close().close();
    // Maps bg1 to lt1, tx1 to dk1, bg2 to lt2 and tx2 to dk2, and maps the accents and links to
    // themselves.
    xml.empty("p:clrMap", {{"bg1", "lt1"}, {"tx1", "dk1"}, {"bg2", "lt2"}, {"tx2", "dk2"}, {"accent1", "accent1"},
                           {"accent2", "accent2"}, {"accent3", "accent3"}, {"accent4", "accent4"}, {"accent5", "accent5"},
                           {"accent6", "accent6"}, {"hlink", "hlink"}, {"folHlink", "folHlink"}});
    xml.open("p:sldLayoutIdLst");
    // Master and layout ids share one range that starts at 2^31.
    for (int i = 1; i <= layoutCount; ++i)
        xml.empty("p:sldLayoutId", {{"id", QString::number(2147483648LL + i)}, {"r:id", QStringLiteral("rId%1").arg(i)}});
    xml.close();
    xml.open("p:txStyles");
    xml.open("p:titleStyle");
    // Titles use the major font at 44 points with no bullet, body text uses the minor font at 28
    // points with a bullet, and other text uses the minor font at 18 points.
    WriteLevel(xml, "a:lvl1pPr", 44, true, {});
    xml.close();
    xml.open("p:bodyStyle");
    WriteLevel(xml, "a:lvl1pPr", 28, false, QStringLiteral("\u2022"));
    xml.close();
    xml.open("p:otherStyle");
    WriteLevel(xml, "a:lvl1pPr", 18, false, {});
    xml.close();
    // Closes p:txStyles; the next close ends p:sldMaster.
    xml.close();
    xml.close();
    return xml.bytes();
}

QByteArray TitleLayout()
{
    // The title placeholder matches the master's by type. The content placeholder has no type and
    // idx 2, and both placeholders repeat the master's boxes.
    return Layout("obj", "Title and Content",
                  {{2, "Title 1", "title", -1, Presentation::titleBox(), {}, {}},
                   {3, "Content Placeholder 2", {}, 2, Presentation::contentBox(), {}, {}}});
}

QByteArray BlankLayout()
{
    // The blank layout's shape tree holds only its group properties.
    return Layout("blank", "Blank", {});
}

QByteArray PresentationProperties()
{
    XmlPart xml;
    // An empty root that carries only the namespace declarations.
    xml.empty("p:presentationPr", PmlRoot());
    return xml.bytes();
}

QByteArray ViewProperties()
{
    // The normal view, with the slide list beside the slide.
    XmlPart xml;
    xml.open("p:viewPr", PmlRoot());
    xml.open("p:normalViewPr").empty("p:restoredLeft", {{"sz", "15620"}}).empty("p:restoredTop", {{"sz", "94660"}}).close();
    xml.open("p:slideViewPr").open("p:cSldViewPr").open("p:cViewPr", {{"varScale", "1"}});
    xml.open("p:scale").empty("a:sx", {{"n", "100"}, {"d", "100"}}).empty("a:sy", {{"n", "100"}, {"d", "100"}}).close();
    xml.empty("p:origin", {{"x", "0"}, {"y", "0"}});
    xml.close().empty("p:guideLst").close().close();
    // Grid spacing is in EMU: 76200 is 6 points.
    xml.empty("p:gridSpacing", {{"cx", "76200"}, {"cy", "76200"}});
    xml.close();
    return xml.bytes();
}

QByteArray TableStyles()
{
    // No styles of our own; the default names the built-in medium style 2, accent 1.
    XmlPart xml;
    xml.empty("a:tblStyleLst", {{"xmlns:a", NsA}, {"def", "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}"}});
    return xml.bytes();
}

QByteArray CoreProperties(const QDateTime& when)
{
    // Converting to UTC makes the ISO text end in Z rather than a local offset, and the one stamp
    // fills both created and modified.
    const QString stamp = when.toUTC().toString(Qt::ISODate);
    XmlPart xml;
    xml.open("cp:coreProperties",
             {{"xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
              {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
              {"xmlns:dcterms", "http://purl.org/dc/terms/"},
              {"xmlns:dcmitype", "http://purl.org/dc/dcmitype/"},
              {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"}});
    xml.text("dcterms:created", stamp, {{"xsi:type", "dcterms:W3CDTF"}});
    xml.text("dcterms:modified", stamp, {{"xsi:type", "dcterms:W3CDTF"}});
    xml.close();
    return xml.bytes();
}

QByteArray AppProperties(int slideCount)
{
    XmlPart xml;
    xml.open("Properties", {{"xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
                            {"xmlns:vt", "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"}});
    // Application is written only when the program has set a name.
    if (!QCoreApplication::applicationName().isEmpty())
        xml.text("Application", QCoreApplication::applicationName());
    xml.text("PresentationFormat", "Widescreen");
    xml.text("Slides", QString::number(slideCount));
    xml.close();
    return xml.bytes();
}

}
