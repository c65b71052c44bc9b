#include "libkinetstudio/editors/LiveLayers.h"

namespace KStudio {

BaseEditor* makeKindEditor(BaseEditorFactory* factory, const KindTraits& traits)
{
    switch (traits.editorType) {
    case 100: // Media
    case 103: // Shape
    case 104: // RectangleShape
    case 105: // EllipseShape
    case 106: // PolygonShape
        return new ShapeEditor(factory, traits);
    default:
        return new KindEditor(factory, traits);
    }
}

} // namespace KStudio
