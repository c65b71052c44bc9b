#pragma once
// Values, positions and drag state of a RangeSlider, with its pixel/value conversion and
// handle hit test. Created and owned by the slider; user-interface thread.

#include <QRect>
#include <QString>

class RangeSlider;
class QPainter;

class RangeSliderPrivate {
public:
    explicit RangeSliderPrivate(RangeSlider* owner);

    int pixelPosToRangeValue(int pos) const;
    int pixelPosFromRangeValue(int value) const;
    // The handle under pos (a RangeSlider::RangeHandle, or 0) and its rectangle; with no
    // handle, the union of the range handles' rectangles.
    int handleAtPos(const QPoint& pos, QRect& handleRect) const;

    void drawMinimumSlider(QPainter* painter) const;
    void drawMaximumSlider(QPainter* painter) const;
    void drawMainSlider(QPainter* painter) const;

    RangeSlider* owner;
    int maximumValue = 100;
    int minimumValue = 0;
    int mainValue = 50;
    int maximumPosition = 100;
    int minimumPosition = 0;
    int mainPosition = 50;
    int grabOffset = 0;
    int pressPosition = 0;
    int pressedHandle = 0;
    bool symmetricMoves = false;
    QString handleToolTip;
    int hoverValue = 0;
};
