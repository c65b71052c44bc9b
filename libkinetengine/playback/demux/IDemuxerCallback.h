#pragma once
// What a demuxer tells its player; both calls come on the demuxer's own thread.

class IDemuxerCallback {
public:
    // A requested seek was performed and the packet lists were emptied.
    virtual void seekingCallback() = 0;
    // No further packet can be read and the lists of the streams in use are empty.
    virtual void endOfFileCallback() = 0;

protected:
    ~IDemuxerCallback() = default;
};
