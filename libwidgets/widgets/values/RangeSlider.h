#pragma once
// A horizontal three-handle slider: a minimum and a maximum handle marking a range (mark-in and
// mark-out) and a main handle (the play position). With the range hidden it is a one-handle
// slider with a coloured bar. Each handle has a committed value and a drawn position; with
// tracking on (the default) positions are committed at once. Hover reports the value under the
// pointer; the keyboard does not move it. Owners read mouseDown and keyDown to skip playback
// updates while the operator holds the slider. User-interface thread; owned by its Qt parent;
// owns its private part.

#include <QSlider>

#include <memory>

class QStyleOptionSlider;
class RangeSliderPrivate;

class RangeSlider : public QSlider {
    Q_OBJECT
public:
    enum RangeHandle { HandleMinimum = 1, HandleMaximum = 2, HandleMain = 4 };

    explicit RangeSlider(QWidget* parent = nullptr);
    explicit RangeSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~RangeSlider() override;

    int minimumValue() const;
    int maximumValue() const;
    int mainValue() const;
    int minimumPosition() const;
    int maximumPosition() const;
    int mainPosition() const;
    bool symmetricMoves() const;
    void setSymmetricMoves(bool symmetric);
    QString handleToolTip() const;
    // Tool tip of the hovered range handle, "%1" standing for its value.
    void setHandleToolTip(const QString& text);
    bool isMinimumSliderDown() const;
    bool isMaximumSliderDown() const;
    bool isMainSliderDown() const;

    void setMinimumPosition(int position);
    void setMaximumPosition(int position);
    void setMainPosition(int position);
    void setPositions(int min, int max, int main);

    bool mouseDown = false;
    bool keyDown = false;
    bool rangeEnabled = false;

signals:
    void minimumValueChanged(int min);
    void maximumValueChanged(int max);
    void mainValueChanged(int max);
    void valuesChanged(int min, int max, int main);
    void minimumPositionChanged(int min);
    void maximumPositionChanged(int max);
    void mainPositionChanged(int max);
    void positionsChanged(int min, int max, int main);
    void sliderMoveChanged(int x, int y, int value);
    void mousePressed();

public slots:
    void setMinimumValue(int min);
    void setMaximumValue(int max);
    void setMainValue(int main);
    void setValues(int min, int max, int main);
    // Moves the main handle without any signal (the player's play head).
    void positionChange(int value);

protected slots:
    void onRangeChanged(int minimum, int maximum, int main);

protected:
    RangeSlider(RangeSliderPrivate* d, QWidget* parent);
    RangeSlider(RangeSliderPrivate* d, Qt::Orientation orientation, QWidget* parent);

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    virtual void initMinimumSliderStyleOption(QStyleOptionSlider* option) const;
    virtual void initMaximumSliderStyleOption(QStyleOptionSlider* option) const;
    virtual void initMainSliderStyleOption(QStyleOptionSlider* option) const;

    std::unique_ptr<RangeSliderPrivate> d_ptr;

private:
    friend class RangeSliderPrivate;
    void init();
};
