#pragma once
// Keyframe values of a scene's camera and of a scene transition, and the live input a shape
// shows.

#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QVector2D>
#include <QVector3D>

namespace KStudio {

// One named view of a scene's camera. The thumbnail is not compared.
struct CameraPreset {
    bool operator==(const CameraPreset& other) const;
    bool operator!=(const CameraPreset& other) const { return !(*this == other); }

    QPointF position;
    QVector3D rotate; // radians about x, y and z
    double scale = 1;
    QPixmap thumbnail;
    QString name;
    QString uuid;
};

// One keyframe of a scene transition's movement.
struct TransitionPreset {
    bool operator==(const TransitionPreset& other) const;
    bool operator!=(const TransitionPreset& other) const { return !(*this == other); }

    QPointF position;
    QVector3D rotate; // radians
    QVector2D scale;
};

// Which live input slot a shape shows; -1 for none.
struct VirtualPreset {
    bool operator==(const VirtualPreset& o) const
    {
        return layoutType == o.layoutType && layoutIndex == o.layoutIndex && placement == o.placement && name == o.name;
    }
    bool operator!=(const VirtualPreset& o) const { return !(*this == o); }

    int layoutType = -1;
    int layoutIndex = -1;
    int placement = -1; // -1 fills the shape; 0 to 3 puts the picture into that corner (top left, top right, bottom right, bottom left); others centre it
    QString name;
};

} // namespace KStudio

Q_DECLARE_METATYPE(QList<KStudio::CameraPreset>)
Q_DECLARE_METATYPE(QList<KStudio::TransitionPreset>)
Q_DECLARE_METATYPE(KStudio::VirtualPreset)
