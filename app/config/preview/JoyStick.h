#pragma once
// The arithmetic of the on-screen PTZ joystick: a pointer position within a width x height area
// becomes one of eight directions (clockwise from up: 0 up ... 7 up-left) and a distance of
// 0 .. radius from the area's centre.

#include <QPoint>

class JoyStick {
public:
    void setSize(int width, int height, int radius);
    // Maps p and gives its direction and distance.
    void mouseMove(QPoint p, int* direction, int* distance);
    // The direction of a vector (y upward); sector bounds at 26 + 45k degrees.
    static int getDirection(float x, float y);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int radius() const { return m_radius; }

private:
    int m_width = 0;
    int m_height = 0;
    int m_radius = 100;
    int m_direction = 0;
    int m_distance = 0;
    QPoint m_point;
};
