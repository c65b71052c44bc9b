#pragma once
// The base of the canvas's editing tools: a QObject working on one canvas. It declares the event
// handlers a tool implements, keeps the tool's actions, cursor, context-menu actions, option
// widgets, id and text mode, and derives handle sizes from the canvas. Tools change shapes
// directly and record no undo: their hosts snapshot geometry around the calls.
// User-interface thread only.

#include <QCursor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector2D>

class QAction;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QPainter;
class QTouchEvent;
class QWidget;

namespace KStudio {

class BaseShape;
class CanvasBase;
class PointerEvent;
class ToolBase;
class ToolSelection;

class ToolBasePrivate {
public:
    explicit ToolBasePrivate(ToolBase* tool, CanvasBase* canvas) : tool(tool), canvas(canvas) {}
    virtual ~ToolBasePrivate() = default;

    QList<QWidget*> optionWidgets;
    QCursor currentCursor{Qt::ArrowCursor};
    QHash<QString, QAction*> actions;
    QString toolId;
    QList<QAction*> popupActionList;
    QSet<QAction*> readOnlyActions;
    ToolBase* tool;
    CanvasBase* canvas;
    bool textMode = false;
};

class ToolBase : public QObject {
    Q_OBJECT
public:
    enum ToolActivation { TemporaryActivation = 0, NormalActivation = 1, DefaultActivation = 2 };

    explicit ToolBase(CanvasBase* canvas);
    ~ToolBase() override;

    virtual void repaintDecorations() {}
    virtual bool wantsAutoScroll() const { return true; }
    virtual void paint(QPainter& painter) = 0;
    virtual void mousePressEvent(PointerEvent* event) = 0;
    virtual void mouseDoubleClickEvent(PointerEvent* event);
    virtual void mouseTripleClickEvent(PointerEvent* event);
    // Every caller passes true for changeCursor.
    virtual void mouseMoveEvent(PointerEvent* event, bool changeCursor) = 0;
    virtual void mouseReleaseEvent(PointerEvent* event) = 0;
    virtual void keyPressEvent(QKeyEvent* event);
    virtual void keyReleaseEvent(QKeyEvent* event);
    virtual void wheelEvent(PointerEvent* event);
    virtual void touchEvent(QTouchEvent* event);
    virtual QVariant inputMethodQuery(Qt::InputMethodQuery query) const;
    // Committed text reaches keyPressEvent as one key press carrying the whole text.
    virtual void inputMethodEvent(QInputMethodEvent* event);
    virtual void customPressEvent(PointerEvent* event);
    virtual void customReleaseEvent(PointerEvent* event);
    virtual void customMoveEvent(PointerEvent* event);
    virtual bool wantsTouch() const { return false; }
    virtual ToolSelection* selection() { return nullptr; }
    virtual bool hasSelection();
    virtual void copy() const {}
    virtual void deleteSelection() {}
    virtual void cut();
    virtual bool paste() { return false; }
    virtual QStringList supportedPasteMimeTypes() const { return QStringList(); }
    virtual void dragMoveEvent(QDragMoveEvent*, const QPointF&) {}
    virtual void dragLeaveEvent(QDragLeaveEvent*) {}
    virtual void dropEvent(QDropEvent*, const QPointF&) {}

    CanvasBase* canvas() const;
    Q_INVOKABLE QString toolId() const;
    void setToolId(const QString& id);
    QCursor cursor() const;
    // Stores the cursor and hands it to the canvas; emits nothing.
    void useCursor(const QCursor& cursor);
    void addAction(const QString& name, QAction* action);
    QAction* action(const QString& name) const;
    QHash<QString, QAction*> actions() const;
    QList<QAction*> popupActionList() const;
    void setPopupActionList(const QList<QAction*>& list);
    QList<QWidget*> optionWidgets();
    int handleRadius() const;
    int grabSensitivity() const;
    // A square of twice the grab sensitivity in view pixels (divided by the shape's display
    // scale), centred on position.
    QRectF handleGrabRect(const QPointF& position, const QVector2D& scale) const;
    // A square of twice the handle radius in view pixels, centred on position.
    QRectF handlePaintRect(const QPointF& position) const;
    void setTextMode(bool on);
    bool isInTextMode() const;

public slots:
    virtual void activate(ToolBase::ToolActivation activation, const QSet<BaseShape*>& shapes) = 0;
    virtual void deactivate() {}
    virtual void canvasResourceChanged(int key, const QVariant& res);
    virtual void documentResourceChanged(int key, const QVariant& res);
    void setStatusText(const QString& statusText);

signals:
    void activateTool(const QString& id);
    void activateTemporary(const QString& id);
    void done();
    void cursorChanged(const QCursor& cursor);
    void selectionChanged(bool hasSelection);
    void statusTextChanged(const QString& statusText);

protected:
    ToolBase(ToolBasePrivate& data);
    virtual QWidget* createOptionWidget() { return nullptr; }
    virtual QList<QWidget*> createOptionWidgets();

    ToolBasePrivate* d_ptr;
};

} // namespace KStudio
