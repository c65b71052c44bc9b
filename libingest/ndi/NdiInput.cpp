/*
 * Receives one NDI source on a thread of its own. A successful initialize() makes the runtime
 * receiver, clears the tally and starts a loop that captures one item per pass, passes video and
 * audio to the callback and gives the item back to the runtime. Tally and PTZ calls go straight to
 * the same receiver from the caller's thread and do nothing while there is none. The callback
 * pointer and the PTZ flag are atomic because the loop shares them with other threads.
 */
#include "libingest/ndi/NdiInput.h"

#include "libcommon/threads/ThreadCallback.h"
#include "libingest/ndi/INdiCallback.h"
#include "libcamctl/ptz/PtzCommand.h"
#include "runtimes/ndi/NdiLib.h"

#include <QtDebug>

#include <vector>

NdiInput::NdiInput(NDIlib_v4* lib, INdiCallback* callback) : m_callback(callback), m_lib(lib)
{
    qDebug("NdiInput Start...");
}

NdiInput::~NdiInput()
{
    // Clearing the callback first means a capture that ends during shutdown finds null and
    // delivers nothing. The receiver has to outlive the thread, whose loop uses it until it ends.
    m_callback.store(nullptr);
    delete m_thread;
    m_thread = nullptr;
    if (m_receiver)
        m_lib->recv_destroy(m_receiver);
    qDebug("NdiInput destory...");
}

bool NdiInput::initialize(const QByteArray& name, const QByteArray& url, bool lowBandwidth, bool audioOnly)
{
    qDebug() << "NdiInput::initialize" << name << url;
    if (!m_lib)
        return false;
    NDIlib_recv_create_v3_t settings{};
    settings.source.name = name.constData();
    settings.source.address = url.constData();
    settings.color_format = NdiColorUyvyBgra;
    // Audio only wins over low bandwidth when both are asked for.
    settings.bandwidth = audioOnly ? NdiBandwidthAudioOnly : (lowBandwidth ? NdiBandwidthLowest : NdiBandwidthHighest);
    settings.allow_video_fields = true;
    settings.recv_name = name.constData();
    m_receiver = m_lib->recv_create_v3(&settings);
    if (!m_receiver)
        return false;
    setTally(false, false);
    m_thread = new ThreadCallback(this);
    m_thread->start(QThread::InheritPriority);
    return true;
}

void NdiInput::setTally(bool onProgram, bool onPreview)
{
    if (!m_receiver)
        return;
    const NDIlib_tally_t tally{onProgram, onPreview};
    m_lib->recv_set_tally(m_receiver, &tally);
}

void NdiInput::threadCallback()
{
    do {
        // The structures are made afresh on each pass, so no pointer to an already freed frame is
        // carried into the next capture. The values set here, such as 30000/1001 or about 29.97
        // frames a second, are starting values for the capture to overwrite.
        NDIlib_video_frame_v2_t video{};
        video.fourcc = NdiFourCC_UYVY;
        video.frame_rate_n = 30000;
        video.frame_rate_d = 1001;
        video.frame_format = NdiFormatProgressive;
        video.timecode = NDI_SEND_TIMECODE_SYNTHESIZE;
        NDIlib_audio_frame_v2_t audio{};
        audio.sample_rate = 48000;
        audio.channels = 2;
        audio.timecode = NDI_SEND_TIMECODE_SYNTHESIZE;
        NDIlib_metadata_frame_t metadata{};
        metadata.timecode = NDI_SEND_TIMECODE_SYNTHESIZE;

        // Blocks for up to kCaptureTimeoutMs, which also bounds how long the loop can go without
        // testing for its exit.
        const int type = m_lib->recv_capture_v2(m_receiver, &video, &audio, &metadata, kCaptureTimeoutMs);
        switch (type) {
        case NdiFrameNone:
            // The pointer is loaded once into a local, so the null test and both calls use the
            // same value even if the destructor clears the member in between.
            if (INdiCallback* callback = m_callback.load()) {
                callback->capVideoData(nullptr);
                callback->capAudioData(nullptr);
            }
            break;
        case NdiFrameVideo:
            if (INdiCallback* callback = m_callback.load())
                callback->capVideoData(&video);
            // The frame goes back to the runtime even when no callback took it. Its pixels are
            // gone after this, so the callback has to copy what it wants to keep.
            m_lib->recv_free_video_v2(m_receiver, &video);
            break;
        case NdiFrameAudio: {
            NDIlib_audio_frame_interleaved_16s_t interleaved{};
            interleaved.reference_level = 0;
            interleaved.timecode = audio.timecode;
            // Counts 16-bit values over all channels: 2 channels of 1600 samples need 3200. A
            // channel or sample count of zero or less gives 0, and such a block is freed without
            // reaching the callback.
            const size_t values = audio.channels > 0 && audio.samples > 0 ? size_t(audio.channels) * size_t(audio.samples) : 0;
            std::vector<int16_t> buffer(values);
            interleaved.data = values ? buffer.data() : nullptr;
            m_lib->util_audio_to_interleaved_16s_v2(&audio, &interleaved);
            if (INdiCallback* callback = m_callback.load(); callback && values)
                callback->capAudioData(&interleaved);
            m_lib->recv_free_audio_v2(m_receiver, &audio);
            break;
        }
        case NdiFrameMetadata:
            m_lib->recv_free_metadata(m_receiver, &metadata);
            break;
        case NdiFrameStatusChange:
            // The flag goes from false to true once and stays there; later status changes then
            // skip the query.
            if (!m_ptzSupported.load() && m_lib->recv_ptz_is_supported(m_receiver)) {
                m_ptzSupported.store(true, std::memory_order_release);
                qInfo("This source supports PTZ functionality.");
            }
            break;
        default:
            break;
        }
    } while (!m_thread->isExitThread());
}

void NdiInput::ptzCommand(const PtzCommand& command)
{
    // Asks the runtime directly instead of reading m_ptzSupported, so a command can work before
    // the first status change has set the flag.
    if (!m_receiver || !m_lib->recv_ptz_is_supported(m_receiver))
        return;
    // Scales the speeds to fractions, 12 becoming 0.5 and 24 becoming 1. The cases below supply
    // the direction: pan is positive to the left and tilt is positive upwards, so down-right
    // negates both.
    const float p = float(command.panSpeed / 24.0);
    const float t = float(command.tiltSpeed / 24.0);
    const float z = float(command.zoomSpeed / 24.0);
    switch (command.type) {
    case PtzCommand::PAN_TILT_HOME:
        m_lib->recv_ptz_pan_tilt(m_receiver, 0.f, 0.f);
        m_lib->recv_ptz_zoom(m_receiver, 0.f);
        break;
    case PtzCommand::PAN_TILT_STOP:
    case PtzCommand::UP_LEFT:
        m_lib->recv_ptz_pan_tilt_speed(m_receiver, p, t);
        break;
    case PtzCommand::UP:
        m_lib->recv_ptz_pan_tilt_speed(m_receiver, 0.f, t);
        break;
    case PtzCommand::UP_RIGHT:
        m_lib->recv_ptz_pan_tilt_speed(m_receiver, -p, t);
        break;
    case PtzCommand::RIGHT:
        m_lib->recv_ptz_pan_tilt_speed(m_receiver, -p, 0.f);
        break;
    case PtzCommand::DOWN_RIGHT:
        m_lib->recv_ptz_pan_tilt_speed(m_receiver, -p, -t);
        break;
    case PtzCommand::DOWN:
        m_lib->recv_ptz_pan_tilt_speed(m_receiver, 0.f, -t);
        break;
    case PtzCommand::DOWN_LEFT:
        m_lib->recv_ptz_pan_tilt_speed(m_receiver, p, -t);
        break;
    case PtzCommand::LEFT:
        m_lib->recv_ptz_pan_tilt_speed(m_receiver, p, 0.f);
        break;
    case PtzCommand::ZOOM_STOP:
    case PtzCommand::ZOOM_WIDE:
        m_lib->recv_ptz_zoom_speed(m_receiver, z);
        break;
    case PtzCommand::ZOOM_TELE:
        m_lib->recv_ptz_zoom_speed(m_receiver, -z);
        break;
    case PtzCommand::PRESET_SET:
        m_lib->recv_ptz_store_preset(m_receiver, command.preset);
        break;
    case PtzCommand::PRESET_RECALL:
        // The last argument is the speed of the move to the preset, 1 being the fastest.
        m_lib->recv_ptz_recall_preset(m_receiver, command.preset, 1.0f);
        break;
    default:
        break;
    }
}
