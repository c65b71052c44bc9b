#pragma once
// Which mix pictures are read back at the end of a frame, and where the read-back frames go on
// the download thread: the output delay, the device outputs, the recording and streaming
// encoders and the peer bridge.
//
// Read-back slots: 0 program, 1 clean program, 2 preview, 3 delayed program; slot s is read from
// mix frame-buffer s. Reader 0 reads back NV12 for the encoders and the peer bridge, reader 1
// UYVY for the device outputs and the output delay.
//
// The rules know their consumers only through the interfaces below, so the engine hands in its
// members and tests hand in doubles.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/FrameBytes.h"
#include "libingest/output/OutputInfo.h"

#include <QList>
#include <QSet>
#include <QSize>

#include <vector>

struct AVSync;
class LibEncoder;
struct TimeStamp;

namespace dispatch {

constexpr int kNV12 = EnumType::NV12;
constexpr int kUYVY = EnumType::UYVY;
constexpr int kProgramUsage = 7;
constexpr int kCleanUsage = 8;
constexpr int kPreviewUsage = 10;

// The two read-back managers: reader 0 NV12, reader 1 UYVY.
class FrameReaders {
public:
    virtual ~FrameReaders() = default;
    virtual void enqueue(int reader, int slot, const QSize& size, int format) = 0;
    virtual unsigned char* download(int reader, int slot, QSize& size, int& format) = 0;
    // The share of the frame the last download() of reader 0 and slot gave, where it is one:
    // the encoders keep it instead of a copy.
    virtual FrameBytes share(int slot) { return nullptr; }
    // The stamp of the frame whose picture the last download() of reader and slot gave (the
    // frame that asked for its read-back), or null where the readers do not know it.
    virtual const TimeStamp* stamp(int reader, int slot) { return nullptr; }
};

// One encoder facade as the dispatch sees it.
class EncoderSink {
public:
    virtual ~EncoderSink() = default;
    virtual bool isEncoding() = 0;
    virtual QSize requestMaxSize(int slot, const QSize& size) = 0;
    virtual int requestMaxFormat(int slot, int format) = 0;
    virtual QSet<int> requestSources(int hardware) = 0;
    // shares[k], where set, holds the bytes of table[0][k].
    virtual void enqueueVideo(unsigned char* (*table)[3], QSize* sizes, int* formats, TimeStamp* stamp,
                              const FrameBytes* shares) = 0;
    // The sync record of the first encoder, or null without encoders.
    virtual const AVSync* firstSync() = 0;
};

// A LibEncoder (may be null: never encoding).
class LibEncoderSink : public EncoderSink {
public:
    explicit LibEncoderSink(LibEncoder* encoder) : m_encoder(encoder) {}
    bool isEncoding() override;
    QSize requestMaxSize(int slot, const QSize& size) override;
    int requestMaxFormat(int slot, int format) override;
    QSet<int> requestSources(int hardware) override;
    void enqueueVideo(unsigned char* (*table)[3], QSize* sizes, int* formats, TimeStamp* stamp,
                      const FrameBytes* shares) override;
    const AVSync* firstSync() override;

private:
    LibEncoder* m_encoder;
};

// Everything that takes pictures.
class FrameConsumers {
public:
    virtual ~FrameConsumers() = default;
    virtual bool delayEnabled() = 0;
    // The program frame entering the delay (may be null), with its size and format.
    virtual void enqueueDelay(unsigned char* frame, const QSize& size, int format) = 0;
    virtual bool devicesRunning() = 0;
    virtual QSize deviceMaxSize(int usage) = 0;
    virtual int deviceMaxFormat(int usage) = 0;
    virtual void enqueueDevices(const QList<VideoOutputData>& frames, TimeStamp* stamp) = 0;
    virtual EncoderSink* recording() = 0;
    virtual EncoderSink* streaming() = 0;
    // Facades whose stop came, still handed the frames drawn before it that were on their way
    // from the read-back; they ask for none.
    virtual std::vector<EncoderSink*> ending() { return {}; }
    virtual bool peerRunning() = 0;
    virtual void enqueuePeer(unsigned char* data, int width, int height, int format) = 0;
    virtual void setEncodingSync(const AVSync& sync) = 0;
};

// Processing thread, end of frame: asks the readers for what the consumers need.
void requestReadbacks(FrameConsumers& consumers, FrameReaders& readers, const QSize& projectSize);
// Download thread: collects the read-back frames and hands them out, each with the stamp of
// the frame it is of where the readers know it, else with stamp.
void dispatchFrames(FrameConsumers& consumers, FrameReaders& readers, const QSize& projectSize, TimeStamp* stamp);

} // namespace dispatch
