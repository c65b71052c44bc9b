#pragma once
// Audio/video synchronisation and playout statistics of an encoder or output device. A plain
// value record: encoders and devices fill it, the engine copies it whole into its render
// statistics. Every field is zero at construction.

#include <cstdint>

struct AVSync {
    double frameRate = 0.0;          // the profile's video frame rate
    int32_t videoQueueLength = 0;    // frames in the video queue at the last sample
    int32_t maxVideoQueueLength = 0; // the largest of those
    int32_t inputDrops = 0;
    int32_t outputDrops = 0;
    uint64_t videoFramesIn = 0;      // frames queued, plus input drops
    uint64_t videoFramesOut = 0;     // packets handed to the muxer plus drops
    uint32_t audioQueueLength = 0;   // audio blocks queued minus the lead blocks
    int32_t silentAudioBlocks = 0;
    uint64_t audioFramesIn = 0;      // queued audio, in video frames
    uint64_t audioFramesOut = 0;
    uint64_t audioBytesIn = 0;
    uint64_t audioBytesOut = 0;
    double inputTime = 0.0;          // seconds of project frames seen
    int64_t maxAvDifference = 0;
    int64_t minAvDifference = 0;
    uint64_t meanAvDifference = 0;
    uint64_t sumAvDifference = 0;
    int64_t avDifference = 0;
    uint64_t avSamples = 0;
    uint64_t repeatedFrames = 0;     // pictures repeated to keep the clock's time (late frames)

    // A device output reports its played video and audio frames in the first two 32-bit
    // counters; the render statistics show them as "deck output v" and "deck output a".
    int32_t& deckOutputVideo() { return videoQueueLength; }
    int32_t& deckOutputAudio() { return maxVideoQueueLength; }
    int32_t deckOutputVideo() const { return videoQueueLength; }
    int32_t deckOutputAudio() const { return maxVideoQueueLength; }
};
