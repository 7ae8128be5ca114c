#pragma once
// The canvas: one slice's nodes and links, their selection, drawing order and undo history, the
// look given to new nodes, and the canvas's own settings. It knows nothing of maps; the program
// keeps its own data in the nodes' and the canvas's tag lists.
//
// Undo: every change to nodes and links (adding, removing, any property, the drawing order) is
// recorded. A change made outside an undo group is one step; UndoGroupBegin/UndoGroupEnd (or an
// UndoGroup guard) make everything between them one step, nested groups included. Selection,
// keys and the canvas's own settings are not recorded. Loading a canvas file records nothing.
//
// A node at AutoSize 3 whose text, font, text margins, shape, its turn, border width, picture,
// picture position or AutoSize change takes its text's size when the step closes, as part of it
// (one undo takes both back), measured by the text fit the view installs. What records nothing (loading, undo, redo) never sizes a node; nor does a step
// size a node it made (its maker gives the size), nor a node the user cannot select (the
// timeline's months and days and the hidden markers, whose sizes the timeline gives).
//
// Signals tell views what changed; items stay readable during the signal that reports their
// removal.
#include "CanvasItem.h"
#include "CanvasLink.h"
#include "CanvasNode.h"
#include "CanvasPicture.h"
#include "CanvasProperty.h"
#include "Font.h"
#include "ItemList.h"
#include "NodeCollection.h"
#include "OleColor.h"
#include "ReplaceFile.h"
#include "SelectionList.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QRectF>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <vector>

class CanvasContent;
class CanvasChange;
class CanvasStep;

class CanvasModel : public QObject {
    Q_OBJECT
public:
    // The clipboard type of copied nodes and links (a canvas file's text).
    static const char* const MimeType;

    explicit CanvasModel(QObject* parent = nullptr);
    ~CanvasModel() override;

    // --- Nodes and links ---
    NodeCollection Nodes() { return NodeCollection(this); }
    int nodeCount() const { return int(m_nodes.size()); }
    CanvasNode* nodeAt(int i) const;
    int linkCount() const { return int(m_links.size()); }
    CanvasLink* linkAt(int i) const;
    // Every link, taken now (for nodes: Nodes()).
    ItemList<CanvasLink> links() const;
    // The node or link with the key, or nullptr.
    CanvasItem* itemByKey(const QString& key) const;
    // A new link in the look for new links; the same as origin->OutLinks().Add(destination).
    CanvasLink* AddLink(CanvasNode* origin, CanvasNode* destination);
    // Removes nodes (with every link attached to them) and links as one change.
    void removeItems(const QList<CanvasNode*>& nodes, const QList<CanvasLink*>& links);
    // Shares ownership of an item of this canvas (it then outlives its removal); nullptr for an
    // item that is not on this canvas (removed, or on another one).
    std::shared_ptr<CanvasNode> sharedNode(const CanvasNode* node) const;
    std::shared_ptr<CanvasLink> sharedLink(const CanvasLink* link) const;
    // Nodes and links from back to front.
    const std::vector<CanvasItem*>& drawingOrder() const { return m_order; }
    // Puts these items of the canvas, in this order, at the back of the drawing order, the others
    // after them as they were: as if each were moved to its place in turn, but in one go when
    // no change is recorded (a rebuilt canvas, such as a slice being loaded).
    void setDrawingOrder(const std::vector<CanvasItem*>& items);

    // --- Selection ---
    SelectionList<CanvasNode> SelNodes() const { return SelectionList<CanvasNode>(this); }
    SelectionList<CanvasLink> SelLinks() const { return SelectionList<CanvasLink>(this); }
    // The node (link) selected last that is still selected, or nullptr.
    CanvasNode* SelectedNode() const { return m_selNodes.isEmpty() ? nullptr : m_selNodes.last(); }
    CanvasLink* SelectedLink() const { return m_selLinks.isEmpty() ? nullptr : m_selLinks.last(); }
    // Selects every node and link, hidden and unselectable ones included.
    void SelectAll();
    void clearSelection();
    // Removes the selected nodes (with their links) and the selected links, as one step.
    void DeleteSel();

    // --- Clipboard ---
    // The canvas never touches the clipboard itself: the window puts these bytes there (with a
    // picture of the same items, see CanvasPictures.h) and hands them back to Paste.
    // The selected nodes, and every link between two of them, as bytes of the type MimeType.
    QByteArray Copy() const;
    // Adds the nodes and links of bytes made by Copy as one step; they end up as the only
    // selected items. Returns false when there are none; raises when the bytes are damaged.
    bool Paste(const QByteArray& bytes);

    // --- Undo ---
    // A label names the step (else its changes do: "Add Node", "Add Link", "Paste", "Delete",
    // "Move", "Resize", "Reshape", "Drawing Order", "Properties"); the first label given to a group
    // or to a group nested in it wins.
    void UndoGroupBegin(int id, const QString& label = {});
    void UndoGroupEnd();
    // Inside an open group: how many changes it holds so far, and taking back every change made
    // after that many, which then never reach the history (a failed command undoes only its own
    // work, whatever the history holds).
    size_t UndoGroupMark() const;
    void UndoGroupRollback(size_t mark);
    void Undo();
    void Redo();
    // Forgets the history (a freshly loaded slice starts without one).
    void ClearUndo();
    QUndoStack* undoStack() { return &m_undo; }
    bool undoGroupOpen() const { return m_groupDepth > 0; }

    // --- Nodes sized to their text ---
    // The box a node at AutoSize 3 takes for a text of its (its own, or the text it shows). The
    // model has no fonts to measure with: the view installs the measure it draws by; without one,
    // nodes keep their sizes.
    using TextFit = QRectF (*)(const CanvasNode& node, const QString& text);
    void setTextFit(TextFit fit) { m_textFit = fit; }

    // --- The second texts shown ---
    // A way of looking at the nodes (see CanvasNode::ShownText), switched as one undo step (or
    // part of the open one), so that undo and redo switch it back and forth with the rest. While
    // it is on, a node sized to its text grows where its text and second text need more room,
    // and takes back the size it had (CanvasNode::ownSize) when it goes off unless it was sized
    // otherwise meanwhile; a change that sizes such a node to its text takes its own text's size
    // and grows from there. What files hold is each node's own text and size.
    bool SecondTextsShown() const { return m_secondTextsShown; }
    void setSecondTextsShown(bool on);

    // --- Canvas files ---
    // Writes every node and link, hidden ones too, replacing the file; a symbolic link at the
    // name is written through or replaced as atLink says (an export replaces it).
    void SaveFile(const QString& path, AtLink atLink = AtLink::Through) const;
    // Adds the file's nodes and links to those present, on top of them; a key that is already on
    // the canvas is cleared on the incoming item. A file that is not a canvas file, or of a newer
    // version, and anything but a regular file of at most CanvasFile::MaxBytes raise and leave the
    // canvas unchanged. Records nothing for undo unless undoable, when the items added are one
    // change (part of an open undo group).
    void LoadFile(const QString& path, bool undoable = false);
    // The same from and to bytes.
    QByteArray saveToBytes() const;
    void loadFromBytes(const QByteArray& bytes, bool undoable = false);

    // --- The canvas's own settings ---
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor c);
    CanvasPicture Picture() const { return m_picture; }
    void setPicture(const CanvasPicture& p);
    bool GridLines() const { return m_gridLines; }
    void setGridLines(bool on);
    bool SnapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool on);
    // Percent; 0 fits the diagram into the view.
    int xZoom() const { return m_xZoom; }
    void setxZoom(int percent);
    int yZoom() const { return m_yZoom; }
    void setyZoom(int percent);
    // Kept for the renderer, which gives them their meaning.
    int StyleOption() const { return m_styleOption; }
    void setStyleOption(int v);
    OleColor ColorOption() const { return m_colorOption; }
    void setColorOption(OleColor v);
    QString Tag() const { return m_tag; }
    void setTag(const QString& tag);

    // The diagram's extent: the right and bottom edges of the visible items, from 0.
    double ExtentWidth() const;
    double ExtentHeight() const;
    // The box around the visible items (empty when there are none).
    QRectF diagramRect() const;

    // --- The look of new nodes ---
    int DefaultShape() const { return m_defaultNodeLook->Shape; }
    void setDefaultShape(int v);
    int DefaultShapeOrientation() const { return m_defaultNodeLook->ShapeOrientation; }
    void setDefaultShapeOrientation(int v);
    int DefaultShadow() const { return m_defaultNodeLook->Shadow; }
    void setDefaultShadow(int v);
    int DefaultDrawStyle() const { return m_defaultNodeLook->DrawStyle; }
    void setDefaultDrawStyle(int v);
    OleColor DefaultBorderColor() const { return m_defaultNodeLook->BorderColor; }
    void setDefaultBorderColor(OleColor v);
    OleColor DefaultFillColor() const { return m_defaultNodeLook->FillColor; }
    void setDefaultFillColor(OleColor v);
    // Also the font of new links.
    ::Font DefaultFont() const { return m_defaultNodeLook->Font; }
    void setDefaultFont(const ::Font& v);
    OleColor DefaultForeColor() const { return m_defaultNodeLook->ForeColor; }
    void setDefaultForeColor(OleColor v);
    int DefaultAlignment() const { return m_defaultNodeLook->Alignment; }
    void setDefaultAlignment(int v);
    int DefaultAutoSize() const { return m_defaultNodeLook->AutoSize; }
    void setDefaultAutoSize(int v);
    double DefaultDrawWidth() const { return m_defaultNodeLook->DrawWidth; }
    void setDefaultDrawWidth(double v);
    int DefaultPicturePos() const { return m_defaultNodeLook->PicturePos; }
    void setDefaultPicturePos(int v);
    // Takes the other canvas's look for new nodes and links and its StyleOption and ColorOption:
    // many canvases set up as one was.
    void setDefaultsFrom(const CanvasModel& other);

    enum class Setting { Background, Grid, Zoom, Options, Tag, Defaults };
    Q_ENUM(Setting)

signals:
    void nodeAdded(CanvasNode* node);
    void nodeRemoved(CanvasNode* node);
    void linkAdded(CanvasLink* link);
    void linkRemoved(CanvasLink* link);
    void nodeChanged(CanvasNode* node, CanvasAspect aspect);
    void linkChanged(CanvasLink* link, CanvasAspect aspect);
    void selectionChanged();
    void drawingOrderChanged();
    void settingChanged(CanvasModel::Setting setting);
    void secondTextsShownChanged(bool on);

private:
    friend class CanvasItem;
    friend class CanvasNode;
    friend class CanvasLink;
    friend class NodeCollection;
    friend class LinkCollection;
    friend class CanvasStep;
    template <class, class>
    friend class PropChange;
    friend class ItemsAdded;
    friend class ItemsRemoved;
    friend class OrderMove;
    friend class SecondTextsSwitch;
    friend class GrownBoxChange;
    friend class ShownPointsChange;
    template <class T>
    friend class SelectionList;

    struct RemovedNode {
        std::shared_ptr<CanvasNode> node;
        int index;
        int order;
    };
    struct RemovedLink {
        std::shared_ptr<CanvasLink> link;
        int index;
        int order;
        int originPos;
        int destinationPos;
    };

    CanvasNode* addNode(double left, double top, double width, double height);
    void clear();

    // Changes from items' setters.
    void changeBounds(CanvasNode* node, const QRectF& r);
    template <class Item, class Prop>
    void change(Item* item, Prop p, const CanvasValue& v);
    void changeKey(CanvasItem* item, const QString& key);
    void changeSelection(CanvasItem* item, bool selected);
    void moveInOrder(CanvasItem* item, int position);
    void notifyRedraw(CanvasItem* item);

    // The raw operations, shared by the changes and their undo.
    template <class Item, class Prop>
    void apply(Item* item, Prop p, const CanvasValue& v);
    void changed(CanvasItem* item, CanvasAspect aspect);
    void followNode(CanvasNode* node, const QRectF& before);
    // How the keys of items that join the canvas are taken: an incoming copy (a loaded or pasted
    // item) loses a key that another item holds; a returning item (undo, redo) takes its key back,
    // and the item that took it meanwhile gets a new one.
    enum class Keys { Incoming, Returning };
    void appendItems(const std::vector<std::shared_ptr<CanvasNode>>& nodes,
                     const std::vector<std::shared_ptr<CanvasLink>>& links, const std::vector<CanvasItem*>& order,
                     Keys keys);
    void takeItems(const QList<CanvasNode*>& nodes, const QList<CanvasLink*>& links,
                   std::vector<RemovedNode>& removedNodes, std::vector<RemovedLink>& removedLinks);
    void restoreItems(const std::vector<RemovedNode>& nodes, const std::vector<RemovedLink>& links);
    void placeInOrder(CanvasItem* item, int position);
    void adoptKey(CanvasItem* item, Keys keys, QList<CanvasItem*>& rekeyed);
    void announceKeys(const QList<CanvasItem*>& rekeyed);
    void forgetItem(CanvasItem* item);
    void adopt(CanvasContent& content, bool select);
    // adopt, recorded for undo as one addition (a paste when pasted).
    void adoptRecorded(CanvasContent& content, bool pasted);

    int indexOf(const CanvasNode* node) const;
    int indexOf(const CanvasLink* link) const;
    int orderOf(const CanvasItem* item) const;
    template <class List, class T>
    static int positionIn(const List& list, bool& valid, const T* item);
    void extentChanged() { m_extentValid = false; }

    // Recording.
    bool recording() const { return m_suspend == 0 && !m_replaying; }
    void record(std::unique_ptr<CanvasChange> change);
    void keepRemoved(std::vector<RemovedNode>& nodes, std::vector<RemovedLink>& links);
    void suspendUndo() { ++m_suspend; }
    void resumeUndo() { --m_suspend; }
    friend class UndoSuspend;

    // Nodes sized to their text: what the open step changed and made, and the sizing at its close.
    // ownText: the change is one the node's own size follows, not only its second text shown.
    void textChanged(CanvasNode* node, bool ownText);
    void fitChangedTexts();
    // The node at its own box, grown where the second texts shown need room, as one change.
    void fitShownText(CanvasNode* node, const QRectF& own);
    // Sets the sizes a node grew from and to for its second text (invalid sizes: it did not).
    void setGrownBox(CanvasNode* node, const QSizeF& own, const QSizeF& grown);
    void setShownPoints(CanvasLink* link, const QList<QPointF>& own, const QList<QPointF>& shown);
    void showSecondTexts(bool on);

    std::vector<std::shared_ptr<CanvasNode>> m_nodes;
    std::vector<std::shared_ptr<CanvasLink>> m_links;
    std::vector<CanvasItem*> m_order;
    QHash<QString, CanvasItem*> m_keys;
    QList<CanvasNode*> m_selNodes;
    QList<CanvasLink*> m_selLinks;
    mutable bool m_nodeIndexValid = true;
    mutable bool m_linkIndexValid = true;
    mutable bool m_orderIndexValid = true;

    QExplicitlySharedDataPointer<NodeLook> m_defaultNodeLook;
    QExplicitlySharedDataPointer<LinkLook> m_defaultLinkLook;

    OleColor m_backColor = RGB(255, 255, 255);
    CanvasPicture m_picture;
    bool m_gridLines = false;
    bool m_snapToGrid = false;
    int m_xZoom = 100;
    int m_yZoom = 100;
    int m_styleOption = 0;
    OleColor m_colorOption = 0;
    QString m_tag;

    mutable bool m_extentValid = false;
    mutable QRectF m_extent;

    QUndoStack m_undo;
    std::unique_ptr<CanvasStep> m_group;
    int m_groupDepth = 0;
    int m_suspend = 0;
    bool m_replaying = false;
    // Items removed without a record, kept while older records may still name them.
    std::vector<std::shared_ptr<CanvasItem>> m_kept;

    TextFit m_textFit = nullptr;
    bool m_secondTextsShown = false;
    // The nodes whose text changed in the open step, with the number of changes the step held
    // before (a rollback to fewer forgets them), and the nodes the step made.
    struct TextChange {
        std::weak_ptr<CanvasNode> node;
        size_t mark;
        bool ownText;
    };
    std::vector<TextChange> m_textChanges;
    QSet<const CanvasNode*> m_textChanged;
    QSet<const CanvasNode*> m_made;
};
