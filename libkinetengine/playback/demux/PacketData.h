#pragma once
// One demuxed packet, and the descriptions of an input's streams and chapters.

#include <QByteArray>

struct AVStream;

struct PacketData {
    QByteArray data;       // a copy of the packet's bytes; null when no packet was available
    double pts = 0.0;      // seconds from the input's start; 0 when unknown
    double duration = 0.0; // seconds; 0 when unknown
    // Sound: samples the decoder leaves out at the start of this packet's sound (an encoder's
    // delay, MP3 and AAC) and at its end (the padding of the last packet).
    int skipSamples = 0;
    int discardSamples = 0;
    // A looping input's pass through its loop that the packet was read in (0 from the last
    // seek on), and the seconds by which the times of that pass follow on from the first: the
    // packet's time in the play is pts + passOffset.
    int pass = 0;
    double passOffset = 0.0;

    bool isEmpty() const { return data.isNull(); }
};

struct StreamInfo {
    AVStream* stream = nullptr;      // not owned; valid while the input is open
    int mediaType = 0;               // FFmpeg's media type (0 video, 1 audio, 3 subtitle, ...)
    const char* codecName = nullptr; // short name of FFmpeg's decoder for the codec; null when none
    bool isDefault = false;
    int bitRate = 0;                 // kbit/s
    unsigned char channels = 0;      // audio: low 8 bits of the channel count
    int sampleRate = 0;              // audio
    double aspect = 0.0;             // video and audio: display aspect ratio; 1.0 otherwise
    double frameRate = 0.0;          // video and audio: real base frame rate
    int width = 0;
    int height = 0;
    const unsigned char* subtitleHeader = nullptr; // subtitles: the codec's header (not owned)
    int subtitleHeaderSize = 0;
};

struct ChapterInfo {
    const char* title = nullptr; // not owned; null when the chapter has no title
    double start = 0.0;
    double end = 0.0;
};
