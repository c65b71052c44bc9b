/*
 * Plays tones into the sound server's null sink and checks what the capture class hands to its
 * callback, then checks how a Qt audio format is described to receivers. In the first test a
 * player thread feeds the sink while the test thread polls a mutex-guarded collector, and the
 * capture is stopped before the bytes are measured. The second starts a capture with no callback
 * set, and the last works on plain format values without any device.
 */
#include "libingest/audio/AudioCaptureQt.h"
#include "testsupport/LiveServers.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using tqtest::PulseServer;

namespace {

// A namespace-scope constant, so the call runs during static initialisation, ahead of the test
// bodies that ask for the shared server.
const bool kPulseFirst = tqtest::PulseServer::startFirstFor({"AudioCaptureQt", "Catalogue", "AudioPlayout"});

class Collector : public IAudioInputCallback {
public:
    void audioCaptureData(unsigned char* data, int frames) override
    {
        // The test thread polls take() while the capture is still delivering, so both sides lock.
        QMutexLocker lock(&mutex);
        if (!data)
            return;
        // A frame is two channels of 16 bits, hence 4 bytes: 256 frames append 1024 bytes.
        bytes.append(reinterpret_cast<const char*>(data), frames * 4);
        maxFrames = std::max(maxFrames, frames);
        ++calls;
    }
    void audioInputCallback(const float**, int, int) override {}
    QByteArray take()
    {
        QMutexLocker lock(&mutex);
        return bytes;
    }
    QMutex mutex;
    QByteArray bytes;
    int maxFrames = 0;
    int calls = 0;
};

MediaModel::AudioDevice device(const QString& name)
{
    MediaModel::AudioDevice d;
    d.id = d.name = name;
    d.api = 3;
    return d;
}

// Plays the tone into the null sink on a thread of its own while cond is false, at most 10 s.
template <class Cond>
void playUntil(PulseServer& server, double frequency, Cond done)
{
    std::atomic<bool> stop{false};
    std::thread player([&] {
        const QByteArray tone = PulseServer::tone(frequency, 300);
        // The flag is looked at only between two plays, so join() below waits for the play call in
        // progress.
        for (int i = 0; i < 30 && !stop.load(); ++i)
            server.play("null", tone);
    });
    QElapsedTimer clock;
    clock.start();
    // Running out of time ends the loop silently, so a caller has to check its condition again
    // afterwards.
    while (!done() && clock.elapsed() < 10000)
        QThread::msleep(10);
    stop.store(true);
    player.join();
}

} // namespace

TEST(AudioCaptureQt, AnOutputDeviceIsRecordedThroughItsMonitor)
{
    PulseServer& server = PulseServer::shared();
    ASSERT_TRUE(server.running());
    struct Case {
        const char* name;
        const char* opened;
    } cases[] = {{"null", "null.monitor"}, {"null.monitor", "null.monitor"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the capture and so destroyed after it: the callback pointer stays valid
        // for the capture's whole life.
        Collector collector;
        AudioCaptureQt capture;
        ASSERT_TRUE(capture.initializeAudio(device(c.name)));
        EXPECT_EQ(capture.openedName(), c.opened);
        EXPECT_EQ(capture.audioInfo()->sampleRate, 48000);
        EXPECT_EQ(capture.audioInfo()->format, AudioS16);
        EXPECT_EQ(capture.audioInfo()->layout, 2);
        capture.setAudioCallback(&collector);
        capture.startAudio();
        // Half a second of 440 Hz, well clear of the tone's start.
        playUntil(server, 440.0, [&] { return collector.take().size() >= 48000 * 4; });
        capture.stopAudio();
        const QByteArray got = collector.take();
        // 48000 * 4 bytes are 48000 frames, one second at the rate and layout checked above.
        ASSERT_GE(got.size(), 48000 * 4);
        int loud = 0;
        EXPECT_NEAR(PulseServer::toneFrequency(got, 0.2, &loud), 440.0, 10.0);
        EXPECT_GE(loud, 10);
        EXPECT_LE(collector.maxFrames, AudioCaptureQt::kReadBytes / 4); // never above 1,024 frames a poll
    }
}

TEST(AudioCaptureQt, WithoutAReceiverNothingIsReadAndUnknownNamesFail)
{
    PulseServer& server = PulseServer::shared();
    ASSERT_TRUE(server.running());
    AudioCaptureQt missing;
    EXPECT_FALSE(missing.initializeAudio(device("no such device")));

    AudioCaptureQt capture;
    ASSERT_TRUE(capture.initializeAudio(device("null")));
    capture.startAudio();
    server.play("null", PulseServer::tone(440.0, 300));
    // The tone did reach the sink, so zero shows that a started capture without a callback
    // delivers nothing.
    EXPECT_EQ(capture.deliveredBytes(), 0);
    capture.stopAudio();
}

// The format actually opened decides how a receiver converts: a device that could only give
// another rate, layout or sample type is described as it is.
TEST(AudioCaptureQt, AudioInfoDescribesTheFormatOpened)
{
    struct Case {
        int rate, channels, bits;
        QAudioFormat::SampleType type;
        int wantFormat, wantBytes;
    } cases[] = {{48000, 2, 16, QAudioFormat::SignedInt, AudioS16, 4},
                 {44100, 1, 16, QAudioFormat::SignedInt, AudioS16, 2},
                 {44100, 2, 32, QAudioFormat::Float, AudioFloat, 8},
                 {8000, 1, 8, QAudioFormat::UnSignedInt, AudioU8, 1},
                 {96000, 6, 32, QAudioFormat::SignedInt, AudioS32, 24}};
    for (const Case& c : cases) {
        QAudioFormat f;
        f.setSampleRate(c.rate);
        f.setChannelCount(c.channels);
        f.setSampleSize(c.bits);
        f.setSampleType(c.type);
        f.setCodec("audio/pcm");
        const AudioInfo info = AudioCaptureQt::infoOf(f);
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_EQ(info.layout, c.channels);
        EXPECT_EQ(info.format, c.wantFormat) << c.rate;
        // Channels times bytes per sample: 6 channels of 32 bits give 6 * 4 = 24.
        EXPECT_EQ(AudioCaptureQt::frameBytes(f), c.wantBytes);
    }
}
