#pragma once
// One encoding session of the helper: attaches to the program's channel, opens libx264 and
// answers frames with packets until the program goes away.
//
// Per frame: take the NV12 frame chunk by chunk, encode, put the 20-byte header in the segment
// (magic "NONE" and no chunks when the encoder holds the frame back), then the packet chunk by
// chunk. At the end of the stream (the program's end request in place of a frame) the frames
// the encoder still holds go out as packets, one header and packet each, and a "NONE" header
// closes the stream. The session also ends by itself when its parent process dies or the
// program removed the channel.

#include "HelperOptions.h"

enum HelperExit {
    HelperOk = 0,
    HelperBadArguments = 2,
    HelperNoChannel = 3,
    HelperEncoderRefused = 4,
    HelperEncodeFailed = 5,
};

int runHelperSession(const HelperOptions& options);
