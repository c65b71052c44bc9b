#pragma once
// The engine-wide objects that textures and uploaders reach without being handed them: the
// texture manager, the effect library and the engine's copy of the project settings. The
// engine object registers them when it has made them and clears them before it deletes them;
// tests register their own. Each pointer may be null.

class LibEffect;
class ProjectPreset;
class TextureManager;

namespace EngineServices {

TextureManager* textureManager();
LibEffect* libEffect();
ProjectPreset* projectPreset();

void setTextureManager(TextureManager* manager);
void setLibEffect(LibEffect* library);
void setProjectPreset(ProjectPreset* preset);

} // namespace EngineServices
