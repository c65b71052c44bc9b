#include "libkinetstudio/values/ValueMetaTypes.h"

#include "libkinetstudio/model/PropertyValue.h"

namespace KStudio {

void registerValueTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<QPainterPath>("QPainterPath");
        qRegisterMetaType<QList<GeometryList>>("QList<KStudio::GeometryList>");
        qRegisterMetaType<GeometryData>("KStudio::GeometryData");
        qRegisterMetaType<FillStyle>("KStudio::FillStyle");
        qRegisterMetaType<StrokeStyle>("KStudio::StrokeStyle");
        qRegisterMetaType<Text>("KStudio::Text");
        qRegisterMetaType<LayerEffect>("KStudio::LayerEffect");
        qRegisterMetaType<QList<Guide>>("QList<KStudio::Guide>");
        qRegisterMetaType<EffectModel>("EffectModel");
        qRegisterMetaType<MediaPreset>("MediaPreset");
        qRegisterMetaType<QList<QPointF>>("QList<QPointF>");
        qRegisterMetaType<RectanglePreset>("KStudio::RectanglePreset");
        qRegisterMetaType<EllipsePreset>("KStudio::EllipsePreset");
        qRegisterMetaType<PolygonPreset>("KStudio::PolygonPreset");
        qRegisterMetaType<QList<CameraPreset>>("QList<KStudio::CameraPreset>");
        qRegisterMetaType<QList<TransitionPreset>>("QList<KStudio::TransitionPreset>");
        qRegisterMetaType<VirtualPreset>("KStudio::VirtualPreset");
        qRegisterMetaType<ChatPreset>("ChatPreset");
        qRegisterMetaType<RollTextPreset>("KStudio::RollTextPreset");
        qRegisterMetaType<PropertyValue>("KStudio::PropertyValue");
        // The default fill and stroke live in the settings file: their stream operators are
        // known before anything reads a setting, else the stored values load as nothing and the
        // next write of the settings loses them. The short names are the ones older files used.
        qRegisterMetaTypeStreamOperators<FillStyle>("KStudio::FillStyle");
        qRegisterMetaTypeStreamOperators<FillStyle>("FillStyle");
        qRegisterMetaTypeStreamOperators<StrokeStyle>("KStudio::StrokeStyle");
        qRegisterMetaTypeStreamOperators<StrokeStyle>("StrokeStyle");
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {
// The types are known from the moment the library is loaded.
const struct RegisterAtLoad {
    RegisterAtLoad() { registerValueTypes(); }
} g_registerAtLoad;
} // namespace

} // namespace KStudio
