#pragma once
// A small push button showing a colour swatch: a click opens a colour dialog with live preview
// (cancel restores the colour), and the button takes part in colour drag and drop. Change
// signals carry 0 and a flag that is true when the change opens a new undoable step.
// User-interface thread; owned by its Qt parent; its dialog lives only while it runs.

#include <QAbstractButton>
#include <QColor>

class ColorButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    explicit ColorButton(QWidget* parent = nullptr);
    explicit ColorButton(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void setLivePreview(bool on) { m_livePreview = on; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void drawButton(QPainter* painter);
    void drawButtonLabel(QPainter* painter);

signals:
    void colorChanged(qreal value, bool first);

private slots:
    void changeColor();
    void colorChange(const QColor& color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void init();

    QColor m_color = Qt::black;
    QPoint m_pressPos;
    bool m_dragArmed = false;
    bool m_livePreview = true;
};
