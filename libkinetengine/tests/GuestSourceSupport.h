#pragma once
// A guest's source of a call, made by a running engine's factory as an input slot makes it.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/MediaPreset.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/peer/WebrtcStream.h"

#include <QString>

namespace enginetest {

// The source of the guest in room of the call whose signalling server is at url, with the role
// text role and the name "Program"; null where the factory made none.
inline WebrtcStream* guestSource(KinetEngine& engine, InitializeCallback& owner, const ProjectPreset& project,
                                 const QString& url, const QString& room, const QString& role)
{
    MediaPreset p(project);
    p.mediaInfo()->kind = EnumType::MediaWebrtc;
    p.mediaInfo()->url = url;
    p.mediaInfo()->id = room;
    p.mediaInfo()->transport = role;
    p.mediaInfo()->display = "Program";
    Media* media = engine.createMedia(&owner, p, false);
    auto* source = dynamic_cast<WebrtcStream*>(media);
    if (media && !source)
        engine.deleteMedia(&owner, media);
    return source;
}

} // namespace enginetest
