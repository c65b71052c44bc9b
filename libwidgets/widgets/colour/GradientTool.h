#pragma once
// The colour-ramp editor: a bar painted with the ramp over a checkerboard and one handle per
// stop below it. A click on the bar adds a stop, dragging a handle moves it, dragging it far
// below the editor removes it (at least two stops always stay), and a double-click recolours
// it through a colour dialog with live preview. Change signals carry 0 and a flag that is true
// when the change opens a new undoable step. User-interface thread; owned by its Qt parent;
// owns its handles and its colour dialog.

#include <QColor>
#include <QPair>
#include <QPixmap>
#include <QVector>
#include <QWidget>

class QColorDialog;

using ColorRamp = QVector<QPair<double, QColor>>;

// The ramp's colour at t: interpolated in red, green, blue and alpha between the nearest stops
// below and above t (stops exactly at t are ignored); the nearest stop's colour when all lie
// on one side; an invalid colour for an empty ramp.
QColor colorAt(double t, const ColorRamp& ramp);

// One stop's handle: a small square in the stop's colour with a pointer, filled when selected.
class GradientToolSlider : public QWidget {
    Q_OBJECT
public:
    GradientToolSlider(QWidget* parent, QColor color);

    void setColor(QColor color);
    QColor getColor() const { return m_color; }
    void setSelected(bool selected);
    bool getSelected() const { return m_selected; }
    void draw(bool shown);
    bool isDrawn() const { return m_shown; }

protected slots:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    bool m_selected = false;
    bool m_shown = true;
};

class GradientTool : public QWidget {
    Q_OBJECT
public:
    explicit GradientTool(QWidget* parent = nullptr);
    ~GradientTool() override;

    ColorRamp getRamp() const;
    // Fewer than two stops leave the editor unchanged.
    void setRamp(const ColorRamp& ramp);
    int getSliderNum() const { return m_sliders.size(); }
    void setActiveSlider(int index);
    int getActiveSlider() const { return m_activeIndex; }
    int getSliderAlpha(int index) const;
    QColor getCurrentColor() const;
    void setCurrentColor(QColor color);
    void setColorChoose(QColorDialog* dialog);
    QColorDialog* colorChoose() const { return m_dialog; }
    void setInitColor(QColor color) { m_initColor = color; }
    void setSlideUpdate(bool update) { m_slideUpdate = update; }
    // 256 opaque colours along a ramp ordered by position.
    QVector<QRgb> getColorTable() const;
    static bool colorRampSort(const QPair<double, QColor>& a, const QPair<double, QColor>& b);

    // The handle of a stop, in list order.
    GradientToolSlider* slider(int index) const { return m_sliders.value(index).second; }
    // Where the handle of a stop at position p lies.
    QRect handleGeometry(double p) const;
    // The ramp bar.
    QRect barRect() const;

signals:
    void rampChanged(qreal value, bool first);
    void updateSliderColorRequest(int index);
    void opacityValueChange(qreal value);
    void sliderChanged(qreal value, bool first);

public slots:
    void setSliderColor(int index, QColor color);
    void setAlphaValue(qreal value);
    void setOpacity(qreal value);
    void colorChange(QColor color);

protected slots:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawBackground();
    GradientToolSlider* addSlider(double position, const QColor& color);
    void placeSlider(int index);
    bool validActive() const { return m_activeIndex >= 0 && m_activeIndex < m_sliders.size(); }

    QList<QPair<double, GradientToolSlider*>> m_sliders;
    int m_activeIndex = 0;
    QColorDialog* m_dialog = nullptr;
    QColorDialog* m_ownDialog = nullptr;
    QColor m_initColor = Qt::white;
    bool m_slideUpdate = false;
    QPixmap m_checkerboard;
    bool m_pressed = false;
    bool m_firstChangePending = true;
    double m_verticalFraction = 0;
    int m_dragIndex = -1;
};
