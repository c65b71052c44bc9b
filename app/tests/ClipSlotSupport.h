#pragma once
// A clip file put into a CLIP slot and played, as the tests' fixtures put their clips on.

#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/tests/AppTestSupport.h"
#include "libkinetengine/gpu/GLTexture.h"

#include <QString>

namespace apptest {

// The clip file playing in CLIP index of media (with the project's preset), once its texture
// holds a picture; false when the slot refused it or no picture came.
inline bool clipInSlot(MediaManager* media, const ProjectPreset& preset, int index, const QString& file)
{
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaStream;
    SourcePath::set(p, file);
    if (!media->setMedia(LayoutType::Clip, index, &p))
        return false;
    auto slot = [&] { return media->itemOfType(LayoutType::Clip, index); };
    const bool ready = waitUntil([&] {
        GLTexture* texture = slot()->texture();
        return slot()->media() && texture && texture->textureFbo();
    }, 20000);
    if (ready)
        slot()->play(false);
    return ready;
}

} // namespace apptest
