// The property template for every value type an object kind declares, built once here.
#include "libkinetstudio/model/Property.h"

#include <QImage>
#include <QSizeF>
#include <QVector2D>

namespace KStudio {

// Each line is an explicit instantiation: it compiles the ordinary members of Property for that
// type whether or not anything calls them, so a type added here must support every operation those
// members use on it. A type may be listed only once, also under an alias.
template class Property<bool>;
template class Property<int>;
template class Property<double>;
template class Property<QString>;
template class Property<QStringList>;
template class Property<QByteArray>;
template class Property<QImage>;
template class Property<QPointF>;
template class Property<QRectF>;
template class Property<QSizeF>;
template class Property<QVector2D>;
template class Property<QVector3D>;
// A list is a type of its own, so an instantiation for its element does not stand in for it.
template class Property<QList<GeometryList>>;
template class Property<GeometryData>;
template class Property<QList<Guide>>;
template class Property<QList<CameraPreset>>;
template class Property<QList<TransitionPreset>>;
template class Property<FillStyle>;
template class Property<StrokeStyle>;
template class Property<Text>;
template class Property<LayerEffect>;
template class Property<RectanglePreset>;
template class Property<EllipsePreset>;
template class Property<PolygonPreset>;
template class Property<VirtualPreset>;
template class Property<RollTextPreset>;
template class Property<ChatPreset>;
template class Property<EffectModel>;
template class Property<MediaPreset>;

} // namespace KStudio
