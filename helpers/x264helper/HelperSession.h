#pragma once
// One encoding session of the helper: attaches to the program's channel, opens libx264 and
// answers frames with packets until the program goes away.
//
// The channel's layout (HelperLayout) is checked before the helper says it is ready: a program of
// another version is refused. Per frame: a message naming the frame's slot, or the frame itself
// chunk by chunk where it does not fit the exchange area; encode (a slot is given back once the
// encoder has taken its picture), put the 20-byte header in the segment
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
    HelperWrongChannel = 6, // the program's channel is of another version, or names a slot it has not
};

int runHelperSession(const HelperOptions& options);
