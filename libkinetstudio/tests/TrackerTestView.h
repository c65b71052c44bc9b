#pragma once
// A studio canvas view for the tracker tests: a graphics view with an OpenGL viewport on the
// current scene's canvas scene, answering the canvas view's operations the trackers call (tool,
// previous tool, tool switches, selection changes, context menus, delete and text conversion)
// and drawing every object's tracker over the scene as the studio's view does. The document is a
// real one with the real undo history; the view manager is the tool tests' canvas (snapping on).

#include "SceneFileSupport.h"
#include "ToolTestCanvas.h"

#include "libcommon/image/ImageOps.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/canvas/TrackerItem.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QApplication>
#include <QGraphicsView>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QOpenGLFunctions>
#include <QTest>

#include <gtest/gtest.h>

namespace trackertest {

// A plain visual kind (not a Group), movable, scalable and rotatable.
class LayerFactory : public KStudio::NodeEditorFactory {
public:
    explicit LayerFactory(KStudio::SceneManager* manager) : KStudio::NodeEditorFactory(manager)
    {
        m_typeName = "TrackerLayer";
        m_editorType = 151;
    }
};

class HostView : public QGraphicsView, public IGraphicsView {
public:
    explicit HostView(QGraphicsScene* scene) : QGraphicsView(scene)
    {
        setViewport(new QOpenGLWidget);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setTransformationAnchor(QGraphicsView::NoAnchor);
        setResizeAnchor(QGraphicsView::NoAnchor);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        resize(640, 400);
    }

    TOOL_TYPE toolType() override { return tool; }
    TOOL_TYPE lastToolType() override { return lastTool; }
    void setSelectTool(TOOL_TYPE t) override
    {
        lastTool = tool;
        tool = t;
        toolSwitches.append(t);
    }
    void selectionChanged() override { ++selectionChanges; }
    void contextMenu(const QList<KStudio::BaseLayer*>& objects) override { menus.append(objects.size()); }
    void createTextToShape(KStudio::BaseLayer*) override { ++textConversions; }
    void deleteSelectedObject(bool, bool points) override { deletes.append(points); }

    // The canvas at zoom z, scene point (0, 0) at the view's top-left corner.
    void setZoom(double z)
    {
        setTransform(QTransform::fromScale(z, z));
        setSceneRect(QRectF(0, 0, width() / z, height() / z));
    }
    QPoint toView(const QPointF& scenePoint) const { return mapFromScene(scenePoint); }
    // The picture the view painted into its GL framebuffer (read there, so windows of other tests
    // on the display cannot cover it).
    QImage shot()
    {
        viewport()->repaint();
        QApplication::processEvents();
        auto* gl = static_cast<QOpenGLWidget*>(viewport());
        gl->makeCurrent();
        const int w = gl->width() * gl->devicePixelRatio(), h = gl->height() * gl->devicePixelRatio();
        QImage image(w, h, QImage::Format_RGBA8888);
        QOpenGLFunctions* f = gl->context()->functions();
        f->glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
        f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        f->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        gl->doneCurrent();
        return ImageOps::converted(image.mirrored(), QImage::Format_RGB32);
    }

    TOOL_TYPE tool = ToolSelect;
    TOOL_TYPE lastTool = ToolSelect;
    QList<TOOL_TYPE> toolSwitches;
    int selectionChanges = 0;
    QList<int> menus;
    QList<bool> deletes;
    int textConversions = 0;

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override { painter->fillRect(rect, Qt::black); }
    // Every object's tracker over the picture, with the item's scene transform.
    void drawForeground(QPainter* painter, const QRectF& rect) override
    {
        // The engine's picture of the canvas goes here; the tests show the trackers on black.
        painter->fillRect(rect, Qt::black);
        for (QGraphicsItem* item : scene()->items(Qt::AscendingOrder)) {
            auto* tracker = dynamic_cast<KStudio::TrackerItem*>(item);
            if (!tracker)
                continue;
            painter->save();
            painter->setTransform(item->sceneTransform(), true);
            tracker->draw(painter);
            painter->restore();
        }
    }
};

class Canvas : public tooltest::Canvas {
public:
    HostView* view = nullptr;
    double gridSize() const override
    {
        const double zoom = view ? view->transform().m11() : 1.0;
        return 8.0 / zoom;
    }
    using tooltest::Canvas::gridSize;
};

class Host : public tooltest::SystemHost {
public:
    bool alt = false;
    bool isAltModifier() override { return alt; }
};

// A document with one current scene, the view on its canvas scene, and the real undo history.
class Studio : public ::testing::Test {
protected:
    void SetUp() override
    {
        library.setSystemManager(&host);
        library.setViewManager(&canvas);
        d.newScene();
        d.doc->registerEditorFactory(new LayerFactory(d.doc));
        view = std::make_unique<HostView>(d.scene->graphicsScene());
        canvas.view = view.get();
        library.setGraphicsView(view.get());
        view->setZoom(1);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        auto* gl = static_cast<QOpenGLWidget*>(view->viewport());
        ASSERT_TRUE(gl->context() && gl->context()->isValid()) << "the canvas view needs OpenGL";
        UndoManager()->clear();
    }
    void TearDown() override
    {
        library.setGraphicsView(nullptr);
        view.reset();
        library.setViewManager(nullptr);
        library.setSystemManager(nullptr);
    }
    static KStudio::UndoManager* UndoManager() { return KStudio::UndoManager::instance(); }

    // A layer of native rectangle (-w/2, -h/2, w, h) at the position.
    KStudio::NodeEditor* layer(const QPointF& position, const QSizeF& size, const QString& alias = "layer")
    {
        auto* n = dynamic_cast<KStudio::NodeEditor*>(d.create("TrackerLayer", d.scene, alias));
        if (!n)
            return nullptr;
        n->setNativeRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
        n->setPosition(position);
        n->updateTracker();
        return n;
    }
    void select(KStudio::BaseEditor* e)
    {
        e->QGraphicsItem::setSelected(true);
        e->updateTracker();
    }

    // Mouse steps on the viewport at scene points.
    void press(const QPointF& p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(view->viewport(), b, m, view->toView(p));
    }
    void move(const QPointF& p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // QTest's mouseMove carries no button state; a real drag does.
        QMouseEvent event(QEvent::MouseMove, view->toView(p), view->viewport()->mapToGlobal(view->toView(p)),
                          Qt::NoButton, Qt::LeftButton, m);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void release(const QPointF& p, Qt::KeyboardModifiers m = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(view->viewport(), b, m, view->toView(p));
    }
    void drag(const QPointF& from, const QPointF& to, int steps = 6, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(from, m);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * (double(i) / steps), m);
        release(to, m);
    }
    QString lastCaption() const { return UndoManager()->getUndoString(); }

    LibKinetStudio library;
    StudioTest::Canvas size{1920, 1080};
    Canvas canvas;
    Host host;
    StudioTest::Doc d{library};
    std::unique_ptr<HostView> view;
};

} // namespace trackertest
