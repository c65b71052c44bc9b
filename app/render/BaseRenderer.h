#pragma once
// What a switcher view draws and how the mouse and drag-and-drop act on it. A renderer composes
// the whole picture of its view into its own frame buffer on the view's display thread (with
// the view's GL context current) and answers the view's input events on the user-interface
// thread. Constructed with the view it draws for; owned by that view.

#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

class BaseRenderView;
class QContextMenuEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QGLFramebufferObject;
class QGLWidget;
class QMouseEvent;
class QPoint;
class QResizeEvent;

class BaseRenderer {
public:
    explicit BaseRenderer(BaseRenderView* view) : m_view(view) {}

    virtual void initialize(const QSize& canvas) = 0;
    virtual void canvasChange(const QSize& canvas) = 0;
    // Composes the view's picture into frameBuffer() (display thread).
    virtual void render(double devicePixelRatio, bool flip) = 0;
    // Composes the view's picture straight onto its window's back buffer (the view's own GL
    // widget, its context current, one device pixel to a widget pixel), whole or, where `kept`
    // (the back buffer still holds the picture drawn there last), only what changed, as
    // lastChange() then says; frameBuffer() is left as it was. False where this renderer draws
    // only into frameBuffer(): nothing was drawn then. Display thread.
    virtual bool renderOnWindow(QGLWidget*, bool) { return false; }
    virtual bool containInputs(int layoutType, int layoutIndex) = 0;
    virtual void mousePressEvent(QMouseEvent* event) = 0;
    virtual void mouseReleaseEvent(QMouseEvent* event) = 0;
    virtual void mouseDoubleClickEvent(QMouseEvent* event) = 0;
    virtual void mouseMoveEvent(QMouseEvent* event) = 0;
    virtual void resizeEvent(QResizeEvent* event) = 0;
    virtual void leaveEvent(QEvent* event) = 0;
    virtual void contextMenuEvent(QContextMenuEvent* event) = 0;
    virtual bool dragEnterEvent(QDragEnterEvent* event) = 0;
    virtual bool dragMoveEvent(QDragMoveEvent* event) = 0;
    virtual bool dropEvent(QDropEvent* event) = 0;
    // The last composed picture; null before the first render().
    virtual QGLFramebufferObject* frameBuffer() = 0;
    // What the last render() changed of frameBuffer(): the whole picture, or the parts drawn
    // again (device pixels from the top left; none when nothing changed). Display thread.
    struct Change {
        bool whole = true;
        QVector<QRect> parts;
    };
    virtual Change lastChange() const { return {}; }
    virtual void restoreGui() = 0;
    virtual void setTitle(int layoutType, int layoutIndex, const QString& title) = 0;
    // Takes what the tiles show of the user-interface's widgets (the mixer strips' levels) for
    // the next pictures; user-interface thread.
    virtual void updateMeters() {}
    // The tool tip for a point of the view (user-interface thread); empty: none.
    virtual QString toolTipAt(const QPoint&) const { return QString(); }
    virtual ~BaseRenderer() = default;

protected:
    BaseRenderView* m_view;
};
