/*
 * Holds one node's state: position, size, texts, tag and flags in its own fields, and its look
 * (shape, colours, font, picture, margins, AutoSize and so on) in a NodeLook it can share with
 * other nodes. Every public setter hands the new value to the model that owns the node, which
 * records the change and sizes nodes to their text. The model writes the value back through
 * setValueRaw, the raw write its changes and their undo share. value reads the same properties,
 * and ShownText, grownForSecondText and ownSize work out what the node shows while second texts
 * are shown.
 */
#include "CanvasNode.h"

#include "CanvasModel.h"

// The node starts out sharing the look it is given; setValueRaw copies it only when one of its
// look properties is first written.
CanvasNode::CanvasNode(const QExplicitlySharedDataPointer<NodeLook>& look) : CanvasItem(true), m_look(look) {}

CanvasNode::~CanvasNode() = default;

void CanvasNode::setValue(NodeProp p, const CanvasValue& v)
{
    // The value is coerced to the property's type first, so the std::get calls in setValueRaw find
    // the type they expect.
    liveModel().change(this, p, CoerceValue(PropertyInfo(p).type, v));
}

void CanvasNode::setLeft(double v) { setValue(NodeProp::Left, v); }
void CanvasNode::setTop(double v) { setValue(NodeProp::Top, v); }
void CanvasNode::setWidth(double v) { setValue(NodeProp::Width, v); }
void CanvasNode::setHeight(double v) { setValue(NodeProp::Height, v); }
// All four edges go to the model in one changeBounds call, not as four separate property changes.
void CanvasNode::setBounds(const QRectF& r) { liveModel().changeBounds(this, r); }
void CanvasNode::setDescription(const QString& v) { setValue(NodeProp::Description, v); }
void CanvasNode::setEvent(const QString& v) { setValue(NodeProp::Event, v); }
void CanvasNode::setTag(const QString& v) { setValue(NodeProp::Tag, v); }
void CanvasNode::setShape(int v) { setValue(NodeProp::Shape, v); }
void CanvasNode::setShapeOrientation(int v) { setValue(NodeProp::ShapeOrientation, v); }
void CanvasNode::setDrawStyle(int v) { setValue(NodeProp::DrawStyle, v); }
void CanvasNode::setDrawWidth(double v) { setValue(NodeProp::DrawWidth, v); }
void CanvasNode::setxTextMargin(int v) { setValue(NodeProp::xTextMargin, v); }
void CanvasNode::setyTextMargin(int v) { setValue(NodeProp::yTextMargin, v); }
void CanvasNode::setShadow(int v) { setValue(NodeProp::Shadow, v); }
void CanvasNode::setPicturePos(int v) { setValue(NodeProp::PicturePos, v); }
void CanvasNode::setAutoSize(int v) { setValue(NodeProp::AutoSize, v); }
void CanvasNode::setAlignment(int v) { setValue(NodeProp::Alignment, v); }
void CanvasNode::setBorderColor(OleColor v) { setValue(NodeProp::BorderColor, v); }
void CanvasNode::setFillColor(OleColor v) { setValue(NodeProp::FillColor, v); }
void CanvasNode::setForeColor(OleColor v) { setValue(NodeProp::ForeColor, v); }
void CanvasNode::setTransparent(bool v) { setValue(NodeProp::Transparent, v); }
void CanvasNode::setFont(const ::Font& v) { setValue(NodeProp::Font, v); }
void CanvasNode::setPicture(const CanvasPicture& v) { setValue(NodeProp::Picture, v); }

QString CanvasNode::ShownText() const
{
    // For description "A" and event "B" with second texts shown, this gives "A\r\nB". With no
    // model, second texts off or an empty event, it gives the description alone.
    if (m_model && m_model->SecondTextsShown() && !m_event.isEmpty())
        return m_description + QStringLiteral("\r\n") + m_event;
    return m_description;
}

bool CanvasNode::grownForSecondText() const
{
    // The grown size counts only while the node still has it. For own size 80x30 grown to 80x50,
    // ownSize is 80x30 at 80x50, but if the node is then resized to 100x50, ownSize gives 100x50.
    return m_grownSize.isValid() && QSizeF(m_width, m_height) == m_grownSize;
}

QSizeF CanvasNode::ownSize() const { return grownForSecondText() ? m_ownSize : QSizeF(m_width, m_height); }

int CanvasNode::ItemIndex() const
{
    // -1 when the node is not on a canvas.
    return m_model ? m_model->indexOf(this) : -1;
}

CanvasValue CanvasNode::value(NodeProp p) const
{
    // Look properties are read from the look, which may be shared with other nodes; the others
    // come from the node's own fields.
    const NodeLook& k = *m_look;
    switch (p) {
    case NodeProp::Left: return m_left;
    case NodeProp::Top: return m_top;
    case NodeProp::Width: return m_width;
    case NodeProp::Height: return m_height;
    case NodeProp::Shape: return k.Shape;
    case NodeProp::ShapeOrientation: return k.ShapeOrientation;
    case NodeProp::DrawStyle: return k.DrawStyle;
    case NodeProp::DrawWidth: return k.DrawWidth;
    case NodeProp::xTextMargin: return k.xTextMargin;
    case NodeProp::yTextMargin: return k.yTextMargin;
    case NodeProp::Shadow: return k.Shadow;
    case NodeProp::PicturePos: return k.PicturePos;
    case NodeProp::Description: return m_description;
    case NodeProp::Font: return k.Font;
    case NodeProp::BorderColor: return k.BorderColor;
    case NodeProp::FillColor: return k.FillColor;
    case NodeProp::ForeColor: return k.ForeColor;
    case NodeProp::Hidden: return bool(m_hidden);
    case NodeProp::Selectable: return bool(m_selectable);
    case NodeProp::Picture: return k.Picture;
    case NodeProp::Tag: return m_tag;
    case NodeProp::Marked: return bool(m_marked);
    case NodeProp::AutoSize: return k.AutoSize;
    case NodeProp::Event: return m_event;
    case NodeProp::Transparent: return k.Transparent;
    case NodeProp::Alignment: return k.Alignment;
    case NodeProp::Count_: break;
    }
    // Count_ is not a property, so it yields an empty value.
    return {};
}

void CanvasNode::setValueRaw(NodeProp p, const CanvasValue& v)
{
    // Properties held in the node's own fields are written here and return, so they never detach
    // the look.
    switch (p) {
    case NodeProp::Left: m_left = std::get<double>(v); return;
    case NodeProp::Top: m_top = std::get<double>(v); return;
    case NodeProp::Width: m_width = std::get<double>(v); return;
    case NodeProp::Height: m_height = std::get<double>(v); return;
    case NodeProp::Description: m_description = std::get<QString>(v); return;
    case NodeProp::Event: m_event = std::get<QString>(v); return;
    case NodeProp::Tag: m_tag = std::get<QString>(v); return;
    case NodeProp::Hidden: m_hidden = std::get<bool>(v); return;
    case NodeProp::Selectable: m_selectable = std::get<bool>(v); return;
    case NodeProp::Marked: m_marked = std::get<bool>(v); return;
    default: break;
    }
    // Writing into a shared look would change every node sharing it. detach copies it first when
    // it is shared, so only this node changes.
    m_look.detach();
    NodeLook& k = *m_look;
    switch (p) {
    case NodeProp::Shape: k.Shape = std::get<int>(v); break;
    case NodeProp::ShapeOrientation: k.ShapeOrientation = std::get<int>(v); break;
    case NodeProp::DrawStyle: k.DrawStyle = std::get<int>(v); break;
    case NodeProp::DrawWidth: k.DrawWidth = std::get<double>(v); break;
    case NodeProp::xTextMargin: k.xTextMargin = std::get<int>(v); break;
    case NodeProp::yTextMargin: k.yTextMargin = std::get<int>(v); break;
    case NodeProp::Shadow: k.Shadow = std::get<int>(v); break;
    case NodeProp::PicturePos: k.PicturePos = std::get<int>(v); break;
    case NodeProp::Font: k.Font = std::get<::Font>(v); break;
    case NodeProp::BorderColor: k.BorderColor = std::get<OleColor>(v); break;
    case NodeProp::FillColor: k.FillColor = std::get<OleColor>(v); break;
    case NodeProp::ForeColor: k.ForeColor = std::get<OleColor>(v); break;
    case NodeProp::Picture: k.Picture = std::get<CanvasPicture>(v); break;
    case NodeProp::AutoSize: k.AutoSize = std::get<int>(v); break;
    case NodeProp::Transparent: k.Transparent = std::get<bool>(v); break;
    case NodeProp::Alignment: k.Alignment = std::get<int>(v); break;
    default: break;
    }
}
