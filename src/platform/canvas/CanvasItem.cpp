/*
 * Implements the behaviour nodes and links share by passing each change on: keys, selection and
 * drawing order go to the owning CanvasModel through liveModel(), which raises once the item has
 * left its canvas, while the three flags go through the node's or link's own setValue. asNode and
 * asLink cast on the kind fixed at construction.
 */
#include "CanvasItem.h"

#include "CanvasErrors.h"
#include "CanvasLink.h"
#include "CanvasModel.h"
#include "CanvasNode.h"

CanvasItem::CanvasItem(bool isNode) : m_isNode(isNode) {}

CanvasNode* CanvasItem::asNode()
{
    return m_isNode ? static_cast<CanvasNode*>(this) : nullptr;
}

CanvasLink* CanvasItem::asLink()
{
    return m_isNode ? nullptr : static_cast<CanvasLink*>(this);
}

CanvasModel& CanvasItem::liveModel() const
{
    // NotOnCanvas raises, so the dereference below is reached only with a model.
    if (!m_model)
        CanvasErrors::NotOnCanvas();
    return *m_model;
}

void CanvasItem::setKey(const QString& key)
{
    liveModel().changeKey(this, key);
}

void CanvasItem::setFlag(NodeProp nodeProp, LinkProp linkProp, bool value)
{
    // The kind chooses which of the two property enums applies; the other one is ignored.
    if (m_isNode)
        static_cast<CanvasNode*>(this)->setValue(nodeProp, value);
    else
        static_cast<CanvasLink*>(this)->setValue(linkProp, value);
}

void CanvasItem::setHidden(bool hidden)
{
    setFlag(NodeProp::Hidden, LinkProp::Hidden, hidden);
}

void CanvasItem::setSelectable(bool selectable)
{
    setFlag(NodeProp::Selectable, LinkProp::Selectable, selectable);
}

void CanvasItem::setMarked(bool marked)
{
    setFlag(NodeProp::Marked, LinkProp::Marked, marked);
}

void CanvasItem::setIsSelected(bool selected)
{
    liveModel().changeSelection(this, selected);
}

int CanvasItem::zOrder() const
{
    // A removed item reports -1 instead of raising, unlike the setters.
    return m_model ? m_model->orderOf(this) : -1;
}

void CanvasItem::setzOrder(int position)
{
    liveModel().moveInOrder(this, position);
}

void CanvasItem::setZOrderPos(int where)
{
    CanvasModel& model = liveModel();
    // The front is the last position: with five items in the drawing order the item moves to 4.
    // Any value other than 0 or 1 raises.
    if (where == 0)
        model.moveInOrder(this, int(model.drawingOrder().size()) - 1);
    else if (where == 1)
        model.moveInOrder(this, 0);
    else
        CanvasErrors::InvalidValue();
}

void CanvasItem::Redraw()
{
    // On a removed item this does nothing.
    if (m_model)
        m_model->notifyRedraw(this);
}
