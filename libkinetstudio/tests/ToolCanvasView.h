/*
 * Mouse and key events sent to the view reach the path object's item, which wraps the mouse ones
 * in pointer events and passes them to the path tool. The tool edits the shape in place, so the
 * item copies the nodes before passing on a press, double click or key press, and compares
 * afterwards. A difference becomes an undo record holding the earlier nodes. The shape is held by
 * plain pointer and must outlive the view and the undo records made from it.
 */
#pragma once
// A canvas view for the tool tests: a graphics view showing one path object whose tracker item
// hands the view's mouse and key events to the object's path tool as the studio's tracker does
// (hover moves as scene mouse events made for the purpose, drags snapped by the canvas's snap
// guide), and records the object's geometry around each edit as one undo step.

#include "ToolTestCanvas.h"

#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/base/PointerEvent.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/snapping/SnapGuide.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/undo/UndoRecords.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>

namespace tooltest {

// Every node of a path, by value.
using Geometry = QList<QList<KStudio::PathPoint>>;

inline Geometry snapshot(const KStudio::PathShape& shape)
{
    Geometry g;
    for (const KStudio::PathSubpath* subpath : shape.subpaths()) {
        QList<KStudio::PathPoint> nodes;
        for (const KStudio::PathPoint* p : *subpath)
            nodes.append(*p);
        g.append(nodes);
    }
    return g;
}

// Builds new nodes from the copies, so pointers to the shape's former nodes must be dropped before
// the call. Inserting at index s keeps the subpaths in snapshot order.
inline void restore(KStudio::PathShape& shape, const Geometry& g)
{
    shape.clear();
    for (int s = 0; s < g.size(); ++s) {
        auto* subpath = new KStudio::PathSubpath;
        for (const KStudio::PathPoint& p : g[s]) {
            auto* node = new KStudio::PathPoint(p);
            node->setParent(&shape);
            subpath->append(node);
        }
        shape.addSubpath(subpath, s);
    }
}

// Puts a path back as it was; applying it records the way forward again. The nodes it replaces
// leave the tool's selection and handle first.
class GeometryUndo : public KStudio::UndoBase {
public:
    GeometryUndo(KStudio::PathShape* shape, KStudio::PathTool* tool, Geometry geometry, const QString& text)
        : m_shape(shape), m_tool(tool), m_geometry(geometry)
    {
        caption = text;
    }
    bool apply() override
    {
        // The current nodes are copied before restore replaces them. If an edit took the path from
        // A to B, this record holds A: applying it stores B in a new record, then puts A back.
        KStudio::UndoManager::instance()->addUndo(new GeometryUndo(m_shape, m_tool, snapshot(*m_shape), caption));
        m_tool->unSelection();
        restore(*m_shape, m_geometry);
        return true;
    }

private:
    KStudio::PathShape* m_shape;
    KStudio::PathTool* m_tool;
    Geometry m_geometry;
};

class PathObjectItem : public QGraphicsItem {
public:
    PathObjectItem(KStudio::PathShape* shape, KStudio::PathTool* tool) : m_shape(shape), m_tool(tool)
    {
        setAcceptHoverEvents(true);
        setFlag(ItemIsFocusable);
    }
    // Covers the whole scene rectangle, and the default item shape follows it, so clicks on empty
    // canvas beside the path reach the tool too.
    QRectF boundingRect() const override { return QRectF(0, 0, 600, 400); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->save();
        // The shape's own transformation comes first, then the painter's. It is undone before the
        // tool paints, so the tool draws in item coordinates.
        painter->setTransform(m_shape->absoluteTransformation() * painter->transform());
        painter->drawPath(m_shape->outline());
        painter->restore();
        m_tool->paint(*painter);
    }

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override { hoverMoveEvent(event); }
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override
    {
        // A hover event is no mouse event, so one is made from its positions and modifiers. Its
        // buttons stay unset, which tells a hover from a drag.
        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setPos(event->pos());
        move.setScenePos(event->scenePos());
        move.setModifiers(event->modifiers());
        KStudio::PointerEvent pointer(&move, event->pos());
        m_tool->mouseMoveEvent(&pointer, true);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        // Taken before the tool sees the press, so that changes made by the press itself count as
        // part of the drag compared at release.
        m_before = snapshot(*m_shape);
        KStudio::PointerEvent pointer(event, event->pos());
        m_tool->mousePressEvent(&pointer);
        m_tool->pointSelectionChanged();
        setFocus();
        // Accepting makes this item the mouse grabber whatever the tool answered; otherwise the
        // scene would not send it the moves and the release.
        event->accept();
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        KStudio::SnapGuide* guide = m_tool->canvas()->snapGuide();
        const QPointF snapped = guide->snap(nullptr, event->pos(), event->modifiers(),
                                            KStudio::SnapGuide::SnapGuideLine | KStudio::SnapGuide::SnapGrid |
                                                KStudio::SnapGuide::SnapOrthogonal);
        KStudio::PointerEvent pointer(event, snapped);
        m_tool->mouseMoveEvent(&pointer, true);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        KStudio::PointerEvent pointer(event, event->pos());
        m_tool->mouseReleaseEvent(&pointer);
        record(QStringLiteral("Move Points"));
    }
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override
    {
        m_before = snapshot(*m_shape);
        KStudio::PointerEvent pointer(event, event->pos());
        m_tool->mouseDoubleClickEvent(&pointer);
        record(QStringLiteral("Add Point"));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        m_before = snapshot(*m_shape);
        if (event->key() == Qt::Key_Delete) {
            m_tool->deleteSelection();
            event->accept();
        } else {
            m_tool->keyPressEvent(event);
        }
        record(QStringLiteral("Delete Points"));
    }
    void keyReleaseEvent(QKeyEvent* event) override { m_tool->keyReleaseEvent(event); }

private:
    void record(const QString& caption)
    {
        // A click or key that leaves the nodes equal adds no record. Otherwise the record gets the
        // nodes from before the edit, not the current ones.
        if (!(snapshot(*m_shape) == m_before))
            KStudio::UndoManager::instance()->addUndo(new GeometryUndo(m_shape, m_tool, m_before, caption));
        update();
    }

    KStudio::PathShape* m_shape;
    KStudio::PathTool* m_tool;
    Geometry m_before;
};

// The view, its scene and the path object, with the canvas repainting the scene and setting the
// viewport's cursor.
class CanvasView {
public:
    // The members are built in declaration order: the tool needs the canvas, and the item needs
    // the tool.
    explicit CanvasView(KStudio::PathShape* shape) : tool(&canvas), item(shape, &tool)
    {
        scene.setSceneRect(0, 0, 600, 400);
        scene.addItem(&item);
        view.setScene(&scene);
        view.setFixedSize(640, 440);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The view is larger than the scene, which would otherwise be centred in it.
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The callbacks are set before the tool is activated, so a repaint or cursor request made
        // during activation already reaches the scene and viewport.
        canvas.onUpdate = [this](const QRectF& r) { scene.update(r); };
        canvas.onCursor = [this](const QCursor& c) { view.viewport()->setCursor(c); };
        tool.activate(KStudio::ToolBase::NormalActivation, {shape});
    }
    // A graphics scene deletes the items it still holds, but this item is a member, so it must
    // leave the scene first or it would be destroyed twice.
    ~CanvasView() { scene.removeItem(&item); }
    // The result is in viewport coordinates, as mouse events sent to the viewport need.
    QPoint at(const QPointF& scenePoint) const { return view.mapFromScene(scenePoint); }

    Canvas canvas;
    KStudio::PathTool tool;
    PathObjectItem item;
    QGraphicsScene scene;
    QGraphicsView view;
};

} // namespace tooltest
