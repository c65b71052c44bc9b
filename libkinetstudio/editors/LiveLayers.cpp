#include "libkinetstudio/editors/LiveLayers.h"

namespace KStudio {

BaseEditor* makeKindEditor(BaseEditorFactory* factory, const KindTraits& traits)
{
    switch (traits.editorType) {
    case 100: // Media
    case 103: // Shape
        return new ShapeEditor(factory, traits);
    default:
        return new KindEditor(factory, traits);
    }
}

} // namespace KStudio
