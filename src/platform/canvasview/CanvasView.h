#pragma once
// The canvas on screen: draws its CanvasModel through CanvasRenderer, scrolls and zooms it, and
// turns mouse and keys into editing gestures and into the control's events.
//
// Gestures with the left button:
// - a click selects the item under the mouse alone; with Shift or Ctrl it adds the item to the
//   selection or takes it out; a click on empty canvas clears the selection;
// - a drag from the inside of a node moves it with the other selected nodes; a drag from the
//   band just inside a node's border draws a link to the node where the mouse is released;
// - a drag on a selected node's handle resizes it; a drag on a selected link's handle moves that
//   point (a bend, an end, or a segment of an orthogonal route), and a drag on the line of a
//   selected link puts a new bend there; a bend dropped in line with its neighbours goes away;
// - a drag on empty canvas draws a new node, or, in ShiftMode or with Shift held, a rectangle
//   that selects what lies wholly inside it;
// - F2, or typing on the selected node, edits its text in place: Enter keeps it, Shift+Enter
//   starts a new line, Escape gives up.
// Escape also cancels a drag. Each gesture that changes the canvas is one undo step, and its
// After... event is raised inside that step, so what a handler changes in answer is undone with it.
//
// The view decides nothing the window decides: Delete, a double click, a right click and the
// clipboard keys only raise their events. Only gestures raise After... events and AfterSelect;
// changes made by code raise none.
//
// Events carry the canvas's Index. Mouse events give the button (1 left, 2 right, 4 middle), the
// shift state (1 Shift, 2 Ctrl, 4 Alt) and the point in twips from the top left corner of the
// visible part, so that x + ScrollX and y + ScrollY are the point on the diagram. Key events give
// Windows key codes (46 Delete, 16 Shift, 113 F2...).
#include "CanvasLink.h"
#include "CanvasModel.h"
#include "CanvasNode.h"
#include "CanvasRenderer.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>
#include <memory>

class CanvasIndex;
class CanvasGesture;
struct CanvasPress;
class NodeTextEditor;

class CanvasView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A view with a canvas of its own.
    explicit CanvasView(QWidget* parent = nullptr);
    // A view over a canvas of the caller's. Should the canvas go first, the view shows nothing
    // from then on, ignores the mouse and keys, and raises 91 where it is asked for a picture.
    explicit CanvasView(CanvasModel* model, QWidget* parent = nullptr);
    ~CanvasView() override;

    // The canvas shown, or nullptr once it is gone.
    CanvasModel* model() const { return m_model; }
    // The canvas's number among the window's canvases, passed with every event.
    int Index() const { return m_canvasIndex; }
    void setIndex(int index) { m_canvasIndex = index; }

    // The topmost visible node or link at a point of the diagram (twips), or nullptr.
    CanvasNode* NodeAtPoint(double x, double y) const;
    CanvasLink* LinkAtPoint(double x, double y) const;

    // The diagram point (twips) at the top left corner of the visible part.
    double ScrollX() const { return m_scroll.x(); }
    void setScrollX(double x);
    double ScrollY() const { return m_scroll.y(); }
    void setScrollY(double y);
    // Scrolls the least that shows the node whole; one larger than the view shows its top left.
    void ensureVisible(const CanvasNode* node);
    double ExtentWidth() const;
    double ExtentHeight() const;

    // While set, a drag on empty canvas selects with a rectangle instead of drawing a node.
    bool ShiftMode() const { return m_shiftMode; }
    void setShiftMode(bool on) { m_shiftMode = on; }

    // The zoom in use, in percent: the canvas's, or the one that fits the diagram when it asks
    // for 0 (never more than 100).
    double zoomX() const { return m_zoomX; }
    double zoomY() const { return m_zoomY; }
    CanvasMapping mapping() const;
    QPointF toDiagram(const QPointF& viewportPoint) const;
    QPointF toViewport(const QPointF& diagramPoint) const;

    // kind 0: the whole diagram as a picture file (SVG) at path; kind 1: the whole diagram on the
    // clipboard (PNG and SVG).
    void SaveImage(int kind, int unused, const QString& path) const;
    // A picture of the whole diagram.
    QImage GetPicture() const;

    // Starts editing the node's text in place (what F2 does on the selected node).
    void editText(CanvasNode* node);
    bool isEditing() const;

signals:
    void Click(int index);
    void DblClick(int index);
    void MouseDown(int index, int button, int shift, double x, double y);
    void MouseMove(int index, int button, int shift, double x, double y);
    void KeyDown(int index, int keyCode, int shift);
    void KeyUp(int index, int keyCode, int shift);
    void GotFocus(int index);
    void AfterAddNode(int index, CanvasNode* node);
    void AfterAddLink(int index, CanvasLink* link);
    void AfterEdit(int index, CanvasNode* node, const QString& text);
    void AfterMove(int index);
    void AfterResize(int index, CanvasNode* node);
    void AfterStretch(int index, CanvasLink* link);
    void AfterSelect(int index);
    // A gesture failed; the view shows no message of its own.
    void Error(int index, long number, const QString& description);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class CanvasGesture;

    void init();
    void modelGone();
    void requireModel() const;
    template <class F>
    void guard(F&& body);
    void scheduleSync(bool layout);
    void sync();
    void layout();
    void updateZoom();
    void updateScrollBars();
    // How far the bars scroll at the present zoom and size, in pixels: the diagram and the room
    // left for growing it, less the view.
    QPoint scrollRoom() const;
    QPoint barValues() const;
    // Draws the whole view again, from where it is scrolled now.
    void drawAllAgain();
    void setScroll(const QPointF& diagramPoint);

    // Hit tests in viewport pixels.
    int nodeHandleAt(const QPointF& pos, CanvasNode** node) const;
    int linkHandleAt(const QPointF& pos, CanvasLink** link) const;
    bool inLinkBand(const CanvasNode* node, const QPointF& pos) const;
    double twipsPerPixelX() const;
    double twipsPerPixelY() const;
    void updateCursor(const QPointF& pos);

    // Selection by the user.
    void selectOnly(CanvasItem* item);
    void raiseSelectIfChanged(const QList<CanvasItem*>& before);
    QList<CanvasItem*> selection() const;

    // The press and the gesture it became.
    void dragGesture(const QPointF& pos);
    void finishGesture(const QPointF& pos);
    void cancelGesture();
    bool gestureHolds(const CanvasItem* item) const;
    void autoScroll();

    void paintOverlay(QPainter& p);
    QRect overlayBounds() const;
    void updateOverlay();
    void positionEditor();
    void finishEditing(bool keep);

    QPointer<CanvasModel> m_model;
    std::unique_ptr<CanvasModel> m_ownModel;
    std::unique_ptr<CanvasIndex> m_index;
    std::unique_ptr<CanvasRenderer> m_renderer;
    int m_canvasIndex = 0;
    bool m_shiftMode = false;
    double m_zoomX = 100;
    double m_zoomY = 100;
    QPointF m_scroll;
    // The view is drawn as from where it was last drawn whole, moved by the whole pixels the
    // scroll bars have moved since: what a scroll moves and the strip it then draws are one drawing.
    QPointF m_drawnFrom; // twips: the scroll of the last whole drawing
    QPoint m_drawnBars;  // the bars' values then
    bool m_settingBars = false;
    bool m_syncPending = false;
    bool m_syncWhenShown = false;
    bool m_layoutNeeded = false;
    std::vector<QRectF> m_damage; // twips: changes the index does not see (selection, order)
    bool m_damageAll = false;
    QRect m_overlay;              // where the gesture's overlay was last drawn

    std::shared_ptr<CanvasPress> m_press;
    std::shared_ptr<CanvasGesture> m_gesture; // none while the press is only a click
    QPointF m_lastPos;
    QTimer m_autoScroll;

    QPointer<NodeTextEditor> m_editor;
    CanvasNode* m_editing = nullptr;
};
