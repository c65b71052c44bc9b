#include "libkinetstudio/shapes/CanvasLock.h"

#include "libkinetengine/engine/KinetEngine.h"

namespace KStudio {

QMutex* CanvasLock::mutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

} // namespace KStudio
