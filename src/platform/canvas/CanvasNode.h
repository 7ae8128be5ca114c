#pragma once
// A node: a box with a text, a second text, a look and a tag list. Lengths are twips, colours
// Windows colour values. The numbers of shapes, styles, alignments and picture positions are
// carried as given; the renderer gives them their meaning.
#include "CanvasItem.h"
#include "CanvasProperty.h"
#include "LinkCollection.h"
#include "NodeLook.h"

#include <QList>
#include <QRectF>

class CanvasNode : public CanvasItem {
public:
    double Left() const { return m_left; }
    void setLeft(double v);
    double Top() const { return m_top; }
    void setTop(double v);
    double Width() const { return m_width; }
    void setWidth(double v);
    double Height() const { return m_height; }
    void setHeight(double v);
    // Left, top, width and height as one change (the attached links follow once).
    QRectF bounds() const { return QRectF(m_left, m_top, m_width, m_height); }
    void setBounds(const QRectF& r);
    QPointF centre() const { return bounds().normalized().center(); }

    QString Description() const { return m_description; } // the node's text
    void setDescription(const QString& v);
    QString Event() const { return m_event; } // the second text
    void setEvent(const QString& v);
    // The text as the canvas shows it: while it shows the second texts, the second text on a line
    // below the node's own. A way of looking only: nothing stores it.
    QString ShownText() const;
    // The size the node has without the second texts shown, which is what files hold: a node
    // that grew to show its second text and still has the size it grew to has its own size back
    // here; any other node has its size.
    QSizeF ownSize() const;
    QRectF ownBounds() const { return QRectF(QPointF(m_left, m_top), ownSize()); }
    // Whether the node has the size it grew to for its second text.
    bool grownForSecondText() const;
    QString Tag() const { return m_tag; } // the tag list, kept as text
    void setTag(const QString& v);

    int Shape() const { return m_look->Shape; }
    void setShape(int v);
    int ShapeOrientation() const { return m_look->ShapeOrientation; }
    void setShapeOrientation(int v);
    int DrawStyle() const { return m_look->DrawStyle; }
    void setDrawStyle(int v);
    double DrawWidth() const { return m_look->DrawWidth; }
    void setDrawWidth(double v);
    int xTextMargin() const { return m_look->xTextMargin; }
    void setxTextMargin(int v);
    int yTextMargin() const { return m_look->yTextMargin; }
    void setyTextMargin(int v);
    int Shadow() const { return m_look->Shadow; }
    void setShadow(int v);
    int PicturePos() const { return m_look->PicturePos; }
    void setPicturePos(int v);
    int AutoSize() const { return m_look->AutoSize; }
    void setAutoSize(int v);
    int Alignment() const { return m_look->Alignment; }
    void setAlignment(int v);
    OleColor BorderColor() const { return m_look->BorderColor; }
    void setBorderColor(OleColor v);
    OleColor FillColor() const { return m_look->FillColor; }
    void setFillColor(OleColor v);
    OleColor ForeColor() const { return m_look->ForeColor; }
    void setForeColor(OleColor v);
    bool Transparent() const { return m_look->Transparent; }
    void setTransparent(bool v);
    ::Font Font() const { return m_look->Font; }
    void setFont(const ::Font& v);
    CanvasPicture Picture() const { return m_look->Picture; }
    void setPicture(const CanvasPicture& v);

    // Links that start at the node, that end at it, and at either end (a link from the node to
    // itself is listed once). NodeLinks is the outgoing list. Each list is taken when asked.
    LinkCollection OutLinks() { return LinkCollection(this, LinkCollection::Out); }
    LinkCollection InLinks() { return LinkCollection(this, LinkCollection::In); }
    LinkCollection AllLinks() { return LinkCollection(this, LinkCollection::All); }
    LinkCollection NodeLinks() { return OutLinks(); }
    // Every link attached to the node, in the order they were made; for fast walks.
    const QList<CanvasLink*>& attachedLinks() const { return m_links; }

    // Position in the canvas's node collection, from 0; -1 once removed.
    int ItemIndex() const;

    // Any property by its table entry (see CanvasProperty.h); setValue behaves as the typed setter.
    CanvasValue value(NodeProp p) const;
    void setValue(NodeProp p, const CanvasValue& v);
    const NodeLook& look() const { return *m_look; }

    // A node on no canvas yet, in the given look; CanvasModel adds it.
    explicit CanvasNode(const QExplicitlySharedDataPointer<NodeLook>& look);
    ~CanvasNode();

private:
    void setValueRaw(NodeProp p, const CanvasValue& v);
    void setLook(const QExplicitlySharedDataPointer<NodeLook>& look) { m_look = look; }

    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
    QString m_description;
    QString m_event;
    QString m_tag;
    // While the second texts show, a node that grew for its second text: its own size and the
    // size it grew to (both empty when it did not grow). Only recorded changes set them.
    QSizeF m_ownSize;
    QSizeF m_grownSize;
    QExplicitlySharedDataPointer<NodeLook> m_look;
    QList<CanvasLink*> m_links;

    friend class CanvasModel;
    friend class CanvasFileReader;
    friend class GrownBoxChange;
};
