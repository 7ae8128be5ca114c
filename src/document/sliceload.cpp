// The nodes, links and link points of one slice, read from a map file into the slice's canvas.
#include "CanvasModel.h"
#include "DocumentWindow.h"
#include "clsfrmMain.h"
#include "dao.h"
#include "mapreader.h"
#include "mapschema.h"
#include "tags.h"

#include <algorithm>
#include <cmath>

namespace {

// An item with the drawing-order position stored for it.
struct Stacked {
    CanvasItem* item;
    qint64 z;
    bool link;
};

// The points a link ends with when its stored points are written into its present ones by
// position, the way a reader that may only append does it: a stored position beyond the last
// point appends that point, and the rows are written again until every stored position exists;
// then each stored position holds its stored point. A gap between stored positions keeps what
// was appended there (or the link's own end point).
QList<QPointF> WithStoredPoints(QList<QPointF> points, const std::vector<StoredPoint>& rows)
{
    auto firstBeyond = [&] {
        return std::partition_point(rows.begin(), rows.end(), [&](const StoredPoint& p) { return p.index < points.size(); });
    };
    for (auto from = firstBeyond(); from != rows.end(); from = firstBeyond())
        for (auto p = from; p != rows.end(); ++p)
            if (p->index >= points.size())
                points.append(p->at);
    for (const StoredPoint& p : rows)
        points[p.index] = p.at;
    return points;
}

} // namespace

bool LoadSliceContent(MapReader& r, int slice, CanvasModel& canvas, double slicesRead)
{
    DocumentWindow& window = r.window();
    clsfrmMain& doc = window.clsSettings();
    std::vector<Stacked> stack;

    window.DoStatus(QStringLiteral("Loading Nodes..."));
    {
        auto rs = r.db().OpenRecordset(QStringLiteral("SELECT rowid AS RowNumber, * FROM [Nodes] WHERE [Slice]=? "
                                                      "ORDER BY [zOrder], rowid"),
                                       {slice});
        const dao::Field& row = rs->Fields("RowNumber");
        const dao::Field& left = rs->Fields("Left");
        const dao::Field& top = rs->Fields("Top");
        const dao::Field& width = rs->Fields("Width");
        const dao::Field& height = rs->Fields("Height");
        const dao::Field& description = rs->Fields("Description");
        const dao::Field& event = rs->Fields("Event");
        const dao::Field& key = rs->Fields("Key");
        const dao::Field& shape = rs->Fields("Shape");
        const dao::Field& fillColor = rs->Fields("FillColor");
        const dao::Field& borderColor = rs->Fields("BorderColor");
        const dao::Field& foreColor = rs->Fields("ForeColor");
        const dao::Field& picturePos = rs->Fields("PicturePos");
        const dao::Field& drawStyle = rs->Fields("DrawStyle");
        const dao::Field& drawWidth = rs->Fields("DrawWidth");
        const dao::Field& shadow = rs->Fields("Shadow");
        const dao::Field& shapeOrientation = rs->Fields("ShapeOrientation");
        const dao::Field& xTextMargin = rs->Fields("xTextMargin");
        const dao::Field& yTextMargin = rs->Fields("yTextMargin");
        const dao::Field& hidden = rs->Fields("Hidden");
        const dao::Field& selectable = rs->Fields("Selectable");
        const dao::Field& marked = rs->Fields("Marked");
        const dao::Field& autoSize = rs->Fields("AutoSize");
        const dao::Field& tag = rs->Fields("Tag");
        const dao::Field& transparent = rs->Fields("Transparent");
        const dao::Field& alignment = rs->Fields("Alignment");
        const dao::Field& group = rs->Fields("Group");
        const dao::Field& level = rs->Fields("Level");
        const dao::Field& picture = rs->Fields("Picture");
        const dao::Field& font = rs->Fields("Font");
        const dao::Field& zOrder = rs->Fields("zOrder");
        for (; !rs->Eof(); rs->MoveNext()) {
            if (!r.Guard(true))
                return false;
            r.SetProgress(slicesRead);
            r.InRow("Nodes", row.Long(), [&] {
                // A position or size stored with a sign comes back without it.
                auto length = [&](const dao::Field& f) { return Single(std::fabs(r.Number(f, MaxMapTwips))); };
                const double l = length(left);
                const double t = length(top);
                const double w = length(width);
                const double h = length(height);
                CanvasNode* n = canvas.Nodes().Add(l, t, w, h);
                n->setDescription(r.Text(description));
                n->setEvent(r.TextOrEmpty(event));
                n->setKey(r.Text(key));
                n->setShape(int(r.Whole(shape)));
                n->setFillColor(r.Colour(fillColor));
                n->setBorderColor(r.Colour(borderColor));
                n->setForeColor(r.Colour(foreColor));
                n->setPicturePos(int(r.Whole(picturePos)));
                n->setDrawStyle(int(r.Whole(drawStyle)));
                n->setDrawWidth(Single(r.Number(drawWidth, MaxMapTwips)));
                n->setShadow(int(r.Whole(shadow)));
                n->setShapeOrientation(int(r.Whole(shapeOrientation)));
                n->setxTextMargin(int(r.Whole(xTextMargin)));
                n->setyTextMargin(int(r.Whole(yTextMargin)));
                n->setHidden(r.Bool(hidden));
                n->setSelectable(r.Bool(selectable));
                n->setMarked(r.Bool(marked));
                n->setAutoSize(int(r.Whole(autoSize)));
                // The stored group and level entries hold the keys of the run that saved the map:
                // they are made again from the stored names.
                QString tags = r.Text(tag);
                SetTag(tags, QStringLiteral("GROUP"), doc.Groups().KeyForGroupName(r.TextOrEmpty(group)));
                SetTag(tags, QStringLiteral("LEVEL"), doc.Levels().KeyForLevelName(r.Text(level)));
                n->setTag(tags);
                n->setTransparent(r.Bool(transparent));
                n->setAlignment(int(r.Whole(alignment)));
                const QString pictureKey = r.Text(picture);
                n->setFont(r.FontOf(r.Text(font)));
                n->setPicture(r.PictureOf(pictureKey));
                stack.push_back({n, r.Whole(zOrder), false});
            });
        }
    }

    window.DoStatus(QStringLiteral("Loading Links..."));
    // The links by the key stored for them, which serves only to find their points.
    QHash<QString, QList<CanvasLink*>> byKey;
    {
        auto rs = r.db().OpenRecordset(QStringLiteral("SELECT rowid AS RowNumber, * FROM [Links] WHERE [Slice]=? ORDER BY rowid"),
                                       {slice});
        const dao::Field& row = rs->Fields("RowNumber");
        const dao::Field& keyDest = rs->Fields("KeyDest");
        const dao::Field& keySource = rs->Fields("KeySource");
        const dao::Field& key = rs->Fields("Key");
        const dao::Field& arrowDest = rs->Fields("ArrowDest");
        const dao::Field& arrowMiddle = rs->Fields("ArrowMiddle");
        const dao::Field& arrowSource = rs->Fields("ArrowSource");
        const dao::Field& foreColor = rs->Fields("ForeColor");
        const dao::Field& lineColor = rs->Fields("LineColor");
        const dao::Field& drawStyle = rs->Fields("DrawStyle");
        const dao::Field& drawWidth = rs->Fields("DrawWidth");
        const dao::Field& style = rs->Fields("Style");
        const dao::Field& jumpStyle = rs->Fields("JumpStyle");
        const dao::Field& arrowSizeDest = rs->Fields("ArrowSizeDest");
        const dao::Field& arrowSizeMiddle = rs->Fields("ArrowSizeMiddle");
        const dao::Field& arrowSizeSource = rs->Fields("ArrowSizeSource");
        const dao::Field& text = rs->Fields("Text");
        const dao::Field& hidden = rs->Fields("Hidden");
        const dao::Field& rigid = rs->Fields("Rigid");
        const dao::Field& oriented = rs->Fields("Oriented");
        const dao::Field& marked = rs->Fields("Marked");
        const dao::Field& selectable = rs->Fields("Selectable");
        const dao::Field& font = rs->Fields("Font");
        const dao::Field& zOrder = rs->Fields("Zorder");
        for (; !rs->Eof(); rs->MoveNext()) {
            r.SetProgress(rs->PercentPosition());
            r.InRow("Links", row.Long(), [&] {
                auto node = [&](const dao::Field& f, const char* end) {
                    const QString k = r.Text(f);
                    CanvasNode* n = canvas.Nodes().Find(k);
                    if (!n)
                        r.Bad(QStringLiteral("The %1 node '%2' of the link is not on slice %3").arg(QLatin1String(end), k).arg(slice));
                    return n;
                };
                CanvasNode* destination = node(keyDest, "destination");
                CanvasNode* origin = node(keySource, "origin");
                CanvasLink* l = origin->OutLinks().Add(destination);
                byKey[r.Text(key).toUpper()].append(l);
                l->setArrowDest(int(r.Whole(arrowDest)));
                l->setArrowMiddle(int(r.Whole(arrowMiddle)));
                l->setArrowSource(int(r.Whole(arrowSource)));
                l->setForeColor(r.Colour(foreColor));
                l->setLineColor(r.Colour(lineColor));
                l->setDrawStyle(int(r.Whole(drawStyle)));
                l->setDrawWidth(Single(r.Number(drawWidth, MaxMapTwips)));
                l->setStyle(int(r.Whole(style)));
                l->setJumpStyle(int(r.Whole(jumpStyle)));
                l->setArrowSizeDest(int(r.Whole(arrowSizeDest)));
                l->setArrowSizeMiddle(int(r.Whole(arrowSizeMiddle)));
                l->setArrowSizeSource(int(r.Whole(arrowSizeSource)));
                l->setText(r.Text(text));
                l->setHidden(r.Bool(hidden));
                // Read back too, so that a save of what was loaded keeps it.
                l->setRigid(r.Bool(rigid));
                l->setOriented(r.Bool(oriented));
                l->setMarked(r.Bool(marked));
                l->setSelectable(r.Bool(selectable));
                l->setFont(r.FontOf(r.Text(font)));
                stack.push_back({l, r.Whole(zOrder), true});
            });
        }
    }

    // Each link's stored points, written into the points it has.
    if (!byKey.isEmpty()) {
        for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
            const std::vector<StoredPoint>* stored = r.PointsOf(it.key());
            if (!stored)
                continue;
            // Writing points moves no end of a link here, so the ends need no lock meanwhile.
            for (CanvasLink* l : it.value())
                l->setPoints(WithStoredPoints(l->Points(), *stored));
        }
    }

    // The drawing order as stored.
    std::stable_sort(stack.begin(), stack.end(),
                     [](const Stacked& a, const Stacked& b) { return a.z < b.z || (a.z == b.z && !a.link && b.link); });
    std::vector<CanvasItem*> order;
    order.reserve(stack.size());
    for (const Stacked& s : stack)
        order.push_back(s.item);
    canvas.setDrawingOrder(order);
    return true;
}
