#pragma once
// Tells a video codec that broke for good from a frame that only gave no packet.
//
// Both make IVideoCodec::encode() return false. An adapter whose encoder lives outside the
// process (the x264 helper) can break for good: its helper died, stopped answering, or sent a
// packet that does not fit. Such adapters also derive from IVideoCodecFailure, and the output
// encoder asks after a false encode() so that a broken codec ends the output with its error
// result instead of a recording that silently runs on without pictures:
//
//     if (!encoded && videoCodecFailed(m_videoCodec))
//         return false; // reported as encoderResult(-1)

#include "libencoder/codecs/IVideoCodec.h"

#include <QString>

class IVideoCodecFailure {
public:
    virtual ~IVideoCodecFailure() = default;
    // True once the codec cannot encode any more frames.
    virtual bool codecFailed() const = 0;
    // Why, for the log.
    virtual QString codecError() const = 0;
    // A count that moves while the codec works outside the process (its helper's processor
    // time), for a stop that tells a codec slowed by a busy machine from a hung one; 0 when not
    // known. Any thread.
    virtual unsigned long long codecWork() const { return 0; }
};

// True when the codec implements IVideoCodecFailure and has failed for good.
inline bool videoCodecFailed(IVideoCodec* codec)
{
    const IVideoCodecFailure* f = dynamic_cast<const IVideoCodecFailure*>(codec);
    return f && f->codecFailed();
}

// The codec's work outside the process; 0 for codecs that have none.
inline unsigned long long videoCodecWork(IVideoCodec* codec)
{
    const IVideoCodecFailure* f = dynamic_cast<const IVideoCodecFailure*>(codec);
    return f ? f->codecWork() : 0;
}
