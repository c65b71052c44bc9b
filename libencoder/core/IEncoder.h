/*
 * Abstract contracts between LibEncoder and its outputs. Its worker starts each encoder, then
 * feeds it pictures and sound; stop() follows once that worker has ended. Failures travel back
 * through the status interface.
 */
#pragma once
// How the encoding facade, the engine's per-input outputs and the peer bridge drive one output
// encoder, and how the encoder reports back.

#include "libcommon/interfaces/AVSync.h"

#include <QString>

class CodecPreset;
class IAudioCodec;
class IEncoder;
class IVideoCodec;
struct TimeStamp;

// Result codes of an encoder: -1 = encoding or writing a frame failed.
using EncoderResult = int;

class IEncodingStatus {
public:
    virtual ~IEncodingStatus() = default;
    // LibEncoder acts only on -1, and a repeat from the same encoder changes nothing.
    virtual void ecodingStatus(IEncoder* encoder, EncoderResult result) = 0;
};

class IEncodingCallback {
public:
    virtual ~IEncodingCallback() = default;
    virtual void encodedVideo(const QString& codec, unsigned char* data, int size, int width, int height,
                              unsigned int key, unsigned char* extraData, int extraSize) = 0;
    virtual void encodedAudio(unsigned char* data, int size, unsigned char* extraData, int extraSize) = 0;
};

struct VideoPacketState;
struct AudioPacketState;

class IEncoder {
public:
    virtual ~IEncoder() = default;
    // With encoderUsage 1, true routes texture handles here, false the read-back pictures.
    virtual bool isHWSupport() = 0;
    virtual bool initialize(IEncodingStatus* status, CodecPreset* preset, bool share) = 0;
    virtual bool checkTimeSplit() = 0;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual bool pause() = 0;
    // May come while stop() is still blocked on this encoder, to end a stall.
    virtual void abortMuxer() = 0;
    virtual void enqueueVideo(unsigned char* data, int width, int height, int format) = 0;
    // LibEncoder deletes its queue entry after the call, so data may not outlive it.
    virtual void enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp) = 0;
    // Receives interleaved 16-bit samples, size in bytes, in a buffer LibEncoder overwrites with
    // the next block.
    virtual void enqueueAudio(unsigned char* data, int size) = 0;
    virtual void encodingCallback(IEncodingCallback* callback) = 0;
    virtual CodecPreset* codecPreset() = 0;
    virtual AVSync* getSyncInfo() = 0;
    // Can be the same object for several outputs; LibEncoder tests it for null.
    virtual IVideoCodec* videoCodec() = 0;
    virtual IAudioCodec* audioCodec() = 0;
    virtual VideoPacketState* videoPacketState() = 0;
    virtual AudioPacketState* audioPacketState() = 0;
};

class IVideoThread {
public:
    virtual void videoThread() = 0;
};

class IAudioThread {
public:
    virtual void audioThread() = 0;
};
