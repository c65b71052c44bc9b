// The frame loop does only the GPU work someone uses: the preview mix only while something
// reads the preview, no keyed-program copy without a keyer on air, the output delay's live copy
// only while its picture is shown, and a 1:1 background picture copied instead of cleared and
// drawn. Each case compares the program frames the read-back hands to the peer bridge (NV12,
// as the encoders get them) with the frames of the full path, and a recording made with
// nothing else looking is decoded with the ffmpeg tool.

#include "libcommon/presets/CodecPreset.h"
#include "libcommon/constants/SharedConstants.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/gpu/Deinterlace.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/GpuPasses.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "librtcpeer/peer/PeerConnection.h"
#include "librtcpeer/peer/WebrtcManager.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

using enginetest::EngineRunTest;
using enginetest::SolidSource;
using enginetest::waitFor;

namespace {

using Frame = std::vector<unsigned char>;

class FramePeer : public PeerConnection {
public:
    void sendVideo(const unsigned char* data, int width, int height, int format) override
    {
        QMutexLocker lock(&mutex);
        if (format == 7)
            last.assign(data, data + width * height * 3 / 2);
        ++frames;
    }
    void sendAudio(const unsigned char*, int) override {}
    Frame frame()
    {
        QMutexLocker lock(&mutex);
        return last;
    }
    QMutex mutex;
    Frame last;
    int frames = 0;
};

// A view that says which pictures it reads and reads none of them.
class MaskView : public IVideoRender {
public:
    void mixing() override {}
    void mixingFinished() override {}
    unsigned pictures() const override { return mask.load(); }
    std::atomic<unsigned> mask{IVideoRender::AllPictures};
};

// Largest difference of two frames of one size (256 when they differ in size).
int largestDifference(const Frame& a, const Frame& b)
{
    if (a.size() != b.size() || a.empty())
        return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

// Y, Cb, Cr of one pixel of an NV12 frame.
struct Ycc {
    int y, cb, cr;
};
Ycc pixel(const Frame& nv12, int width, int height, int x, int y)
{
    const unsigned char* uv = nv12.data() + width * height + (y / 2) * width + (x / 2) * 2;
    return {nv12[size_t(y * width + x)], uv[0], uv[1]};
}

class FramePath : public EngineRunTest {
protected:
    static constexpr int kSquareKind = 129;
    static constexpr int kSide = 100;

    void SetUp() override
    {
        EngineRunTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        engine->removeVideoRender(&view);
        engine->addVideoRender(&looking);
        engine->registry()->setCreator(kSquareKind, [this](MediaPreset& p) -> Media* {
            return new SolidSource(p, nextColour, kSide, kSide);
        });
        ASSERT_NE(engine->webrtcManager(), nullptr);
        engine->webrtcManager()->addConnection(&peer);
    }

    void TearDown() override
    {
        if (engine) {
            engine->webrtcManager()->removeConnection(&peer);
            engine->removeVideoRender(&looking);
            engine->addVideoRender(&view);
        }
        EngineRunTest::TearDown();
    }

    // One frame through the processing and the download thread.
    bool step()
    {
        const qint64 rendered = engine->framesRendered();
        const qint64 dispatched = engine->framesDispatched();
        QElapsedTimer clock;
        clock.start();
        while (engine->framesRendered() == rendered) {
            engine->timerCallback();
            for (int i = 0; i < 100 && engine->framesRendered() == rendered; ++i)
                QThread::msleep(2);
            if (clock.elapsed() > 10000)
                return false;
        }
        return waitFor([&] { return engine->framesDispatched() > dispatched; });
    }

    // The program as the read-back hands it out once a change has settled.
    Frame program(int frames = 4)
    {
        for (int i = 0; i < frames; ++i)
            EXPECT_TRUE(step());
        return peer.frame();
    }

    // Passes per frame over a few frames.
    GpuPasses::Totals passesOver(int frames)
    {
        step();
        const GpuPasses::Totals before = GpuPasses::totals();
        for (int i = 0; i < frames; ++i)
            EXPECT_TRUE(step());
        GpuPasses::Totals t = GpuPasses::totals() - before;
        t.draws /= frames;
        t.blits /= frames;
        t.clears /= frames;
        t.packs /= frames;
        return t;
    }

    SolidSource* make(int kind, const QColor& colour, bool quadrants)
    {
        nextColour = colour;
        MediaPreset p(preset);
        p.mediaInfo()->kind = kind;
        p.mediaInfo()->url = QString("path-%1").arg(sources.size());
        auto* media = static_cast<SolidSource*>(engine->createMedia(&owner, p, false));
        EXPECT_NE(media, nullptr);
        sources.push_back(media);
        media->setQuadrants(quadrants);
        media->setAlways(true);
        return media;
    }

    SolidSource* onProgram(int kind, const QColor& colour, bool quadrants)
    {
        SolidSource* media = make(kind, colour, quadrants);
        engine->setProgram(0, media);
        engine->fadeToBlack(false, 0.04);
        return media;
    }

    static std::string why(const Frame& nv12)
    {
        QString reason;
        enginetest::quadrantsUprightNv12(nv12.data(), kW, kH, &reason);
        return reason.toStdString();
    }

    MaskView looking;
    FramePeer peer;
};

TEST_F(FramePath, WhatViewsReadDoesNotChangeTheProgram)
{
    engine->setConversionPath(ConversionPath::Gpu); // the packing pass is counted
    onProgram(kKind, Qt::red, true);
    engine->setPreview(0, make(kKind, Qt::green, false), true);
    const Frame full = program();
    ASSERT_TRUE(enginetest::quadrantsUprightNv12(full.data(), kW, kH, nullptr)) << why(full);
    const GpuPasses::Totals everything = passesOver(3);

    const unsigned masks[] = {IVideoRender::ProgramPicture, IVideoRender::PreviewPicture,
                              IVideoRender::CleanProgramPicture, 0u, IVideoRender::AllPictures};
    for (unsigned mask : masks) {
        SCOPED_TRACE(mask);
        looking.mask = mask;
        EXPECT_EQ(largestDifference(program(), full), 0);
    }
    looking.mask = 0;
    const GpuPasses::Totals nothing = passesOver(3);
    // A full-canvas background is copied: no draw, no clear; no preview mix, no keyed copy.
    EXPECT_EQ(nothing.draws, 0u);
    EXPECT_EQ(nothing.clears, 0u);
    EXPECT_LT(nothing.blits, everything.blits);
    EXPECT_GE(nothing.packs, 1u) << "the program is still read back";
}

TEST_F(FramePath, CopiedBackgroundIsTheDrawnPicture)
{
    looking.mask = 0;
    SolidSource* picture = onProgram(kKind, Qt::red, true);
    const Frame copied = program();
    ASSERT_TRUE(enginetest::quadrantsUprightNv12(copied.data(), kW, kH, nullptr)) << why(copied);
    EXPECT_EQ(passesOver(2).draws, 0u);

    // The same picture drawn: on air in a keyer over an empty background.
    engine->setProgram(0, nullptr);
    engine->setPreview(1, picture, true);
    engine->startProgram(1, true);
    const Frame drawn = program();
    EXPECT_GE(passesOver(2).draws, 1u);
    EXPECT_LE(largestDifference(copied, drawn), 1);
    EXPECT_TRUE(enginetest::quadrantsUprightNv12(drawn.data(), kW, kH, nullptr)) << why(drawn);
}

TEST_F(FramePath, KeyerOnAndOffAirWithNothingReadingTheProgram)
{
    looking.mask = 0;
    onProgram(kKind, Qt::red, true);
    const Frame before = program();
    ASSERT_TRUE(enginetest::quadrantsUprightNv12(before.data(), kW, kH, nullptr)) << why(before);

    SolidSource* key = make(kSquareKind, QColor(0, 0, 255), false);
    engine->setPreview(1, key, true);
    engine->startProgram(1, true);
    const Frame keyed = program();
    ASSERT_EQ(keyed.size(), before.size());
    // The square keyer is fitted to the canvas height, centred: 180x180 at x = 70.
    const Ycc centre = pixel(keyed, kW, kH, kW / 2, kH / 2);
    EXPECT_GT(centre.cb, 200) << "the blue key is on air";
    for (const QPoint& at : {QPoint(20, 40), QPoint(20, 140), QPoint(300, 40), QPoint(300, 140)}) {
        const Ycc b = pixel(before, kW, kH, at.x(), at.y());
        const Ycc k = pixel(keyed, kW, kH, at.x(), at.y());
        EXPECT_TRUE(b.y == k.y && b.cb == k.cb && b.cr == k.cr) << at.x() << "," << at.y();
    }
    EXPECT_EQ(engine->programFramebuffer(), 0);

    engine->startProgram(1, true); // off air
    const Frame after = program();
    EXPECT_EQ(largestDifference(after, before), 0) << "no trace of the key";
    EXPECT_EQ(engine->programFramebuffer(), 1);
}

TEST_F(FramePath, SmallerPictureAfterAFullOneLeavesNoOldPicture)
{
    looking.mask = 0;
    onProgram(kKind, Qt::red, true);
    ASSERT_TRUE(enginetest::quadrantsUprightNv12(program().data(), kW, kH, nullptr));
    engine->setProgram(0, make(kSquareKind, QColor(0, 0, 255), false));
    const Frame small = program();
    ASSERT_EQ(small.size(), size_t(kW * kH * 3 / 2));
    for (const QPoint& at : {QPoint(20, 40), QPoint(20, 140), QPoint(300, 40), QPoint(300, 140)}) {
        const Ycc p = pixel(small, kW, kH, at.x(), at.y());
        EXPECT_TRUE(p.y <= 17 && std::abs(p.cb - 128) <= 1 && std::abs(p.cr - 128) <= 1)
            << "black beside the picture at " << at.x() << "," << at.y() << ": " << p.y << " " << p.cb << " " << p.cr;
    }
    EXPECT_GT(pixel(small, kW, kH, kW / 2, kH / 2).cb, 200);
    EXPECT_GE(passesOver(2).clears, 1u);
}

TEST_F(FramePath, PreviewSnapshotAndSwitchedOffDelayOnABusWithoutAView)
{
    looking.mask = 0;
    onProgram(kKind, Qt::red, true);
    QMutex mutex;
    QList<QImage> grabs;
    QObject::connect(
        engine.get(), &KinetEngine::grabChanged, engine.get(),
        [&](Snapshot, QImage image) {
            QMutexLocker lock(&mutex);
            grabs.append(image);
        },
        Qt::DirectConnection);
    // The switched-off delay shows the live program; on the preview bus only a snapshot reads it.
    OutputDelay* delay = engine->outputDelay();
    ASSERT_NE(delay, nullptr);
    ASSERT_EQ(delay->duration(), 0.0);
    engine->setPreview(0, delay, true);
    program();
    Snapshot preview;
    preview.type = Snapshot::Preview;
    engine->snapshots({preview});
    ASSERT_TRUE(step());
    ASSERT_TRUE(step());
    QMutexLocker lock(&mutex);
    ASSERT_EQ(grabs.size(), 1);
    QString reason;
    EXPECT_TRUE(enginetest::quadrantsUpright(grabs[0], &reason)) << reason.toStdString();
}

TEST_F(FramePath, BlankPreviewIsClearedOnceAndASourceOnItShowsAtOnce)
{
    looking.mask = IVideoRender::PreviewPicture;
    onProgram(kKind, Qt::red, true);
    QMutex mutex;
    QList<QImage> grabs;
    QObject::connect(
        engine.get(), &KinetEngine::grabChanged, engine.get(),
        [&](Snapshot, QImage image) {
            QMutexLocker lock(&mutex);
            grabs.append(image);
        },
        Qt::DirectConnection);
    auto previewCentre = [&]() -> QColor {
        {
            QMutexLocker lock(&mutex);
            grabs.clear();
        }
        Snapshot preview;
        preview.type = Snapshot::Preview;
        engine->snapshots({preview});
        EXPECT_TRUE(step());
        EXPECT_TRUE(step());
        QMutexLocker lock(&mutex);
        return grabs.isEmpty() ? QColor() : grabs.first().pixelColor(kW / 2, kH / 2);
    };
    program();
    const GpuPasses::Totals blank = passesOver(3);
    EXPECT_EQ(previewCentre().green(), 0) << "a blank preview";

    SolidSource* green = make(kKind, Qt::green, false);
    engine->setPreview(0, green, true);
    EXPECT_GT(previewCentre().green(), 200) << "the source on preview shows";
    const GpuPasses::Totals shown = passesOver(3);
    // Blank: no clear and no copy of the preview mix; with a source its copy and hand-over.
    EXPECT_EQ(blank.clears, 0u) << "the blank preview is not cleared again every frame";
    EXPECT_LE(blank.blits + 2, shown.blits);

    engine->setPreview(0, nullptr, true);
    EXPECT_EQ(previewCentre().green(), 0) << "blank again once the source went";
}

// The recording decoded from its file, with the program packed to NV12 on either path (a
// shader pack, or a BGRA read packed with swscale).
class RecordingPaths : public FramePath, public ::testing::WithParamInterface<ConversionPath> {};

TEST_P(RecordingPaths, RecordingWithNothingElseLookingIsUpright)
{
    looking.mask = 0;
    engine->setConversionPath(GetParam());
    onProgram(kKind, Qt::red, true);
    engine->setPreview(0, make(kKind, Qt::green, false), true);
    auto dir = tqtest::scratchDir();
    engine->addRecordingProfile(enginetest::mp4Profile(dir->path(), kW, kH, "path %C"));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(waitFor([&] { return engine->isRecording(); }));
    const GpuPasses::Totals before = GpuPasses::totals();
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(step());
        waitFor([&] { return engine->libEncoder()->queuedVideoFrames(0) == 0; }, 5000);
    }
    // The GPU path packs in shaders (luma and chroma passes), the CPU path not at all.
    const std::uint64_t packs = (GpuPasses::totals() - before).packs;
    if (GetParam() == ConversionPath::Gpu)
        EXPECT_GE(packs, 2u * 16u);
    else
        EXPECT_EQ(packs, 0u);
    ASSERT_TRUE(engine->stopRecording());
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    for (int n : {2, 9}) {
        SCOPED_TRACE(n);
        const QString raw = dir->filePath(QString("frame%1.rgb").arg(n));
        ASSERT_TRUE(tqtest::ffmpeg({"-i", dir->filePath(files[0]), "-vf",
                                    QString("select=eq(n\\,%1),scale=in_color_matrix=bt709:in_range=tv").arg(n),
                                    "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", raw}));
        QFile file(raw);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString reason;
        EXPECT_TRUE(enginetest::quadrantsUpright(file.readAll(), kW, kH, &reason, 24)) << reason.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RecordingPaths, ::testing::Values(ConversionPath::Cpu, ConversionPath::Gpu),
                         [](const ::testing::TestParamInfo<ConversionPath>& info) {
                             return std::string(info.param == ConversionPath::Gpu ? "gpu" : "cpu");
                         });

} // namespace

namespace {

// The program read back on the GPU path (packed in a shader) and on the CPU path (read back
// as BGRA, packed with swscale) for pictures of several sizes, fitted, scaled and letterboxed
// into the canvas, so that edges fall inside chroma blocks.
// Frames given by hand are all recorded with the x264 helper, however fast they come, but the
// two a recording skips as it starts: none is dropped while the helper's queue is full.
TEST_F(FramePath, FrameByFrameX264RecordingHoldsEveryFrame)
{
    looking.mask = 0;
    onProgram(kKind, Qt::red, true);
    auto dir = tqtest::scratchDir();
    CodecPreset* profile = enginetest::mp4Profile(dir->path(), kW, kH, "x264 %C");
    profile->videoCodec()->codec = "X264";
    profile->videoCodec()->preset = "veryfast";
    engine->addRecordingProfile(profile);
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(waitFor([&] { return engine->isRecording(); }));
    constexpr int kFrames = 48;
    for (int i = 0; i < kFrames; ++i)
        ASSERT_TRUE(step());
    ASSERT_TRUE(engine->stopRecording());
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QString counted;
    ASSERT_TRUE(tqtest::runTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                            "stream=nb_read_frames", "-of", "csv=p=0", dir->filePath(files[0])},
                                60000, &counted));
    constexpr int kSkippedAtStart = 2;
    EXPECT_EQ(counted.trimmed().toInt(), kFrames - kSkippedAtStart) << counted.toStdString();
}

class ReadBackPaths : public FramePath, public ::testing::WithParamInterface<QSize> {};

TEST_P(ReadBackPaths, BothPathsReadBackTheSameProgram)
{
    const QSize size = GetParam();
    engine->registry()->setCreator(kSquareKind + 1, [this, size](MediaPreset& p) -> Media* {
        return new SolidSource(p, nextColour, size.width(), size.height());
    });
    looking.mask = 0;
    onProgram(kSquareKind + 1, Qt::red, true);
    engine->setConversionPath(ConversionPath::Gpu);
    const Frame gpu = program();
    ASSERT_EQ(gpu.size(), size_t(kW * kH * 3 / 2));
    engine->setConversionPath(ConversionPath::Cpu);
    const Frame cpu = program();
    EXPECT_LE(largestDifference(gpu, cpu), 1);
    const GpuPasses::Totals passes = passesOver(2);
    EXPECT_EQ(passes.packs, 0u) << "no packing shader on the CPU path";
    if (size == QSize(kW, kH)) {
        EXPECT_TRUE(enginetest::quadrantsUprightNv12(cpu.data(), kW, kH, nullptr)) << why(cpu);
    }
    engine->setConversionPath(ConversionPath::Gpu);
    EXPECT_LE(largestDifference(program(), gpu), 0) << "back on the GPU path";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadBackPaths,
                         ::testing::Values(QSize(320, 180), QSize(161, 91), QSize(99, 133), QSize(641, 359)));

TEST(ConversionPathChoice, SoftwareRenderersConvertOnTheCpu)
{
    const struct {
        const char* renderer;
        ConversionPath path;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", ConversionPath::Cpu},
                 {"softpipe", ConversionPath::Cpu},
                 {"Software Rasterizer", ConversionPath::Cpu},
                 {"Mesa Intel(R) UHD Graphics 630 (CFL GT2)", ConversionPath::Gpu},
                 {"NVIDIA GeForce RTX 3060/PCIe/SSE2", ConversionPath::Gpu},
                 {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", ConversionPath::Gpu},
                 {"", ConversionPath::Gpu}};
    for (const auto& c : cases)
        EXPECT_EQ(ConversionPaths::forRenderer(c.renderer), c.path) << c.renderer;
}

TEST_F(FramePath, TheEngineChoosesTheCpuPathOnThisSoftwareRenderer)
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(engine->conversionPath(), ConversionPaths::forRenderer(renderer)) << renderer;
}

} // namespace

namespace {

// A source that uploads one raw frame of a pixel format every frame, as a decoder does: the
// quadrant picture with one-pixel stripes across its middle, so that chroma placement and
// interpolation show.
class RawSource : public Media {
public:
    RawSource(const MediaPreset& preset, int format, int width, int height)
        : m_preset(preset), m_format(format), m_w(width), m_h(height)
    {
        m_enableVideo = true;
        m_playState = 2;
        m_renderCropRect = QRect(0, 0, width, height);
        m_frame = makeFrame();
    }
    ~RawSource() override { delete m_uploader; }
    bool loadMedia(bool) override { return true; }
    MediaPreset* mediaPreset() override { return &m_preset; }
    int width() override { return m_w; }
    int height() override { return m_h; }
    double fps() override { return 25.0; }
    bool decodeVideo(const TimeStamp* stamp) override
    {
        if (m_release.exchange(false)) {
            delete m_texture;
            m_texture = nullptr;
            return false;
        }
        if (!m_texture) {
            m_texture = new GLTexture;
            if (!m_texture->createFbo(m_w, m_h, nullptr, GL_RGBA, GL_RGBA))
                return false;
            m_texture->setEnableTexture(true);
            m_uploader = new UploadTexture(m_format, 1);
        }
        const QList<int> pitches = {m_format == EnumType::BGRA ? m_w * 4 : m_format == EnumType::UYVY ? m_w * 2 : m_w};
        m_uploader->enqueue(m_frame.data(), int(m_frame.size()), m_format, pitches, m_w, m_h, m_w, m_h);
        // As a decoding source does, through the deinterlacing upload (here without deinterlacing).
        return Deinterlace::processing(stamp, EnumType::DeinterlaceNone, EnumType::FieldOrderTopFirst, m_texture,
                                       m_uploader, false, true, false, false, false);
    }
    void releaseTextureAtNextFrame() { m_release = true; }

private:
    Frame makeFrame() const
    {
        Frame bgra(size_t(m_w) * m_h * 4);
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                QColor c = enginetest::kQuadrantColours[(y < m_h / 2 ? 0 : 2) + (x < m_w / 2 ? 0 : 1)];
                if (std::abs(y - m_h / 2) < 6 && x % 3 == 0)
                    c = QColor(40 + (x * 7) % 200, 220 - (x * 5) % 180, (x * 11) % 255);
                unsigned char* p = bgra.data() + (size_t(y) * m_w + x) * 4;
                p[0] = quint8(c.blue());
                p[1] = quint8(c.green());
                p[2] = quint8(c.red());
                p[3] = 255;
            }
        }
        if (m_format == EnumType::BGRA)
            return bgra;
        const AVPixelFormat to = m_format == EnumType::NV12   ? AV_PIX_FMT_NV12
                                 : m_format == EnumType::UYVY ? AV_PIX_FMT_UYVY422
                                                              : AV_PIX_FMT_YUV420P;
        SwsContext* sws = sws_getContext(m_w, m_h, AV_PIX_FMT_BGRA, m_w, m_h, to, SWS_POINT, nullptr, nullptr, nullptr);
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(sws, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        Frame out(size_t(av_image_get_buffer_size(to, m_w, m_h, 1)));
        uint8_t* dst[4] = {};
        int stride[4] = {};
        av_image_fill_arrays(dst, stride, out.data(), to, m_w, m_h, 1);
        const uint8_t* src[4] = {bgra.data(), nullptr, nullptr, nullptr};
        const int srcStride[4] = {m_w * 4, 0, 0, 0};
        sws_scale(sws, src, srcStride, 0, m_h, dst, stride);
        sws_freeContext(sws);
        return out;
    }

    MediaPreset m_preset;
    int m_format;
    int m_w;
    int m_h;
    Frame m_frame;
    UploadTexture* m_uploader = nullptr;
    std::atomic<bool> m_release{false};
};

// The GPU path's picture is taken from a source of the reference format with the same picture.
struct RawCase {
    int format;
    int reference;
    int width;
    int height;
    int tolerance;
    const char* name;
};

class UploadPaths : public FramePath, public ::testing::WithParamInterface<RawCase> {
protected:
    void TearDown() override
    {
        if (engine && !raws.empty()) {
            for (RawSource* raw : raws)
                raw->releaseTextureAtNextFrame();
            engine->setProgram(0, nullptr);
            step();
            engine->setInitialize(0);
            for (RawSource* raw : raws)
                engine->deleteMedia(&owner, raw);
            raws.clear();
        }
        FramePath::TearDown();
    }
    RawSource* onProgram(int format, int width, int height)
    {
        constexpr int kRawKind = 140;
        engine->registry()->setCreator(kRawKind, [=](MediaPreset& p) -> Media* {
            return new RawSource(p, format, width, height);
        });
        MediaPreset p(preset);
        p.mediaInfo()->kind = kRawKind;
        p.mediaInfo()->url = QString("raw-%1").arg(raws.size());
        auto* raw = static_cast<RawSource*>(engine->createMedia(&owner, p, false));
        EXPECT_NE(raw, nullptr);
        if (raw)
            raws.push_back(raw);
        engine->setProgram(0, raw);
        engine->fadeToBlack(false, 0.04);
        return raw;
    }
    std::vector<RawSource*> raws;
};

TEST_P(UploadPaths, CpuAndGpuConversionsGiveTheSameProgram)
{
    const RawCase c = GetParam();
    looking.mask = 0;
    engine->setDirectRoad(false); // the conversions themselves are compared
    engine->setConversionPath(ConversionPath::Gpu);
    ASSERT_NE(onProgram(c.reference, c.width, c.height), nullptr);
    const Frame gpu = program();
    ASSERT_EQ(gpu.size(), size_t(kW * kH * 3 / 2));
    EXPECT_TRUE(enginetest::quadrantsUprightNv12(gpu.data(), kW, kH, nullptr)) << why(gpu);

    engine->setConversionPath(ConversionPath::Cpu);
    ASSERT_NE(onProgram(c.format, c.width, c.height), nullptr);
    const Frame cpu = program();
    EXPECT_TRUE(enginetest::quadrantsUprightNv12(cpu.data(), kW, kH, nullptr)) << why(cpu);
    EXPECT_LE(largestDifference(gpu, cpu), c.tolerance);
    // Without an effect an opaque picture is uploaded straight into its texture, with no copy
    // from the temporary frame-buffer (BGRA may carry alpha and takes the copy); a full-canvas
    // picture is then copied to the program, a smaller one drawn.
    const unsigned program = c.width == kW && c.height == kH ? 1u : 0u;
    if (c.format == EnumType::BGRA)
        EXPECT_GT(passesOver(2).blits, program);
    else
        EXPECT_EQ(passesOver(2).blits, program);
}

// 4:2:0 is converted on the CPU; UYVY keeps the GPU pass on both paths; BGRA needs no
// conversion.
INSTANTIATE_TEST_SUITE_P(Formats, UploadPaths,
                         ::testing::Values(RawCase{EnumType::YUV420P, EnumType::YUV420P, 320, 180, 2, "yuv420p"},
                                           RawCase{EnumType::NV12, EnumType::NV12, 320, 180, 2, "nv12"},
                                           RawCase{EnumType::UYVY, EnumType::UYVY, 320, 180, 1, "uyvy"},
                                           RawCase{EnumType::BGRA, EnumType::BGRA, 320, 180, 1, "bgra"},
                                           RawCase{EnumType::YUV420P, EnumType::YUV420P, 162, 94, 3, "yuv420p_162x94"},
                                           RawCase{EnumType::UYVY, EnumType::UYVY, 162, 94, 1, "uyvy_162x94"}),
                         [](const ::testing::TestParamInfo<RawCase>& info) { return std::string(info.param.name); });

} // namespace
