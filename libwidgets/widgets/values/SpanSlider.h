#pragma once
// A horizontal two-handle span slider: a lower and an upper handle with keyboard control, three
// handle movement modes (free crossing exchanges the handles' roles, no crossing, no overlap)
// and a highlighted span between them. Each handle has a committed value and a drawn position;
// with tracking off positions are committed on release. User-interface thread; owned by its Qt
// parent.

#include <QSlider>
#include <QStyle>

class QStylePainter;
class QStyleOptionSlider;

class SpanSlider : public QSlider {
    Q_OBJECT
public:
    enum SpanHandle { HandleNone = 0, HandleLower = 1, HandleUpper = 2 };
    enum HandleMovementMode { MoveFree = 0, MoveNoCross = 1, MoveNoOverlap = 2 };

    explicit SpanSlider(QWidget* parent = nullptr);
    explicit SpanSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~SpanSlider() override;

    int lowerValue() const { return qMin(m_lowerValue, m_upperValue); }
    int upperValue() const { return qMax(m_lowerValue, m_upperValue); }
    int lowerPosition() const { return m_lowerPosition; }
    int upperPosition() const { return m_upperPosition; }
    HandleMovementMode handleMovementMode() const { return m_moveMode; }
    void setHandleMovementMode(HandleMovementMode mode) { m_moveMode = mode; }

signals:
    void spanChanged(int lower, int upper);
    void lowerValueChanged(int lower);
    void upperValueChanged(int upper);
    void lowerPositionChanged(int lower);
    void upperPositionChanged(int upper);

public slots:
    void setLowerValue(int lower);
    void setUpperValue(int upper);
    void setSpan(int lower, int upper);
    void setLowerPosition(int lower);
    void setUpperPosition(int upper);
    void updateRange(int min, int max);
    void movePressedHandle();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void init();
    void initHandleStyleOption(QStyleOptionSlider* option, SpanHandle handle = HandleUpper) const;
    int pixelPosToRangeValue(int pos) const;
    void handleMousePress(const QPoint& pos, QStyle::SubControl& control, int value, SpanHandle handle);
    void triggerSpanAction(QAbstractSlider::SliderAction action, bool main);
    void commit();
    void swapControls();
    void drawSpan(QStylePainter* painter, const QRect& rect) const;
    void drawHandle(QStylePainter* painter, SpanHandle handle) const;

    int m_lowerValue = 0;
    int m_upperValue = 0;
    int m_lowerPosition = 0;
    int m_upperPosition = 0;
    int m_dragOffset = 0;
    int m_pressValue = 0;
    SpanHandle m_lastPressedHandle = HandleNone;
    SpanHandle m_mainHandle = HandleLower;
    QStyle::SubControl m_lowerControl = QStyle::SC_None;
    QStyle::SubControl m_upperControl = QStyle::SC_None;
    HandleMovementMode m_moveMode = MoveFree;
    bool m_firstMove = false;
    bool m_trackingBlocked = false;
};
