#pragma once
// Registration of the studio's value types with Qt's meta-type system under the names their
// QVariants carry ("KStudio::FillStyle", "QList<KStudio::GeometryList>", "ChatPreset" ...).

#include "libkinetstudio/values/ForeignStreams.h"
#include "libkinetstudio/values/GeometryData.h"
#include "libkinetstudio/values/Guide.h"
#include "libkinetstudio/values/LayerEffect.h"
#include "libkinetstudio/values/RollTextPreset.h"
#include "libkinetstudio/values/ScenePresets.h"
#include "libkinetstudio/values/ShapePresets.h"
#include "libkinetstudio/values/Text.h"

#include "libkinetstudio/values/PainterPathMetaType.h"

namespace KStudio {

// Registers every value type once per process; later calls do nothing.
void registerValueTypes();

} // namespace KStudio
