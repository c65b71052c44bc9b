/*
 * Makes a test picture and tone, and runs this same program a second time to send them over NDI.
 * startSender launches the child with environment variables and a gtest filter naming one of the
 * two sender tests here, then waits for the ready line that test prints. The child paces video and
 * audio against one clock, from running counts of what it has sent. Standard input is the stop
 * signal: stopSender closes the pipe, inputClosed notices it in the child, and the send loop ends.
 */
#include "libkinetengine/tests/NdiTestSender.h"

#include "libcommon/constants/SharedConstants.h"
#include "libingest/ndi/NdiManager.h"
#include "libingest/ndi/NdiOutput.h"
#include "libkinetengine/sources/ndi/NdiInputStream.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "runtimes/ndi/NdiLib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace nditest {

// Each four-byte group U Y V Y covers two pixels, so width must be even or the last group would
// run past the row. At 1920x1080, x = 960 and y = 540 give q = 2 + 1 = 3, white.
std::vector<uint8_t> quadrantsUyvy(int width, int height)
{
    // Y, U, V of red, green, blue, white.
    const uint8_t yuv[4][3] = {{63, 102, 240}, {173, 42, 26}, {32, 240, 118}, {235, 128, 128}};
    std::vector<uint8_t> frame(size_t(width) * size_t(height) * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2) {
            const int q = (y >= height / 2) * 2 + (x >= width / 2);
            uint8_t* p = frame.data() + (size_t(y) * size_t(width) + size_t(x)) * 2;
            p[0] = yuv[q][1];
            p[1] = yuv[q][0];
            p[2] = yuv[q][2];
            p[3] = yuv[q][0];
        }
    }
    return frame;
}

// The frame only points into picture, so the vector must outlive it and must not be resized
// meanwhile.
NDIlib_video_frame_v2_t uyvyFrame(std::vector<uint8_t>& picture, int width, int height)
{
    NDIlib_video_frame_v2_t frame{};
    frame.width = width;
    frame.height = height;
    frame.fourcc = NdiFourCC_UYVY;
    frame.frame_rate_n = 25;
    frame.frame_rate_d = 1;
    frame.frame_format = NdiFormatProgressive;
    frame.data = picture.data();
    frame.line_stride = width * 2;
    return frame;
}

MediaPreset unreachableSource(const ProjectPreset& project)
{
    MediaPreset p(project);
    p.mediaInfo()->kind = EnumType::MediaNdi;
    p.mediaInfo()->source = "NOBODY (Here)";
    p.mediaInfo()->ndiUrl = "127.0.0.1:1";
    return p;
}

// The phase comes from the absolute index start + i, so successive blocks join smoothly although
// 1024 is no multiple of the 48-sample period. Sample 12, a quarter period in, is the peak of
// 12000 in both channels.
std::vector<int16_t> toneBlock(long long start)
{
    std::vector<int16_t> block(2048);
    for (int i = 0; i < 1024; ++i) {
        const double v = std::sin(2.0 * M_PI * 1000.0 * double(start + i) / 48000.0) * 12000.0;
        block[size_t(2 * i)] = block[size_t(2 * i + 1)] = int16_t(std::lround(v));
    }
    return block;
}

bool startSender(QProcess& process, const QString& mode, const QString& folder, const QString& name)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TQ_NDI_SENDER", mode);
    env.insert("TQ_NDI_SENDER_NAME", name);
    env.insert("TQ_NDI_DIRECTORY", folder);
    env.insert("TQ_NDI_MACHINE", "STUDIO");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The names must match the tests below: with a filter that matches nothing the child ends
    // without the ready line and this returns false.
    const QString test = mode == "engine" ? "NdiEngineSenderProcess.SendsTheProgramUntilItsInputCloses"
                                          : "NdiSenderProcess.SendsUntilItsInputCloses";
    process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + test});
    if (!process.waitForStarted(10000))
        return false;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Output is gathered in one buffer because the ready line may arrive in pieces or after
    // gtest's own lines. A child that exits early ends the wait before the 30 seconds are up.
    while (!out.contains("NDI-SENDER-READY") && clock.elapsed() < 30000) {
        if (process.state() != QProcess::Running)
            return false;
        process.waitForReadyRead(200);
        out += process.readAllStandardOutput();
    }
    return out.contains("NDI-SENDER-READY");
}

void stopSender(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // End of file on its input lets the child leave its loop and take its sender down itself; kill
    // is for one still running after 10 seconds.
    process.closeWriteChannel();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// True once the test that started this process closed its end of standard input.
bool inputClosed()
{
    // The zero timeout keeps the send loop from blocking here. Nothing to read, or a failed poll,
    // counts as still open.
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char byte;
    // At end of file read returns 0; a real byte is swallowed and means the pipe is still open.
    return ::read(0, &byte, 1) <= 0;
}

} // namespace nditest

// The second process of the two-process tests; skipped when run as an ordinary test.
TEST(NdiSenderProcess, SendsUntilItsInputCloses)
{
    const QByteArray mode = qgetenv("TQ_NDI_SENDER");
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as the sending process of the NDI source tests";
    using namespace nditest;
    NdiManager manager;
    ASSERT_TRUE(manager.initialize());
    NDIlib_v4* lib = manager.ndiLib();
    const QString name = QString::fromLocal8Bit(qgetenv("TQ_NDI_SENDER_NAME"));
    const std::vector<uint8_t> picture = quadrantsUyvy(kSendWidth, kSendHeight);
    // Counts whole frames in progressive mode but single fields in fields mode, where two make one
    // of the 29.97 frames declared below.
    const double rate = 59.94;

    NdiOutput* output = nullptr;
    void* raw = nullptr;
    std::vector<uint8_t> fields[2];
    if (mode == "fields") {
        const QByteArray utf8 = name.toUtf8();
        // The settings point into utf8, so it has to live until send_create is done. Neither
        // stream is clocked by the library; the loop below does the pacing.
        NDIlib_send_create_t settings{utf8.constData(), nullptr, false, false};
        raw = lib->send_create(&settings);
        ASSERT_NE(raw, nullptr);
        for (int f = 0; f < 2; ++f) {
            fields[f].resize(picture.size() / 2);
            for (int y = 0; y < kSendHeight / 2; ++y)
                std::memcpy(fields[f].data() + size_t(y) * kSendWidth * 2,
                            picture.data() + size_t(2 * y + f) * kSendWidth * 2, size_t(kSendWidth) * 2);
        }
    } else {
        ProjectPreset project;
        project.videoOutput()->width = kSendWidth;
        project.videoOutput()->height = kSendHeight;
        project.videoOutput()->frameRate = rate;
        OutputInfo info;
        info.deviceType = 2;
        info.ndiName = name;
        info.width = kSendWidth;
        info.height = kSendHeight;
        output = new NdiOutput(lib);
        ASSERT_TRUE(output->initialize(&project, info));
        ASSERT_TRUE(output->start());
    }
    std::printf("NDI-SENDER-READY\n");
    // Output to a pipe is buffered, so without the flush startSender could wait until its limit.
    std::fflush(stdout);

    QElapsedTimer clock;
    clock.start();
    long long frames = 0, samples = 0;
    while (!inputClosed() && clock.elapsed() < 60000) {
        const double now = clock.nsecsElapsed() / 1e9;
        // Sends whatever is due, so a late pass catches up: at 0.1 s, 5.994 frames are due and the
        // count stops at 6.
        while (frames < now * rate) {
            if (output) {
                output->enqueueVideo(const_cast<uint8_t*>(picture.data()), kSendWidth, kSendHeight, EnumType::UYVY);
            } else {
                const int f = int(frames % 2);
                NDIlib_video_frame_v2_t video{};
                video.width = kSendWidth;
                video.height = kSendHeight / 2;
                video.fourcc = NdiFourCC_UYVY;
                video.frame_rate_n = 30000;
                video.frame_rate_d = 1001;
                // Given outright, since 1920 / 540 is not the shape of the whole picture.
                video.aspect = 16.f / 9.f;
                video.frame_format = f == 0 ? NdiFormatField0 : NdiFormatField1;
                video.timecode = NDI_SEND_TIMECODE_SYNTHESIZE;
                video.data = fields[f].data();
                video.line_stride = kSendWidth * 2;
                // The call may return before the data has been used, so the buffer must stay valid
                // and unchanged; fields outlives the sender and is not written in this loop.
                lib->send_send_video_async_v2(raw, &video);
            }
            ++frames;
        }
        // Audio goes out in whole blocks and so runs up to one block ahead: at 0.1 s, 4800 samples
        // are due and five blocks bring 5120.
        while (samples < now * 48000.0) {
            std::vector<int16_t> block = toneBlock(samples);
            if (output) {
                output->enqueueAudio(reinterpret_cast<unsigned char*>(block.data()), int(block.size() * 2));
            } else {
                NDIlib_audio_frame_interleaved_16s_t audio{48000, 2, 1024, 0, 0, block.data()};
                lib->util_send_send_audio_interleaved_16s(raw, &audio);
            }
            samples += 1024;
        }
        QThread::msleep(2);
    }
    // The sender goes before manager, which supplied its library and is destroyed on return.
    delete output;
    if (raw)
        lib->send_destroy(raw);
}

namespace {
class NdiEngineSenderProcess : public enginetest::EngineRunTest {};
} // namespace

// The second process of the engine test: an engine whose program (a source fed with the
// quadrants and the tone) leaves through an NDI output of its device outputs.
TEST_F(NdiEngineSenderProcess, SendsTheProgramUntilItsInputCloses)
{
    if (qgetenv("TQ_NDI_SENDER") != "engine")
        GTEST_SKIP() << "runs only as the sending process of the NDI source tests";
    using namespace nditest;
    MediaPreset p = nditest::unreachableSource(preset);
    Media* source = engine->createMedia(&owner, p, false);
    ASSERT_NE(source, nullptr);
    // The cast is unchecked and rests on unreachableSource setting the kind to MediaNdi.
    auto* fed = static_cast<NdiInputStream*>(source);
    std::vector<uint8_t> picture = quadrantsUyvy(640, 360);
    NDIlib_video_frame_v2_t frame = nditest::uyvyFrame(picture, 640, 360);
    // Hands the source a picture before it goes on program.
    fed->capVideoData(&frame);
    engine->setProgram(0, source);
    engine->fadeToBlack(false, 0.04);
    OutputInfo info;
    info.deviceType = 2;
    info.usage = 7;
    info.index = -1;
    info.ndiName = QString::fromLocal8Bit(qgetenv("TQ_NDI_SENDER_NAME"));
    info.width = kW;
    info.height = kH;
    info.format = EnumType::UYVY;
    ASSERT_TRUE(engine->startOutput({info}));
    std::printf("NDI-SENDER-READY\n");
    std::fflush(stdout);

    QElapsedTimer clock;
    clock.start();
    long long frames = 0, samples = 0;
    // 4096 bytes hold 1024 stereo 16-bit samples, so the mixer is asked for as much as the source
    // is fed.
    std::vector<unsigned char> mixed(4096);
    while (!inputClosed() && clock.elapsed() < 60000) {
        const double now = clock.nsecsElapsed() / 1e9;
        while (samples < now * 48000.0) {
            // The source hears a block and the mixer takes one, as the sound card's clock
            // would have it.
            std::vector<int16_t> block = toneBlock(samples);
            NDIlib_audio_frame_interleaved_16s_t audio{48000, 2, 1024, 0, 0, block.data()};
            fed->capAudioData(&audio);
            KinetEngine::audioMixerCallback(engine.get(), mixed.data(), int(mixed.size()));
            samples += 1024;
        }
        // At most one frame per pass, unlike the audio, so a backlog is worked off with events
        // handled between ticks.
        if (frames < now * 25.0) {
            fed->capVideoData(&frame);
            ASSERT_TRUE(tick());
            ++frames;
        }
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    engine->stopOutput();
    // The source leaves the program, and one more tick runs, before it is deleted.
    engine->setProgram(0, nullptr);
    tick();
    engine->deleteMedia(&owner, source);
}
