#pragma once
// The live picture of one input slot in the input configuration dialog: a graphics view on a
// GL viewport that shares the engine's context, so the slot's engine texture is drawn as it is,
// without read-back, turned and mirrored as the slot is, over the checkerboard (or black) the
// preferences choose. Its one item is also the slot's crop tracker; the PTZ pad is painted over
// it on the PTZ page. Mouse, wheel and key input is handed on to the slot's source (a web page
// reacts); once the preview is hidden or shows another slot, the source loses the focus (a
// page's open drop-down list closes). After every engine frame a repaint is queued while the
// view is shown.
//
// Thread: the user-interface thread; mixingFinished() is called on the engine's download
// thread and only queues a repaint.

#include "app/config/preview/PtzControlDraw.h"
#include "libkinetengine/engine/IVideoRender.h"

#include <QGraphicsView>
#include <QImage>

#include <atomic>

class PreviewItem;
class QGLWidget;

class PreviewWidget : public QGraphicsView, public IVideoRender {
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget* parent = nullptr);
    ~PreviewWidget() override;

    void initLayout(int layoutType, int layoutIndex);
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    void setEnablePtz(bool enable);
    // Cropping follows the PTZ mode alone; kept for the pages that tell it.
    void setEnableCrop(bool) {}
    void fitInWindow();
    Qt::CursorShape cursorCheck(const QPoint& point) const;

    PreviewItem* previewItem() const { return m_item; }
    PtzControlDraw& ptzControl() { return m_ptz; }
    QGLWidget* glViewport() const { return m_viewport; }
    // Repaints queued by engine frames so far (for checks).
    int queuedDraws() const { return m_queued.load(); }

    void mixing() override {}
    void mixingFinished() override;
    // Shown, one slot's own texture: no mix, and the switched-off output delay's live picture
    // only where the slot holds the delay (the engine calls this under its canvas-change
    // mutex); hidden, nothing.
    unsigned pictures() const override;

public slots:
    void draw();
    void updateTransform();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    MediaGroup* group() const;
    void handOn(QMouseEvent* event, bool global, void (MediaGroup::*call)(QMouseEvent*));
    // The slot's source loses the operator's focus: the preview is hidden (its dialog closed)
    // or shows another slot.
    void leaveSource();

    int m_layoutType = -1;
    int m_layoutIndex = -1;
    PreviewItem* m_item = nullptr;
    PtzControlDraw m_ptz;
    QImage m_checkerboard;
    double m_lastScale = 1.0;
    QGLWidget* m_viewport = nullptr;
    bool m_mousePressed = false;
    std::atomic<bool> m_shown{false};
    std::atomic<bool> m_drawPending{false};
    std::atomic<int> m_queued{0};
};
