/*
 * Plays the engine's pictures and sound out through one channel of an AJA board. initialize()
 * finds the board and claims the channel, start() sets up and routes the card and launches the
 * play thread, and enqueueVideo() and enqueueAudio() then feed it. Pictures pass through m_queue
 * and sound through the audio converter, which m_audioMutex guards; playFrames() joins the two,
 * adds a time code and transfers each frame to the board's ring. The first picture queued sets
 * m_running, and until then sound is discarded. The destructor stops the thread before it gives up
 * the channel claims.
 */
#include "libingest/aja/AjaOutput.h"

#include "libcommon/convert/Interlace.h"
#include "libcommon/media/TimeStamp.h"
#include "libcommon/media/VideoQueue.h"
#include "libingest/aja/AjaInterface.h"
#include "libingest/aja/AjaManager.h"

#include "libencoder/resample/AVResampler.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <QMap>
#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <cstring>

AjaOutput::AjaOutput() = default;

// The thread is joined before the card and the claims are touched, because playFrames() uses the
// card up to its last line. Releasing the channel earlier would let another capture or playout
// take it while frames are still being sent.
AjaOutput::~AjaOutput()
{
    m_running.store(false);
    m_quit.store(true);
    m_queue.close();
    if (m_thread.joinable())
        m_thread.join();
    if (m_card.IsOpen())
        m_card.UnsubscribeOutputVerticalEvent(NTV2Channel(m_channel));
    if (AjaManager* manager = AjaManager::instance()) {
        if (m_registered)
            manager->unRegistDeviceChannel({m_boardIndex, m_channel, false});
        for (int c : m_extraClaims)
            manager->unRegistDeviceChannel({m_boardIndex, c, false});
    }
}

// Builds a table from the SDK's own names for codes 0 to 307 and looks the text up in it, so the
// text must match such a name exactly. If two codes share a name, the higher one wins, as a later
// insert replaces the earlier. Empty or unknown text gives 0, which setUpVideo() takes as "use the
// format seen on channel 1".
NTV2VideoFormat AjaOutput::videoFormatFromString(const QString& text)
{
    QMap<QString, NTV2VideoFormat> codes;
    for (NTV2VideoFormat code = 0; code <= 307; ++code) {
        const std::string name = NTV2VideoFormatToString(code, false);
        if (!name.empty())
            codes.insert(QString::fromStdString(name), code);
    }
    return codes.value(text, 0);
}

// The table is indexed by the distance from the first SDI destination. Anything outside its eight
// entries gives 0, on which setUpVideo() leaves the time code register alone.
ULWord AjaOutput::getRP188RegisterForOutput(int destination)
{
    static const ULWord registers[8] = {29, 64, 268, 273, 342, 418, 427, 436};
    const int i = destination - NTV2_OUTPUTDESTINATION_SDI1;
    return i >= 0 && i < 8 ? registers[i] : 0;
}

// An empty device name succeeds without choosing a board or claiming a channel. Otherwise false
// means that the channel is already in use; m_registered then stays false, so the destructor does
// not release the other user's claim.
bool AjaOutput::initialize(ProjectPreset* preset, const OutputInfo& info)
{
    if (preset)
        m_preset = *preset;
    m_info = info;
    m_interlacer.reset(new Interlace);
    m_audioConverter.reset(new AVResampler(0, 0, EnumType::UYVY));
    if (info.deviceName.isEmpty())
        return true;
    CNTV2DeviceScanner scanner(true);
    for (ULWord i = 0;; ++i) {
        CNTV2Card card;
        if (!CNTV2DeviceScanner::GetDeviceAtIndex(i, card))
            break;
        // The device name is the board's display name with the output number added, so it is
        // searched for the display name and not compared with it. The first board that fits is
        // taken.
        if (info.deviceName.contains(QString::fromStdString(card.GetDisplayName()))) {
            m_boardIndex = int(i);
            break;
        }
    }
    m_format = videoFormatFromString(info.text2);
    qDebug() << info.text2 << m_format;
    m_channel = ajaChannelOfName(info.deviceName);
    m_destination = m_channel + 2;
    AjaManager* manager = AjaManager::instance();
    if (!manager || !manager->registeDeviceChannel({m_boardIndex, m_channel, false}))
        return false;
    m_registered = true;
    qDebug() << info.deviceName << "boardNum" << m_boardIndex << "outputChannel" << m_channel << "outputDestination"
             << m_destination;
    return true;
}

// Returns 0, or a negative status at the first step that fails. The quad claim comes before the
// video set-up, which relies on the m_frameStores and m_interleaved it decides; routing comes last
// because it needs the final format.
int AjaOutput::init()
{
    if (!m_card.Open(UWord(m_boardIndex), std::string())) {
        qWarning() << "## ERROR:  Device '" << m_boardIndex << "' not found";
        return -7;
    }
    if (!m_card.IsDeviceReady(false)) {
        qWarning() << "## ERROR:  Device '" << "0" << "' not ready";
        return -5;
    }
    m_deviceId = m_card.GetDeviceID();
    if (NTV2DeviceCanDoMultiFormat(m_deviceId))
        m_card.SetMultiFormatMode(false);
    if (m_channel >= int(NTV2DeviceGetNumFrameStores(m_deviceId))) {
        qWarning() << "## ERROR:  Cannot use channel '" << m_channel + 1 << "' -- device only supports channel 1";
        return -13;
    }
    if (NTV2VideoFormatIs4K(m_format) && !claimQuad())
        return -13;
    const int video = setUpVideo();
    if (video < 0)
        return video;
    setUpAudio();
    routeOutputSignal();
    return 0;
}

bool AjaOutput::claimQuad()
{
    // A 4K frame lies in four frame stores (square division) or, on boards with the
    // interleave mux, in two with two data streams each; the playout claims them all.
    m_interleaved = NTV2DeviceCanDo425Mux(m_deviceId);
    const int stores = m_interleaved ? 2 : 4;
    // The stores must lie side by side and exist. With four frame stores, an interleaved 4K
    // playout may start at channel 0 or 2, since 2 + 2 = 4 still fits, but not at 1 or 3; square
    // division needs all four and can start at 0 only.
    if ((m_interleaved && m_channel % 2) || m_channel + stores > int(NTV2DeviceGetNumFrameStores(m_deviceId))) {
        qWarning() << "## ERROR:  Cannot play '" << QString::fromStdString(NTV2VideoFormatToString(m_format))
                   << "' from channel '" << m_channel + 1 << "'";
        return false;
    }
    AjaManager* manager = AjaManager::instance();
    for (int c = m_channel + 1; c < m_channel + stores; ++c) {
        if (!manager || !manager->registeDeviceChannel({m_boardIndex, c, false})) {
            qWarning() << "## ERROR:  Channel '" << c + 1 << "' is in use";
            return false;
        }
        // Each claim is noted as soon as it is made, so if a later channel turns out to be in use,
        // the destructor still releases those already taken.
        m_extraClaims.push_back(c);
    }
    m_frameStores = stores;
    return true;
}

int AjaOutput::setUpVideo()
{
    const NTV2Channel channel = NTV2Channel(m_channel);
    if (m_format == 0)
        m_card.GetVideoFormat(m_format, NTV2_CHANNEL1);
    if (!NTV2DeviceCanDoVideoFormat(m_deviceId, m_format)) {
        qWarning() << "## ERROR:  This device cannot handle '" << QString::fromStdString(NTV2VideoFormatToString(m_format)) << "'";
        return -13;
    }
    // The format is set before the dimensions are read back, because the card derives the active
    // size from it. That size later fixes the converter and the frame buffer in start().
    m_card.SetVideoFormat(m_format, false, false, channel);
    m_card.GetActiveFrameDimensions(m_width, m_height, channel);
    m_card.SetFrameBufferFormat(channel, m_fbf, true);
    // The channel's own store is set up outside this loop, so it starts at 1 and does nothing for
    // formats that need a single store.
    for (int k = 1; k < m_frameStores; ++k) {
        m_card.SetVideoFormat(m_format, false, false, NTV2Channel(m_channel + k));
        m_card.SetFrameBufferFormat(NTV2Channel(m_channel + k), m_fbf, true);
        m_card.EnableChannel(NTV2Channel(m_channel + k));
        m_card.SetMode(NTV2Channel(m_channel + k), NTV2_MODE_DISPLAY, true);
    }
    if (NTV2VideoFormatIs4K(m_format)) {
        if (m_interleaved)
            m_card.SetTsiFrameEnable(true, channel);
        else
            m_card.Set4kSquaresEnable(true, channel);
    }
    m_card.SetReference((m_deviceId == 0x10646705 || m_deviceId == 0x10646706) ? 12 : NTV2_REFERENCE_FREERUN);
    m_card.EnableChannel(channel);
    m_card.SetEnableVANCData(false, false, NTV2_CHANNEL1);
    m_card.SubscribeOutputVerticalEvent(channel);
    // The board sends this device's time code, not the one passed through from an input.
    if (const ULWord reg = getRP188RegisterForOutput(m_destination)) {
        ULWord value = 0;
        // The write is masked to bit 23, which leaves the register's other bits unchanged, and it
        // is skipped when the bit is already clear.
        if (m_card.ReadRegister(reg, value) && (value & 0x800000))
            m_card.WriteRegister(reg, 0, 0x800000, 23);
    }
    m_card.EnableOutputInterrupt(channel);
    return 0;
}

void AjaOutput::setUpAudio()
{
    m_audioChannels = NTV2DeviceGetMaxAudioChannels(m_deviceId);
    // With several audio systems each channel uses the one of its own number, so playouts on
    // different channels do not share one. A board with a single system has only number 0 to
    // offer.
    m_audioSystem = NTV2DeviceGetNumAudioSystems(m_deviceId) > 1 ? m_channel : 0;
    m_card.SetNumberAudioChannels(m_audioChannels, m_audioSystem);
    m_card.SetAudioRate(48000, m_audioSystem);
    m_card.SetAudioBufferSize(1, m_audioSystem);
    m_card.SetSDIOutputAudioSystem(NTV2Channel(m_channel), m_audioSystem);
    m_card.SetSDIOutputDS2AudioSystem(NTV2Channel(m_channel), m_audioSystem);
    m_card.SetAudioLoopBack(false, m_audioSystem);
}

void AjaOutput::routeOutputSignal()
{
    const ULWord outputs = NTV2DeviceGetNumVideoOutputs(m_deviceId);
    const bool interlaced = m_format == 1 || m_format == 2 || m_format == 3 || m_format == 32 || m_format == 33;
    const bool rgb = IsRGBFormat(m_fbf);
    const bool quad = NTV2VideoFormatIs4K(m_format);
    // Each link of a 4K signal carries one quarter of the picture, so the SDI outputs take the
    // standard of the quarter size: 3840x2160 goes out as four 1920x1080 signals.
    const NTV2Standard standard = GetNTV2StandardFromVideoFormat(quad ? GetQuarterSizedVideoFormat(m_format) : m_format);
    m_tcIndexes.clear();
    // The signal of each link: the frame store's (through its converter when it holds RGB); for
    // 4K the four quadrants, taken by the mux from the two interleaved frame stores.
    std::vector<NTV2OutputXptID> links;
    // Returns the crosspoint that carries store k's signal and, for an RGB store that has a colour
    // space converter, first connects the store to that converter. YCbCr stores and second data
    // streams are taken straight from the frame store.
    const auto storeSignal = [&](int k, bool secondStream) {
        const NTV2Channel store = NTV2Channel(m_channel + k);
        if (rgb && ULWord(store) < NTV2DeviceGetNumCSCs(m_deviceId) && !secondStream) {
            m_card.Connect(GetCSCInputXptFromChannel(store), GetFrameBufferOutputXptFromChannel(store, true, false));
            return GetCSCOutputXptFromChannel(store, false, false);
        }
        return GetFrameBufferOutputXptFromChannel(store, rgb, secondStream);
    };
    if (!quad) {
        links.push_back(storeSignal(0, false));
    } else if (m_interleaved) {
        // Mux input k takes store k / 2 and data stream k % 2. From channel 2, inputs 0 and 1 are
        // the two streams of store 2, and inputs 2 and 3 those of store 3.
        for (int k = 0; k < 4; ++k) {
            m_card.Connect(Get425MuxInputXpt(NTV2Channel(m_channel), k),
                           GetFrameBufferOutputXptFromChannel(NTV2Channel(m_channel + k / 2), rgb, k % 2));
            links.push_back(Get425MuxOutputXpt(NTV2Channel(m_channel), k, rgb));
        }
    } else {
        for (int k = 0; k < 4; ++k)
            links.push_back(storeSignal(k, false));
    }
    // Every SDI output carries this channel (a 4K picture on four of them). On boards with
    // bidirectional connectors, a connector another capture or playout holds is left alone.
    AjaManager* manager = AjaManager::instance();
    for (ULWord o = 0; o < outputs; ++o) {
        // This playout's own channel and the extra ones it claimed for 4K are also in the
        // registry, so they are excluded here; otherwise it would treat its own connectors as
        // another user's.
        const bool held = int(o) != m_channel && manager && manager->isDeviceChannelRegistered({m_boardIndex, int(o), false}) &&
                          std::find(m_extraClaims.begin(), m_extraClaims.end(), int(o)) == m_extraClaims.end();
        if (NTV2DeviceHasBiDirectionalSDI(m_deviceId)) {
            if (held)
                continue;
            m_card.SetSDITransmitEnable(NTV2Channel(o), true);
        }
        // The modulo spreads the links over the connectors. With a single link each output gets
        // link 0; with four links on eight outputs, output 5 gets link 1.
        m_card.Connect(GetSDIOutputInputXpt(NTV2Channel(o), false), links[o % links.size()]);
        m_card.SetSDIOutputStandard(NTV2Channel(o), standard);
        m_tcIndexes.push_back(NTV2ChannelToTimecodeIndex(NTV2Channel(o), false, false));
        if (interlaced)
            m_tcIndexes.push_back(NTV2ChannelToTimecodeIndex(NTV2Channel(o), false, true));
    }
    if (NTV2DeviceCanDoWidget(m_deviceId, NTV2_WgtAnalogOut1) && !quad)
        m_card.Connect(GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_ANALOG, false, 99), links[0]);
    if (NTV2DeviceCanDoWidget(m_deviceId, NTV2_WgtHDMIOut1) || NTV2DeviceCanDoWidget(m_deviceId, NTV2_WgtHDMIOut1v2) ||
        NTV2DeviceCanDoWidget(m_deviceId, NTV2_WgtHDMIOut1v3) || NTV2DeviceCanDoWidget(m_deviceId, NTV2_WgtHDMIOut1v4)) {
        if (quad)
            for (UWord q = 0; q < 4; ++q)
                m_card.Connect(GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_HDMI, false, q), links[q]);
        else
            m_card.Connect(GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_HDMI, false, 99), links[0]);
    }
}

// Nothing is started when the set-up fails. It must not be called again while the thread runs,
// because assigning to a joinable std::thread ends the process.
bool AjaOutput::start()
{
    if (init() < 0)
        return false;
    m_info.width = int(m_width);
    m_info.height = int(m_height);
    // 0 is a progressive format. For interlaced ones the value is the field phase a pair must
    // begin with: 1 for pictures at least 1280 wide, 2 for narrower ones, so 1920 gives 1 and 720
    // gives 2.
    m_interlaceMode = IsProgressivePicture(m_format) ? 0 : (m_width > 1279 ? 1 : 2);
    m_converter.reset(new AVResampler(int(m_width), int(m_height), EnumType::UYVY));
    // 8-bit 4:2:2 takes two bytes per pixel, so a 1920x1080 frame needs 4,147,200 bytes. The
    // buffers are sized before the thread starts because playFrames() writes into them without
    // resizing.
    m_boardFrame.assign(size_t(m_width) * m_height * 2, 0);
    m_audioBuffer.assign(0x32400, 0);
    m_quit.store(false);
    m_thread = std::thread([this] { playFrames(); });
    return true;
}

// A format for which the converter reports no data size is dropped here, so the queue never
// receives an empty picture.
void AjaOutput::queueFrame(const unsigned char* data, int width, int height, int format)
{
    const int size = AVResampler::dataSize(width * height, format);
    if (size > 0)
        m_queue.push(data, size, width, height, format);
}

// Queues a picture as it is or, for interlaced output, may first weave two pictures into one
// frame. Calls before start() are ignored because m_converter does not exist yet. A missing stamp
// counts as phase 1.
void AjaOutput::enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp)
{
    if (!data || width <= 0 || height <= 0 || !m_converter)
        return;
    const int phase = stamp ? stamp->phase : 1;
    if (m_interlaceMode == 0) {
        queueFrame(data, width, height, format);
    } else {
        // A pair that has begun on the right field takes its partner whatever the phase.
        if (!m_running.load() && phase != m_interlaceMode && !m_fieldWaiting)
            return;
        if (m_interlaceMode == 2 || (stamp && stamp->highRate)) {
            auto* copy = new VideoQueue(data, width, height, format, true, nullptr);
            // False means that the filter needs the partner field. The return comes before
            // m_running is set, so half a pair does not start the output.
            if (!m_interlacer->filterFrame(copy, false)) {
                m_fieldWaiting = true;
                return;
            }
            m_fieldWaiting = false;
            queueFrame(m_interlacer->buffer, width, height, format);
        } else {
            queueFrame(data, width, height, format);
        }
    }
    m_running.store(true);
}

// Takes interleaved 16-bit stereo at 48 kHz and leaves it in the converter, from which
// playFrames() draws one frame's worth at a time. Sound that arrives before the first picture is
// dropped, so the two begin together.
void AjaOutput::enqueueAudio(unsigned char* data, int size)
{
    QMutexLocker lock(&m_audioMutex);
    if (!m_running.load() || !data || size <= 0 || !m_audioConverter)
        return;
    const auto* a = m_preset.audioOutput();
    m_audioConverter->resampleAudio(data, unsigned(size), 2, a->channels, 48000, a->sampleRate, AV_SAMPLE_FMT_S16,
                                    AV_SAMPLE_FMT_S16);
}

void AjaOutput::playFrames()
{
    const NTV2Channel channel = NTV2Channel(m_channel);
    const bool interlaced = m_format == 1 || m_format == 2 || m_format == 3 || m_format == 32 || m_format == 33;
    m_card.AutoCirculateStop(channel);
    // Gives each channel its own run of eight board frames, after setting aside one frame per
    // audio system. With 128 frames, 8 audio systems and 8 frame stores, each store has 15, so
    // channel 2 uses frames 30 to 37.
    const int s = int((NTV2DeviceGetNumberFrameBuffers(m_deviceId) - NTV2DeviceGetNumAudioSystems(m_deviceId)) /
                      NTV2DeviceGetNumFrameStores(m_deviceId)) * m_channel;
    m_card.AutoCirculateInitForOutput(channel, 0, m_audioSystem, AUTOCIRCULATE_WITH_RP188, 1, UByte(s), UByte(s + 7));
    m_card.AutoCirculateStart(channel, 0);
    AUTOCIRCULATE_TRANSFER transfer;
    OutputFrameQueue::Frame frame;
    const int scaling = m_preset.videoOutput()->scalingMode;
    while (!m_quit.load()) {
        AUTOCIRCULATE_STATUS status;
        m_card.AutoCirculateGetStatus(channel, status);
        // At least two free frames are required. In a ring of eight, a level of 6 leaves two and a
        // frame is sent; a level of 7 leaves one, and the loop waits for the next vertical
        // interrupt. This wait paces playback to the board's output rate.
        if (status.state == NTV2_AUTOCIRCULATE_DISABLED || status.GetFrameCount() - int(status.GetBufferLevel()) <= 1) {
            m_card.WaitForOutputVerticalInterrupt(channel, 1);
            continue;
        }
        if (!m_running.load() || !m_queue.take(frame, 20))
            continue;
        // The time code counts played frames from 10:00:00:00; second fields carry the field mark.
        const RP188 first = CRP188(m_frameCounter.load(), 0, 0, 10).GetRP188();
        RP188 second = first;
        if (interlaced) {
            // The code's 64 bits are split into two words, so bit 27 of the high word is bit 59 of
            // the whole. The format decides which of the two places holds the field mark. For
            // progressive formats both codes stay equal.
            if (m_format == 1 || m_format == 33)
                second.high |= 1u << 27;
            else
                second.low |= 1u << 27;
        }
        ++m_frameCounter;
        std::vector<RP188> codes(27, RP188());
        for (NTV2TCIndex i = 0; i < 27; ++i)
            codes[size_t(i)] = (i >= 19 && i <= 26) ? second : first;
        transfer.SetOutputTimeCodes(codes);
        ULWord audioSize = 0;
        {
            QMutexLocker lock(&m_audioMutex);
            // The counter has already moved on, so 1 is taken off to get this frame's index from
            // 0. The index matters at rates such as 29.97, where 48 kHz does not divide evenly:
            // five frames share 8008 samples, so their counts differ.
            const ULWord samples = GetAudioSamplesPerFrame(m_format, m_frameCounter.load() - 1);
            // Four bytes are one stereo sample of 16 bits. If the converter cannot supply the
            // whole frame, audioSize stays 0 and the picture goes out without sound.
            if (m_audioConverter && m_audioConverter->requestAudioData(samples * 4)) {
                const int16_t* in = reinterpret_cast<const int16_t*>(m_audioConverter->audioData());
                auto* out = reinterpret_cast<uint32_t*>(m_audioBuffer.data());
                // Limits the channels to what the buffer holds. Its 205,824 bytes are 51,456
                // words, so at 1920 samples per frame up to 26 channels fit.
                const ULWord channels = std::min<ULWord>(m_audioChannels, ULWord(m_audioBuffer.size() / 4 / std::max<ULWord>(1, samples)));
                for (ULWord n = 0; n < samples; ++n)
                    for (ULWord c = 0; c < channels; ++c)
                        out[n * channels + c] = c < 2 ? uint32_t(uint16_t(in[n * 2 + c])) << 16 : 0;
                audioSize = channels * 4 * samples;
            }
        }
        // Whatever the engine sent (BGRA for a keyed output, another size for a shared bus), the
        // board's frame store takes 8-bit 4:2:2 at the format's size.
        if (frame.format == EnumType::UYVY && frame.width == int(m_width) && frame.height == int(m_height) &&
            frame.bytes.size() >= m_boardFrame.size())
            transfer.SetVideoBuffer(frame.bytes.data(), ULWord(m_boardFrame.size())); // already the board's
        else if (m_converter->resampleVideo(frame.bytes.data(), frame.width, frame.height, frame.format, m_boardFrame.data(),
                                            int(m_width), int(m_height), EnumType::UYVY, scaling, false))
            transfer.SetVideoBuffer(m_boardFrame.data(), ULWord(m_boardFrame.size()));
        else
            continue;
        transfer.SetAudioBuffer(audioSize ? m_audioBuffer.data() : nullptr, audioSize);
        m_card.AutoCirculateTransfer(channel, transfer);
        ++m_played;
    }
    m_card.AutoCirculateStop(channel);
}

// Refreshes the counters under the lock and returns a pointer to this object's own record. The
// pointer is valid as long as the output exists, but the next call rewrites what it points to.
const AVSync* AjaOutput::sync() const
{
    QMutexLocker lock(&m_syncMutex);
    m_sync.outputDrops = int32_t(m_queue.drops());
    m_sync.deckOutputVideo() = int32_t(m_played.load());
    m_sync.videoFramesIn = uint64_t(m_played.load());
    return &m_sync;
}
