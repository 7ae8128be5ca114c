/*
 * Builds the canvases the tests compare, and turns a canvas into text so that two canvases can be
 * compared with one QCOMPARE. ValueText writes one property value so that different values give
 * different text. Dump puts those texts together for each node and link, naming link ends by node
 * position so that canvases built apart can compare equal. LinksIntact checks that links and nodes
 * point at each other. BuildEveryProperty builds the canvas that the file tests save, load and
 * keep stored.
 */
#pragma once
// Fixtures and checks shared by the canvas tests.
#include "CanvasModel.h"

#include <QCryptographicHash>
#include <QStringList>

namespace kit {

inline CanvasPicture TinyPicture()
{
    // A 2 x 2 PNG.
    return CanvasPicture::fromData(QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4zwAE/xkgFAAb8gP91pbyKwAAAABJRU5ErkJggg=="));
}

inline QString ValueText(const CanvasValue& v)
{
    // The alternatives are tried in turn. A value holding none of them is taken to hold a list of
    // points, and std::get throws std::bad_variant_access for any other alternative.
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    if (const auto* i = std::get_if<int>(&v))
        return QString::number(*i);
    if (const auto* d = std::get_if<double>(&v))
        return QString::number(*d, 'g', 17);
    if (const auto* c = std::get_if<OleColor>(&v))
        return QStringLiteral("0x%1").arg(*c, 8, 16, QLatin1Char('0'));
    if (const auto* s = std::get_if<QString>(&v))
        return '"' + QString(*s).replace('\r', "\\r").replace('\n', "\\n") + '"';
    if (const auto* f = std::get_if<::Font>(&v))
        return QStringLiteral("%1/%2/%3%4%5%6")
            .arg(f->Name)
            .arg(f->Size, 0, 'g', 17)
            .arg(f->Bold ? 'B' : '-')
            .arg(f->Italic ? 'I' : '-')
            .arg(f->Underline ? 'U' : '-')
            .arg(f->Strikethrough ? 'S' : '-');
    if (const auto* p = std::get_if<CanvasPicture>(&v))
        return p->isNull() ? QStringLiteral("none")
                           : QString::fromLatin1(QCryptographicHash::hash(p->data(), QCryptographicHash::Sha1).toHex());
    QStringList points;
    for (const QPointF& pt : std::get<QList<QPointF>>(v))
        points << QStringLiteral("(%1,%2)").arg(pt.x(), 0, 'g', 17).arg(pt.y(), 0, 'g', 17);
    return points.join(' ');
}

// One line per node and link, in collection order: key, drawing position, ends and every property.
inline QStringList Dump(CanvasModel& c)
{
    QStringList lines;
    for (int i = 0; i < c.nodeCount(); ++i) {
        CanvasNode* n = c.nodeAt(i);
        // The position, key and drawing order come first, then every property under its name from
        // PropertyInfo.
        QString line = QStringLiteral("node %1 key=%2 z=%3").arg(i).arg(n->Key()).arg(n->zOrder());
        for (int p = 0; p < NodePropCount; ++p)
            line += ' ' + QLatin1String(PropertyInfo(NodeProp(p)).name) + '=' + ValueText(n->value(NodeProp(p)));
        lines << line;
    }
    for (int i = 0; i < c.linkCount(); ++i) {
        CanvasLink* l = c.linkAt(i);
        QString line = QStringLiteral("link %1 key=%2 z=%3 from=%4 to=%5")
                           .arg(i)
                           .arg(l->Key())
                           .arg(l->zOrder())
                           .arg(l->OriginNode()->ItemIndex())
                           .arg(l->DestinationNode()->ItemIndex());
        for (int p = 0; p < LinkPropCount; ++p)
            line += ' ' + QLatin1String(PropertyInfo(LinkProp(p)).name) + '=' + ValueText(l->value(LinkProp(p)));
        lines << line;
    }
    return lines;
}

// Every link's ends are nodes of the canvas that list the link, and every node lists only links
// of the canvas.
inline bool LinksIntact(CanvasModel& c)
{
    for (int i = 0; i < c.linkCount(); ++i) {
        CanvasLink* l = c.linkAt(i);
        // Each end must exist, belong to this canvas and list the link back.
        for (CanvasNode* end : {l->OriginNode(), l->DestinationNode()})
            if (!end || end->model() != &c || !end->attachedLinks().contains(l))
                return false;
    }
    for (int i = 0; i < c.nodeCount(); ++i)
        for (CanvasLink* l : c.nodeAt(i)->attachedLinks())
            if (l->model() != &c)
                return false;
    return true;
}

// Fixed keys by which the tests find node A and link L again after a save and load.
inline const char* const EveryKeyA = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
inline const char* const EveryKeyL = "{7C9E6679-7425-40DE-944B-E07FC1F90AE7}";

// Node "A" and link "L" have every property set to something other than its default; around
// them hidden marker nodes, texts with CR LF and non-ASCII letters, and a drawing order that
// differs from the order of creation.
inline void BuildEveryProperty(CanvasModel& c)
{
    // A hidden, unselectable node with the TEMPLATE NODE text, as the timeline makes, but with a
    // shape set.
    CanvasNode* marker = c.Nodes().Add(0, 0, 0, 0);
    marker->setDescription("TEMPLATE NODE");
    marker->setHidden(true);
    marker->setSelectable(false);
    marker->setShape(3);

    CanvasNode* timeline = c.Nodes().Add(0, 0, 1500, 400);
    timeline->setDescription("TIMELINE TEMPLATE NODE");
    // A tag list in the |KEY=value form, using the timeline's DATE_FORMAT, TM_ALIGN and MISSING
    // keys.
    timeline->setTag("|DATE_FORMAT=MMMM YYYY|TM_ALIGN=4|MISSING=False");
    timeline->setHidden(true);
    timeline->setSelectable(false);

    CanvasNode* a = c.Nodes().Add(1234.5, 567.25, 2000, 900);
    a->setKey(EveryKeyA);
    a->setShape(56);
    a->setShapeOrientation(2);
    a->setDrawStyle(3);
    a->setDrawWidth(2.5);
    a->setxTextMargin(4);
    a->setyTextMargin(6);
    a->setShadow(1);
    a->setPicturePos(9);
    // The text mixes CR LF, letters outside ASCII, a code point above U+FFFF (two UTF-16 units), a
    // quote, a backslash and a tab. The quote, backslash, tab and line breaks must all be escaped
    // in JSON text.
    a->setDescription(QStringLiteral("Line one\r\nZweite Zeile \u00FC\u00DF \u2014 \u65E5\u672C \U0001F600 \"quoted\" \\ tab\t"));
    ::Font font;
    font.Name = "Times New Roman";
    font.Size = 8.25;
    font.Bold = font.Italic = font.Underline = font.Strikethrough = true;
    a->setFont(font);
    a->setBorderColor(RGB(10, 20, 30));
    a->setFillColor(0x80000005u);
    a->setForeColor(RGB(200, 0, 0));
    a->setPicture(TinyPicture());
    a->setTag("|GROUP={11111111-2222-3333-4444-555555555555},{66666666-7777-8888-9999-AAAAAAAAAAAA}|LEVEL="
              "{BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF}|HYPER=Yes");
    a->setMarked(true);
    a->setAutoSize(3);
    a->setEvent("Second\r\ntext \u00E9");
    a->setTransparent(true);
    a->setAlignment(2);
    // Selectable and Hidden are set last. fixtureSetsEveryPropertyAwayFromItsDefault checks that
    // each property of A differs from a new node's.
    a->setSelectable(false);
    a->setHidden(true);

    CanvasNode* b = c.Nodes().Add(-300, 4000.125, 1300, 1300);
    b->setKey("{5D8B2A4E-0000-4000-8000-000000000001}");
    b->setDescription("B");
    CanvasNode* d = c.Nodes().Add(6000, 4000, 1000, 800);
    d->setDescription("C");

    CanvasLink* l = b->OutLinks().Add(d);
    l->setKey(EveryKeyL);
    l->setStyle(14);
    l->setArrowSource(7);
    l->setArrowDest(0);
    l->setArrowMiddle(13);
    l->setArrowSizeSource(0);
    l->setArrowSizeDest(2);
    l->setArrowSizeMiddle(2);
    l->setDrawStyle(2);
    l->setDrawWidth(3.75);
    l->setJumpStyle(1);
    l->setText("Link\r\nt\u00EBxt");
    ::Font linkFont;
    linkFont.Name = "Courier New";
    linkFont.Size = 10.5;
    linkFont.Italic = true;
    l->setFont(linkFont);
    l->setForeColor(RGB(1, 2, 3));
    l->setLineColor(RGB(0, 128, 0));
    l->setRigid(true);
    l->setOriented(true);
    l->setMarked(true);
    l->setPointLockA(true);
    l->setPointLockB(true);
    l->setDestEndFixed(true);
    // Four points; the file test expects exactly four here.
    l->setPoints({QPointF(1000, 4650), QPointF(3000.5, 2000), QPointF(4500, 6000.25), QPointF(6000, 4400)});
    l->setSelectable(false);
    l->setHidden(true);

    d->OutLinks().Add(a); // a plain link, for contrast
    b->setzOrder(0);      // the drawing order differs from the order of creation
    l->setZOrderPos(1);
    a->setZOrderPos(0);
}

} // namespace kit
