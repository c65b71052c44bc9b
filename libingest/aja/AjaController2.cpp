/*
 * Captures one input that is set up a single time, with a producer and a consumer thread sharing a
 * ring of buffers. init opens and routes the board and fills the ring; it must succeed before
 * either thread is started. The producer takes a free buffer, has the board fill it, calls the
 * callback on its own thread and then passes the buffer on, and the consumer gives it back unread.
 * m_quit stops both loops and is also the ring's abort flag. The format is read in init alone, so
 * a later change of signal is not followed.
 */
#include "libingest/aja/AjaController2.h"

#include "libingest/aja/AjaController.h"

#include <QThread>
#include <QtDebug>

AjaController2::AjaController2(AjaInterface* callback) : m_callback(callback) {}

AjaController2::~AjaController2()
{
    // The producer uses the card, so both threads must be gone before it is touched here.
    quit();
    if (m_card.IsOpen())
        m_card.UnsubscribeInputVerticalEvent(NTV2Channel(m_channel));
}

// Polls every 10 ms until neither thread is active, and then drops the thread objects. It must not
// be called from the callback: that runs on the producer thread, which would wait for its own end.
void AjaController2::quit()
{
    m_quit.store(true);
    while ((m_consumer && m_consumer->Active()) || (m_producer && m_producer->Active()))
        QThread::msleep(10);
    m_consumer.reset();
    m_producer.reset();
}

int AjaController2::colorSpaceFromAjaFormat(NTV2FrameBufferFormat format)
{
    switch (format) {
    case NTV2_FBF_10BIT_YCBCR:
        return 4;
    case NTV2_FBF_8BIT_YCBCR:
        return 11;
    case NTV2_FBF_ARGB:
        return 19;
    case NTV2_FBF_RGBA:
        return 20;
    default:
        return 0;
    }
}

// The source depends on the name alone. SDI1 is the default and wins over SDI2 if both occur,
// while HDMI1 is tested last and overrides either.
bool AjaController2::initialize(QString name, int)
{
    m_source = NTV2_INPUTSOURCE_SDI1;
    if (!name.contains("SDI1") && name.contains("SDI2"))
        m_source = NTV2_INPUTSOURCE_SDI2;
    if (name.contains("HDMI1"))
        m_source = NTV2_INPUTSOURCE_HDMI1;
    return true;
}

// Returns 0 on success and a different negative number for each reason to give up.
int AjaController2::init()
{
    CNTV2Card probe;
    // A specifier that is not a number converts to 0 and so selects the first board.
    if (!m_card.Open(UWord(m_deviceSpecifier.toUInt()), std::string())) {
        qWarning() << "## ERROR:  Device '" << m_deviceSpecifier << "' not found";
        return -7;
    }
    if (!m_card.IsDeviceReady(false)) {
        qWarning() << "## ERROR:  Device '" << m_deviceSpecifier << "' not ready";
        return -5;
    }
    m_deviceId = m_card.GetDeviceID();
    if (NTV2DeviceGetNumVideoInputs(m_deviceId) + NTV2DeviceGetNumHDMIVideoInputs(m_deviceId) == 0) {
        qWarning() << "## ERROR:  Device '" << m_deviceSpecifier << "' cannot capture";
        return -12;
    }
    if (NTV2DeviceCanDoMultiFormat(m_deviceId))
        m_card.SetMultiFormatMode(false);
    // On boards with several HDMI inputs the source follows the channel: channel 1 takes HDMI2,
    // although initialize had set HDMI1.
    if (NTV2DeviceGetNumHDMIVideoInputs(m_deviceId) > 1 && m_source >= NTV2_INPUTSOURCE_HDMI1 && m_source <= NTV2_INPUTSOURCE_HDMI4)
        m_source = NTV2_INPUTSOURCE_HDMI1 + m_channel;
    const NTV2Channel channel = NTV2Channel(m_channel);
    m_card.EnableChannel(channel);
    m_card.EnableInputInterrupt(channel);
    m_card.SubscribeInputVerticalEvent(channel);
    m_card.SubscribeOutputVerticalEvent(NTV2_CHANNEL1);
    m_format = m_card.GetInputVideoFormat(NTV2InputSource(m_source), false);
    // Without a signal the start fails and nothing here waits for one; the caller has to start
    // again later.
    if (m_format == 0) {
        qWarning() << "## ERROR:  No input signal or unknown format";
        return -19;
    }
    m_card.SetReference(NTV2InputSourceToReferenceSource(NTV2InputSource(m_source)));
    m_card.SetVideoFormat(m_format, false, false, channel);
    ULWord w = 0, h = 0;
    m_card.GetActiveFrameDimensions(w, h, channel);
    m_width = w;
    m_height = h;
    if (!NTV2DeviceCanDoFrameBufferFormat(m_deviceId, m_fbf))
        m_fbf = NTV2_FBF_8BIT_YCBCR;
    m_linePitch = CalcRowBytesForFormat(m_fbf, m_width);
    m_card.SetFrameBufferFormat(channel, m_fbf, true);
    // A system number of 8 or more means capture without audio: the audio vectors stay empty, the
    // transfer gets a null pointer and the callback no audio.
    if (m_audioSystem < 8) {
        m_audioChannels = NTV2DeviceGetMaxAudioChannels(m_deviceId);
        m_card.SetAudioSystemInputSource(m_audioSystem, NTV2_AUDIO_EMBEDDED,
                                         NTV2InputSourceToEmbeddedAudioInput(NTV2InputSource(m_source)));
        m_card.SetNumberAudioChannels(m_audioChannels, m_audioSystem);
        m_card.SetAudioRate(48000, m_audioSystem);
        m_card.SetAudioBufferSize(1, m_audioSystem);
    }
    m_videoSize = m_linePitch * m_height;
    // The ring keeps the buffers' addresses, so m_buffers must stay where it is while the ring is
    // in use. The error returns all lie above this loop, so a start repeated after a failure does
    // not add a buffer twice.
    for (AVDataBuffer& b : m_buffers) {
        b.video.assign(m_videoSize, 0);
        if (m_audioSystem < 8)
            b.audio.assign(kAudioBytes, 0);
        m_ring.Add(&b);
    }
    // Lets quit end a wait inside the ring; without it a thread waiting for a buffer would not see
    // m_quit and quit would go on polling.
    m_ring.SetAbortFlag(&m_quit);
    // The frame store takes the source, through the channel's converter where the colours differ.
    bool rgbInput = false;
    if (m_source >= NTV2_INPUTSOURCE_HDMI1 && m_source <= NTV2_INPUTSOURCE_HDMI4) {
        NTV2HDMIColorSpace colour = NTV2_HDMIColorSpaceYCbCr;
        m_card.GetHDMIInputColor(colour, channel);
        rgbInput = colour == NTV2_HDMIColorSpaceRGB;
    }
    // Removes the routing of the whole board, other channels included, before this input's path is
    // built.
    m_card.ClearRouting();
    const NTV2OutputXptID source = GetInputSourceOutputXpt(NTV2InputSource(m_source), false, rgbInput, 0);
    const NTV2InputXptID store = GetFrameBufferInputXptFromChannel(channel);
    // YCbCr from SDI into an ARGB store goes through the converter and its RGB output; RGB from
    // HDMI into that store is connected directly.
    if (rgbInput != IsRGBFormat(m_fbf)) {
        m_card.Connect(GetCSCInputXptFromChannel(channel), source);
        m_card.Connect(store, GetCSCOutputXptFromChannel(channel, false, IsRGBFormat(m_fbf)));
    } else {
        m_card.Connect(store, source);
    }
    return 0;
}

bool AjaController2::startCapture(QString name, int connection, int, int)
{
    // A further call reports success without looking at its arguments, so the input cannot be
    // changed this way.
    if (m_started)
        return true;
    initialize(name, connection);
    if (init() != 0)
        return false; // no threads that would wait for a capture that never runs
    m_consumer.reset(new AJAThread);
    m_consumer->Attach([this] { consumeFrames(); });
    m_consumer->SetPriority(3);
    m_consumer->Start();
    m_producer.reset(new AJAThread);
    m_producer->Attach([this] { captureFrames(); });
    m_producer->SetPriority(3);
    m_producer->Start();
    m_started = true;
    return true;
}

// Asks the board at each call; the figures describe AutoCirculate's frames on the board, not the
// ring in host memory.
void AjaController2::getACStatus(unsigned& processed, unsigned& dropped, unsigned& level)
{
    AUTOCIRCULATE_STATUS status;
    m_card.AutoCirculateGetStatus(NTV2Channel(m_channel), status);
    processed = status.framesProcessed;
    dropped = status.framesDropped;
    level = status.bufferLevel;
}

void AjaController2::captureFrames()
{
    const NTV2Channel channel = NTV2Channel(m_channel);
    // Ends a circulation that may still be running on the channel before it is initialised again.
    m_card.AutoCirculateStop(channel);
    m_card.AutoCirculateInitForInput(channel, 7, m_audioSystem, AUTOCIRCULATE_WITH_RP188, 1, 0, 0 + 7);
    m_card.AutoCirculateStart(channel, 0);
    AUTOCIRCULATE_TRANSFER transfer;
    while (!m_quit.load()) {
        AUTOCIRCULATE_STATUS status;
        m_card.AutoCirculateGetStatus(channel, status);
        if (!status.IsRunning() || status.GetBufferLevel() <= 1) {
            m_card.WaitForInputVerticalInterrupt(channel, 1);
            continue;
        }
        // Waits while all buffers are filled and gives null once the abort flag is set, which ends
        // the loop.
        AVDataBuffer* buffer = m_ring.StartProduceNextBuffer();
        if (!buffer)
            break;
        // The target is set in every pass, because each ring buffer has its own memory.
        transfer.SetVideoBuffer(buffer->video.data(), ULWord(buffer->video.size()));
        transfer.SetAudioBuffer(buffer->audio.empty() ? nullptr : buffer->audio.data(), ULWord(buffer->audio.size()));
        if (m_card.AutoCirculateTransfer(channel, transfer)) {
            buffer->audioBytes = transfer.GetCapturedAudioByteCount();
            AjaVideoFrame video;
            video.width = int(m_width);
            video.height = int(m_height);
            video.linePitch = int(m_linePitch);
            video.size = int(m_videoSize);
            video.formatName = QString::fromStdString(NTV2VideoFormatToString(m_format, false));
            video.pixelFormat = colorSpaceFromAjaFormat(m_fbf);
            video.data = transfer.videoBuffer;
            video.timeCode = QString::fromStdString(CRP188(transfer.inputTimeCode).GetRP188Str());
            AjaAudioFrame audio;
            AjaAudioFrame* a = nullptr;
            if (transfer.audioBuffer) {
                // The stereo result replaces the start of the buffer's own audio, while audioBytes
                // keeps the byte count captured before the reduction.
                audio.samples = AjaController::outputAudio(reinterpret_cast<uint32_t*>(transfer.audioBuffer),
                                                           buffer->audioBytes, m_audioChannels);
                audio.data = reinterpret_cast<short*>(transfer.audioBuffer);
                a = &audio;
            }
            // Called before the buffer is released, so the producer cannot refill this memory
            // while the receiver reads it. The pointers hold until the callback returns.
            m_callback->inputFrameArrived(video.data ? &video : nullptr, a);
            buffer->timeCode = transfer.inputTimeCode;
        }
        // Reached after a failed transfer too, since a started buffer must be ended before the
        // next one is taken.
        m_ring.EndProduceNextBuffer();
    }
    m_card.AutoCirculateStop(channel);
}

// Frames are delivered by the producer, so this loop just returns filled buffers to the ring.
// Without it the ring would fill up and the producer would wait in StartProduceNextBuffer.
void AjaController2::consumeFrames()
{
    while (!m_quit.load()) {
        if (!m_ring.StartConsumeNextBuffer())
            break;
        m_ring.EndConsumeNextBuffer();
    }
}
