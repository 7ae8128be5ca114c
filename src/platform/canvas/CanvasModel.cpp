/*
 * Keeps a canvas's nodes and links as shared pointers in insertion order, with a separate
 * drawing-order list, a key map and two selection lists. Each item caches its positions in m_index
 * and m_order, and these are renumbered lazily once a flag marks them stale. Edits go through
 * change, changeBounds, appendItems and takeItems. When recording() allows, these record
 * CanvasChange objects, either into the open group step or into a one-change step pushed onto
 * m_undo. CanvasStep replays those changes with m_replaying set. Moving or resizing a node drags
 * its links' ends along. With a text-fit callback, text edits made inside a group are queued and
 * the nodes are resized when the outermost group ends, inside that same step.
 */
#include "CanvasModel.h"

#include "CanvasErrors.h"
#include "CanvasChange.h"
#include "CanvasFile.h"
#include "UndoGroup.h"
#include "RegularFile.h"
#include "ReplaceFile.h"

#include <QScopedValueRollback>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <cmath>

const char* const CanvasModel::MimeType = "application/x-quillmere-canvas";

namespace {
using CanvasErrors::Source;

// Inserts items at the positions they are to have afterwards, in ascending order of position.
template <class T>
void MergeAt(std::vector<T>& v, std::vector<std::pair<int, T>> add)
{
    // The sort is stable, so items given the same target position keep the order they were passed
    // in. Each position must be the item's index in the finished vector. Example: v = [A,B,C] with
    // (1,X) and (3,Y) gives [A,X,B,Y,C].
    std::stable_sort(add.begin(), add.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> out;
    out.reserve(v.size() + add.size());
    size_t i = 0;
    for (auto& [pos, item] : add) {
        // Old items are copied until the output reaches the target position. If the old items run
        // out first, the new item simply goes at the end.
        while (int(out.size()) < pos && i < v.size())
            out.push_back(std::move(v[i++]));
        out.push_back(std::move(item));
    }
    while (i < v.size())
        out.push_back(std::move(v[i++]));
    v.swap(out);
}

// What a node sized to its text is measured by: the text, the room its shape (as turned) and border
// leave, and its picture where it takes room beside the text.
bool SizesText(NodeProp p)
{
    // These are the node properties whose change can alter the size a text-fitted node needs;
    // change() uses them to decide whether a fit is queued.
    switch (p) {
    case NodeProp::Description:
    case NodeProp::Font:
    case NodeProp::xTextMargin:
    case NodeProp::yTextMargin:
    case NodeProp::AutoSize:
    case NodeProp::Shape:
    case NodeProp::ShapeOrientation:
    case NodeProp::DrawWidth:
    case NodeProp::Picture:
    case NodeProp::PicturePos: return true;
    default: return false;
    }
}

// Whether the node follows its text: the hidden, unselectable nodes of the timeline never do.
bool FollowsText(const CanvasNode& node, int autoSize) { return node.Selectable() && autoSize == 3; }
// Only an AutoSize value of 3 counts, and only on a selectable node.
bool FollowsText(const CanvasNode& node) { return FollowsText(node, node.AutoSize()); }
// The same once p takes the value v.
bool FollowsText(const CanvasNode& node, NodeProp p, const CanvasValue& v)
{
    // When AutoSize itself is being set, the incoming value decides, so switching it on queues a
    // fit in the same edit.
    return FollowsText(node, p == NodeProp::AutoSize ? std::get<int>(v) : node.AutoSize());
}

}

// --- CanvasStep ---

QString StepLabel(StepKind kind)
{
    // An enum value outside the listed cases gives an empty label.
    switch (kind) {
    case StepKind::Properties: return QStringLiteral("Properties");
    case StepKind::Order: return QStringLiteral("Drawing Order");
    case StepKind::Reshape: return QStringLiteral("Reshape");
    case StepKind::Move: return QStringLiteral("Move");
    case StepKind::Resize: return QStringLiteral("Resize");
    case StepKind::AddLink: return QStringLiteral("Add Link");
    case StepKind::AddNode: return QStringLiteral("Add Node");
    case StepKind::Paste: return QStringLiteral("Paste");
    case StepKind::Delete: return QStringLiteral("Delete");
    }
    return {};
}

// Left and Top count as a move and Width and Height as a resize; every other node property is a
// plain property change.
StepKind KindOf(NodeProp p)
{
    switch (p) {
    case NodeProp::Left:
    case NodeProp::Top: return StepKind::Move;
    case NodeProp::Width:
    case NodeProp::Height: return StepKind::Resize;
    default: return StepKind::Properties;
    }
}

StepKind KindOf(LinkProp p)
{
    return p == LinkProp::Points ? StepKind::Reshape : StepKind::Properties;
}

void CanvasStep::name()
{
    // The kind that compares highest in StepKind's declared order names the step, so a step mixing
    // several kinds takes the label of the highest one. A label set on the step overrides this.
    StepKind weightiest = StepKind::Properties;
    for (const auto& change : m_changes)
        weightiest = std::max(weightiest, change->kind());
    setText(m_label.isEmpty() ? StepLabel(weightiest) : m_label);
}

void CanvasStep::redo()
{
    // Clearing the flag makes every later redo replay the changes.
    if (m_done) { // pushed after its changes were made
        m_done = false;
        return;
    }
    // The flag stays set for the whole replay. The rollback restores its old value even if a
    // change throws.
    QScopedValueRollback<bool> replaying(m_model->m_replaying, true);
    for (auto& change : m_changes)
        change->redo(*m_model);
}

// An undo plays back every change, down to index 0.
void CanvasStep::undo() { playBack(0); }

void CanvasStep::rollBack(size_t mark)
{
    // A mark at or beyond the change count means nothing was added since it was taken.
    if (mark >= m_changes.size())
        return;
    // The later changes are undone and then erased, so a later redo of this step never reapplies
    // them.
    playBack(mark);
    m_changes.erase(m_changes.begin() + std::ptrdiff_t(mark), m_changes.end());
}

void CanvasStep::playBack(size_t first)
{
    QScopedValueRollback<bool> replaying(m_model->m_replaying, true);
    // Changes are undone newest first, because each one was recorded against the state its
    // predecessors left behind.
    for (size_t i = m_changes.size(); i > first; --i)
        m_changes[i - 1]->undo(*m_model);
}

// The removal records are thrown away, because this change already holds its own shared pointers
// to the items for a redo.
void ItemsAdded::undo(CanvasModel& m)
{
    QList<CanvasNode*> nodes;
    QList<CanvasLink*> links;
    for (const auto& n : m_nodes)
        nodes.append(n.get());
    for (const auto& l : m_links)
        links.append(l.get());
    std::vector<CanvasModel::RemovedNode> rn;
    std::vector<CanvasModel::RemovedLink> rl;
    m.takeItems(nodes, links, rn, rl);
}

// The stored records are replaced with the positions the items hold at this moment, so the
// matching undo puts them back in those places.
void ItemsRemoved::redo(CanvasModel& m)
{
    QList<CanvasNode*> nodes;
    QList<CanvasLink*> links;
    for (const auto& n : m_nodes)
        nodes.append(n.node.get());
    for (const auto& l : m_links)
        links.append(l.link.get());
    std::vector<CanvasModel::RemovedNode> rn;
    std::vector<CanvasModel::RemovedLink> rl;
    m.takeItems(nodes, links, rn, rl);
    m_nodes = std::move(rn);
    m_links = std::move(rl);
}

// --- The model ---

CanvasModel::CanvasModel(QObject* parent)
    : QObject(parent), m_defaultNodeLook(new NodeLook), m_defaultLinkLook(new LinkLook)
{
}

// The open group and the undo history are destroyed here explicitly, while every other member of
// the model still exists.
CanvasModel::~CanvasModel()
{
    m_group.reset();
    m_undo.clear();
}

CanvasNode* CanvasModel::nodeAt(int i) const
{
    // An index out of range gives null rather than failing.
    return i >= 0 && i < nodeCount() ? m_nodes[size_t(i)].get() : nullptr;
}

CanvasLink* CanvasModel::linkAt(int i) const
{
    return i >= 0 && i < linkCount() ? m_links[size_t(i)].get() : nullptr;
}

ItemList<CanvasLink> CanvasModel::links() const
{
    return ItemList<CanvasLink>(m_links);
}

// An empty key is never looked up, so keyless items can never be found by key.
CanvasItem* CanvasModel::itemByKey(const QString& key) const
{
    return key.isEmpty() ? nullptr : m_keys.value(key, nullptr);
}

// The item's position, after numbering the whole list again when it has changed.
template <class List, class T>
int CanvasModel::positionIn(const List& list, bool& valid, const T* item)
{
    // After a removal or a restore, the first lookup renumbers the whole list once, and later
    // lookups read the cached index directly. An item not in the list returns whatever m_index it
    // holds, which is -1 after forgetItem.
    if (!valid) {
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->m_index = int(i);
        valid = true;
    }
    return item->m_index;
}

int CanvasModel::indexOf(const CanvasNode* node) const
{
    return positionIn(m_nodes, m_nodeIndexValid, node);
}

int CanvasModel::indexOf(const CanvasLink* link) const
{
    return positionIn(m_links, m_linkIndexValid, link);
}

// The drawing order is cached the same way as the list positions in positionIn.
int CanvasModel::orderOf(const CanvasItem* item) const
{
    if (!m_orderIndexValid) {
        for (size_t i = 0; i < m_order.size(); ++i)
            m_order[i]->m_order = int(i);
        m_orderIndexValid = true;
    }
    return item->m_order;
}

std::shared_ptr<CanvasNode> CanvasModel::sharedNode(const CanvasNode* node) const
{
    // A null item or one from another canvas gives null. Otherwise the owning pointer is found
    // through the item's cached index.
    if (!node || node->m_model != this)
        return nullptr;
    return m_nodes[size_t(indexOf(node))];
}

std::shared_ptr<CanvasLink> CanvasModel::sharedLink(const CanvasLink* link) const
{
    if (!link || link->m_model != this)
        return nullptr;
    return m_links[size_t(indexOf(link))];
}

// --- Adding and removing ---

CanvasNode* CanvasModel::addNode(double left, double top, double width, double height)
{
    // The node starts out sharing the canvas's default look, and each coordinate passes through
    // CoerceValue before it is stored.
    auto node = std::make_shared<CanvasNode>(m_defaultNodeLook);
    node->m_left = std::get<double>(CoerceValue(PropType::Double, left));
    node->m_top = std::get<double>(CoerceValue(PropType::Double, top));
    node->m_width = std::get<double>(CoerceValue(PropType::Double, width));
    node->m_height = std::get<double>(CoerceValue(PropType::Double, height));
    std::vector<std::shared_ptr<CanvasNode>> nodes{node};
    std::vector<CanvasItem*> order{node.get()};
    // appendItems uses the vectors first; only afterwards is the node vector moved into the
    // recorded change.
    appendItems(nodes, {}, order, Keys::Incoming);
    if (recording()) {
        record(std::make_unique<ItemsAdded>(std::move(nodes), std::vector<std::shared_ptr<CanvasLink>>{}, order));
        // Nodes created inside a group are noted in m_made so that fitChangedTexts leaves their
        // size as given.
        if (m_textFit && m_groupDepth > 0)
            m_made.insert(node.get());
    }
    return node.get();
}

CanvasLink* CanvasModel::AddLink(CanvasNode* origin, CanvasNode* destination)
{
    // Both ends must be set and must belong to this canvas before the link is built.
    if (!origin || !destination)
        Raise(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"), Source);
    if (origin->m_model != this || destination->m_model != this)
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("The node is not on this canvas"), Source);
    auto link = std::make_shared<CanvasLink>(origin, destination, m_defaultLinkLook);
    // The link starts as a straight line from centre to centre, and AdjustedEnds then reworks its
    // ends.
    link->m_points = AdjustedEnds(*link, {origin->centre(), destination->centre()});
    std::vector<std::shared_ptr<CanvasLink>> links{link};
    std::vector<CanvasItem*> order{link.get()};
    appendItems({}, links, order, Keys::Incoming);
    if (recording())
        record(std::make_unique<ItemsAdded>(std::vector<std::shared_ptr<CanvasNode>>{}, std::move(links), order));
    return link.get();
}

// Every argument is checked before anything is taken, so one bad item in the lists stops the call
// before the canvas changes.
void CanvasModel::removeItems(const QList<CanvasNode*>& nodes, const QList<CanvasLink*>& links)
{
    for (CanvasNode* n : nodes)
        if (!n || n->m_model != this)
            Raise(ErrNo::InvalidProcedureCall, QStringLiteral("The node is not on this canvas"), Source);
    for (CanvasLink* l : links)
        if (!l || l->m_model != this)
            Raise(ErrNo::InvalidProcedureCall, QStringLiteral("The link is not on this canvas"), Source);
    std::vector<RemovedNode> rn;
    std::vector<RemovedLink> rl;
    takeItems(nodes, links, rn, rl);
    // If nothing was taken, no step is recorded.
    if (rn.empty() && rl.empty())
        return;
    // When recording, the ItemsRemoved change owns the removed items. Otherwise keepRemoved
    // decides whether the canvas must hold on to them.
    if (recording())
        record(std::make_unique<ItemsRemoved>(std::move(rn), std::move(rl)));
    else
        keepRemoved(rn, rl);
}

// Every item is removed through removeItems, so when recording, the whole clear becomes a single
// ItemsRemoved change.
void CanvasModel::clear()
{
    QList<CanvasNode*> nodes;
    nodes.reserve(qsizetype(m_nodes.size()));
    for (const auto& n : m_nodes)
        nodes.append(n.get());
    QList<CanvasLink*> links;
    for (const auto& l : m_links)
        links.append(l.get());
    removeItems(nodes, links);
}

void CanvasModel::keepRemoved(std::vector<RemovedNode>& nodes, std::vector<RemovedLink>& links)
{
    // Older records may still name these items; they stay until the history is cleared.
    if (m_undo.count() == 0 && !(m_group && !m_group->isEmpty()))
        return;
    for (auto& n : nodes)
        m_kept.push_back(std::move(n.node));
    for (auto& l : links)
        m_kept.push_back(std::move(l.link));
}

// An item with an empty key needs no entry in the map.
void CanvasModel::adoptKey(CanvasItem* item, Keys keys, QList<CanvasItem*>& rekeyed)
{
    if (item->m_key.isEmpty())
        return;
    CanvasItem* holder = m_keys.value(item->m_key, nullptr);
    // If the key's holder is the item itself, the entry is just written again.
    if (holder && holder != item) {
        // An incoming item, such as a new, pasted or loaded one, gives up a key that is already
        // taken.
        if (keys == Keys::Incoming) {
            item->m_key.clear();
            return;
        }
        // Hyperlinks and tags name the returning item by its key: it keeps it.
        QString key;
        // The replacement key is a braced, upper-case UUID, drawn again until it is unused.
        do
            key = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        while (m_keys.contains(key));
        holder->m_key = key;
        m_keys.insert(key, holder);
        // The holder's key change is announced only after all insertions, through announceKeys.
        rekeyed.append(holder);
    }
    m_keys.insert(item->m_key, item);
}

void CanvasModel::announceKeys(const QList<CanvasItem*>& rekeyed)
{
    // Items that have since left this canvas get no notification.
    for (CanvasItem* item : rekeyed)
        if (item->m_model == this)
            changed(item, CanvasAspect::Data);
}

void CanvasModel::forgetItem(CanvasItem* item)
{
    // The map entry is removed only when it points at this item, so another holder of the same key
    // keeps its entry.
    if (!item->m_key.isEmpty() && m_keys.value(item->m_key) == item)
        m_keys.remove(item->m_key);
    item->m_selected = false;
    // A null m_model marks the item as gone; takeItems relies on this to filter its lists in one
    // pass.
    item->m_model = nullptr;
    item->m_index = -1;
    item->m_order = -1;
}

void CanvasModel::appendItems(const std::vector<std::shared_ptr<CanvasNode>>& nodes,
                              const std::vector<std::shared_ptr<CanvasLink>>& links,
                              const std::vector<CanvasItem*>& order, Keys keys)
{
    QList<CanvasItem*> rekeyed;
    // Appended items get their final index straight away, so the cached index flags stay valid.
    if (nodes.size() > 1) // a single item grows the list the usual way
        m_nodes.reserve(m_nodes.size() + nodes.size());
    for (const auto& n : nodes) {
        n->m_model = this;
        n->m_index = int(m_nodes.size());
        m_nodes.push_back(n);
        adoptKey(n.get(), keys, rekeyed);
    }
    if (links.size() > 1)
        m_links.reserve(m_links.size() + links.size());
    for (const auto& l : links) {
        l->m_model = this;
        l->m_index = int(m_links.size());
        m_links.push_back(l);
        l->m_origin->m_links.append(l.get());
        // A link whose ends are the same node is listed on that node only once.
        if (l->m_destination != l->m_origin)
            l->m_destination->m_links.append(l.get());
        adoptKey(l.get(), keys, rekeyed);
    }
    if (order.size() > 1)
        m_order.reserve(m_order.size() + order.size());
    for (CanvasItem* item : order) {
        item->m_order = int(m_order.size());
        m_order.push_back(item);
    }
    // The signals follow only after every list is updated, so a handler sees the canvas in its new
    // state.
    extentChanged();
    for (const auto& n : nodes)
        emit nodeAdded(n.get());
    for (const auto& l : links)
        emit linkAdded(l.get());
    announceKeys(rekeyed);
}

// Removes nodes and links together, with every link touching a removed node, and fills in the
// records that restoreItems needs to put them back.
void CanvasModel::takeItems(const QList<CanvasNode*>& nodes, const QList<CanvasLink*>& links,
                            std::vector<RemovedNode>& removedNodes, std::vector<RemovedLink>& removedLinks)
{
    QSet<const CanvasItem*> taken;
    QList<CanvasLink*> linkList;
    // Null, foreign and repeated links are skipped; the taken set keeps each link from being
    // listed twice when two removed nodes share it.
    auto addLink = [&](CanvasLink* l) {
        if (l && l->m_model == this && !taken.contains(l)) {
            taken.insert(l);
            linkList.append(l);
        }
    };
    // Links passed in explicitly come first, then each node's own links in their list order.
    for (CanvasLink* l : links)
        addLink(l);
    QList<CanvasNode*> nodeList;
    for (CanvasNode* n : nodes) {
        if (!n || n->m_model != this || taken.contains(n))
            continue;
        taken.insert(n);
        nodeList.append(n);
        for (CanvasLink* l : n->m_links)
            addLink(l);
    }
    // If nothing here belongs to this canvas, the call changes nothing and emits nothing.
    if (nodeList.isEmpty() && linkList.isEmpty())
        return;

    for (CanvasLink* l : linkList) {
        // Positions are read before anything is forgotten, while indexOf and orderOf can still
        // number the lists as they stand. For a link whose ends are the same node, destinationPos
        // stays -1.
        RemovedLink r{sharedLink(l), indexOf(l), orderOf(l), int(l->m_origin->m_links.indexOf(l)), -1};
        if (l->m_destination != l->m_origin)
            r.destinationPos = int(l->m_destination->m_links.indexOf(l));
        removedLinks.push_back(std::move(r));
    }
    for (CanvasNode* n : nodeList)
        removedNodes.push_back({sharedNode(n), indexOf(n), orderOf(n)});

    // Links are detached from their end nodes and forgotten before the nodes are forgotten.
    bool selection = false;
    for (CanvasLink* l : linkList) {
        l->m_origin->m_links.removeOne(l);
        if (l->m_destination != l->m_origin)
            l->m_destination->m_links.removeOne(l);
        selection = selection || l->m_selected;
        forgetItem(l);
    }
    for (CanvasNode* n : nodeList) {
        selection = selection || n->m_selected;
        forgetItem(n);
    }
    // Filtering on m_model == nullptr drops every taken item from each list in one pass, rather
    // than one search per item.
    auto gone = [](const auto& p) { return p->m_model == nullptr; };
    m_links.erase(std::remove_if(m_links.begin(), m_links.end(), gone), m_links.end());
    m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(), gone), m_nodes.end());
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(), gone), m_order.end());
    // The selection lists are filtered only when some taken item was selected.
    if (selection) {
        m_selNodes.removeIf(gone);
        m_selLinks.removeIf(gone);
    }
    // The positions of the items that remain have shifted, so all three caches are renumbered on
    // their next use.
    m_nodeIndexValid = m_linkIndexValid = m_orderIndexValid = false;
    extentChanged();

    // Link signals go out before node signals, after the canvas is fully consistent.
    for (CanvasLink* l : linkList)
        emit linkRemoved(l);
    for (CanvasNode* n : nodeList)
        emit nodeRemoved(n);
    if (selection)
        emit selectionChanged();
}

// Reverses takeItems. Each item goes back to the index and drawing position recorded when it was
// taken, which assumes the lists are as the take left them. Example: nodes [A,C] with B recorded
// at index 1 becomes [A,B,C].
void CanvasModel::restoreItems(const std::vector<RemovedNode>& nodes, const std::vector<RemovedLink>& links)
{
    std::vector<std::pair<int, std::shared_ptr<CanvasNode>>> nodeAt;
    std::vector<std::pair<int, std::shared_ptr<CanvasLink>>> linkAt;
    std::vector<std::pair<int, CanvasItem*>> orderAt;
    QList<CanvasItem*> rekeyed;
    for (const RemovedNode& r : nodes) {
        nodeAt.emplace_back(r.index, r.node);
        orderAt.emplace_back(r.order, r.node.get());
        // m_model is set here, but m_index stays stale until the caches are invalidated below.
        r.node->m_model = this;
        // A returning item reclaims its key, and the key's current holder is rekeyed.
        adoptKey(r.node.get(), Keys::Returning, rekeyed);
    }
    struct Attach {
        CanvasNode* node;
        int pos;
        CanvasLink* link;
    };
    std::vector<Attach> attach;
    for (const RemovedLink& r : links) {
        linkAt.emplace_back(r.index, r.link);
        orderAt.emplace_back(r.order, r.link.get());
        r.link->m_model = this;
        adoptKey(r.link.get(), Keys::Returning, rekeyed);
        attach.push_back({r.link->m_origin, r.originPos, r.link.get()});
        if (r.destinationPos >= 0)
            attach.push_back({r.link->m_destination, r.destinationPos, r.link.get()});
    }
    MergeAt(m_nodes, std::move(nodeAt));
    MergeAt(m_links, std::move(linkAt));
    MergeAt(m_order, std::move(orderAt));
    // Link slots are inserted in ascending order of recorded position, so lower slots exist before
    // higher ones are filled. The clamp keeps a position past a list's current end from being used
    // as an index.
    std::stable_sort(attach.begin(), attach.end(), [](const Attach& a, const Attach& b) { return a.pos < b.pos; });
    for (const Attach& a : attach)
        a.node->m_links.insert(std::clamp<qsizetype>(a.pos, 0, a.node->m_links.size()), a.link);
    m_nodeIndexValid = m_linkIndexValid = m_orderIndexValid = false;
    extentChanged();
    for (const RemovedNode& r : nodes)
        emit nodeAdded(r.node.get());
    for (const RemovedLink& r : links)
        emit linkAdded(r.link.get());
    announceKeys(rekeyed);
}

// Appended content gets incoming keys, so keys already in use are dropped from the newcomers.
void CanvasModel::adopt(CanvasContent& content, bool select)
{
    appendItems(content.nodes, content.links, content.order, Keys::Incoming);
    // When selecting, the previous selection is cleared first, so only the new items end up
    // selected.
    if (select) {
        clearSelection();
        for (const auto& n : content.nodes)
            changeSelection(n.get(), true);
        for (const auto& l : content.links)
            changeSelection(l.get(), true);
    }
}

// --- Changes ---

void CanvasModel::record(std::unique_ptr<CanvasChange> change)
{
    // While not recording, changes are dropped.
    if (!recording())
        return;
    // Inside a group, the change joins the open step.
    if (m_groupDepth > 0) {
        m_group->add(std::move(change));
        return;
    }
    // Outside a group, each change becomes its own step with id 0, named from its kind.
    auto* step = new CanvasStep(this, 0);
    step->add(std::move(change));
    step->name();
    m_undo.push(step);
}

void CanvasModel::changed(CanvasItem* item, CanvasAspect aspect)
{
    // A non-node item is treated as a link.
    if (CanvasNode* n = item->asNode())
        emit nodeChanged(n, aspect);
    else
        emit linkChanged(item->asLink(), aspect);
}

template <class Item, class Prop>
void CanvasModel::apply(Item* item, Prop p, const CanvasValue& v)
{
    // The value is written without being recorded. Items not on this canvas, such as removed items
    // held for undo, then get no signals.
    item->setValueRaw(p, v);
    if (item->m_model != this)
        return;
    const CanvasAspect aspect = PropertyInfo(p).aspect;
    // Geometry and visibility changes can alter the diagram's extent.
    if (aspect == CanvasAspect::Geometry || aspect == CanvasAspect::Visibility)
        extentChanged();
    changed(item, aspect);
}

template <class Item, class Prop>
void CanvasModel::change(Item* item, Prop p, const CanvasValue& v)
{
    CanvasValue before = item->value(p);
    // Setting the value an item already has records nothing and emits nothing.
    if (SameValue(before, v))
        return;
    if constexpr (std::is_same_v<Item, CanvasNode>) {
        if (PropertyInfo(p).aspect == CanvasAspect::Geometry) {
            UndoGroup step(*this, 0); // the node and the ends of its links, one step
            // The box from before the change is what followNode maps locked link ends from.
            const QRectF box = item->bounds();
            if (recording())
                record(std::make_unique<PropChange<Item, Prop>>(item, p, std::move(before), v));
            apply(item, p, v);
            followNode(item, box);
            return;
        }
        // A second text shown takes room too, though the node's own size never follows it.
        const bool ownText = SizesText(p), shownText = p == NodeProp::Event && m_secondTextsShown;
        // A fit is queued only when the property can affect the text's size or the shown second
        // text, and the node follows its text once the value is applied.
        if (m_textFit && recording() && (ownText || shownText) && FollowsText(*item, p, v)) {
            UndoGroup step(*this, 0); // the change and the size it gives, one step
            record(std::make_unique<PropChange<Item, Prop>>(item, p, std::move(before), v));
            apply(item, p, v);
            // The change just recorded sits at the last index of the group, and textChanged takes
            // that index as the entry's rollback mark.
            textChanged(item, ownText);
            return;
        }
    }
    if (recording())
        record(std::make_unique<PropChange<Item, Prop>>(item, p, std::move(before), v));
    apply(item, p, v);
}

// The template is defined in this file, so the two uses are instantiated here: nodes and links.
template void CanvasModel::change(CanvasNode*, NodeProp, const CanvasValue&);
template void CanvasModel::change(CanvasLink*, LinkProp, const CanvasValue&);

void CanvasModel::changeBounds(CanvasNode* node, const QRectF& r)
{
    const double values[] = {r.x(), r.y(), r.width(), r.height()};
    const NodeProp props[] = {NodeProp::Left, NodeProp::Top, NodeProp::Width, NodeProp::Height};
    for (double v : values)
        CoerceValue(PropType::Double, v);
    // Up to four property changes, plus the updated link ends, join a single undo step.
    UndoGroup step(*this, 0);
    // The box is captured once, before any of the four values change.
    const QRectF box = node->bounds();
    bool moved = false;
    for (int i = 0; i < 4; ++i) {
        CanvasValue before = node->value(props[i]);
        // Only the values that differ are recorded. Example: a node going from (0,0,10,10) to
        // (5,0,10,10) records only Left.
        if (SameValue(before, values[i]))
            continue;
        if (recording())
            record(std::make_unique<PropChange<CanvasNode, NodeProp>>(node, props[i], std::move(before), values[i]));
        apply(node, props[i], values[i]);
        moved = true;
    }
    // Links follow once, after all four values, and only when something actually changed.
    if (moved)
        followNode(node, box);
}

void CanvasModel::textChanged(CanvasNode* node, bool ownText)
{
    // Each node is queued once per group. A later change to its own text turns ownText on in the
    // node's newest entry.
    if (m_textChanged.contains(node)) {
        if (ownText)
            for (auto c = m_textChanges.rbegin(); c != m_textChanges.rend(); ++c)
                if (c->node.lock().get() == node) {
                    c->ownText = true;
                    break;
                }
        return;
    }
    m_textChanged.insert(node);
    // The mark is the index of the change just recorded, so a rollback to that mark or earlier
    // drops the entry.
    m_textChanges.push_back({sharedNode(node), m_group->size() - 1, ownText});
}

void CanvasModel::fitChangedTexts()
{
    // The queue, the set of made nodes and the set of queued nodes are emptied first, so they
    // start empty for the next group whatever happens below.
    const std::vector<TextChange> changes = std::exchange(m_textChanges, {});
    const QSet<const CanvasNode*> made = std::exchange(m_made, {});
    m_textChanged.clear();
    if (!m_textFit || !recording())
        return;
    for (const TextChange& change : changes) {
        const std::shared_ptr<CanvasNode> node = change.node.lock();
        // A node is skipped if it has been freed, has been removed, was made in this group, or no
        // longer follows its text.
        if (!node || node->m_model != this || made.contains(node.get()) || !FollowsText(*node))
            continue;
        try {
            // An own-text change measures the description anew. Otherwise only the second text
            // changed, and the node's own bounds are kept as the base.
            fitShownText(node.get(), change.ownText ? m_textFit(*node, node->Description()) : node->ownBounds());
        } catch (const AppError&) {
            // A size beyond what a box can hold leaves the node as it is; the step closes still.
        }
    }
}

void CanvasModel::fitShownText(CanvasNode* node, const QRectF& own)
{
    // With second texts shown and an event set, the box grows to fit the shown text in each
    // dimension separately. Example: own 80×30 with shown text needing 100×20 gives 100×30.
    QRectF shown = own;
    if (m_secondTextsShown && !node->Event().isEmpty())
        shown.setSize(own.size().expandedTo(m_textFit(*node, node->ShownText()).size()));
    changeBounds(node, shown);
    // If the box did not grow, the grown record is cleared. Otherwise it keeps the node's own size
    // and the size it ended with, so switching second texts off can shrink it back.
    if (shown.size() == own.size())
        setGrownBox(node, QSizeF(), QSizeF());
    else
        setGrownBox(node, own.size(), node->bounds().size());
}

void CanvasModel::setGrownBox(CanvasNode* node, const QSizeF& own, const QSizeF& grown)
{
    // Unchanged values record nothing.
    if (node->m_ownSize == own && node->m_grownSize == grown)
        return;
    if (recording())
        record(std::make_unique<GrownBoxChange>(node, own, grown));
    node->m_ownSize = own;
    node->m_grownSize = grown;
}

void CanvasModel::setShownPoints(CanvasLink* link, const QList<QPointF>& own, const QList<QPointF>& shown)
{
    // Works like setGrownBox: it records a link's points from before and after the growth, and
    // records nothing when they are unchanged.
    if (link->m_ownPoints == own && link->m_shownPoints == shown)
        return;
    if (recording())
        record(std::make_unique<ShownPointsChange>(link, own, shown));
    link->m_ownPoints = own;
    link->m_shownPoints = shown;
}

void CanvasModel::setSecondTextsShown(bool on)
{
    if (on == m_secondTextsShown)
        return;
    // The whole switch, with any resizing and reshaping it causes, forms one undo step.
    UndoGroup step(*this, 0);
    if (!on) {
        // Every node that grew for its second text takes its own size back, and every link that
        // moved with them and was not moved since its points.
        std::vector<CanvasLink*> untouched;
        // These links are gathered before any node shrinks, because shrinking a node moves its
        // links' ends and would change their points.
        for (const std::shared_ptr<CanvasLink>& link : m_links)
            if (!link->m_shownPoints.isEmpty() && link->m_points == link->m_shownPoints)
                untouched.push_back(link.get());
        for (const std::shared_ptr<CanvasNode>& node : std::vector(m_nodes)) {
            if (!node->m_grownSize.isValid())
                continue;
            // Only nodes that grew for their second text are resized, but every grown record is
            // cleared.
            if (node->grownForSecondText())
                changeBounds(node.get(), node->ownBounds());
            setGrownBox(node.get(), QSizeF(), QSizeF());
        }
        // Links untouched since the growth go back to their own points; links moved since then
        // keep where they were moved.
        for (CanvasLink* link : untouched)
            change(link, LinkProp::Points, CanvasValue(link->m_ownPoints));
        for (const std::shared_ptr<CanvasLink>& link : m_links)
            setShownPoints(link.get(), {}, {});
    }
    if (recording())
        record(std::make_unique<SecondTextsSwitch>(on));
    showSecondTexts(on);
    if (!on || !m_textFit || !recording())
        return;
    // A node sized to its text grows where its text and second text need more room, and
    // otherwise keeps its box, which it can then take back, and its links their points.
    std::vector<QList<QPointF>> points;
    points.reserve(m_links.size());
    for (const std::shared_ptr<CanvasLink>& link : m_links)
        points.push_back(link->m_points);
    for (const std::shared_ptr<CanvasNode>& node : std::vector(m_nodes)) {
        if (node->Event().isEmpty() || !FollowsText(*node))
            continue;
        const QRectF box = node->bounds().normalized();
        try {
            const QSizeF needs = m_textFit(*node, node->ShownText()).size();
            // A node grows only when the shown text needs more room than its box in either
            // dimension.
            if (needs.width() > box.width() || needs.height() > box.height())
                fitShownText(node.get(), box);
        } catch (const AppError&) {
            // As in a fit: a size beyond what a box can hold leaves the node as it is.
        }
    }
    // Only links that actually moved get an own/shown record.
    for (size_t i = 0; i < m_links.size(); ++i)
        if (m_links[i]->m_points != points[i])
            setShownPoints(m_links[i].get(), points[i], m_links[i]->m_points);
}

void CanvasModel::showSecondTexts(bool on)
{
    m_secondTextsShown = on;
    // Only nodes with an event look different when the switch changes.
    for (const std::shared_ptr<CanvasNode>& node : m_nodes)
        if (!node->m_event.isEmpty())
            changed(node.get(), CanvasAspect::Look);
    emit secondTextsShownChanged(on);
}

void CanvasModel::followNode(CanvasNode* node, const QRectF& before)
{
    const QRectF after = node->bounds();
    // The link list is copied before the loop. MapLocked carries each locked end from the old box
    // to the new one, and a link whose ends are the same node has both ends mapped. A link whose
    // points end up unchanged is not recorded.
    for (CanvasLink* link : QList<CanvasLink*>(node->m_links)) {
        QList<QPointF> points = link->m_points;
        if (points.size() >= 2) {
            if (link->m_origin == node && link->originLocked())
                points.first() = MapLocked(points.first(), before, after);
            if (link->m_destination == node && link->destinationLocked())
                points.last() = MapLocked(points.last(), before, after);
        }
        change(link, LinkProp::Points, CanvasValue(AdjustedEnds(*link, points)));
    }
}

void CanvasModel::changeKey(CanvasItem* item, const QString& key)
{
    // Key changes are not recorded for undo in this method.
    if (item->m_key == key)
        return;
    if (!key.isEmpty()) {
        CanvasItem* other = m_keys.value(key, nullptr);
        // A key held by another item raises DuplicateKey before anything changes.
        if (other && other != item)
            Raise(ErrNo::DuplicateKey, QStringLiteral("This key is already associated with an element of this collection"),
                  Source);
    }
    if (!item->m_key.isEmpty() && m_keys.value(item->m_key) == item)
        m_keys.remove(item->m_key);
    item->m_key = key;
    if (!key.isEmpty())
        m_keys.insert(key, item);
    changed(item, CanvasAspect::Data);
}

void CanvasModel::changeSelection(CanvasItem* item, bool selected)
{
    if (item->m_selected == selected)
        return;
    item->m_selected = selected;
    // An item leaving is looked for from the back: clearing the selection takes the last each time.
    auto update = [selected](auto& list, auto* member) { selected ? list.append(member) : list.removeAt(list.lastIndexOf(member)); };
    if (CanvasNode* n = item->asNode())
        update(m_selNodes, n);
    else
        update(m_selLinks, item->asLink());
    changed(item, CanvasAspect::Selection);
    // selectionChanged is emitted once for each item, so clearing n items emits it n times.
    emit selectionChanged();
}

void CanvasModel::notifyRedraw(CanvasItem* item)
{
    changed(item, CanvasAspect::Look);
}

void CanvasModel::moveInOrder(CanvasItem* item, int position)
{
    const int from = orderOf(item);
    // The target is clamped to the list. Example: with 5 items, position 9 becomes 4, and that
    // clamped value is what gets recorded.
    const int to = std::clamp(position, 0, int(m_order.size()) - 1);
    if (from == to)
        return;
    if (recording())
        record(std::make_unique<OrderMove>(item, from, to));
    placeInOrder(item, to);
}

void CanvasModel::placeInOrder(CanvasItem* item, int position)
{
    // Items no longer on this canvas are ignored.
    if (item->m_model != this)
        return;
    const int from = orderOf(item);
    const int to = std::clamp(position, 0, int(m_order.size()) - 1);
    if (from == to)
        return;
    auto at = m_order.begin();
    // Rotating moves just the one item and shifts the items between by one place. Example:
    // [A,B,C,D] with A going from 0 to 2 gives [B,C,A,D], and only indices 0 to 2 are renumbered.
    if (from < to)
        std::rotate(at + from, at + from + 1, at + to + 1);
    else
        std::rotate(at + to, at + from, at + from + 1);
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        m_order[size_t(i)]->m_order = i;
    changed(item, CanvasAspect::Order);
    emit drawingOrderChanged();
}

void CanvasModel::setDrawingOrder(const std::vector<CanvasItem*>& items)
{
    if (recording()) {
        // When recording, the listed items are moved to positions 0, 1, 2 and so on in turn, each
        // move recorded.
        int position = 0;
        for (CanvasItem* item : items)
            if (item->m_model == this)
                moveInOrder(item, position++);
        return;
    }
    // Each item moved to its place in turn would shift all those between: as many steps as
    // items for each one.
    if (m_order.empty())
        return;
    orderOf(m_order.front()); // every item's position up to date
    std::vector<bool> placed(m_order.size(), false);
    std::vector<CanvasItem*> order;
    order.reserve(m_order.size());
    // The listed items come first, in the order given, and any item listed twice or not on this
    // canvas is skipped. Example: [A,B,C,D] with [C,A] becomes [C,A,B,D].
    for (CanvasItem* item : items)
        if (item->m_model == this && !placed[size_t(item->m_order)]) {
            placed[size_t(item->m_order)] = true;
            order.push_back(item);
        }
    for (size_t i = 0; i < m_order.size(); ++i)
        if (!placed[i])
            order.push_back(m_order[i]);
    m_order = std::move(order);
    std::vector<CanvasItem*> moved;
    // Only items whose position actually changed are renumbered and notified.
    for (size_t i = 0; i < m_order.size(); ++i)
        if (m_order[i]->m_order != int(i)) {
            m_order[i]->m_order = int(i);
            moved.push_back(m_order[i]);
        }
    for (CanvasItem* item : moved)
        changed(item, CanvasAspect::Order);
    if (!moved.empty())
        emit drawingOrderChanged();
}

// --- Selection ---

void CanvasModel::SelectAll()
{
    // Items already selected are left alone by changeSelection, so they emit nothing.
    for (const auto& n : m_nodes)
        changeSelection(n.get(), true);
    for (const auto& l : m_links)
        changeSelection(l.get(), true);
}

void CanvasModel::clearSelection()
{
    // Taking the last item each time matches changeSelection's search from the back.
    while (!m_selNodes.isEmpty())
        changeSelection(m_selNodes.last(), false);
    while (!m_selLinks.isEmpty())
        changeSelection(m_selLinks.last(), false);
}

void CanvasModel::DeleteSel()
{
    // The selection lists are copied because taking the items filters them during the removal.
    removeItems(QList<CanvasNode*>(m_selNodes), QList<CanvasLink*>(m_selLinks));
}

// --- Clipboard ---

QByteArray CanvasModel::Copy() const
{
    // This is the same writer used for saving, called with its flag set to true, where saveToBytes
    // passes false.
    return CanvasFile::Write(*this, true);
}

bool CanvasModel::Paste(const QByteArray& bytes)
{
    // Empty bytes or content that reads as empty return false, and nothing is recorded.
    if (bytes.isEmpty())
        return false;
    CanvasContent content = CanvasFile::Read(bytes);
    if (content.isEmpty())
        return false;
    adoptRecorded(content, true);
    return true;
}

void CanvasModel::adoptRecorded(CanvasContent& content, bool pasted)
{
    // The recorded change gets its own copies of the item lists before adopt runs.
    auto nodes = content.nodes;
    auto links = content.links;
    auto order = content.order;
    adopt(content, pasted);
    if (recording())
        record(std::make_unique<ItemsAdded>(std::move(nodes), std::move(links), std::move(order), pasted));
}

// --- Undo ---

void CanvasModel::UndoGroupBegin(int id, const QString& label)
{
    // Groups nest by count. The outermost call creates the step with its id and label, and an
    // inner call only supplies a label the step still lacks.
    if (m_groupDepth++ == 0)
        m_group = std::make_unique<CanvasStep>(this, id, label);
    else if (m_group->label().isEmpty())
        m_group->setLabel(label);
}

void CanvasModel::UndoGroupEnd()
{
    if (m_groupDepth == 1)
        fitChangedTexts(); // while the group is open, so that the sizes join its step
    // An end with no open group is ignored.
    if (m_groupDepth == 0 || --m_groupDepth > 0)
        return;
    std::unique_ptr<CanvasStep> step = std::move(m_group);
    // A group that recorded no changes leaves no step.
    if (step && !step->isEmpty()) {
        step->name();
        m_undo.push(step.release());
    }
}

// The mark is the number of changes in the open group, or 0 when no group is open.
size_t CanvasModel::UndoGroupMark() const { return m_group ? m_group->size() : 0; }

void CanvasModel::UndoGroupRollback(size_t mark)
{
    if (!m_group)
        return;
    m_group->rollBack(mark);
    // Texts changed by what was taken back are as they were: they ask for no size.
    std::erase_if(m_textChanges, [&](const TextChange& c) { return c.mark >= mark; });
    m_textChanged.clear();
    for (const TextChange& c : m_textChanges)
        if (const std::shared_ptr<CanvasNode> node = c.node.lock())
            m_textChanged.insert(node.get());
}

void CanvasModel::Undo()
{
    // Undo and redo are refused while a group is open, because its changes are not yet on the
    // stack.
    if (m_groupDepth > 0)
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("An undo group is still open"), Source);
    m_undo.undo();
}

void CanvasModel::Redo()
{
    if (m_groupDepth > 0)
        Raise(ErrNo::InvalidProcedureCall, QStringLiteral("An undo group is still open"), Source);
    m_undo.redo();
}

void CanvasModel::ClearUndo()
{
    // Clearing the group drops its changes, but the group stays open.
    if (m_group)
        m_group->clear();
    m_undo.clear();
    // Once the history is gone, no record can name the kept removed items, so they are released.
    m_kept.clear();
}

// --- Files ---

QByteArray CanvasModel::saveToBytes() const
{
    return CanvasFile::Write(*this, false);
}

void CanvasModel::loadFromBytes(const QByteArray& bytes, bool undoable)
{
    // Loaded items are added to the existing content rather than replacing it, and keys already in
    // use are dropped from them.
    CanvasContent content = CanvasFile::Read(bytes);
    if (undoable)
        adoptRecorded(content, false);
    else
        adopt(content, false);
}

void CanvasModel::SaveFile(const QString& path, AtLink atLink) const
{
    const QByteArray bytes = saveToBytes();
    // A failed write raises PathFileAccess.
    if (!WriteReplacing(path, bytes, nullptr, atLink))
        Raise(ErrNo::PathFileAccess, QStringLiteral("Path/File access error"), Source);
}

void CanvasModel::LoadFile(const QString& path, bool undoable)
{
    // The read is capped at CanvasFile::MaxBytes.
    loadFromBytes(ReadRegularFile(path, CanvasFile::MaxBytes, Source), undoable);
}

// --- The canvas's own settings ---

namespace {
template <class T>
bool Assign(T& field, const T& value)
{
    // It returns true only when the value really changes, so each setter emits only on a real
    // change.
    if (field == value)
        return false;
    field = value;
    return true;
}
}

void CanvasModel::setBackColor(OleColor c)
{
    if (Assign(m_backColor, c))
        emit settingChanged(Setting::Background);
}

void CanvasModel::setPicture(const CanvasPicture& p)
{
    if (Assign(m_picture, p))
        emit settingChanged(Setting::Background);
}

void CanvasModel::setGridLines(bool on)
{
    if (Assign(m_gridLines, on))
        emit settingChanged(Setting::Grid);
}

void CanvasModel::setSnapToGrid(bool on)
{
    if (Assign(m_snapToGrid, on))
        emit settingChanged(Setting::Grid);
}

void CanvasModel::setxZoom(int percent)
{
    // Negative zoom is rejected; zero is allowed.
    if (percent < 0)
        CanvasErrors::InvalidValue();
    if (Assign(m_xZoom, percent))
        emit settingChanged(Setting::Zoom);
}

void CanvasModel::setyZoom(int percent)
{
    if (percent < 0)
        CanvasErrors::InvalidValue();
    if (Assign(m_yZoom, percent))
        emit settingChanged(Setting::Zoom);
}

void CanvasModel::setStyleOption(int v)
{
    if (Assign(m_styleOption, v))
        emit settingChanged(Setting::Options);
}

void CanvasModel::setColorOption(OleColor v)
{
    if (Assign(m_colorOption, v))
        emit settingChanged(Setting::Options);
}

void CanvasModel::setTag(const QString& tag)
{
    if (Assign(m_tag, tag))
        emit settingChanged(Setting::Tag);
}

QRectF CanvasModel::diagramRect() const
{
    // The extent is cached until invalidated. It is the union of the normalized bounds of every
    // visible node and the bounding rects of visible links; hidden items count for nothing.
    if (!m_extentValid) {
        QRectF box;
        for (const auto& n : m_nodes)
            if (!n->m_hidden)
                box |= n->bounds().normalized();
        for (const auto& l : m_links)
            if (!l->m_hidden)
                box |= l->boundingRect();
        m_extent = box;
        m_extentValid = true;
    }
    return m_extent;
}

double CanvasModel::ExtentWidth() const
{
    const QRectF box = diagramRect();
    // Only the right edge counts, clamped at 0, and an empty canvas gives 0. Example: a box
    // spanning x from -20 to 50 gives 50, and one ending at -5 gives 0.
    return box.isNull() ? 0 : std::max(0.0, box.right());
}

double CanvasModel::ExtentHeight() const
{
    const QRectF box = diagramRect();
    return box.isNull() ? 0 : std::max(0.0, box.bottom());
}

// --- New nodes' look ---

namespace {
template <class T>
bool SetDefault(QExplicitlySharedDataPointer<NodeLook>& look, T NodeLook::*field, const T& value)
{
    // An equal value neither detaches nor emits.
    if ((*look).*field == value)
        return false;
    // Detaching first copies the look when it is shared, for example with another canvas after
    // setDefaultsFrom, so only this canvas's default changes.
    look.detach();
    (*look).*field = value;
    return true;
}
}

// Generates one default setter for each look field. Each setter emits only when the value changes.
#define QM_CANVAS_DEFAULT(Name, Type, Field)                                                                          \
    void CanvasModel::setDefault##Name(Type v)                                                                        \
    {                                                                                                                 \
        if (SetDefault(m_defaultNodeLook, &NodeLook::Field, v))                                                       \
            emit settingChanged(Setting::Defaults);                                                                   \
    }

QM_CANVAS_DEFAULT(Shape, int, Shape)
QM_CANVAS_DEFAULT(ShapeOrientation, int, ShapeOrientation)
QM_CANVAS_DEFAULT(Shadow, int, Shadow)
QM_CANVAS_DEFAULT(DrawStyle, int, DrawStyle)
QM_CANVAS_DEFAULT(BorderColor, OleColor, BorderColor)
QM_CANVAS_DEFAULT(FillColor, OleColor, FillColor)
QM_CANVAS_DEFAULT(ForeColor, OleColor, ForeColor)
QM_CANVAS_DEFAULT(Alignment, int, Alignment)
QM_CANVAS_DEFAULT(AutoSize, int, AutoSize)
QM_CANVAS_DEFAULT(PicturePos, int, PicturePos)
#undef QM_CANVAS_DEFAULT

void CanvasModel::setDefaultDrawWidth(double v)
{
    // The width is coerced before the comparison, so it is compared in the form it would be stored
    // in.
    v = std::get<double>(CoerceValue(PropType::Double, v));
    if (SetDefault(m_defaultNodeLook, &NodeLook::DrawWidth, v))
        emit settingChanged(Setting::Defaults);
}

void CanvasModel::setDefaultsFrom(const CanvasModel& other)
{
    // The looks are shared: whichever canvas changes one later parts from it first.
    if (!(*m_defaultNodeLook == *other.m_defaultNodeLook && *m_defaultLinkLook == *other.m_defaultLinkLook)) {
        m_defaultNodeLook = other.m_defaultNodeLook;
        m_defaultLinkLook = other.m_defaultLinkLook;
        emit settingChanged(Setting::Defaults);
    }
    setStyleOption(other.StyleOption());
    setColorOption(other.ColorOption());
}

void CanvasModel::setDefaultFont(const ::Font& font)
{
    const ::Font v = std::get<::Font>(CoerceValue(PropType::Font, font));
    // Only the node look's font is compared, but a new font is written to both looks, each
    // detached first.
    if (m_defaultNodeLook->Font == v)
        return;
    m_defaultNodeLook.detach();
    m_defaultNodeLook->Font = v;
    m_defaultLinkLook.detach();
    m_defaultLinkLook->Font = v;
    emit settingChanged(Setting::Defaults);
}
