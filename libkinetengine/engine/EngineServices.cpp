/*
 * Holds three engine-wide pointers that start null and are not owned here. A setter stores with
 * release order and its getter loads with acquire order, so a thread that reads a pointer also
 * sees what was written to the object before it was registered.
 */
#include "libkinetengine/engine/EngineServices.h"

#include <atomic>

namespace {
std::atomic<TextureManager*> g_textureManager{nullptr};
std::atomic<LibEffect*> g_libEffect{nullptr};
std::atomic<ProjectPreset*> g_projectPreset{nullptr};
} // namespace

namespace EngineServices {

TextureManager* textureManager() { return g_textureManager.load(std::memory_order_acquire); }
LibEffect* libEffect() { return g_libEffect.load(std::memory_order_acquire); }
ProjectPreset* projectPreset() { return g_projectPreset.load(std::memory_order_acquire); }

void setTextureManager(TextureManager* manager) { g_textureManager.store(manager, std::memory_order_release); }
void setLibEffect(LibEffect* library) { g_libEffect.store(library, std::memory_order_release); }
void setProjectPreset(ProjectPreset* preset) { g_projectPreset.store(preset, std::memory_order_release); }

} // namespace EngineServices
