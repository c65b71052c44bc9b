/*
 * Lets a test play the mixer's surroundings: it sets the flags that the query methods return, runs
 * the mixer, and then reads what was sent from the vectors ending in In. Each block is copied as
 * 16-bit samples, so the records stay valid after the mixer reuses its buffers. Nothing is locked.
 */
#pragma once
// A recording stand-in for the consumers of the audio mixer's blocks.

#include "libkinetengine/audio/AudioMixTargets.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace tqtest {

class RecordingAudioTargets : public AudioMixTargets {
public:
    using Block = std::vector<int16_t>;
    // One call of enqueueDeviceAudio; the three vectors run in parallel, so blocks[i], usages[i]
    // and indexes[i] describe the same list entry.
    struct Device {
        std::vector<Block> blocks;
        std::vector<int> usages;
        std::vector<int> indexes;
    };

    bool outputDelay = false;
    bool delayEnabled = false;
    std::vector<unsigned char> delayedAudio = std::vector<unsigned char>(8192, 0);
    bool devices = false;
    bool recording = false;
    bool streaming = false;
    bool peer = false;

    std::vector<Block> delayIn;
    std::vector<Device> deviceIn;
    std::vector<std::vector<Block>> recordingIn; // [call][program, clean, preview]
    std::vector<qint64> recordingMicros;         // [call]: the moment the blocks stand for
    std::vector<std::vector<Block>> streamingIn;
    std::vector<Block> peerIn;
    // In bytes, as passed in, over the blocks of all targets.
    int largestBlock = 0;

    bool hasOutputDelay() override { return outputDelay; }
    bool outputDelayEnabled() override { return delayEnabled; }
    void enqueueAudioDelay(unsigned char* buffer, int size) override { delayIn.push_back(copy(buffer, size)); }
    unsigned char* outputDelayAudio() override { return delayedAudio.data(); }
    bool deviceOutputsWantAudio() override { return devices; }
    void enqueueDeviceAudio(const QList<AudioOutputData>& list, int size) override
    {
        Device d;
        for (const AudioOutputData& e : list) {
            d.blocks.push_back(copy(e.data, size));
            d.usages.push_back(e.usage);
            d.indexes.push_back(e.index);
        }
        deviceIn.push_back(d);
    }
    bool recordingActive() override { return recording; }
    void enqueueRecordingAudio(unsigned char** blocks, int size, qint64 micros) override
    {
        recordingIn.push_back(copy3(blocks, size));
        recordingMicros.push_back(micros);
    }
    bool streamingActive() override { return streaming; }
    // The time stamp is dropped here; only recording keeps it.
    void enqueueStreamingAudio(unsigned char** blocks, int size, qint64) override
    {
        streamingIn.push_back(copy3(blocks, size));
    }
    bool peerActive() override { return peer; }
    void enqueuePeerAudio(unsigned char* buffer, int size) override { peerIn.push_back(copy(buffer, size)); }

private:
    Block copy(const unsigned char* data, int size)
    {
        largestBlock = size > largestBlock ? size : largestBlock;
        // Two bytes make a sample, so 6400 bytes give 3200 and an odd last byte is left out. Null
        // data is recorded as silence of the same length.
        Block b(size_t(size / 2), 0);
        if (data)
            std::memcpy(b.data(), data, b.size() * 2);
        return b;
    }
    // The array must have three entries, though an entry itself may be null.
    std::vector<Block> copy3(unsigned char** blocks, int size)
    {
        return {copy(blocks[0], size), copy(blocks[1], size), copy(blocks[2], size)};
    }
};

} // namespace tqtest
