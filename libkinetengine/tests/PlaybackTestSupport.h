#pragma once
// Helpers of the demuxer and decoder tests: fixture clips, a demuxer run to the end of its
// input and reference pictures from the ffmpeg tool.

#include "libkinetengine/playback/demux/Demuxer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace playtest {

// A clip with a counter pattern (testsrc2) and, when wanted, a 1 kHz tone, in the container
// the name's suffix gives; extra ffmpeg output arguments go before the name.
bool makeClip(const QString& path, double seconds, bool video, bool audio,
              const QStringList& extra = QStringList(), int width = 320, int height = 180,
              double fps = 25.0);

// Counts the demuxer's notifications.
struct CallbackCounter : IDemuxerCallback {
    std::atomic<int> seeks{0};
    std::atomic<int> ends{0};
    void seekingCallback() override { ++seeks; }
    void endOfFileCallback() override { ++ends; }
};

// The packets of a file's first stream of a kind (video or sound), read by a demuxer.
QList<QByteArray> packetsOf(const QString& path, bool video);

struct DemuxedInput {
    QList<PacketData> video;
    QList<PacketData> audio;
    int ends = 0;
    bool finished = false; // the end was reported within the time limit
};

// Takes packets from a started demuxer until it reports the end (at most timeoutMs).
DemuxedInput drain(Demuxer& demuxer, CallbackCounter& counter, bool video, bool audio,
                   int timeoutMs = 20000);

// One decoded picture's luma from the ffmpeg tool (frame number n, counted from 0).
QByteArray referenceLuma(const QString& path, int n, int width, int height,
                         const QString& pixelFormat = QStringLiteral("yuv420p"));

// Mean absolute difference of two byte arrays of equal size; 255 when the sizes differ.
double meanDifference(const QByteArray& a, const QByteArray& b);

} // namespace playtest
