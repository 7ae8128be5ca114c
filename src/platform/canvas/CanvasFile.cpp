/*
 * Writes a canvas, or only its selected nodes and the links between them, as one JSON object. The
 * header (format, version, pictures) comes before the nodes and links. While the items are
 * written, PictureTable numbers each distinct picture; the header is built afterwards and the item
 * text is spliced after it. Reading checks the header first, then parses the body into the
 * reader's lists. Only after that does it resolve picture indices, node ids and link ends, drop
 * repeated keys and sort by zOrder. Malformed input raises InvalidFormat with a message and byte
 * offset.
 */
#include "CanvasFile.h"

#include "CanvasErrors.h"
#include "CanvasModel.h"
#include "JsonReader.h"
#include "JsonWriter.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {
using CanvasErrors::Source;

// Used when the header parses but names another format, or a version that is not a whole number of
// at least 1.
[[noreturn]] void NotACanvasFile()
{
    Raise(CanvasFile::InvalidFormat, QStringLiteral("The file is not a canvas file."), Source);
}

// Where and why the reader stopped.
[[noreturn]] void NotACanvasFile(const JsonError& e)
{
    // The reader's message and byte offset go into the text, for example "...: a point needs x and
    // y at offset 812."
    Raise(CanvasFile::InvalidFormat,
          QStringLiteral("The file is not a canvas file: %1 at offset %2.").arg(QLatin1String(e.what)).arg(e.offset),
          Source);
}

[[noreturn]] void NewerVersion()
{
    Raise(CanvasFile::InvalidFormat, QStringLiteral("The canvas file was written by a newer version of this program."),
          Source);
}

// --- Writing ---

class PictureTable {
public:
    // An equal picture added before returns its index; otherwise the picture is appended. So a
    // picture used by several nodes is stored once. Pictures are bucketed by hash and compared
    // with ==, so two pictures with the same hash cost one comparison and are still told apart.
    int indexOf(const CanvasPicture& p)
    {
        auto& bucket = m_byHash[p.hash()];
        for (int i : bucket)
            if (m_pictures[size_t(i)] == p)
                return i;
        m_pictures.push_back(p);
        bucket.push_back(int(m_pictures.size()) - 1);
        return int(m_pictures.size()) - 1;
    }
    const std::vector<CanvasPicture>& pictures() const { return m_pictures; }

private:
    std::vector<CanvasPicture> m_pictures;
    std::unordered_map<size_t, std::vector<int>> m_byHash;
};

// Writes all six fields; readFont takes them in any order and skips keys it does not know.
void WriteFont(JsonWriter& w, const ::Font& f)
{
    w.beginObject();
    w.key("Name");
    w.string(f.Name);
    w.key("Size");
    w.number(f.Size);
    w.key("Bold");
    w.boolean(f.Bold);
    w.key("Italic");
    w.boolean(f.Italic);
    w.key("Underline");
    w.boolean(f.Underline);
    w.key("Strikethrough");
    w.boolean(f.Strikethrough);
    w.endObject();
}

// The PropType picks the variant alternative to read; a value holding another alternative makes
// std::get throw std::bad_variant_access.
void WriteValue(JsonWriter& w, PropType type, const CanvasValue& v, PictureTable& pictures)
{
    switch (type) {
    case PropType::Bool: w.boolean(std::get<bool>(v)); return;
    case PropType::Int: w.integer(std::get<int>(v)); return;
    case PropType::Double: w.number(std::get<double>(v)); return;
    case PropType::Color: w.integer(std::get<OleColor>(v)); return;
    case PropType::Text: w.string(std::get<QString>(v)); return;
    case PropType::Font: WriteFont(w, std::get<::Font>(v)); return;
    case PropType::Picture: {
        const auto& p = std::get<CanvasPicture>(v);
        // A null picture is written as JSON null, any other as its index into the header's
        // pictures list.
        if (p.isNull())
            w.null();
        else
            w.integer(pictures.indexOf(p));
        return;
    }
    case PropType::Points:
        // Points become [[x, y], ...], the shape readPoints requires.
        w.beginArray();
        for (const QPointF& pt : std::get<QList<QPointF>>(v)) {
            w.beginArray();
            w.number(pt.x());
            w.number(pt.y());
            w.endArray();
        }
        w.endArray();
        return;
    }
}

// A property as files hold it: nodes at their own sizes, the second texts not shown.
CanvasValue WrittenValue(const CanvasNode& node, NodeProp p)
{
    if (p == NodeProp::Width)
        return node.ownSize().width();
    if (p == NodeProp::Height)
        return node.ownSize().height();
    return node.value(p);
}
CanvasValue WrittenValue(const CanvasLink& link, LinkProp p)
{
    return p == LinkProp::Points ? CanvasValue(link.ownPoints()) : link.value(p);
}

// The key and every property of the table, then the end of the item's object.
template <class Prop, class Item>
void WriteProperties(JsonWriter& w, const Item& item, int count, PictureTable& pictures)
{
    // Properties go out in table order 0 to count - 1, so on reading findProp matches each name on
    // its first try.
    w.key("Key");
    w.string(item.Key());
    for (int p = 0; p < count; ++p) {
        const PropInfo& info = PropertyInfo(Prop(p));
        w.key(info.name);
        WriteValue(w, info.type, WrittenValue(item, Prop(p)), pictures);
    }
    w.endObject();
}
}

QByteArray CanvasFile::Write(const CanvasModel& canvas, bool selectionOnly)
{
    // Ids are positions among the written nodes (0, 1, ...), not canvas indices, so a written
    // selection is numbered without gaps.
    std::vector<const CanvasNode*> nodes;
    std::unordered_map<const CanvasItem*, int> ids;
    for (int i = 0; i < canvas.nodeCount(); ++i) {
        const CanvasNode* n = canvas.nodeAt(i);
        if (!selectionOnly || n->IsSelected()) {
            ids.emplace(n, int(nodes.size()));
            nodes.push_back(n);
        }
    }
    std::vector<const CanvasLink*> links;
    for (int i = 0; i < canvas.linkCount(); ++i) {
        const CanvasLink* l = canvas.linkAt(i);
        // With selectionOnly, a link is written only when both its ends are written; a link from a
        // selected node to an unselected one is left out.
        if (!selectionOnly || (ids.count(l->OriginNode()) && ids.count(l->DestinationNode())))
            links.push_back(l);
    }
    // Drawing order as ranks among the written items.
    std::unordered_map<const CanvasItem*, int> rank;
    {
        std::unordered_map<const CanvasItem*, bool> written;
        for (const CanvasNode* n : nodes)
            written.emplace(n, true);
        for (const CanvasLink* l : links)
            written.emplace(l, true);
        int r = 0;
        for (const CanvasItem* item : canvas.drawingOrder())
            if (written.count(item))
                rank.emplace(item, r++);
    }

    // Pictures first in the file, so the table is filled before the items that name it are
    // written: write the items into their own buffer.
    PictureTable pictures;
    JsonWriter w(nodes.size() * 900 + links.size() * 800);
    w.beginObject(); // a frame for the separators; only its content is kept
    w.key("nodes");
    w.beginArray();
    for (const CanvasNode* n : nodes) {
        w.newline();
        w.beginObject();
        w.key("id");
        w.integer(ids[n]);
        w.key("zOrder");
        w.integer(rank[n]);
        WriteProperties<NodeProp>(w, *n, NodePropCount, pictures);
    }
    w.endArray();
    w.newline();
    w.key("links");
    w.beginArray();
    for (const CanvasLink* l : links) {
        w.newline();
        w.beginObject();
        w.key("Origin");
        // Both ends are in ids: without selectionOnly every node was written, and with it the link
        // filter above required both.
        w.integer(ids[l->OriginNode()]);
        w.key("Destination");
        w.integer(ids[l->DestinationNode()]);
        w.key("zOrder");
        w.integer(rank[l]);
        WriteProperties<LinkProp>(w, *l, LinkPropCount, pictures);
    }
    w.endArray();
    w.endObject();

    // The header has its own writer because it needs the picture list, which is complete only
    // after every item has been written.
    JsonWriter head;
    head.beginObject();
    head.key("format");
    head.plainString(Format);
    head.key("version");
    head.integer(Version);
    head.key("pictures");
    head.beginArray();
    for (const CanvasPicture& p : pictures.pictures()) {
        head.newline();
        // Each picture's bytes in Base64, as readPictures decodes them.
        head.plainString(p.data().toBase64());
    }
    head.endArray();
    // The items' text without its frame's braces, after a separator.
    const std::string& items = w.text();
    QByteArray out;
    // The 4 extra bytes are the ",\n" and "}\n" appended below.
    out.reserve(qsizetype(head.text().size() + items.size() + 4));
    out.append(head.text().data(), qsizetype(head.text().size()));
    out += ",\n";
    // The head object was never closed. The items text loses its first byte "{" and its last byte
    // "}", so the pieces join into one object: header fields, a comma, nodes and links, then the
    // closing brace.
    out.append(items.data() + 1, qsizetype(items.size() - 2));
    out += "}\n";
    return out;
}

// --- Reading ---

class CanvasFileReader {
public:
    // Two readers read the same bytes: checkHeader scans with its own, and r then reads the whole
    // document from the start.
    explicit CanvasFileReader(QByteArrayView bytes) : m_bytes(bytes), r(bytes) {}
    CanvasContent read();

private:
    // Links keep their raw end ids and offsets until every node is read, because ends are resolved
    // by id only at the end of read().
    struct LinkRecord {
        std::shared_ptr<CanvasLink> link;
        qint64 origin = -1;
        qint64 destination = -1;
        qsizetype originAt = 0; // offsets in the file, for the message of a bad reference
        qsizetype destinationAt = 0;
        bool hasPoints = false;
    };
    struct PictureRef {
        CanvasNode* node;
        int index;
        qsizetype at;
    };
    // seq is the reading position; read() sorts with stable_sort, so items with equal z keep
    // reading order.
    struct Placed {
        qint64 z;
        int seq;
        CanvasItem* item;
    };

    void checkHeader();
    void readPictures();
    void readNodes();
    void readLinks();
    void readNode();
    void readLink();
    qint64 readWhole(double lo, double hi);
    CanvasValue readValue(PropType type, int* pictureIndex);
    CanvasValue bounded(PropType type, const CanvasValue& v, qsizetype at);
    ::Font readFont();
    QList<QPointF> readPoints();
    template <class Prop>
    int findProp(QByteArrayView name, int& expected, int count);
    // Items of the same look share one block (see NodeLook.h).
    template <class Item, class Looks>
    static void internLook(Item& item, const decltype(Item::m_look)& standard, Looks& looks);

    QByteArrayView m_bytes;
    JsonReader r;
    std::vector<CanvasPicture> m_pictures;
    std::vector<PictureRef> m_pictureRefs;
    std::vector<std::shared_ptr<CanvasNode>> m_nodes;
    std::vector<std::pair<qint64, qsizetype>> m_nodeIds; // with the offset of each id
    std::vector<LinkRecord> m_links;
    std::vector<Placed> m_placed;
    // Items start on these shared defaults; internLook makes items with equal non-default looks
    // share one block.
    QExplicitlySharedDataPointer<NodeLook> m_nodeDefault{new NodeLook};
    QExplicitlySharedDataPointer<LinkLook> m_linkDefault{new LinkLook};
    std::unordered_map<size_t, std::vector<QExplicitlySharedDataPointer<NodeLook>>> m_nodeLooks;
    std::unordered_map<size_t, std::vector<QExplicitlySharedDataPointer<LinkLook>>> m_linkLooks;
};

// Scans the top object only until both format and version are found, skipping everything else, so
// they may sit among other keys. A key holding the wrong JSON type is skipped as if absent and
// then fails below.
void CanvasFileReader::checkHeader()
{
    QString format;
    bool haveFormat = false;
    double version = 0;
    bool haveVersion = false;
    try {
        JsonReader h(m_bytes);
        if (h.peek() != JsonReader::Token::Object)
            h.fail("an object was expected");
        h.beginObject();
        QByteArrayView key;
        while (!(haveFormat && haveVersion) && h.nextKey(key)) {
            if (key == "format" && h.peek() == JsonReader::Token::String) {
                format = h.readString();
                haveFormat = true;
            } else if (key == "version" && h.peek() == JsonReader::Token::Number) {
                version = h.readNumber();
                haveVersion = true;
            } else {
                h.skipValue();
            }
        }
    } catch (const JsonError& e) {
        NotACanvasFile(e);
    }
    // A version of 0, 1.5 or a missing one is not a canvas file; a whole version above
    // CanvasFile::Version gives NewerVersion instead.
    if (!haveFormat || format != QLatin1String(CanvasFile::Format) || !haveVersion || version != std::floor(version)
        || version < 1)
        NotACanvasFile();
    if (version > CanvasFile::Version)
        NewerVersion();
}

// Numbers arrive as doubles. The value must be integral and within lo to hi, so 3.0 gives 3, while
// 3.5, or -1 for an id, fails at the number's offset.
qint64 CanvasFileReader::readWhole(double lo, double hi)
{
    const qsizetype at = r.nextOffset();
    double v = r.readNumber();
    if (v != std::floor(v) || v < lo || v > hi)
        r.failAt(at, "a whole number in range was expected");
    return qint64(v);
}

// Real numbers, points and fonts within the bounds that every setter keeps, in the form it keeps.
CanvasValue CanvasFileReader::bounded(PropType type, const CanvasValue& v, qsizetype at)
{
    // CoerceValue's AppError becomes a reader failure at the value's offset, which read() reports
    // as NotACanvasFile.
    try {
        return CoerceValue(type, v);
    } catch (const AppError&) {
        r.failAt(at, "number out of range");
    }
}

::Font CanvasFileReader::readFont()
{
    ::Font f;
    r.beginObject();
    QByteArrayView key;
    while (r.nextKey(key)) {
        if (key == "Name")
            f.Name = r.readString();
        else if (key == "Size")
            f.Size = r.readNumber(); // kept to 4 decimals once the whole font is read
        else if (key == "Bold")
            f.Bold = r.readBool();
        else if (key == "Italic")
            f.Italic = r.readBool();
        else if (key == "Underline")
            f.Underline = r.readBool();
        else if (key == "Strikethrough")
            f.Strikethrough = r.readBool();
        else
            r.skipValue();
    }
    return f;
}

QList<QPointF> CanvasFileReader::readPoints()
{
    // Each element must be an array of exactly two numbers; [1] and [1, 2, 3] both fail.
    QList<QPointF> points;
    r.beginArray();
    while (r.nextElement()) {
        r.beginArray();
        if (!r.nextElement())
            r.fail("a point needs x and y");
        double x = r.readNumber();
        if (!r.nextElement())
            r.fail("a point needs x and y");
        double y = r.readNumber();
        if (r.nextElement())
            r.fail("a point has two numbers");
        points.append(QPointF(x, y));
    }
    return points;
}

CanvasValue CanvasFileReader::readValue(PropType type, int* pictureIndex)
{
    const qsizetype at = r.nextOffset();
    switch (type) {
    case PropType::Bool: return r.readBool();
    // Int takes the 32-bit signed range, Color 0 to 2^32 - 1, and picture indices 0 to 2^31 - 1.
    case PropType::Int: return int(readWhole(-2147483648.0, 2147483647.0));
    case PropType::Double: return bounded(type, r.readNumber(), at);
    case PropType::Color: return OleColor(readWhole(0, 4294967295.0));
    case PropType::Text: return r.readString();
    case PropType::Font: return bounded(type, readFont(), at);
    // The value returned is an empty picture. The index goes out through pictureIndex, with null
    // giving -1, and read() resolves it once the pictures list has been read.
    case PropType::Picture:
        if (r.peek() == JsonReader::Token::Null) {
            r.readNull();
            *pictureIndex = -1;
        } else {
            *pictureIndex = int(readWhole(0, 2147483647.0));
        }
        return CanvasPicture();
    case PropType::Points: return bounded(type, readPoints(), at);
    }
    r.fail("unknown kind");
}

template <class Prop>
int CanvasFileReader::findProp(QByteArrayView name, int& expected, int count)
{
    // Files list the properties in table order: try the one that follows the last first.
    for (int k = 0; k < count; ++k) {
        // Example: count 5, expected 2. Names are tried at 2, 3, 4, 0, 1; a match at 3 sets
        // expected to 4, and one at 4 wraps it to 0.
        int p = (expected + k) % count;
        if (name == QByteArrayView(PropertyInfo(Prop(p)).name)) {
            expected = (p + 1) % count;
            return p;
        }
    }
    return -1;
}

template <class Item, class Looks>
void CanvasFileReader::internLook(Item& item, const decltype(Item::m_look)& standard, Looks& looks)
{
    // An item still on the standard look keeps it. Otherwise its look is replaced by an equal one
    // seen before, found by hash and then ==, or it is kept as the first of its kind.
    if (item.m_look == standard)
        return;
    auto& bucket = looks[item.m_look->hash()];
    for (const auto& look : bucket)
        if (*look == *item.m_look) {
            item.m_look = look;
            return;
        }
    bucket.push_back(item.m_look);
}

void CanvasFileReader::readPictures()
{
    r.beginArray();
    while (r.nextElement()) {
        const qsizetype at = r.nextOffset();
        QString text = r.readString();
        // Decoding aborts on any character outside Base64, and the failure is reported at the
        // string's offset.
        auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            r.failAt(at, "bad picture data");
        try {
            // Data that decodes but that fromData rejects fails as not a picture.
            m_pictures.push_back(CanvasPicture::fromData(*decoded));
        } catch (const AppError&) {
            r.failAt(at, "not a picture");
        }
    }
}

void CanvasFileReader::readNode()
{
    auto node = std::make_shared<CanvasNode>(m_nodeDefault);
    // An id of -1 marks a node that gave none; a node without zOrder draws at 0.
    qint64 id = -1, z = 0;
    qsizetype idAt = 0;
    int expected = 0;
    const qsizetype start = r.nextOffset();
    r.beginObject();
    QByteArrayView key;
    while (r.nextKey(key)) {
        if (key == "id") {
            idAt = r.nextOffset();
            id = readWhole(0, 2147483647.0);
        } else if (key == "zOrder") {
            z = readWhole(-2147483648.0, 2147483647.0);
        } else if (key == "Key") {
            node->m_key = r.readString();
        } else {
            int p = findProp<NodeProp>(key, expected, NodePropCount);
            if (p < 0) {
                r.skipValue();
                continue;
            }
            int picture = -1;
            const qsizetype at = r.nextOffset();
            CanvasValue v = readValue(PropertyInfo(NodeProp(p)).type, &picture);
            // The picture is not set yet, because the pictures list may come after the nodes. The
            // reference is kept and set in read().
            if (NodeProp(p) == NodeProp::Picture) {
                if (picture >= 0)
                    m_pictureRefs.push_back({node.get(), picture, at});
                continue;
            }
            node->setValueRaw(NodeProp(p), v);
        }
    }
    if (id < 0)
        r.failAt(start, "a node without id");
    // Interned now, and again in read() once a picture has been set on it.
    internLook(*node, m_nodeDefault, m_nodeLooks);
    // m_placed holds raw pointers; the shared_ptrs, moved into m_nodes and later into the content,
    // keep the items alive.
    m_placed.push_back({z, int(m_placed.size()), node.get()});
    m_nodeIds.emplace_back(id, idAt);
    m_nodes.push_back(std::move(node));
}

void CanvasFileReader::readLink()
{
    LinkRecord rec;
    // The ends stay null until read() resolves them by id.
    rec.link = std::make_shared<CanvasLink>(nullptr, nullptr, m_linkDefault);
    CanvasLink& link = *rec.link;
    qint64 z = 0;
    int expected = 0;
    const qsizetype start = r.nextOffset();
    r.beginObject();
    QByteArrayView key;
    while (r.nextKey(key)) {
        if (key == "Origin") {
            rec.originAt = r.nextOffset();
            rec.origin = readWhole(0, 2147483647.0);
        } else if (key == "Destination") {
            rec.destinationAt = r.nextOffset();
            rec.destination = readWhole(0, 2147483647.0);
        } else if (key == "zOrder") {
            z = readWhole(-2147483648.0, 2147483647.0);
        } else if (key == "Key") {
            link.m_key = r.readString();
        } else {
            int p = findProp<LinkProp>(key, expected, LinkPropCount);
            if (p < 0) {
                r.skipValue();
                continue;
            }
            link.setValueRaw(LinkProp(p), readValue(PropertyInfo(LinkProp(p)).type, nullptr));
            if (LinkProp(p) == LinkProp::Points)
                rec.hasPoints = true;
        }
    }
    if (rec.origin < 0 || rec.destination < 0)
        r.failAt(start, "a link without its nodes");
    // Points must be given and hold at least two; a link with one point or none fails at its
    // object's start.
    if (!rec.hasPoints || link.m_points.size() < 2)
        r.failAt(start, "a link needs two points");
    internLook(link, m_linkDefault, m_linkLooks);
    m_placed.push_back({z, int(m_placed.size()), &link});
    m_links.push_back(std::move(rec));
}

void CanvasFileReader::readNodes()
{
    r.beginArray();
    while (r.nextElement())
        readNode();
}

void CanvasFileReader::readLinks()
{
    r.beginArray();
    while (r.nextElement())
        readLink();
}

CanvasContent CanvasFileReader::read()
{
    // The header is checked first, so a file of another format or of a newer version fails with
    // that message before the body is parsed.
    checkHeader();
    try {
        r.beginObject();
        QByteArrayView key;
        bool pictures = false, nodes = false, links = false;
        while (r.nextKey(key)) {
            // Each list may appear once and in any order; a second "nodes" fails. Other top keys,
            // format and version included, are skipped.
            if (key == "pictures" && !pictures) {
                pictures = true;
                readPictures();
            } else if (key == "nodes" && !nodes) {
                nodes = true;
                readNodes();
            } else if (key == "links" && !links) {
                links = true;
                readLinks();
            } else if (key == "pictures" || key == "nodes" || key == "links") {
                r.fail("a list given twice");
            } else {
                r.skipValue();
            }
        }
        r.finish();
    } catch (const JsonError& e) {
        NotACanvasFile(e);
    }

    // Picture indices are checked only now, wherever the list stood. Index 5 with three pictures
    // fails at the index's offset.
    for (const PictureRef& ref : m_pictureRefs) {
        if (size_t(ref.index) >= m_pictures.size())
            NotACanvasFile({ref.at, "a picture that the file does not hold"});
        ref.node->setValueRaw(NodeProp::Picture, m_pictures[size_t(ref.index)]);
        internLook(*ref.node, m_nodeDefault, m_nodeLooks);
    }
    std::unordered_map<qint64, CanvasNode*> byId;
    byId.reserve(m_nodes.size());
    // A repeated id fails at the second node's offset; the nodes in the content stay in file
    // order.
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (!byId.emplace(m_nodeIds[i].first, m_nodes[i].get()).second)
            NotACanvasFile({m_nodeIds[i].second, "a node id given twice"});
    CanvasContent content;
    for (LinkRecord& rec : m_links) {
        // The origin is checked before the destination, so a link with both ends missing reports
        // the origin's offset.
        auto origin = byId.find(rec.origin), destination = byId.find(rec.destination);
        if (origin == byId.end())
            NotACanvasFile({rec.originAt, "a link to a node that the file does not hold"});
        if (destination == byId.end())
            NotACanvasFile({rec.destinationAt, "a link to a node that the file does not hold"});
        rec.link->m_origin = origin->second;
        rec.link->m_destination = destination->second;
        content.links.push_back(std::move(rec.link));
    }
    content.nodes = std::move(m_nodes);

    // A key given twice within the file stays on its first holder only.
    QHash<QString, bool> keys;
    // Example: nodes keyed a, a, b and a link keyed b end with a, empty, b and empty. The first
    // holder wins, nodes before links, and empty keys are left alone.
    auto once = [&](CanvasItem& item, QString& key) {
        if (!key.isEmpty() && keys.contains(key))
            key.clear();
        else if (!key.isEmpty())
            keys.insert(key, true);
        (void)item;
    };
    for (auto& n : content.nodes)
        once(*n, n->m_key);
    for (auto& l : content.links)
        once(*l, l->m_key);

    // Sorts by zOrder only. Items read as A, B, C with z 3, 1, 1 are drawn B, C, A.
    std::stable_sort(m_placed.begin(), m_placed.end(), [](const Placed& a, const Placed& b) { return a.z < b.z; });
    content.order.reserve(m_placed.size());
    for (const Placed& p : m_placed)
        content.order.push_back(p.item);
    return content;
}

CanvasContent CanvasFile::Read(QByteArrayView bytes)
{
    return CanvasFileReader(bytes).read();
}
