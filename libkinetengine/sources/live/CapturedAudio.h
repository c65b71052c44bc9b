#pragma once
// The sound of a live source on its way to the engine's mixer: blocks from the capturer are
// converted to the project format (48 kHz, signed 16-bit, stereo; already converted blocks
// pass untouched unless a converter was needed once) and kept in a byte ring (100 ms unless
// the source asks for another size). A block that does not fit is dropped whole and counted;
// the ring never grows. Every live source hands its sound over through one: handOver (or push)
// on its capture side, fill (the engine's pull into the source's sound block) and silence.
//
// Threads: convert, push and handOver on the capturer's thread (callers serialise them), take
// and fill on the engine's audio thread, silence on either; the ring has its own recursive
// mutex.

#include "libcommon/convert/AudioResampler.h"
#include "libcommon/media/CircuitQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>

class Media;

class CapturedAudio {
public:
    static constexpr int kRingBytes = 19200;
    static constexpr int kFrameBytes = 4;

    explicit CapturedAudio(int ringBytes = kRingBytes);

    void clear();
    // Empties the ring (may be null: none made yet) and silences the source's sound block
    // (may be null) of blockBytes.
    static void silence(CapturedAudio* ring, unsigned char* block, int blockBytes);
    // Converts frames of interleaved samples described by info. With alwaysConvert false,
    // blocks already in the project format pass as they are while no converter exists.
    // out/bytes: the block in the project format, valid until the next call.
    bool convert(const AudioInfo& info, const unsigned char* data, int frames, bool alwaysConvert,
                 const unsigned char** out, int* bytes);
    // The same for planar float planes.
    bool convertPlanar(const AudioInfo& info, const float** planes, int channels, int frames,
                       const unsigned char** out, int* bytes);
    // Appends a converted block; false (counted) when it does not fit.
    bool push(const unsigned char* data, int bytes);
    // A converted block on its way out of source: through the source's audio delay when
    // delayed, into ring (may be null: the source keeps none), to the source's recording when
    // record, and to the source's outputs. Returns the block handed over, or null while the
    // delay holds it back (then nothing is handed over).
    static const unsigned char* handOver(CapturedAudio* ring, Media& source, const unsigned char* block, int bytes,
                                         bool delayed, bool record);
    // Copies size bytes into dst and consumes them when that many are queued.
    bool take(unsigned char* dst, int size);
    // The engine's pull of one block (a source's decodeAudio): size bytes into the source's
    // sound block when that many are queued; short of them the block keeps its last sound,
    // which plays again. False, with nothing done, without a block or for a size outside
    // 1..blockBytes.
    bool fill(unsigned char* block, int blockBytes, int size);

    int count() const { return m_ring.count(); }
    int capacity() const { return m_ring.capacity(); }
    int64_t drops() const { return m_drops.load(); }
    bool hasResampler() const { return m_resampler != nullptr; }

private:
    bool ensureResampler(const AudioInfo& info);

    CircuitQueue<unsigned char> m_ring;
    std::unique_ptr<AudioResampler> m_resampler;
    AudioInfo m_input;
    std::atomic<int64_t> m_drops{0};
};
