/*
 * Feeds generated pictures and a tone to a LibEncoder at the pace its encoders take them, then
 * collects counters and file names, with ffprobe helpers to look into the written files.
 * runEncoder() waits for the first encoderResult, feeds on the calling thread, stops the facade,
 * reads its encoders and destroys it, in that order. While it runs, two file-level pointers lend
 * the facade and the failure count to the `during` callback. They hold one run at a time, so runs
 * must not overlap.
 */
#include "EncodeRun.h"

#include "CodecTestSupport.h"

#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"
#include "libencoder/mux/FragmentRemux.h"

#include "libcommon/media/TimeStamp.h"
#include "testsupport/MediaFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <memory>

namespace enctest {

namespace {
// Both pointers are set once start() has succeeded and cleared after stop(), before the facade is
// destroyed. g_later points at a local variable of runEncoder().
LibEncoder* g_current = nullptr;
std::atomic<int>* g_later = nullptr;
}

int currentLaterFailures()
{
    return g_later ? g_later->load() : 0;
}

LibEncoder* currentEncoder()
{
    return g_current;
}

CodecPreset* makePreset(const QString& container, const QString& videoCodec, const QString& audioCodec, int width,
                        int height, double fps, const QString& folder)
{
    // The facade takes the preset over when a run adds it, so a preset serves one run.
    auto* p = new CodecPreset;
    *p->container() = container;
    p->videoCodec()->codec = videoCodec;
    p->videoCodec()->width = width;
    p->videoCodec()->height = height;
    p->videoCodec()->frameRate = fps;
    p->videoCodec()->bitRate = 2000;
    p->audioCodec()->codec = audioCodec;
    p->audioCodec()->sampleRate = 48000;
    // An empty audio codec gives a preset without audio; in the same way an empty folder below
    // turns local recording off.
    p->audioCodec()->enabled = !audioCodec.isEmpty();
    // runEncoder() and runLive() read the size and rate of the pictures they draw from
    // videoOutput(), so it repeats the codec's values.
    p->videoOutput()->frameRate = fps;
    p->videoOutput()->width = width;
    p->videoOutput()->height = height;
    p->local()->enabled = !folder.isEmpty();
    p->local()->path = folder;
    p->local()->fileTag = "rec %C";
    p->presetName = "Test";
    return p;
}

// The caller sets first to -99 beforehand and keeps it alive as long as the connection, since the
// lambda holds a reference to it.
void keepFirstResult(LibEncoder& encoder, std::atomic<int>& first)
{
    QObject::connect(&encoder, &LibEncoder::encoderResult, &encoder,
                     [&first](int code) {
                         // The exchange writes only while first is still -99: results 0 and then
                         // -1 leave 0. A failed exchange overwrites expected, so it is set anew
                         // for each signal.
                         int expected = -99;
                         first.compare_exchange_strong(expected, code);
                     },
                     Qt::DirectConnection);
}

RunResult runEncoder(const std::vector<CodecPreset*>& presets, int frames, int format,
                     const std::function<bool(int)>& during, int probeTimeoutMs, int resultTimeoutMs, int skipFrames,
                     const std::function<std::vector<unsigned char>(int)>& picture)
{
    RunResult run;
    const int w = presets.front()->videoOutput()->width;
    const int h = presets.front()->videoOutput()->height;
    const double fps = presets.front()->videoOutput()->frameRate;
    auto encoder = std::make_unique<LibEncoder>();
    encoder->setProbeTimeout(probeTimeoutMs);
    std::atomic<int> first{-99};
    std::atomic<int> later{0};
    QObject::connect(encoder.get(), &LibEncoder::encoderResult, encoder.get(),
                     [&](int code) {
                         // The first code is stored and each -1 after it counted: 0, -1, -1 gives
                         // first 0 and later 2. The direct connection runs this in the emitting
                         // thread, hence the atomics; the waits below sleep without an event loop,
                         // so a queued call would not arrive during them.
                         int expected = -99;
                         if (!first.compare_exchange_strong(expected, code) && code == -1)
                             later.fetch_add(1);
                     },
                     Qt::DirectConnection);
    for (CodecPreset* p : presets)
        encoder->addCodecProfile(p);
    // A refused start leaves result at -99 with timedOut false, which tells it from a run whose
    // result never came.
    if (!encoder->start(skipFrames))
        return run;
    g_current = encoder.get();
    g_later = &later;
    QElapsedTimer timer;
    timer.start();
    while (first.load() == -99 && timer.elapsed() < resultTimeoutMs)
        QThread::msleep(5);
    run.result = first.load();
    if (run.result == -99)
        run.timedOut = true;
    // a ring of buffers deeper than every queue on the way; stop() still encodes the frames
    // queued by reference, and then, as in the engine, the ring goes at once
    const int ring = 48;
    std::vector<std::vector<unsigned char>> buffers(ring);
    // With any other result, a timeout included, nothing is fed, but the stop and the collecting
    // below still take place.
    if (run.result == 0) {
        // 25 fps gives 1920 samples a frame. The fraction is cut off, so 29.97 fps gives 1601.
        const int samplesPerFrame = int(48000 / fps);
        long long sample = 0;
        for (int f = 0; f < frames; ++f) {
            auto& buf = buffers[size_t(f % ring)];
            // Frame 48 lands in the slot of frame 0 and the old picture's storage is given up
            // here, so frame 0 has to be encoded by then.
            buf = picture ? picture(f) : pattern(w, h, format, f);
            unsigned char* rows[2][3] = {{buf.data(), buf.data(), buf.data()}, {nullptr, nullptr, nullptr}};
            QSize sizes[3] = {QSize(w, h), QSize(w, h), QSize(w, h)};
            int formats[3] = {format, format, format};
            TimeStamp stamp;
            stamp.frame = f;
            stamp.frameRate = fps;
            encoder->enqueueVideo(rows, sizes, formats, &stamp);
            auto audio = tone(samplesPerFrame, 48000, sample);
            sample += samplesPerFrame;
            unsigned char* blocks[3] = {audio.data(), audio.data(), audio.data()};
            encoder->enqueueAudio(blocks, int(audio.size()));
            // wait for the encoders so that no frame is dropped and no buffer is reused early
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 10000) {
                // Before the next frame is drawn, the facade's queue 0 has to be empty and each
                // Encoder may hold at most 2 frames. After 10 s the feed goes on regardless.
                bool busy = encoder->queuedVideoFrames(0) > 0;
                for (IEncoder* e : encoder->encoders())
                    if (auto* enc = dynamic_cast<Encoder*>(e))
                        busy = busy || enc->videoQueueCount() > 2;
                if (!busy)
                    break;
                QThread::msleep(1);
            }
            if (during && !during(f))
                break;
        }
        QThread::msleep(50);
    }
    encoder->stop();
    std::vector<std::vector<unsigned char>>().swap(buffers);
    g_current = nullptr;
    g_later = nullptr;
    // The encoders belong to the facade, so their counters are copied between stop() and reset().
    for (IEncoder* e : encoder->encoders())
        if (auto* enc = dynamic_cast<Encoder*>(e)) {
            run.files << enc->currentFile();
            run.outputDrops += enc->getSyncInfo()->outputDrops;
            run.sharedEncoders += enc->sharesVideoCodec() ? 1 : 0;
            run.framesIn.push_back(enc->getSyncInfo()->videoFramesIn);
            run.packets.push_back(enc->videoPacketState()->written);
            run.inputDrops += enc->getSyncInfo()->inputDrops;
        }
    encoder.reset();
    FragmentRemux::waitForBackground(); // files of earlier time splits get their index there
    // Read after the facade is gone, so that a failure signalled during its destruction is counted
    // too.
    run.laterFailures = later.load();
    return run;
}

std::vector<VideoPacket> videoPackets(const QString& path)
{
    std::vector<VideoPacket> packets;
    QString out;
    if (!tqtest::runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                     "packet=pts_time,size,flags", "-of", "csv=p=0", path},
                         60000, &out))
        return packets;
    // A line like 0.040000,1234,K__ becomes time 0.04, size 1234 and key true. Lines with fewer
    // than three fields are dropped.
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.trimmed().split(',');
        if (f.size() < 3)
            continue;
        VideoPacket p;
        p.time = f[0].toDouble();
        p.size = f[1].toInt();
        p.key = f[2].startsWith('K');
        packets.push_back(p);
    }
    // ffprobe lists packets in the order of the file, which with B-frames is not the order of
    // presentation.
    std::sort(packets.begin(), packets.end(), [](const VideoPacket& a, const VideoPacket& b) { return a.time < b.time; });
    return packets;
}

QMap<QString, QString> probe(const QString& path)
{
    QMap<QString, QString> values;
    QString out;
    // -count_frames makes ffprobe decode the streams, which adds nb_read_frames to their entries.
    // If the tool fails the map is empty, without even the "streams" key.
    if (!tqtest::runTool("ffprobe", {"-v", "error", "-count_frames", "-print_format", "json", "-show_streams",
                                     "-show_format", path},
                         60000, &out))
        return values;
    const QJsonObject root = QJsonDocument::fromJson(out.toUtf8()).object();
    const QJsonArray streams = root.value("streams").toArray();
    for (int i = 0; i < streams.size(); ++i) {
        const QJsonObject s = streams.at(i).toObject();
        // The width of the first stream ends up under stream.0.width. Nested objects such as tags
        // have no text form and give an empty string.
        for (auto it = s.begin(); it != s.end(); ++it)
            values.insert(QString("stream.%1.%2").arg(i).arg(it.key()), it.value().toVariant().toString());
    }
    const QJsonObject format = root.value("format").toObject();
    for (auto it = format.begin(); it != format.end(); ++it)
        values.insert("format." + it.key(), it.value().toVariant().toString());
    values.insert("streams", QString::number(streams.size()));
    return values;
}

} // namespace enctest
