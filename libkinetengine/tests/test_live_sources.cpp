// The live sources on the GPU: camera frames of every accepted format read back from the
// source's picture, the device source's kinds, the audio input source on a real sound server
// and the screen source on a private X server with two screens.

#include "EngineGpuSupport.h"
#include "FedCamera.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/image/ImageOps.h"
#include "libingest/devices/DeviceManager.h"
#include "libingest/screen/linux/ScreenCaptureX11.h"
#include "libencoder/resample/AVResampler.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/live/AVCapture.h"
#include "libkinetengine/sources/live/AudioCapture.h"
#include "libkinetengine/sources/live/DeviceCapture.h"
#include "libkinetengine/sources/live/ScreenCapture.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LiveServers.h"
#include "testsupport/LogCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

using enginetest::EngineGpuTest;
using enginetest::Frame;
using enginetest::makeFrame;
using namespace EnumType;

namespace {

const bool kPulseFirst = tqtest::PulseServer::startFirstFor({"LiveSources", "ScreenSource"});

class Owner : public InitializeCallback {
public:
    void initializeCallback() override { ++initialized; }
    void textureCreated(Media*) override { ++textures; }
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override { ++formats; }
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return 3; }
    int layoutIndex() override { return 1; }
    std::atomic<int> initialized{0};
    std::atomic<int> textures{0};
    std::atomic<int> formats{0};
};

using TestCamera = enginetest::FedCamera;

MediaPreset cameraPreset(const ProjectPreset& project)
{
    MediaPreset p(project);
    p.mediaInfo()->kind = MediaCapture;
    p.mediaInfo()->id = "Test Camera";
    p.videoDevice()->name = "/dev/video9";
    return p;
}

QVideoFrame memoryFrame(const std::vector<unsigned char>& bytes, int w, int h, int lineBytes,
                        QVideoFrame::PixelFormat format)
{
    QVideoFrame frame(int(bytes.size()), QSize(w, h), lineBytes, format);
    frame.map(QAbstractVideoBuffer::WriteOnly);
    std::memcpy(frame.bits(), bytes.data(), bytes.size());
    frame.unmap();
    return frame;
}

// The source's picture in temporary frame-buffer 0 (its bottom-left corner), turned upright: the
// engine's frame-buffers hold the first picture row at the bottom.
QImage shownPicture(TextureManager* textures, int w, int h)
{
    const QImage all = tqtest::readFramebuffer(textures->tempFbos(0));
    return all.copy(0, all.height() - h, w, h).mirrored(false, true);
}

TimeStamp frameStamp()
{
    TimeStamp s;
    s.frameRate = 30.0;
    return s;
}

} // namespace

class LiveSources : public EngineGpuTest {};

TEST_F(LiveSources, CameraFramesOfEveryAcceptedFormatReachThePictureUpright)
{
    struct Case {
        QVideoFrame::PixelFormat qt;
        int shared; // the layout makeFrame builds
        int bytesPerPixelRow;
        int tolerance;
        bool swapRedBlue; // Qt's RGB24 is R, G, B in memory
    } cases[] = {{QVideoFrame::Format_NV12, NV12, 1, 3, false},   {QVideoFrame::Format_YUV420P, YUV420P, 1, 3, false},
                 {QVideoFrame::Format_UYVY, UYVY, 2, 3, false},   {QVideoFrame::Format_YUYV, YUYV, 2, 3, false}};
    const int w = 64, h = 36;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shared);
        MediaPreset p = cameraPreset(preset);
        TestCamera camera(p);
        Owner owner;
        camera.addRef(&owner);
        ASSERT_TRUE(camera.loadMedia(true));
        EXPECT_EQ(camera.playState(), 2);
        EXPECT_FALSE(camera.enableAudio()) << "no audio device named";
        const unsigned char* silent = camera.audioBuffer();
        ASSERT_NE(silent, nullptr);
        EXPECT_EQ(std::count(silent, silent + 6400, 0), 6400);
        const TimeStamp s = frameStamp();
        EXPECT_FALSE(camera.decodeVideo(&s)) << "no frame yet";

        ASSERT_TRUE(camera.start(QVideoSurfaceFormat(QSize(w, h), c.qt)));
        Frame f = makeFrame(c.shared, w, h, camera.colorSpace()[1], 5);
        if (c.swapRedBlue)
            for (size_t i = 0; i + 2 < f.bytes.size(); i += 3)
                std::swap(f.bytes[i], f.bytes[i + 2]);
        ASSERT_TRUE(camera.present(memoryFrame(f.bytes, w, h, w * c.bytesPerPixelRow, c.qt)));
        EXPECT_EQ(camera.width(), w);
        EXPECT_EQ(camera.mediaInfo()->height, h);
        EXPECT_EQ(camera.boundingRect(), QRect(0, 0, w, h));
        EXPECT_EQ(camera.colorSpace()[0], c.shared);
        EXPECT_EQ(owner.initialized.load(), 1);
        ASSERT_TRUE(camera.decodeVideo(&s));
        EXPECT_EQ(owner.textures.load(), 1);
        ASSERT_NE(camera.texture(), nullptr);
        EXPECT_EQ(camera.texture()->rect(), QRect(0, 0, w, h));
        QString why;
        EXPECT_TRUE(tqtest::imagesClose(shownPicture(textures.get(), w, h), ImageOps::converted(f.expected.mirrored(false, true), QImage::Format_RGBA8888),
                                        c.tolerance, &why))
            << why.toStdString();
        // A second frame: no new set-up, the same texture.
        ASSERT_TRUE(camera.present(memoryFrame(f.bytes, w, h, w * c.bytesPerPixelRow, c.qt)));
        ASSERT_TRUE(camera.decodeVideo(&s));
        EXPECT_EQ(owner.initialized.load(), 1);
        EXPECT_EQ(owner.textures.load(), 1);
        EXPECT_EQ(camera.fps(), 30.0);
        camera.removeRef(&owner);
    }
    EXPECT_FALSE(TestCamera(*std::make_unique<MediaPreset>(cameraPreset(preset)))
                     .start(QVideoSurfaceFormat(QSize(w, h), QVideoFrame::Format_BGR32)))
        << "formats outside the accepted list are refused";
}

// RGB cameras go through the NV12 conversion: a picture of four coloured quadrants shows each
// colour in its own corner.
TEST_F(LiveSources, RgbCameraFramesAreConvertedAndKeepTheirCorners)
{
    const int w = 64, h = 36;
    const QColor corners[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};
    for (auto format : {QVideoFrame::Format_RGB24, QVideoFrame::Format_RGB32}) {
        SCOPED_TRACE(int(format));
        const int bpp = format == QVideoFrame::Format_RGB24 ? 3 : 4;
        std::vector<unsigned char> bytes(size_t(w * h * bpp));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QColor c = corners[(y >= h / 2) * 2 + (x >= w / 2)];
                unsigned char* q = &bytes[size_t((y * w + x) * bpp)];
                if (bpp == 3) { // Qt's RGB24: R, G, B
                    q[0] = uchar(c.red()), q[1] = uchar(c.green()), q[2] = uchar(c.blue());
                } else { // Qt's RGB32 on little-endian: B, G, R, 255
                    q[0] = uchar(c.blue()), q[1] = uchar(c.green()), q[2] = uchar(c.red()), q[3] = 255;
                }
            }
        MediaPreset p = cameraPreset(preset);
        TestCamera camera(p);
        ASSERT_TRUE(camera.loadMedia(true));
        ASSERT_TRUE(camera.start(QVideoSurfaceFormat(QSize(w, h), format)));
        ASSERT_TRUE(camera.present(memoryFrame(bytes, w, h, w * bpp, format)));
        const TimeStamp s = frameStamp();
        ASSERT_TRUE(camera.decodeVideo(&s));
        const QImage shown = shownPicture(textures.get(), w, h);
        const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int q = 0; q < 4; ++q) {
            QString why;
            EXPECT_TRUE(tqtest::pixelClose(shown, centres[q].x(), centres[q].y(), corners[q].red(), corners[q].green(),
                                           corners[q].blue(), 255, 40, &why))
                << q << ": " << why.toStdString();
        }
    }
}

TEST_F(LiveSources, CameraFramesWithPaddedRowsArePackedBeforeUpload)
{
    const int w = 32, h = 18, pad = 16;
    MediaPreset p = cameraPreset(preset);
    TestCamera camera(p);
    ASSERT_TRUE(camera.loadMedia(true));
    ASSERT_TRUE(camera.start(QVideoSurfaceFormat(QSize(w, h), QVideoFrame::Format_YUYV)));
    const Frame f = makeFrame(YUYV, w, h, camera.colorSpace()[1], 2);
    std::vector<unsigned char> padded(size_t((2 * w + pad) * h), 0x55);
    for (int row = 0; row < h; ++row)
        std::memcpy(&padded[size_t(row * (2 * w + pad))], &f.bytes[size_t(row * 2 * w)], size_t(2 * w));
    ASSERT_TRUE(camera.present(memoryFrame(padded, w, h, 2 * w + pad, QVideoFrame::Format_YUYV)));
    const TimeStamp s = frameStamp();
    ASSERT_TRUE(camera.decodeVideo(&s));
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(shownPicture(textures.get(), w, h), ImageOps::converted(f.expected.mirrored(false, true), QImage::Format_RGBA8888), 3, &why))
        << why.toStdString();
}

// A camera thread that keeps delivering frames of changing sizes while the processing thread
// uploads: a replaced uploader is only freed on the processing thread, after its upload.
TEST_F(LiveSources, UploaderReplacedDuringUploadsIsNeverFreedUnderThem)
{
    MediaPreset p = cameraPreset(preset);
    LiveUploader uploader;
    std::atomic<bool> stop{false};
    std::atomic<int> replaced{0};
    uploader.replace(NV12, 1);
    std::thread camera([&] {
        int i = 0;
        while (!stop.load()) {
            const int w = (i % 2) ? 32 : 16, h = (i % 2) ? 18 : 8;
            uploader.replace(NV12, 1);
            const Frame f = makeFrame(NV12, w, h, 1, i);
            uploader.enqueue(const_cast<unsigned char*>(f.bytes.data()), int(f.bytes.size()), NV12,
                             AVResampler::bytesPerLines(w, NV12), w, h);
            ++replaced;
            ++i;
        }
    });
    GLTexture texture;
    ASSERT_TRUE(texture.createFbo(32, 18, nullptr, GL_RGBA, GL_RGBA));
    QElapsedTimer clock;
    clock.start();
    int uploads = 0;
    while ((replaced.load() < 50 || uploads < 50) && clock.elapsed() < 20000) {
        uploader.upload([&](UploadTexture* up) {
            ++uploads;
            return up->updateTexture(&texture, BaseUploader::TempTextureFbo, true, false, false, false, false);
        });
    }
    stop.store(true);
    camera.join();
    EXPECT_GE(replaced.load(), 50);
    EXPECT_GE(uploads, 50);
    uploader.upload([](UploadTexture*) { return true; });
    EXPECT_EQ(uploader.retiredCount(), 0);
    uploader.replace(NV12, 1);
    EXPECT_EQ(uploader.retiredCount(), 1) << "kept until the processing thread's next upload";
}

TEST_F(LiveSources, ADeviceSourceMakesTheRealSourceOfItsKind)
{
    DeviceManager::setCameraLister([] { return QList<DeviceManager::CameraEntry>{{"/dev/video9", "Test Camera"}}; });
    struct Case {
        int kind;
        bool loads;
    } cases[] = {{MediaCapture, true}, {MediaDeckLink, false}, {MediaAja, false}, {MediaAudioInput, false},
                 {MediaDisplayCapture, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MediaPreset p = cameraPreset(preset);
        p.mediaInfo()->kind = c.kind;
        DeviceCapture device(p);
        const TimeStamp s = frameStamp();
        EXPECT_FALSE(device.decodeVideo(&s));
        device.decodeAudio(4096);
        EXPECT_EQ(device.layoutType(), -1);
        EXPECT_EQ(device.layoutIndex(), -1);
        EXPECT_EQ(device.refCount(), 0);
        EXPECT_TRUE(device.isSupportRecording());
        EXPECT_EQ(device.loadMedia(true), c.loads);
        EXPECT_EQ(device.isLoaded(), c.loads);
        EXPECT_EQ(device.delegate() != nullptr, c.loads);
        if (c.loads) {
            EXPECT_NE(dynamic_cast<AVCapture*>(device.delegate()), nullptr);
            Owner owner;
            device.addRef(&owner);
            EXPECT_EQ(device.delegate()->refCount(), 1);
            EXPECT_EQ(device.layoutType(), 3);
            device.setCrop(QRect(1, 2, 3, 4));
            EXPECT_EQ(device.delegate()->crop(), QRect(1, 2, 3, 4));
            EXPECT_EQ(device.crop(), QRect(1, 2, 3, 4));
            device.removeRef(&owner);
        }
    }
    // A board kind with a maker registered loads through it.
    int made = 0;
    DeviceCapture::setDelegateMaker(MediaDeckLink, [&](MediaPreset& p) -> Media* {
        ++made;
        return new TestCamera(p);
    });
    MediaPreset board = cameraPreset(preset);
    board.mediaInfo()->kind = MediaDeckLink;
    DeviceCapture device(board);
    EXPECT_TRUE(device.loadMedia(true));
    EXPECT_EQ(made, 1);
    DeviceCapture::setDelegateMaker(MediaDeckLink, nullptr);
    DeviceManager::setCameraLister(nullptr);
}

TEST_F(LiveSources, AMissingCameraFailsToLoadThroughTheFactory)
{
    DeviceManager::setCameraLister([] { return QList<DeviceManager::CameraEntry>{{"/dev/video0", "Other"}}; });
    tqtest::LogCapture messages;
    MediaRegistry registry;
    Owner owner;
    MediaPreset p = cameraPreset(preset);
    EXPECT_EQ(registry.createMedia(&owner, p, false), nullptr);
    EXPECT_EQ(messages.count(QtWarningMsg, "loadMedia Failed"), 1);
    EXPECT_EQ(messages.count(QtWarningMsg, "no camera"), 1);
    DeviceManager::setCameraLister(nullptr);
}

namespace {

MediaPreset audioPreset(const ProjectPreset& project, const QString& device)
{
    MediaPreset p(project);
    p.mediaInfo()->kind = MediaAudioInput;
    p.audioDevice()->id = p.audioDevice()->name = device;
    p.audioDevice()->api = 3;
    return p;
}

// Runs the engine's audio callback by hand (4,096-byte blocks) until enough loud sound came
// out or the time is up; returns what the source gave. Each block is pulled once the source
// has queued sound for it: short of a block the source's block keeps its last sound, which
// the engine plays again, and a loaded machine's device may deliver later than a block's
// time, so a pull by the clock would count such repeats as sound the device gave. A block the
// ring had no room for (a pull or a delivery held up longer than the ring's 100 ms) is dropped
// whole and counted: the sound then jumps where it was left out, somewhere in the ring's
// bytes, and the blocks that held those bytes are left out of what is returned.
QByteArray mixBlocks(Media& source, const CapturedAudio& queue, int wantBytes, const std::function<void()>& feed)
{
    constexpr int kBlock = 4096;
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> stop{false};
    std::thread player([&] {
        while (!stop.load())
            feed();
    });
    int64_t drops = queue.drops();
    int skipped = 0, unjudged = 0;
    while (out.size() < wantBytes && clock.elapsed() < 15000) {
        if (queue.count() < kBlock) {
            QThread::msleep(2);
            continue;
        }
        if (queue.drops() != drops) {
            drops = queue.drops();
            unjudged = (queue.capacity() + kBlock - 1) / kBlock + 1;
        }
        source.decodeAudio(kBlock);
        const QByteArray block(reinterpret_cast<const char*>(source.audioBuffer()), kBlock);
        if (unjudged > 0) {
            --unjudged;
            ++skipped;
        } else if (tqtest::PulseServer::rms(block) > 0.2) {
            out += block;
        }
    }
    stop.store(true);
    player.join();
    if (skipped > 0)
        std::printf("%d blocks around %lld dropped ones left out\n", skipped, (long long)queue.drops());
    return out;
}

// Each 4,096-byte block's own pitch, so that a failure tells a bent stretch from a rate error.
std::string blockPitches(const QByteArray& heard)
{
    QString blocks;
    for (int at = 0; at + 4096 <= heard.size(); at += 4096)
        blocks += QString(" %1").arg(tqtest::PulseServer::frequency(heard.mid(at, 4096)), 0, 'f', 1);
    return blocks.toStdString();
}

} // namespace

TEST_F(LiveSources, AnAudioInputPlaysTheDevicesSoundInTheMixer)
{
    tqtest::PulseServer& server = tqtest::PulseServer::shared();
    ASSERT_TRUE(server.running());
    MediaPreset missing = audioPreset(preset, "no such device");
    EXPECT_FALSE(AudioCapture(missing).loadMedia(true));

    MediaPreset p = audioPreset(preset, "null");
    AudioCapture source(p);
    ASSERT_TRUE(source.loadMedia(true));
    EXPECT_FALSE(source.enableVideo());
    EXPECT_TRUE(source.enableAudio());
    EXPECT_EQ(source.width(), 0);
    EXPECT_EQ(source.fps(), 0.0);
    const TimeStamp s = frameStamp();
    EXPECT_FALSE(source.decodeVideo(&s));
    const QByteArray tone = tqtest::PulseServer::tone(660.0, 300);
    const QByteArray heard = mixBlocks(source, source.queue(), 4096 * 6, [&] { server.play("null", tone); });
    ASSERT_GE(heard.size(), 4096 * 6);
    EXPECT_NEAR(tqtest::PulseServer::toneFrequency(heard), 660.0, 15.0) << "blocks:" << blockPitches(heard);
    EXPECT_FALSE(source.queue().hasResampler()) << "the device gives the project format";
    EXPECT_LE(source.queue().count(), CapturedAudio::kRingBytes);

    // A null block empties the queue and silences the buffer.
    source.audioCaptureData(nullptr, 0);
    EXPECT_EQ(source.queue().count(), 0);
    EXPECT_EQ(std::count(source.audioBuffer(), source.audioBuffer() + 6400, 0), 6400);
    // A device that is gone leaves the input silent.
    source.formatChange(MediaModel::VideoDevice(), audioPreset(preset, "gone").mediaModel.audioDevice);
    EXPECT_FALSE(source.isLoaded());
    source.decodeAudio(4096);
    EXPECT_EQ(std::count(source.audioBuffer(), source.audioBuffer() + 6400, 0), 6400);
}

// Sound from a device in another format goes through the converter into the project format.
TEST_F(LiveSources, CapturedSoundInAnotherFormatIsConverted)
{
    CapturedAudio queue;
    AudioInfo mono44;
    mono44.sampleRate = 44100;
    mono44.format = AudioS16;
    mono44.layout = 1;
    std::vector<int16_t> samples(4410);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(16000 * std::sin(2 * M_PI * 441.0 * double(i) / 44100.0));
    const unsigned char* out = nullptr;
    int bytes = 0;
    ASSERT_TRUE(queue.convert(mono44, reinterpret_cast<unsigned char*>(samples.data()), int(samples.size()), false, &out, &bytes));
    EXPECT_TRUE(queue.hasResampler());
    EXPECT_NEAR(bytes, 4800 * 4, 64 * 4); // 100 ms at 48 kHz stereo, less the converter's delay
    ASSERT_TRUE(queue.push(out, bytes));
    std::vector<unsigned char> big(CapturedAudio::kRingBytes, 1);
    EXPECT_FALSE(queue.push(big.data(), int(big.size()))) << "does not fit: dropped whole";
    EXPECT_EQ(queue.drops(), 1);
    EXPECT_EQ(queue.count(), bytes);
}

namespace {

class ScreenSource : public LiveSources {
protected:
    void SetUp() override
    {
        LiveSources::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(server.running());
        ScreenCaptureX11::setDisplayName(server.display());
    }
    void TearDown() override
    {
        ScreenCaptureX11::setDisplayName(QString());
        LiveSources::TearDown();
    }
    MediaPreset screenPreset(const QString& id)
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = MediaDisplayCapture;
        p.screenCaptureInfo()->screenId = id;
        p.screenCaptureInfo()->cursor = false;
        return p;
    }
    // Captures and uploads until the painted corners show (the painting reaches the screen
    // asynchronously); the upright picture.
    QImage captureCorners(ScreenCapture& source, int w, int h)
    {
        const TimeStamp s = frameStamp();
        QImage shown;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            painter.paint();
            if (source.capture() && source.decodeVideo(&s)) {
                shown = shownPicture(textures.get(), w, h);
                if (tqtest::pixelClose(shown, w / 4, h / 4, 255, 0, 0, 255, 8))
                    break;
            }
        }
        return shown;
    }
    void expectCorners(const QImage& shown)
    {
        const int w = shown.width(), h = shown.height();
        const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        const QPoint centres[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int q = 0; q < 4; ++q) {
            QString why;
            EXPECT_TRUE(tqtest::pixelClose(shown, centres[q].x(), centres[q].y(), colours[q][0], colours[q][1],
                                           colours[q][2], 255, 8, &why))
                << q << ": " << why.toStdString();
        }
    }

    bool waitForUpload(ScreenCapture& source, const TimeStamp& s)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            if (source.decodeVideo(&s))
                return true;
            QThread::msleep(5);
        }
        return false;
    }

    tqtest::XServer server{{QSize(96, 54), QSize(160, 90)}};
    tqtest::QuadrantPainter painter{server.display()};
};

} // namespace

TEST_F(ScreenSource, TheChosenScreenReachesThePictureUprightFrameByFrame)
{
    MediaPreset missing = screenPreset("5");
    EXPECT_FALSE(ScreenCapture(missing).loadMedia(true));

    MediaPreset p = screenPreset("1");
    ScreenCapture source(p);
    source.setAutoPulse(false);
    Owner owner;
    source.addRef(&owner);
    ASSERT_TRUE(source.loadMedia(true));
    EXPECT_EQ(source.fps(), 60.0);
    const TimeStamp s = frameStamp();
    EXPECT_FALSE(source.decodeVideo(&s)) << "nothing captured yet";
    const QImage shown = captureCorners(source, 160, 90);
    EXPECT_EQ(source.width(), 160);
    EXPECT_EQ(source.height(), 90);
    EXPECT_EQ(source.boundingRect(), QRect(0, 0, 160, 90));
    EXPECT_EQ(source.colorSpace()[0], RGB32);
    EXPECT_EQ(owner.initialized.load(), 1);
    EXPECT_EQ(owner.textures.load(), 1);
    expectCorners(shown);

    // A reload on the other screen: a new size, a new texture, the users told.
    source.screenCaptureInfo()->screenId = "0";
    source.presetChange();
    expectCorners(captureCorners(source, 96, 54));
    EXPECT_EQ(source.width(), 96);
    EXPECT_EQ(owner.initialized.load(), 2);
    EXPECT_EQ(owner.textures.load(), 2);
    ASSERT_NE(source.texture(), nullptr);
    EXPECT_EQ(source.texture()->rect(), QRect(0, 0, 96, 54));

    source.stop();
    EXPECT_FALSE(source.decodeVideo(&s));
    EXPECT_FALSE(source.capture());
    source.play(false);
    EXPECT_FALSE(source.capture()) << "stop ends capture for good";
    source.removeRef(&owner);
}

TEST_F(ScreenSource, ThePulseCapturesInRealTimeAndStopEndsItPromptly)
{
    EXPECT_EQ(ScreenCapture::pulsePeriod(25.0), 400000u);
    EXPECT_EQ(ScreenCapture::pulsePeriod(50.0), 200000u);
    preset.videoOutput()->frameRate = 50.0;
    MediaPreset p = screenPreset("1");
    ScreenCapture source(p);
    ASSERT_TRUE(source.loadMedia(true));
    QElapsedTimer clock;
    clock.start();
    while (source.capturedFrames() < 10 && clock.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_GE(source.capturedFrames(), 10);
    const TimeStamp s = frameStamp();
    EXPECT_TRUE(waitForUpload(source, s));
    // The engine keeps uploading while the source stops on another thread.
    std::atomic<bool> done{false};
    std::thread engineThread([&] {
        while (!done.load())
            source.decodeAudio(4096);
    });
    clock.restart();
    source.stop();
    EXPECT_LT(clock.elapsed(), 5000);
    done.store(true);
    engineThread.join();
    EXPECT_FALSE(source.frameKnown());
    EXPECT_FALSE(source.decodeVideo(&s));
}

TEST_F(ScreenSource, AChosenAudioDeviceIsHeardWithTheScreen)
{
    tqtest::PulseServer& server = tqtest::PulseServer::shared();
    ASSERT_TRUE(server.running());
    MediaPreset p = screenPreset("0");
    p.audioDevice()->id = p.audioDevice()->name = "null";
    p.audioDevice()->api = 3;
    ScreenCapture source(p);
    ASSERT_TRUE(source.loadMedia(true));
    QElapsedTimer clock;
    clock.start();
    while (!source.frameKnown() && clock.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_TRUE(source.frameKnown());
    const QByteArray tone = tqtest::PulseServer::tone(550.0, 300);
    const QByteArray heard = mixBlocks(source, source.audioQueue(), 4096 * 4, [&] { server.play("null", tone); });
    ASSERT_GE(heard.size(), 4096 * 4);
    EXPECT_NEAR(tqtest::PulseServer::toneFrequency(heard), 550.0, 15.0) << "blocks:" << blockPitches(heard);

    // Another device that is not there: silent, and the picture goes on.
    MediaModel::AudioDevice gone;
    gone.name = "gone";
    gone.api = 3;
    source.externalAudioChange(gone);
    EXPECT_EQ(source.audioQueue().count(), 0);
    const qint64 before = source.capturedFrames();
    clock.restart();
    while (source.capturedFrames() < before + 3 && clock.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_GE(source.capturedFrames(), before + 3);
    source.decodeAudio(4096);
    EXPECT_EQ(std::count(source.audioBuffer(), source.audioBuffer() + 4096, 0), 4096);
}

TEST_F(LiveSources, ACameraWithAnAudioDeviceGivesItsSoundOnceFramesCome)
{
    tqtest::PulseServer& server = tqtest::PulseServer::shared();
    ASSERT_TRUE(server.running());
    MediaPreset p = cameraPreset(preset);
    p.audioDevice()->id = p.audioDevice()->name = "null"; // an output: recorded from its monitor
    p.audioDevice()->api = 3;
    TestCamera camera(p);
    ASSERT_TRUE(camera.loadMedia(true));
    EXPECT_TRUE(camera.enableAudio());
    ASSERT_TRUE(camera.start(QVideoSurfaceFormat(QSize(16, 8), QVideoFrame::Format_NV12)));
    const Frame f = makeFrame(NV12, 16, 8, 1, 1);
    ASSERT_TRUE(camera.present(memoryFrame(f.bytes, 16, 8, 16, QVideoFrame::Format_NV12)));
    const QByteArray tone = tqtest::PulseServer::tone(770.0, 300);
    // The input's ready count is kept by Qt on this thread's event loop, as on the program's
    // user-interface thread.
    QByteArray heard;
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> stop{false};
    std::thread player([&] {
        while (!stop.load())
            server.play("null", tone);
    });
    // While the device has no new block ready the source's block keeps its last sound, which
    // the engine plays again. Such a repeat is not new sound: counted once, a block that holds
    // the seam between two plays of the tone would otherwise outvote the rest under load.
    QByteArray last;
    int repeats = 0;
    while (heard.size() < 4096 * 4 && clock.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        camera.decodeAudio(4096);
        const QByteArray block(reinterpret_cast<const char*>(camera.audioBuffer()), 4096);
        if (tqtest::PulseServer::rms(block) > 0.2) {
            if (block == last)
                ++repeats;
            else
                heard += block;
        }
        last = block;
        QThread::usleep(21333);
    }
    stop.store(true);
    player.join();
    ASSERT_GE(heard.size(), 4096 * 4);
    QString blocks; // each block's own pitch, so a failure tells a bent stretch from a rate error
    for (int at = 0; at + 4096 <= heard.size(); at += 4096)
        blocks += QString(" %1").arg(tqtest::PulseServer::frequency(heard.mid(at, 4096)), 0, 'f', 1);
    EXPECT_NEAR(tqtest::PulseServer::toneFrequency(heard), 770.0, 15.0)
        << repeats << " repeated blocks; blocks:" << blocks.toStdString();
    // Stopped and played again: the picture resumes, the sound waits for the next device change.
    camera.stop();
    EXPECT_EQ(camera.playState(), 0);
    camera.play(false);
    EXPECT_EQ(camera.playState(), 2);
}
