#pragma once
// One tile of a switcher view: a rectangle showing one picture (an input slot's source, the
// preview mix or the program mix) with its label and meters, and the mouse and drag-and-drop
// actions on it. Renderers place tiles with setPreviewRect and draw them on their display
// thread; input events reach them on the user-interface thread.

#include <QRect>
#include <QString>

class GLFramebufferObject;
class QContextMenuEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QMouseEvent;
class QPainter;
class QSize;

class BaseItem {
public:
    // Where the label sits inside the tile; values outside 0..5 are clamped.
    enum TextPosition { TopLeft = 0, TopCenter = 1, TopRight = 2, BottomRight = 3, BottomCenter = 4, BottomLeft = 5 };

    virtual ~BaseItem() = default;

    virtual void drawItem(QPainter* painter, GLFramebufferObject* frameBuffer, const QRect& rect) = 0;
    virtual void drawText(QPainter* painter, bool showGear, double scale, TextPosition position) = 0;
    virtual void drawVolumeMeter(QPainter* painter) = 0;
    virtual void drawSetting(QPainter* painter) = 0;
    virtual void drawCrop(QPainter* painter, const QSize& size, const QRect& target, const QRect& crop) = 0;
    virtual void drawSafeArea(QPainter* painter, int type) = 0;
    virtual int layoutType() const = 0;
    virtual int layoutIndex() const = 0;
    virtual void setLayoutType(int layoutType, int layoutIndex) = 0;
    virtual const QRect& previewRect() const = 0;
    virtual QRect textRect(double scale) = 0;
    virtual const QString& displayName() = 0;
    virtual void setDisplayName(const QString& name) = 0;
    virtual bool isHorver() = 0;
    virtual int colorType() = 0;
    virtual void setPreviewRect(const QRect& rect) = 0;
    virtual int minSize() = 0;
    virtual void resizeEvent() = 0;
    virtual void leaveEvent(QEvent* event) = 0;
    virtual void mousePressEvent(QMouseEvent* event) = 0;
    virtual void mouseReleaseEvent(QMouseEvent* event) = 0;
    virtual void mouseDoubleClickEvent(QMouseEvent* event) = 0;
    virtual void mouseMoveEvent(QMouseEvent* event) = 0;
    virtual void contextMenuEvent(QContextMenuEvent* event) = 0;
    virtual bool dragEnterEvent(QDragEnterEvent* event) = 0;
    virtual bool dragMoveEvent(QDragMoveEvent* event) = 0;
    virtual bool dropEvent(QDropEvent* event) = 0;
};
