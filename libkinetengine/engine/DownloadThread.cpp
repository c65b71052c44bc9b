// The frame's hand-over to the read-back side: read-back requests at the end of a frame
// (processing thread) and the dispatch of the read-back frames (download thread).

#include "libkinetengine/engine/KinetEngine.h"

#include "libcommon/timing/RenderAnalysis.h"
#include "libencoder/core/LibEncoder.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libkinetengine/engine/FrameDispatch.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/readback/DownloadManager.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <QDebug>

namespace {

constexpr int kSlots = 4;

// Slot 0 reads the frame-buffer that holds this frame's program.
class ManagerReaders : public dispatch::FrameReaders {
public:
    ManagerReaders(const QList<DownloadManager*>& managers, TextureManager* textures, int program = 0)
        : m_managers(managers), m_textures(textures), m_program(program) {}
    void enqueue(int reader, int slot, const QSize& size, int format) override
    {
        if (m_textures && reader >= 0 && reader < m_managers.size())
            m_managers[reader]->enqueue(m_textures->fbos(slot == 0 ? m_program : slot), slot, size, format);
    }
    unsigned char* download(int reader, int slot, QSize& size, int& format) override
    {
        return reader >= 0 && reader < m_managers.size() ? m_managers[reader]->download(slot, size, format) : nullptr;
    }

private:
    const QList<DownloadManager*>& m_managers;
    TextureManager* m_textures;
    int m_program;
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

class EngineConsumers : public dispatch::FrameConsumers {
public:
    EngineConsumers(OutputDelay* delay, DeviceOutputManager* devices, LibEncoder* recording, LibEncoder* streaming,
                    WebrtcManager* peer, RenderAnalysis* analysis)
        : m_delay(delay), m_devices(devices), m_recording(recording), m_streaming(streaming), m_peer(peer),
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
    dispatch::EncoderSink* recording() override { return &m_recording; }
    dispatch::EncoderSink* streaming() override { return &m_streaming; }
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
    dispatch::LibEncoderSink m_recording;
    dispatch::LibEncoderSink m_streaming;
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
    for (IVideoRender* render : videoRenders())
        shown |= render->pictures();
    needs.program = (shown & IVideoRender::ProgramPicture) != 0;
    needs.delaySource = (shown & IVideoRender::SourcePictures) != 0 ||
                        (m_outputDelay && (containsPreview(m_outputDelay) || containsProgram(m_outputDelay)));
    needs.preview = (shown & IVideoRender::PreviewPicture) != 0;
    for (const Snapshot& request : m_snapshotRequests)
        needs.preview = needs.preview || request.type == Snapshot::Preview;
    if (!needs.preview && m_downloadManagers.size() == 2) {
        RequestProbe probe;
        EngineConsumers consumers(m_outputDelay, m_deviceOutputs, m_recordingEncoder, m_streamingEncoder,
                                  m_webrtcManager, m_renderAnalysis);
        const QSize project(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
        dispatch::requestReadbacks(consumers, probe, project);
        needs.preview = probe.wanted[2];
    }
    return needs;
}

void KinetEngine::requestReadbacks()
{
    if (m_downloadManagers.size() != 2)
        return;
    ManagerReaders readers(m_downloadManagers, m_textureManager, m_programFramebuffer.load());
    EngineConsumers consumers(m_outputDelay, m_deviceOutputs, m_recordingEncoder, m_streamingEncoder,
                              m_webrtcManager, m_renderAnalysis);
    const QSize project(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
    dispatch::requestReadbacks(consumers, readers, project);
}

void KinetEngine::dispatchFrames()
{
    m_renderAnalysis->startTimer(1);
    if (m_downloadManagers.size() == 2) {
        ManagerReaders readers(m_downloadManagers, m_textureManager);
        EngineConsumers consumers(m_outputDelay, m_deviceOutputs, m_recordingEncoder, m_streamingEncoder,
                                  m_webrtcManager, m_renderAnalysis);
        const QSize project(m_projectPreset.videoOutput()->width, m_projectPreset.videoOutput()->height);
        dispatch::dispatchFrames(consumers, readers, project, &m_frameStamp);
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
}
