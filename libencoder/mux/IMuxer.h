/*
 * Sets the calls an encoder uses to feed one output: set-up, header, compressed video and audio
 * with their extradata, timestamp gaps and abort, each answered by a derived class.
 */
#pragma once
// The container writer behind an output encoder: one file or one network connection.

class CodecPreset;

class IMuxer {
public:
    IMuxer() = default;
    // Virtual, so deleting through an IMuxer pointer also runs the derived writer's own clean-up.
    virtual ~IMuxer() = default;

    virtual bool initialize(CodecPreset* preset) = 0;
    virtual bool isWriteHeader() = 0;
    virtual bool writeHeader() = 0;
    virtual bool writeVideo(unsigned char* data, unsigned size, unsigned key, long long pts, long long dts) = 0;
    virtual bool writeAudio(unsigned char* data, unsigned size) = 0;
    virtual void addNullVideoTimestamp() = 0;
    virtual void addNullAudioTimestamp() = 0;
    virtual void setVideoExtradata(unsigned char* data, unsigned size) = 0;
    virtual void setAudioExtradata(unsigned char* data, unsigned size) = 0;
    virtual void setVideoSkipCount(unsigned count) = 0;
    virtual long long videoFrameCount() = 0;
    virtual void abort() = 0;

    IMuxer(const IMuxer&) = delete;
    IMuxer& operator=(const IMuxer&) = delete;
};
