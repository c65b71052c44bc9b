#pragma once
// What a media player offers for drawing its external subtitles: whether an external file is
// open, the lines shown at the player's current video time, and the picture's size.

#include "libkinetengine/playback/decode/SubtitleRecord.h"

class ISubtitlePlayer {
public:
    virtual bool isExternalSubtitle() = 0;
    // Fills out with the lines shown now; false when nothing is shown or no file is open.
    virtual bool decodeSubtitleExternal(SubtitleRecord& out) = 0;
    virtual int width() = 0;
    virtual int height() = 0;

protected:
    ~ISubtitlePlayer() = default;
};
