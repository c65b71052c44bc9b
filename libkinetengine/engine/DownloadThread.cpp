// The frame's hand-over to the read-back side: read-back requests at the end of a frame
// (processing thread) and the dispatch of the read-back frames (download thread).

#include "libkinetengine/engine/KinetEngine.h"

#include "libcommon/presets/CodecPreset.h"
#include "libcommon/timing/RenderAnalysis.h"
#include "libencoder/core/LibEncoder.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libkinetengine/engine/FrameDispatch.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/readback/DownloadManager.h"
#include "libkinetengine/readback/ReadbackLayout.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <QDebug>

#include <algorithm>
#include <vector>

namespace {

constexpr int kSlots = 4;

// The NV12 reader delivers these requests as NV12 (4:2:0 formats are read back so).
bool readAsNv12(int format) { return ReadbackLayout::packedFormat(format) == ReadbackLayout::NV12; }

// Slot 0 reads the frame-buffer that holds this frame's program. On the direct road the
// encoders' program and clean program at the canvas size are the decoded picture itself (the
// program's with the keyers' still layers laid over it, the clean program's without).
// Where the direct road stood for the program, the program's frame-buffers were not drawn this
// frame: a program read the frame did not plan for (an output that started or stopped while
// it was drawn, asking another size or format) takes the decoded picture at the canvas size,
// which its encoder converts, and any other reader of them takes nothing this frame.
class ManagerReaders : public dispatch::FrameReaders {
public:
    // The frames handed out are those of frame upTo and before (-1: any).
    void collectUpTo(qint64 upTo) { m_upTo = upTo; }
    ManagerReaders(const QList<DownloadManager*>& managers, TextureManager* textures, int program = 0,
                   FrameBytes direct = nullptr, FrameBytes clean = nullptr, const QSize& canvas = QSize(),
                   bool programUndrawn = false, const TimeStamp& frame = TimeStamp())
        : m_managers(managers), m_textures(textures), m_program(program), m_direct(std::move(direct)),
          m_clean(std::move(clean)), m_canvas(canvas), m_programUndrawn(programUndrawn), m_frame(frame) {}
    void enqueue(int reader, int slot, const QSize& size, int format) override
    {
        const bool program = slot == 0 || slot == 1;
        const bool asDirect = m_programUndrawn || (size == m_canvas && readAsNv12(format));
        const FrameBytes& picture = slot == 1 ? m_clean : m_direct;
        if (picture && reader == 0 && program && asDirect && !m_managers.isEmpty()
            && m_managers[0]->enqueuePicture(picture, slot, m_canvas, dispatch::kNV12, m_frame))
            return;
        if (program && m_programUndrawn)
            return;
        if (m_textures && reader >= 0 && reader < m_managers.size())
            m_managers[reader]->enqueue(m_textures->fbos(slot == 0 ? m_program : slot), slot, size, format, m_frame);
    }
    unsigned char* download(int reader, int slot, QSize& size, int& format) override
    {
        FrameBytes* share = reader == 0 && slot >= 0 && slot < 3 ? &m_shares[slot] : nullptr;
        TimeStamp* stamp = known(reader, slot) ? &m_stamps[reader][slot] : nullptr;
        if (m_upTo >= 0 && reader >= 0 && reader < m_managers.size() && m_managers[reader]->nextFrame(slot) > m_upTo)
            return nullptr; // a later frame's, handed out in its own pass
        return reader >= 0 && reader < m_managers.size()
                   ? m_managers[reader]->download(slot, size, format, share, stamp)
                   : nullptr;
    }
    FrameBytes share(int slot) override { return slot >= 0 && slot < 3 ? m_shares[slot] : nullptr; }
    // The stamp the read-back handed out with the picture: that of the frame that asked for it.
    const TimeStamp* stamp(int reader, int slot) override
    {
        return known(reader, slot) ? &m_stamps[reader][slot] : nullptr;
    }

private:
    const QList<DownloadManager*>& m_managers;
    TextureManager* m_textures;
    int m_program;
    FrameBytes m_direct;
    FrameBytes m_clean;
    QSize m_canvas;
    bool m_programUndrawn;
    TimeStamp m_frame; // the frame whose read-backs are asked for
    qint64 m_upTo = -1;
    FrameBytes m_shares[3];
    static bool known(int reader, int slot) { return reader >= 0 && reader < 2 && slot >= 0 && slot < kSlots; }
    TimeStamp m_stamps[2][kSlots];
};

// Notes whether the program is read back, and only as the encoders' NV12 at the canvas size.
class DirectProbe : public dispatch::FrameReaders {
public:
    explicit DirectProbe(const QSize& canvas) : m_canvas(canvas) {}
    void enqueue(int reader, int slot, const QSize& size, int format) override
    {
        // Requests the managers drop, and the preview, which has its own mix.
        if (size.width() <= 0 || size.height() <= 0 || format == 0 || slot == 2)
            return;
        wanted = true;
        clean = clean || slot == 1;
        if (reader != 0 || (slot != 0 && slot != 1) || size != m_canvas || !readAsNv12(format))
            served = false;
    }
    unsigned char* download(int, int, QSize&, int&) override { return nullptr; }
    bool wanted = false;
    bool served = true;
    bool clean = false; // the clean program is asked for

private:
    QSize m_canvas;
};

// Notes which slots the consumers would ask for, reading nothing.
class RequestProbe : public dispatch::FrameReaders {
public:
    void enqueue(int, int slot, const QSize& size, int format) override
    {
        if (slot >= 0 && slot < 4 && size.width() > 0 && size.height() > 0 && format != 0)
            wanted[slot] = true;
    }
    unsigned char* download(int, int, QSize&, int&) override { return nullptr; }
    bool wanted[4] = {false, false, false, false};
};

// Notes each read-back the consumers would ask for, the last request of each reader's slot
// (the one read), reading nothing.
class PlanProbe : public dispatch::FrameReaders {
public:
    struct Wanted {
        bool asked = false;
        QSize size;
        int format = 0;
    };
    void enqueue(int reader, int slot, const QSize& size, int format) override
    {
        if (reader >= 0 && reader < 2 && slot >= 0 && slot < kSlots && size.width() > 0 && size.height() > 0
            && format != 0)
            wanted[reader][slot] = {true, size, format};
    }
    unsigned char* download(int, int, QSize&, int&) override { return nullptr; }
    Wanted wanted[2][kSlots];
};

// An encoder facade as the dispatch sees it, which counts as taking frames while it is about
// to (its outputs open, its first frame not yet taken).
class StartingSink : public dispatch::LibEncoderSink {
public:
    StartingSink(LibEncoder* encoder, bool starting) : LibEncoderSink(encoder), m_starting(encoder && starting) {}
    bool isEncoding() override { return m_starting || LibEncoderSink::isEncoding(); }

private:
    bool m_starting;
};

// A facade about to start, before its outputs are made, as its profiles say it will ask: the
// program of each profile's bus, at the largest of their sizes, in NV12 (what the encoders
// other than the hardware ones read).
class ProfileSink : public dispatch::EncoderSink {
public:
    explicit ProfileSink(const std::vector<CodecPreset*>& profiles) : m_profiles(profiles) {}
    bool isEncoding() override { return true; }
    QSize requestMaxSize(int slot, const QSize& size) override
    {
        return LibEncoder::profileMaxSize(m_profiles, slot, size, 0);
    }
    int requestMaxFormat(int, int format) override { return LibEncoder::profileMaxFormat(format, 0); }
    QSet<int> requestSources(int hardware) override { return LibEncoder::profileSources(m_profiles, hardware); }
    void enqueueVideo(unsigned char* (*)[3], QSize*, int*, TimeStamp*, const FrameBytes*) override {}
    const AVSync* firstSync() override { return nullptr; }

private:
    const std::vector<CodecPreset*>& m_profiles;
};

class EngineConsumers : public dispatch::FrameConsumers {
public:
    // starting: a facade about to take frames, seen as taking them; standIn, where given, asks
    // in its place.
    EngineConsumers(OutputDelay* delay, DeviceOutputManager* devices, LibEncoder* recording, LibEncoder* streaming,
                    WebrtcManager* peer, RenderAnalysis* analysis, LibEncoder* starting = nullptr,
                    dispatch::EncoderSink* standIn = nullptr)
        : m_delay(delay), m_devices(devices), m_recording(recording, starting && recording == starting),
          m_streaming(streaming, starting && streaming == starting),
          m_recordingStandIn(starting && recording == starting ? standIn : nullptr),
          m_streamingStandIn(starting && streaming == starting ? standIn : nullptr), m_peer(peer),
          m_analysis(analysis) {}
    bool delayEnabled() override { return m_delay && m_delay->isEnabled(); }
    void enqueueDelay(unsigned char* frame, const QSize& size, int format) override
    {
        if (frame)
            m_delay->enqueueVideoDelay(frame, size.width() * size.height() * 2, format);
    }
    bool devicesRunning() override { return m_devices && m_devices->isInitialize() != 0; }
    QSize deviceMaxSize(int usage) override { return m_devices->requestMaxSize(usage, -1, QSize(-1, -1), 0); }
    int deviceMaxFormat(int usage) override { return m_devices->requestMaxFormat(usage, -1, 0, 0); }
    void enqueueDevices(const QList<VideoOutputData>& frames, TimeStamp* stamp) override
    {
        m_devices->enqueueVideo(frames, stamp);
    }
    dispatch::EncoderSink* recording() override
    {
        return m_recordingStandIn ? m_recordingStandIn : static_cast<dispatch::EncoderSink*>(&m_recording);
    }
    dispatch::EncoderSink* streaming() override
    {
        return m_streamingStandIn ? m_streamingStandIn : static_cast<dispatch::EncoderSink*>(&m_streaming);
    }
    // The download thread's: the facades stopped whose frames drawn before the stop are still
    // handed to them (the engine's list, under the download mutex).
    void handToEnding(const std::vector<LibEncoder*>& encoders)
    {
        m_ending.clear();
        for (LibEncoder* encoder : encoders)
            m_ending.emplace_back(encoder);
    }
    std::vector<dispatch::EncoderSink*> ending() override
    {
        std::vector<dispatch::EncoderSink*> sinks;
        for (dispatch::LibEncoderSink& sink : m_ending)
            sinks.push_back(&sink);
        return sinks;
    }
    bool peerRunning() override { return m_peer && m_peer->isInitialize(); }
    void enqueuePeer(unsigned char* data, int width, int height, int format) override
    {
        m_peer->enqueueVideo(data, width, height, format);
    }
    void setEncodingSync(const AVSync& sync) override
    {
        if (m_analysis)
            m_analysis->setEncodingSync(sync);
    }

private:
    OutputDelay* m_delay;
    DeviceOutputManager* m_devices;
    StartingSink m_recording;
    StartingSink m_streaming;
    std::vector<dispatch::LibEncoderSink> m_ending;
    dispatch::EncoderSink* m_recordingStandIn;
    dispatch::EncoderSink* m_streamingStandIn;
    WebrtcManager* m_peer;
    RenderAnalysis* m_analysis;
};

} // namespace

QList<DownloadManager*> KinetEngine::makeDownloadManagers()
{
    const int width = m_projectPreset.videoOutput()->width;
    const int height = m_projectPreset.videoOutput()->height;
    const int usage = m_projectPreset.processing()->downloadUsage;
    QList<DownloadManager*> managers;
    const int formats[2] = {dispatch::kNV12, dispatch::kUYVY};
    for (int format : formats) {
        auto* manager = new DownloadManager;
        managers.append(manager);
        if (!manager->initialize(usage, kSlots, width, height, format)) {
            qCritical() << "DownloadManager initialization failed.";
            qDeleteAll(managers);
            return {};
        }
    }
    return managers;
}

KinetEngine::FrameNeeds KinetEngine::frameNeeds()
{
    FrameNeeds needs;
    unsigned shown = 0;
    unsigned mixed = 0; // pictures of views that draw no source in place of a mix
    QSize drawn(0, 0);
    bool unbounded = false;
    QSize bytes;
    for (IVideoRender* render : videoRenders()) {
        const unsigned pictures = render->pictures();
        shown |= pictures;
        if ((pictures & IVideoRender::ProgramBytes) != 0
            && (pictures & (IVideoRender::ProgramPicture | IVideoRender::CleanProgramPicture)) != 0) {
            const QSize size = render->programBytesSize();
            if (size.isValid() && !size.isEmpty())
                bytes = bytes.isValid() ? bytes.expandedTo(size) : size;
        }
        if ((pictures & IVideoRender::MixFromSource) == 0)
            mixed |= pictures;
        if ((pictures & (IVideoRender::SourcePictures | IVideoRender::MixFromSource)) != 0) {
            const QSize size = render->sourceDrawSize();
            unbounded = unbounded || !size.isValid();
            if (size.isValid())
                drawn = drawn.expandedTo(size);
        }
    }
    needs.sourceDrawSize = unbounded ? QSize() : drawn;
    needs.programBytesSize = bytes;
    needs.program = (shown & IVideoRender::ProgramPicture) != 0;
    needs.programMix = (mixed & (IVideoRender::ProgramPicture | IVideoRender::CleanProgramPicture)) != 0;
    const bool delayOnBus = m_outputDelay && (containsPreview(m_outputDelay) || containsProgram(m_outputDelay));
    needs.delaySource = (shown & IVideoRender::SourcePictures) != 0 || delayOnBus;
    needs.delayMix = (mixed & IVideoRender::SourcePictures) != 0 || delayOnBus;
    needs.previewMix = (mixed & IVideoRender::PreviewPicture) != 0;
    needs.everyFrame = (shown & IVideoRender::EveryFrame) != 0;
    for (const Snapshot& request : m_snapshotRequests)
        needs.previewMix = needs.previewMix || request.type == Snapshot::Preview;
    if (!needs.previewMix && m_downloadManagers.size() == 2) {
        RequestProbe probe;
        EngineConsumers consumers(m_outputDelay, m_deviceOutputs, m_recordingEncoder, m_streamingEncoder,
                                  m_webrtcManager, m_renderAnalysis);
        const QSize project(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
        dispatch::requestReadbacks(consumers, probe, project);
        needs.previewMix = probe.wanted[2];
    }
    needs.preview = needs.previewMix || (shown & IVideoRender::PreviewPicture) != 0;
    return needs;
}

bool KinetEngine::programReadbacksDirect(bool* clean)
{
    if (m_downloadManagers.size() != 2)
        return false;
    const QSize project(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
    DirectProbe probe(project);
    EngineConsumers consumers(m_outputDelay, m_deviceOutputs, m_recordingEncoder, m_streamingEncoder,
                              m_webrtcManager, m_renderAnalysis);
    dispatch::requestReadbacks(consumers, probe, project);
    if (clean)
        *clean = probe.clean;
    return probe.wanted && probe.served;
}

void KinetEngine::requestReadbacks()
{
    if (m_downloadManagers.size() != 2)
        return;
    // A recording started since takes this frame where its read-backs are made.
    letHeldStartsGo();
    prepareProgramAhead();
    const QSize project(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
    FrameBytes direct;
    FrameBytes clean;
    if (m_directFrame && m_directMedia && m_directMedia->texture()) {
        const FrameBytes& picture = m_directMedia->texture()->directPicture();
        if (picture && picture->size() == size_t(project.width()) * size_t(project.height()) * 3 / 2) {
            // Every direct picture goes through the layers, those of no layer too: a picture laid
            // over in place is known to them, and handed on again only as a copy put right. The
            // road takes no layer while the clean program is read back; one that asks for it from
            // this frame on takes nothing this frame, as another unplanned reader does.
            if (m_directLayers.empty())
                clean = picture;
            direct = m_stillLayers.compose(picture, m_directLayers, project);
            // The views draw the layers standing over the source where they cover, as compose()
            // read them this frame.
            if (m_programSource.load() && !m_directLayers.empty())
                setProgramLayers(m_directLayers);
        }
    }
    ManagerReaders readers(m_downloadManagers, m_textureManager, m_programFramebuffer.load(), direct, clean, project,
                           m_programUndrawn, m_frameStamp);
    EngineConsumers consumers(m_outputDelay, m_deviceOutputs, m_recordingEncoder, m_streamingEncoder,
                              m_webrtcManager, m_renderAnalysis);
    dispatch::requestReadbacks(consumers, readers, project);
    if (direct)
        m_framesDirect.fetch_add(1);
}

std::vector<KinetEngine::ReadbackRequest> KinetEngine::readbackPlan(LibEncoder* starting, bool byProfiles)
{
    std::vector<ReadbackRequest> plan;
    if (m_downloadManagers.size() != 2 || !m_textureManager || !starting)
        return plan;
    const QSize project(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
    PlanProbe probe;
    ProfileSink profiles(starting->profiles());
    EngineConsumers consumers(m_outputDelay, m_deviceOutputs, m_recordingEncoder, m_streamingEncoder,
                              m_webrtcManager, m_renderAnalysis, starting, byProfiles ? &profiles : nullptr);
    dispatch::requestReadbacks(consumers, probe, project);
    for (int reader = 0; reader < 2; ++reader)
        for (int slot = 0; slot < kSlots; ++slot) {
            const PlanProbe::Wanted& wanted = probe.wanted[reader][slot];
            GLFramebufferObject* fbo = m_textureManager->fbos(slot == 0 ? m_programFramebuffer.load() : slot);
            if (!wanted.asked || !fbo)
                continue;
            const QSize target = DownloadManager::targetSize(project, fbo->size(), wanted.size);
            plan.push_back({reader, slot, fbo->size(), wanted.size, wanted.format, target});
        }
    return plan;
}

std::vector<KinetEngine::ReadbackRequest> KinetEngine::programPlanAhead()
{
    std::vector<ReadbackRequest> plan;
    if (m_downloadManagers.size() != 2 || !m_textureManager)
        return plan;
    const QSize project(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
    PlanProbe probe;
    EngineConsumers consumers(m_outputDelay, m_deviceOutputs, m_recordingEncoder, m_streamingEncoder,
                              m_webrtcManager, m_renderAnalysis);
    // An output that reads it already made it at its start; with the output delay on, the
    // encoders read other slots.
    if (consumers.delayEnabled())
        return plan;
    dispatch::requestReadbacks(consumers, probe, project);
    if (probe.wanted[0][0].asked)
        return plan;
    GLFramebufferObject* fbo = m_textureManager->fbos(m_programFramebuffer.load());
    if (!fbo)
        return plan;
    plan.push_back({0, 0, fbo->size(), project, dispatch::kNV12,
                    DownloadManager::targetSize(project, fbo->size(), project)});
    return plan;
}

void KinetEngine::setDownloadPassHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(m_downloadPassHookMutex);
    m_downloadPassHook = std::move(hook);
}

void KinetEngine::runDownloadPassHook()
{
    std::lock_guard<std::mutex> lock(m_downloadPassHookMutex);
    if (m_downloadPassHook)
        m_downloadPassHook();
}

qint64 KinetEngine::oldestWaitingFrame()
{
    qint64 oldest = -1;
    for (DownloadManager* manager : m_downloadManagers)
        for (int slot = 0; slot < manager->slotCount(); ++slot) {
            const qint64 frame = manager->nextFrame(slot);
            if (frame >= 0 && (oldest < 0 || frame < oldest))
                oldest = frame;
        }
    return oldest;
}

qint64 KinetEngine::oldestReadbackFrame()
{
    const qint64 oldest = oldestWaitingFrame();
    // A frame still asking for its read-backs is handed out once it has asked for them all.
    return oldest > m_readbacksAsked.load(std::memory_order_acquire) ? -1 : oldest;
}

void KinetEngine::noteHandedOut(qint64 asked)
{
    // Every frame up to the one before the oldest still waiting, and up to the last that had
    // asked for its read-backs as the pass began, is handed out.
    const qint64 oldest = oldestWaitingFrame();
    const qint64 through = oldest >= 0 ? std::min(asked, oldest - 1) : asked;
    if (through <= m_handedOutThrough.load())
        return;
    m_handedOutThrough.store(through);
    { std::lock_guard<std::mutex> lock(m_handedOutMutex); }
    m_handedOut.notify_all();
}

bool KinetEngine::waitForHandedOut(qint64 frame, int ms)
{
    std::unique_lock<std::mutex> lock(m_handedOutMutex);
    return m_handedOut.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        return m_handedOutThrough.load() >= frame || m_downloadEnded.load();
    }) && m_handedOutThrough.load() >= frame;
}

bool KinetEngine::dispatchFrames()
{
    m_renderAnalysis->startTimer(1);
    // read before the managers are looked at: every read-back of these frames is asked for
    const qint64 asked = m_readbacksAsked.load(std::memory_order_acquire);
    const qint64 frame = oldestReadbackFrame();
    if (m_downloadManagers.size() == 2) {
        ManagerReaders readers(m_downloadManagers, m_textureManager);
        readers.collectUpTo(frame);
        EngineConsumers consumers(m_outputDelay, m_deviceOutputs, m_recordingEncoder, m_streamingEncoder,
                                  m_webrtcManager, m_renderAnalysis);
        consumers.handToEnding(m_endingEncoders);
        const QSize project(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
        // Each picture is handed on with the stamp its read-back was asked with (that of the
        // frame it is of), never that of the frame drawn last: the processing thread may have
        // asked for the next frame's read-back meanwhile.
        dispatch::dispatchFrames(consumers, readers, project, nullptr);
        // The frame's read-backs that nobody took (their consumer stopped since it asked) go,
        // so that the next pass hands out the next frame's.
        if (frame >= 0)
            for (DownloadManager* manager : m_downloadManagers)
                for (int slot = 0; slot < manager->slotCount(); ++slot)
                    for (qint64 next = manager->nextFrame(slot); next >= 0 && next <= frame;
                         next = manager->nextFrame(slot)) {
                        QSize size;
                        int format = 0;
                        manager->download(slot, size, format);
                    }
        noteHandedOut(asked);
    }
    m_renderAnalysis->stopTimer(1);
    m_renderAnalysis->elapsedTimer(1);

    // Views always hear that the frame is finished.
    m_renderAnalysis->startTimer(2);
    for (IVideoRender* render : videoRenders())
        render->mixingFinished();
    m_renderAnalysis->stopTimer(2);
    m_renderAnalysis->elapsedTimer(2);
    m_framesDispatched.fetch_add(1);
    return frame >= 0 && oldestReadbackFrame() >= 0;
}
