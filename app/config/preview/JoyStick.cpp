/*
 * Turns a pointer position into a direction and a capped distance, using the size that setSize()
 * stored beforehand.
 */
#include "app/config/preview/JoyStick.h"

#include <algorithm>
#include <cmath>

void JoyStick::setSize(int width, int height, int radius)
{
    m_width = width;
    m_height = height;
    m_radius = radius;
}

void JoyStick::mouseMove(QPoint p, int* direction, int* distance)
{
    const int r = m_radius;
    // Maps 0 to width onto -r to r: for width 200 and radius 100, 150 becomes 50. y is turned
    // round so that up is positive.
    const int x = m_width > 0 ? (p.x() * 2 * r) / m_width - r : -r;
    const int y = m_height > 0 ? r - (p.y() * 2 * r) / m_height : r;
    m_point = QPoint(x, y);
    m_direction = getDirection(float(x), float(y));
    // In the corners the length exceeds the radius, so it is capped.
    m_distance = std::min(int(std::sqrt(double(x) * x + double(y) * y)), r);
    if (direction)
        *direction = m_direction;
    if (distance)
        *distance = m_distance;
}

int JoyStick::getDirection(float x, float y)
{
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    if (x == 0.0f && y == 0.0f)
        return 3; // the centre: no angle, only a stop can follow (distance 0)
    double angle;
    if (x == 0.0f)
        angle = y > 0.0f ? 90.0 : 270.0;
    else
        angle = std::atan(double(y) / double(x)) * kDegrees;
    // atan() covers only -90 to 90 degrees, so the other quadrants are shifted. Straight right
    // becomes 360, which the test above 341 catches.
    if (x > 0.0f && y > 0.0f) {
        // first quadrant as it is
    } else if (x < 0.0f) {
        angle += 180.0;
    } else if (x > 0.0f) {
        angle += 360.0;
    }
    if (angle <= 26.0 || angle > 341.0)
        return 2;
    if (angle <= 71.0)
        return 1;
    if (angle <= 116.0)
        return 0;
    if (angle <= 161.0)
        return 7;
    if (angle <= 206.0)
        return 6;
    if (angle <= 251.0)
        return 5;
    if (angle <= 296.0)
        return 4;
    return 3;
}
