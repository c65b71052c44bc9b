#pragma once
// The play state of a media player and of the sources that play through one.

namespace EnumType {

enum MediaState {
    Stopped = 0,  // stop was called; the demuxer's thread ends
    Paused = 1,   // opened and positioned; frames are decoded only on request
    Playing = 2,
    Finished = 3, // not started yet, or the end (input end or mark-out) was reached
};

} // namespace EnumType
