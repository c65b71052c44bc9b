#pragma once
// Arrow-head markers at the open ends of a path's first subpath: the marker (a path drawn in its
// own view box) and the marker data a path keeps for each end (which marker, its base width,
// which end). A marker is never owned by the data that points to it.

#include <QPainterPath>
#include <QRect>
#include <QString>

namespace KStudio {

class Marker {
public:
    Marker();
    ~Marker();

    QString name() const;
    // The marker's path scaled uniformly so that its view box is width wide; empty without a
    // valid view box or for a width of 0.
    QPainterPath path(double width) const;
    // Equal path texts and view boxes.
    bool operator==(const Marker& other) const;

protected:
    struct Private {
        QString name;
        QString pathText;
        QPainterPath path;
        QRect viewBox;
    };
    Private* d;

private:
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;
};

class MarkerData {
public:
    enum MarkerPosition {
        MarkerStart = 0,
        MarkerEnd = 1,
    };

    // Holds no data: may only be assigned to.
    MarkerData();
    MarkerData(Marker* marker, double baseWidth, MarkerPosition position, bool center);
    explicit MarkerData(MarkerPosition position);
    MarkerData(const MarkerData& other);
    MarkerData& operator=(const MarkerData& other);
    ~MarkerData();

    Marker* marker() const;
    void setMarker(Marker* marker);
    MarkerPosition position() const;
    void setPosition(MarkerPosition position);
    bool center() const;
    void setCenter(bool center);
    // Base width + 1.5 x penWidth.
    double width(double penWidth) const;
    // Base width = width - 1.5 x penWidth, not below 0.
    void setWidth(double width, double penWidth);

private:
    struct Private {
        Marker* marker = nullptr;
        double baseWidth = 0;
        MarkerPosition position = MarkerStart;
        bool center = false;
    };
    Private* d = nullptr;
};

} // namespace KStudio
