/*
 * Takes pictures and sound from the engine and plays them out of one DeckLink board. initialize()
 * finds the board and its interfaces, start() sets the mode and launches the output thread, and
 * both must succeed in that order before enqueued frames go anywhere. A picture passes from
 * enqueueVideo(), joined with its partner where a field pair is needed, through m_queue to run(),
 * which converts and schedules it. The board answers in ScheduledFrameCompleted(), whose late
 * reports push later frames on through m_catchUp. m_slot, counted in frame durations, is the clock
 * both ends share.
 */
#include "libingest/decklink/DecklinkOutput.h"

#include "libcommon/convert/Interlace.h"
#include "libcommon/media/TimeStamp.h"
#include "libcommon/media/VideoQueue.h"
#include "libingest/decklink/DecklinkManager.h"

#include "libencoder/resample/AVResampler.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <cmath>

using namespace decklink;

namespace {
const char* const kVideoModeText =
    "This application was unable to select the chosen video mode. Perhaps, the selected device is currently in-use.";
const char* const kAudioModeText =
    "This application was unable to select the chosen audio mode. Perhaps, the selected device is currently in-use.";
} // namespace

DecklinkOutput::DecklinkOutput() = default;

DecklinkOutput::~DecklinkOutput()
{
    // The saved flicker setting goes back while the configuration interface is still held;
    // initialize() wrote its own value into the board's preferences, where it would otherwise
    // outlast this object.
    if (m_configuration && m_haveSavedFlicker) {
        m_configuration->SetFlag(bmdDeckLinkConfigFieldFlickerRemoval, m_savedFlicker);
        m_configuration->WriteConfigurationToPreferences();
    }
    stop();
    // The output thread uses m_output until it ends, so it is joined before any interface is
    // released.
    m_quit.store(true);
    m_queue.close();
    if (m_thread.joinable())
        m_thread.join();
    if (m_output)
        m_output->SetScheduledFrameCompletionCallback(nullptr);
    if (m_keyer)
        m_keyer->Release();
    if (m_configuration)
        m_configuration->Release();
    if (m_output)
        m_output->Release();
    if (m_board)
        m_board->Release();
}

HRESULT DecklinkOutput::QueryInterface(REFIID, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

bool DecklinkOutput::fail(const QString& text)
{
    qWarning().noquote() << "Error starting the output" << text;
    m_lastError = text;
    return false;
}

bool DecklinkOutput::initialize(ProjectPreset* preset, const OutputInfo& info)
{
    m_lastError.clear();
    if (preset)
        m_preset = *preset;
    m_info = info;
    m_pixelFormat = info.format;
    // The index is tried first; if that position does not hold a board of this name, the first
    // board with the name is taken instead.
    m_board = DecklinkManager::deviceFromName(info.deviceName, info.deviceIndex);
    if (!m_board)
        m_board = DecklinkManager::deviceFromName(info.deviceName, -1);
    if (!m_board) {
        qWarning().noquote() << QString("DecklinkOutput: no device \"%1\" (index %2)").arg(info.deviceName).arg(info.deviceIndex);
        return false;
    }
    void* out = nullptr;
    if (m_board->QueryInterface(IID_IDeckLinkOutput, &out) != S_OK || !out)
        return false;
    m_output = static_cast<IDeckLinkOutput*>(static_cast<IUnknown*>(out));
    if (m_output->SetScheduledFrameCompletionCallback(this) != S_OK)
        return false;
    out = nullptr;
    if (m_board->QueryInterface(IID_IDeckLinkConfiguration, &out) == S_OK && out) {
        m_configuration = static_cast<IDeckLinkConfiguration*>(static_cast<IUnknown*>(out));
        // The flag counts as saved only if the board could report it, so the destructor does not
        // write back a value that was never read.
        m_haveSavedFlicker = m_configuration->GetFlag(bmdDeckLinkConfigFieldFlickerRemoval, &m_savedFlicker) == S_OK;
        m_configuration->SetFlag(bmdDeckLinkConfigFieldFlickerRemoval, false);
        m_configuration->SetFlag(bmdDeckLinkConfigLowLatencyVideoOutput, true);
        m_configuration->WriteConfigurationToPreferences();
    }
    return true;
}

bool DecklinkOutput::start()
{
    m_lastError.clear();
    if (!m_output)
        return false;
    Ref<IDeckLinkDisplayMode> mode;
    {
        Ref<IDeckLinkDisplayModeIterator> it;
        if (m_output->GetDisplayModeIterator(it.out()) == S_OK && it) {
            Ref<IDeckLinkDisplayMode> m;
            while (it->Next(m.out()) == S_OK && m) {
                const char* name = nullptr;
                if (m->GetName(&name) == S_OK && DecklinkApi::takeText(name) == m_info.text2) {
                    mode = std::move(m);
                    break;
                }
            }
        }
    }
    if (!mode) {
        qWarning().noquote() << "DecklinkOutput: the board has no display mode" << m_info.text2;
        return false;
    }
    m_width = int(mode->GetWidth());
    m_height = int(mode->GetHeight());
    mode->GetFrameRate(&m_frameDuration, &m_timeScale);
    m_frameRate = m_frameDuration > 0 ? double(m_timeScale) / double(m_frameDuration) : 0.0;
    // Example: a duration of 1001 on a scale of 60000 gives 59.94 frames per second; times 0.08
    // that is 4.8, rounded up to 5. At 25 frames per second the product is 2 and the minimum of 3
    // applies. The upper limit keeps the preroll within the queue depth.
    m_prerollFrames = std::min(kQueueFrames, std::max(kMinPrerollFrames, int(std::ceil(m_frameRate * kPrerollSeconds))));
    switch (mode->GetFieldDominance()) {
    case bmdUpperFieldFirst:
        m_fieldDominance = 1;
        break;
    case bmdLowerFieldFirst:
        m_fieldDominance = 2;
        break;
    default:
        m_fieldDominance = 0;
    }
    m_info.width = m_width;
    m_info.height = m_height;
    const BMDDisplayMode code = mode->GetDisplayMode();
    const uint32_t flags = (code == bmdModeNTSC || code == bmdModeNTSC2398 || code == bmdModePAL) ? bmdVideoOutputVITC
                                                                                                 : bmdVideoOutputRP188;
    if (m_output->EnableVideoOutput(code, flags) != S_OK)
        return fail(kVideoModeText);
    if (m_output->EnableAudioOutput(bmdAudioSampleRate48kHz, bmdAudioSampleType16bitInteger, 2,
                                    bmdAudioOutputStreamTimestamped) != S_OK)
        return fail(kAudioModeText);
    {
        // A trial allocation, released at the end of the block, so that a board that cannot supply
        // such a frame fails start() here. A row 1920 pixels wide takes 7680 bytes as BGRA and
        // 3840 as YUV.
        Ref<IDeckLinkMutableVideoFrame> probe;
        const bool bgra = m_pixelFormat == EnumType::BGRA;
        if (m_output->CreateVideoFrame(m_width, m_height, m_width * (bgra ? 4 : 2), bgra ? bmdFormat8BitBGRA : bmdFormat8BitYUV,
                                       bmdFrameFlagDefault, probe.out()) != S_OK ||
            !probe)
            return false;
    }
    if (m_pixelFormat == EnumType::BGRA && m_info.keyer != 0) {
        bool internal = false, external = false;
        if (Ref<IDeckLinkAttributes> a = query<IDeckLinkAttributes>(m_board, IID_IDeckLinkAttributes)) {
            a->GetFlag(BMDDeckLinkSupportsInternalKeying, &internal);
            a->GetFlag(BMDDeckLinkSupportsExternalKeying, &external);
        }
        void* out = nullptr;
        if (m_board->QueryInterface(IID_IDeckLinkKeyer, &out) != S_OK || !out) {
            qWarning() << "Could not obtain the IDeckLinkKeyer interface";
        } else {
            m_keyer = static_cast<IDeckLinkKeyer*>(static_cast<IUnknown*>(out));
            HRESULT r;
            // 1 asks for internal keying and 2 for external, each honoured only if the board
            // reports the ability; otherwise keying is switched off. A keyer failure is logged and
            // start() goes on.
            if (m_info.keyer == 1 && internal)
                r = m_keyer->Enable(false);
            else if (m_info.keyer == 2 && external)
                r = m_keyer->Enable(true);
            else
                r = m_keyer->Disable();
            if (r != S_OK)
                qWarning() << "Failed to enable keyer";
        }
        if (m_keyer)
            m_keyer->SetLevel(255);
    }
    m_output->BeginAudioPreroll();
    m_converter.reset(new AVResampler(m_width, m_height, EnumType::UYVY));
    m_audio.reset(new AVResampler(0, 0, EnumType::UYVY));
    m_interlacer.reset(new Interlace);
    {
        QMutexLocker lock(&m_playbackMutex);
        m_stopped = false;
    }
    m_quit.store(false);
    // The thread comes last because run() uses the mode, the converter and the preroll depth set
    // above. Assigning to a std::thread that is still joinable ends the process, so a successful
    // start() must not be repeated on the same object.
    m_thread = std::thread([this] { run(); });
    return true;
}

bool DecklinkOutput::stop()
{
    if (!m_output)
        return false;
    {
        // Set under the mutex that startPlayback() takes, so the output thread cannot start the
        // board's playback after this point. The thread itself is not joined here but in the
        // destructor.
        QMutexLocker lock(&m_playbackMutex);
        m_stopped = true;
    }
    BMDTimeValue actual = 0;
    m_output->StopScheduledPlayback(0, &actual, m_timeScale > 0 ? m_timeScale : 1);
    m_output->DisableVideoOutput();
    m_output->DisableAudioOutput();
    return true;
}

void DecklinkOutput::enqueueVideo(unsigned char* data, int width, int height, int format)
{
    TimeStamp whole;
    whole.phase = 2;
    enqueueVideo(data, width, height, format, &whole);
}

void DecklinkOutput::queueFrame(const unsigned char* data, int width, int height, int format)
{
    const int size = AVResampler::dataSize(width * height, format);
    if (size > 0)
        m_queue.push(data, size, width, height, format);
}

void DecklinkOutput::enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp)
{
    if (!data || width <= 0 || height <= 0 || !m_converter)
        return;
    QMutexLocker lock(&m_videoMutex);
    // Playout starts on the second tick of a pair; the phase alternates only in projects of 50
    // frames per second or more (otherwise it stays 1 and every frame is a start).
    // A field pair that has begun takes its partner whatever the phase, so the first pair is
    // the phase-2 frame and the one after it, and every later pair keeps that cadence.
    const bool highRate = stamp && stamp->highRate;
    const int phase = stamp ? stamp->phase : 2;
    // Example: phases 1, 2, 1 arrive at high rate before the playout, on an interlaced mode. The
    // first frame is skipped, the second is held by the interlacer, and the third passes because
    // m_fieldWaiting is set, and completes the pair.
    if (!m_playing.load() && highRate && phase != 2 && !m_fieldWaiting)
        return;
    if (m_fieldDominance == 2 || (m_fieldDominance == 1 && highRate)) {
        auto* copy = new VideoQueue(data, width, height, format, true, nullptr);
        if (!m_interlacer->filterFrame(copy, false)) {
            m_fieldWaiting = true;
            return;
        }
        m_fieldWaiting = false;
        queueFrame(m_interlacer->buffer, width, height, format);
    } else {
        queueFrame(data, width, height, format);
    }
    // A frame was queued just now: the playout runs; the output thread starts the board's
    // playback once it has scheduled the preroll.
    m_playing.store(true);
}

void DecklinkOutput::startPlayback()
{
    // The check and the start happen under one lock, so stop() cannot fall between them. If the
    // board refuses, m_playbackStarted stays false and the next call from run() tries again.
    QMutexLocker lock(&m_playbackMutex);
    if (m_playbackStarted.load() || m_stopped)
        return;
    m_output->EndAudioPreroll();
    if (m_output->StartScheduledPlayback(0, m_timeScale, 1.0) == S_OK)
        m_playbackStarted.store(true);
    else
        qWarning() << "DecklinkOutput: the board did not start its playback";
}

void DecklinkOutput::run()
{
    OutputFrameQueue::Frame frame;
    const int colour = m_preset.videoOutput()->scalingMode;
    while (!m_quit.load()) {
        const int64_t lost = m_queue.drops(); // frames dropped before the one taken next
        if (!m_queue.take(frame, 100)) {
            // No more frames for now: what is scheduled plays, however short the preroll.
            if (m_scheduled.load() > 0)
                startPlayback();
            continue;
        }
        Ref<IDeckLinkMutableVideoFrame> board;
        if (m_output->CreateVideoFrame(m_width, m_height, m_width * 2, bmdFormat8BitYUV, bmdFrameFlagDefault, board.out()) !=
                S_OK ||
            !board) {
            qWarning() << "DecklinkOutput: the board gave no frame; playout ends";
            m_outputEnded.store(true);
            return;
        }
        void* bytes = nullptr;
        board->GetBytes(&bytes);
        if (!bytes ||
            !m_converter->resampleVideo(frame.bytes.data(), frame.width, frame.height, frame.format,
                                        static_cast<unsigned char*>(bytes), m_width, m_height, EnumType::UYVY, colour, false))
            continue;
        // Frames lost in the queue keep their frame times; late completions give up one each.
        int64_t slot = m_slot.load() + (lost - m_lostSeen) + m_catchUp.exchange(0);
        // Example: with m_slot at 10, two newly lost frames and one pending catch-up, this frame
        // goes to slot 13, due at 13 times m_frameDuration, and m_slot becomes 14. A frame that
        // fails conversion does not get this far, so losses seen with it are still counted for the
        // next one.
        m_lostSeen = lost;
        {
            // Recorded before scheduling, because the completion may arrive on the runtime's
            // thread before ScheduleVideoFrame returns. If the board refuses the frame, the entry
            // is taken out again below.
            QMutexLocker lock(&m_slotsMutex);
            m_slots[board.get()] = slot;
        }
        if (m_output->ScheduleVideoFrame(board.get(), slot * m_frameDuration, m_frameDuration, m_timeScale) == S_OK) {
            m_scheduled.store(m_scheduled.load() + 1);
        } else {
            QMutexLocker lock(&m_slotsMutex);
            m_slots.erase(board.get());
        }
        m_slot.store(++slot); // a refused frame leaves its frame time too
        if (m_scheduled.load() >= m_prerollFrames)
            startPlayback();
    }
}

void DecklinkOutput::enqueueAudio(unsigned char* data, int size)
{
    if (!data || size <= 0 || !m_output)
        return;
    QMutexLocker lock(&m_audioMutex);
    if (!m_audio)
        return;
    const auto* a = m_preset.audioOutput();
    m_audio->resampleAudio(data, unsigned(size), 2, a->channels, 48000, a->sampleRate, AV_SAMPLE_FMT_S16,
                           AV_SAMPLE_FMT_S16);
    // 256 sample frames of two 16-bit channels make 1024 bytes. With 4096 bytes coming in, blocks
    // are written only while more than 4096 are buffered, so a reserve of sound stays behind.
    const unsigned block = kAudioWriteFrames * 4;
    while (m_audio->audioBufferSize() > unsigned(size) && m_audio->requestAudioData(block)) {
        uint32_t written = 0;
        m_output->WriteAudioSamplesSync(m_audio->audioData(), kAudioWriteFrames, &written);
    }
}

HRESULT DecklinkOutput::ScheduledFrameCompleted(IDeckLinkVideoFrame* frame, uint32_t result)
{
    // -1 stands for a frame that is not in the map. m_catchUpFrom does not go below 0, so such a
    // frame is counted as late or dropped but does not move the schedule.
    int64_t slot = -1;
    {
        QMutexLocker lock(&m_slotsMutex);
        auto it = m_slots.find(frame);
        if (it != m_slots.end()) {
            slot = it->second;
            m_slots.erase(it);
        }
    }
    if (result == bmdOutputFrameDisplayedLate || result == bmdOutputFrameDropped) {
        ++(result == bmdOutputFrameDropped ? m_dropped : m_late);
        // The schedule runs behind the board: move on one frame time, once for every frame
        // scheduled before the move.
        if (slot >= m_catchUpFrom.load()) {
            // Example: slots 15 to 19 are scheduled, m_slot is 20 and slot 15 completes late. One
            // frame time is given up and m_catchUpFrom becomes 20, so late reports for 16 to 19
            // add nothing; the next frame goes to slot 21 and may ask again.
            ++m_catchUp;
            m_catchUpFrom.store(m_slot.load());
        }
    }
    uint32_t buffered = 0;
    if (m_output && m_output->GetBufferedVideoFrameCount(&buffered) == S_OK)
        m_buffered.store(buffered);
    return S_OK;
}

const AVSync* DecklinkOutput::sync() const
{
    // The lock covers the filling only. The caller gets a pointer to the member, which lives as
    // long as this object and whose figures change with the next call.
    QMutexLocker lock(&m_syncMutex);
    m_sync.frameRate = m_frameRate;
    m_sync.outputDrops = int32_t(m_queue.drops() + m_dropped.load());
    m_sync.repeatedFrames = uint64_t(m_late.load());
    m_sync.deckOutputVideo() = int32_t(m_scheduled.load());
    m_sync.audioQueueLength = m_buffered.load();
    return &m_sync;
}
