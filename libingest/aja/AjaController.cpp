/*
 * Runs one board input on a capture thread that is steered by a restart flag. startCapture claims
 * a channel, notes board and source, and raises the flag or starts the thread; the loop in run
 * answers by reopening the card, routing the input and starting AutoCirculate. Between set-ups a
 * pass reads the input's format, waits for buffered frames, transfers one into host memory and
 * calls the callback with pointers to it. A changed format raises the same flag, so new starts and
 * new signals share one set-up path. Two kinds of claim are kept apart: the channel taken by
 * initialize and the further frame stores taken during set-up.
 */
#include "libingest/aja/AjaController.h"

#include "libingest/aja/AjaManager.h"

#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <cstring>

AjaControllerInterface* createAjaController(AjaInterface* callback)
{
    return new AjaController(callback);
}

// Blocks until the capture thread has ended, which can take as long as a running callback or a
// one-second sleep in run.
void destroyAjaController(AjaControllerInterface* controller)
{
    delete controller;
}

// Takes the input number from the last two characters and makes it zero-based: "SDI 3" leaves "
// 3", then 3, and gives channel 2. A tail that is not a number makes toInt return 0, which gives
// channel 0. Results stay within 0 to 8: "10" and anything higher give 8, as 9 does.
int ajaChannelOfName(const QString& name)
{
    const int n = name.right(2).remove(' ').toInt();
    if (n > 9)
        return 8;
    return n - 1 < 0 ? 0 : n - 1;
}

AjaController::AjaController(AjaInterface* callback) : m_callback(callback)
{
    qDebug() << "create AjaController";
}

AjaController::~AjaController()
{
    // The flag must be set before the wait, since the loop ends on nothing else. The mutex is not
    // held across wait(), because run locks it once more on its way out and the two would block
    // each other.
    m_quit.store(true);
    wait();
    if (m_card.IsOpen()) {
        QMutexLocker lock(&m_mutex);
        stopCirculate();
        m_card.UnsubscribeInputVerticalEvent(NTV2Channel(m_channel));
    }
    // With the thread joined, nobody else touches the store claims, so they need no lock here.
    releaseStores();
    // The channel is given back under the numbers it was claimed with. m_channel can differ from
    // them, because setupInput moves it to 0 for the analog input and for 4K HDMI.
    if (m_registered)
        if (AjaManager* manager = AjaManager::instance())
            manager->unRegistDeviceChannel({m_registeredBoard, m_registeredChannel, false});
    qDebug() << "destroy AjaController";
}

// The store format begins as ARGB and can only fall back to 8-bit YCbCr, so the capture loop
// passes on 20 or 11. Formats not listed give 0.
int AjaController::colorSpaceFromAjaFormat(NTV2FrameBufferFormat format)
{
    switch (format) {
    case NTV2_FBF_10BIT_YCBCR:
        return 4;
    case NTV2_FBF_8BIT_YCBCR:
        return 11;
    case NTV2_FBF_ARGB:
        return 20;
    default:
        return 0;
    }
}

// Keeps the upper 16 bits of the first two channels of each sample frame. With 16 channels and 128
// bytes there are 32 values; values 0, 1, 16 and 17 are written as four 16-bit words, and 128 / 16
// / 4 = 2 sample frames are returned. Working in place is possible because the write index never
// runs ahead of the read index and a written word is half as wide as a read one.
int AjaController::outputAudio(uint32_t* buffer, unsigned bytes, unsigned channels)
{
    if (!buffer || channels == 0)
        return 0;
    auto* out = reinterpret_cast<uint16_t*>(buffer);
    const unsigned values = bytes / 4;
    unsigned w = 0;
    for (unsigned i = 0, c = 0; i < values; ++i, c = (c + 1) % channels)
        if (c < 2)
            out[w++] = uint16_t(buffer[i] >> 16);
    return int(bytes / channels / 4);
}

bool AjaController::initialize(QString name, int connection)
{
    if (name.isEmpty())
        return false;
    CNTV2DeviceScanner scanner(true);
    ULWord sdiInputs = 0, hdmiInputs = 0;
    int board = m_boardIndex;
    for (ULWord i = 0;; ++i) {
        CNTV2Card card;
        if (!CNTV2DeviceScanner::GetDeviceAtIndex(i, card))
            break;
        sdiInputs = NTV2DeviceGetNumVideoInputs(card.GetDeviceID());
        hdmiInputs = NTV2DeviceGetNumHDMIVideoInputs(card.GetDeviceID());
        // The first board whose display name occurs in the input's name is taken. Without a match
        // the board number stays what it was before the call.
        if (name.contains(QString::fromStdString(card.GetDisplayName()))) {
            board = int(i);
            break;
        }
    }
    const int channel = ajaChannelOfName(name);
    int source;
    // A channel beyond the board's connectors falls back to the first one, while the channel
    // itself is kept: channel 2 on a board with one HDMI input captures HDMI1 through channel 2.
    // The sums rely on the sources of a kind having consecutive enum values.
    if (connection == 1)
        source = ULWord(channel) < hdmiInputs ? NTV2_INPUTSOURCE_HDMI1 + channel : NTV2_INPUTSOURCE_HDMI1;
    else if (connection == 0)
        source = ULWord(channel) < sdiInputs ? NTV2_INPUTSOURCE_SDI1 + channel : NTV2_INPUTSOURCE_SDI1;
    else
        source = NTV2_INPUTSOURCE_ANALOG1;
    // The claim follows the channel: a start on another input gives the old channel back and
    // claims the new one (failing when it is taken), so the destructor releases what is held.
    AjaManager* manager = AjaManager::instance();
    if (!m_registered || m_registeredBoard != board || m_registeredChannel != channel) {
        // The new channel is claimed before the old one is returned, so a refusal leaves the
        // existing claim in place.
        if (!manager || !manager->registeDeviceChannel({board, channel, false}))
            return false;
        if (m_registered)
            manager->unRegistDeviceChannel({m_registeredBoard, m_registeredChannel, false});
        m_registered = true;
        m_registeredBoard = board;
        m_registeredChannel = channel;
    }
    // Written only once the claim is held, so a refused start leaves a running capture on the
    // input it had.
    m_boardIndex = board;
    m_channel = channel;
    m_source = source;
    qDebug() << name << "boardNum" << m_boardIndex << "channel" << m_channel << "inputSource" << m_source;
    return true;
}

// True means that the channel is claimed and the thread has been told, not that a signal is
// present. The format argument is ignored, and a negative audio argument turns audio delivery off.
bool AjaController::startCapture(QString name, int connection, int, int audio)
{
    QMutexLocker lock(&m_mutex);
    if (!initialize(name, connection))
        return false;
    m_audioEnabled.store(audio >= 0);
    // A running thread is told through the flag. A first start needs no such step, because
    // m_restart is true from construction and the loop therefore begins with a set-up.
    if (isRunning())
        m_restart.store(true);
    else
        start();
    return true;
}

static bool isSdi(int source)
{
    return source >= NTV2_INPUTSOURCE_SDI1 && source <= NTV2_INPUTSOURCE_SDI8;
}

static bool isHdmi(int source)
{
    return source >= NTV2_INPUTSOURCE_HDMI1 && source <= NTV2_INPUTSOURCE_HDMI4;
}

// Gives 0 when there is no source or no recognised signal; callers treat 0 as "no input".
NTV2VideoFormat AjaController::readInputFormat()
{
    if (m_source == NTV2_INPUTSOURCE_INVALID)
        return 0;
    const NTV2VideoFormat format = m_card.GetInputVideoFormat(NTV2InputSource(m_source), false);
    // Four 1080p links on SDI 1-4 (or 5-8) in one format carry one 4K picture.
    if (kQuadLinkDetection && (m_source == NTV2_INPUTSOURCE_SDI1 || m_source == NTV2_INPUTSOURCE_SDI5) &&
        GetNTV2StandardFromVideoFormat(format) == NTV2_STANDARD_1080p) {
        bool same = true;
        for (int k = 1; k < 4 && same; ++k)
            same = m_card.GetInputVideoFormat(NTV2InputSource(m_source + k), false) == format;
        // The single link's own format is returned when one of the four links differs, or when no
        // 4K counterpart exists and the lookup gives 0.
        if (same && CNTV2DemoCommon::Get4KInputFormat(format))
            return CNTV2DemoCommon::Get4KInputFormat(format);
    }
    return format;
}

// A call counts as one sighting in the format watch, so it can raise the restart flag just as the
// capture loop does.
bool AjaController::checkForValidInput()
{
    const NTV2VideoFormat seen = readInputFormat();
    if (seen == 0)
        return false;
    watchFormat(seen);
    return true;
}

bool AjaController::isInput3Gb(NTV2InputSource source)
{
    bool present = false;
    if (isSdi(source))
        m_card.GetSDIInput3GbPresent(present, NTV2Channel(source - NTV2_INPUTSOURCE_SDI1));
    return false;
}

void AjaController::receiveOn(int first, int count)
{
    AjaManager* manager = AjaManager::instance();
    bool switched = false;
    // The bound of 8 cuts the range at the last connector: first 6 with count 4 looks at 6 and 7.
    for (int c = first; c < first + count && c < 8; ++c) {
        // A connector another capture or a playout holds is left as it is.
        const bool ours = std::find(m_storeClaims.begin(), m_storeClaims.end(), c) != m_storeClaims.end();
        if (c != m_channel && !ours && manager && manager->isDeviceChannelRegistered({m_boardIndex, c, false}))
            continue;
        m_card.EnableChannel(NTV2Channel(c));
        bool transmits = false;
        // The direction is written only where a connector really transmits, so an input that
        // already receives is not disturbed and the wait below is skipped.
        if (m_card.GetSDITransmitEnable(NTV2Channel(c), transmits) && transmits) {
            m_card.SetSDITransmitEnable(NTV2Channel(c), false);
            switched = true;
        }
    }
    // After a change of direction ten input verticals are waited for, so that the caller does not
    // read the format straight after the switch.
    if (switched)
        m_card.WaitForInputVerticalInterrupt(NTV2Channel(m_channel), 10);
}

// The first sighting of a new format makes it the candidate with count 1, sightings two to six
// bring the count to 6, and the seventh stores the format and asks for a restart. True tells the
// caller that a set-up is due before any further frame is taken.
bool AjaController::watchFormat(NTV2VideoFormat seen)
{
    const NTV2VideoFormat current = m_format.load();
    if (seen == 0 || seen == current)
        return false;
    if (m_candidateCount == 6) {
        m_format.store(seen);
        m_candidateCount = 0;
        m_restart.store(true);
        return true;
    }
    if (m_candidateCount == 0) {
        m_candidate = seen;
        m_candidateCount = 1;
    } else if (seen == m_candidate) {
        ++m_candidateCount;
    } else {
        // A different format clears the count without becoming the candidate itself; its next
        // sighting starts the new count.
        m_candidateCount = 0;
    }
    return false;
}

// Callers hold m_mutex. It must not be locked here again, since a plain QMutex is not recursive
// and the thread would block on itself.
void AjaController::stopCirculate()
{
    if (!m_card.IsOpen())
        return;
    m_card.AutoCirculateStop(NTV2Channel(m_channel), false);
    bool interleaved = false;
    // The interleave setting is read back from the board, so two stores are reset in that mode
    // whatever m_frameStores says. Before any routing m_frameStores is 0, and the maximum with 1
    // still covers the input's own store.
    m_card.GetTsiFrameEnable(interleaved, NTV2_CHANNEL1);
    const int stores = interleaved ? 2 : std::max(1, m_frameStores);
    for (int k = 0; k < stores && m_channel + k < 8; ++k)
        m_card.SetMode(NTV2Channel(m_channel + k), NTV2_MODE_DISPLAY, true);
}

// Zero lies outside all the ranges, so a missing signal is refused here along with unlisted format
// numbers.
static bool validFormat(NTV2VideoFormat f)
{
    return (f >= 1 && f <= 30) || (f >= 32 && f <= 37) || (f >= 64 && f <= 68) || (f >= 80 && f <= 121) ||
           (f >= 200 && f <= 307);
}

// Runs on the capture thread after the card is opened. False leaves m_restart raised, so run comes
// back for another try.
bool AjaController::setupInput()
{
    // Direction comes before the format is read, because a transmitting connector has no input to
    // measure. Four connectors are covered since a quad-link picture may arrive on them.
    if (NTV2DeviceHasBiDirectionalSDI(m_deviceId) && isSdi(m_source))
        receiveOn(m_channel, 4);
    const NTV2VideoFormat format = readInputFormat();
    // Stored even when the set-up is then refused, so the format watch compares later sightings
    // with what was really seen.
    m_format.store(format);
    if (!validFormat(format))
        return false;
    const bool is4K = NTV2VideoFormatIs4K(format);
    // The analog input and a 4K HDMI picture are taken from frame store 1 on.
    if (m_source == NTV2_INPUTSOURCE_ANALOG1 || (isHdmi(m_source) && is4K))
        m_channel = 0;
    // An HD picture takes one store, 4K over SDI four, and 4K over HDMI four with quad raster
    // conversion or two without it. The counts match the m_frameStores values that the routing
    // methods set.
    const int stores = !is4K ? 1 : (isHdmi(m_source) && !DeviceCanDoHDMIQuadRasterConversion(m_deviceId) ? 2 : 4);
    if (!claimStores(stores))
        return false;
    const NTV2Channel channel = NTV2Channel(m_channel);
    m_card.SetVideoFormat(format, false, false, channel);
    // The fallback must come before the row size is worked out, and it lasts: m_fbf is not put
    // back to ARGB by a later set-up.
    if (!NTV2DeviceCanDoFrameBufferFormat(m_deviceId, m_fbf)) {
        qDebug() << "## NOTE:  falling back to 8-bit YCbCr";
        m_fbf = NTV2_FBF_8BIT_YCBCR;
    }
    m_card.GetActiveFrameDimensions(m_width, m_height, channel);
    qDebug().nospace() << "## DEBUG:m_inputSource=" << m_channel << ", m_currentVideoFormat="
                       << QString::fromStdString(NTV2VideoFormatToString(format)) << ", width=" << m_width
                       << ", height=" << m_height;
    // For ARGB at 1920 x 1080 a row takes 7680 bytes and the frame 7680 * 1080 = 8,294,400.
    m_linePitch = CalcRowBytesForFormat(m_fbf, m_width);
    m_activeSize = m_linePitch * m_height;
    m_bufferSize = m_activeSize;
    m_video.assign(m_activeSize, 0);
    // The assignment above may have moved the vector's memory, so the transfer has to be given the
    // pointer anew at each set-up.
    m_transfer.SetVideoBuffer(m_video.data(), m_activeSize);
    qDebug() << "m_videoActiveSize" << m_activeSize << "m_videoBufferSize" << m_bufferSize << "m_linePitch" << m_linePitch;
    // A starting value: the analog and HDMI routings replace it with a reference taken from their
    // input, while SDI keeps free run.
    m_card.SetReference(NTV2_REFERENCE_FREERUN);
    if (isSdi(m_source))
        routeSdi(is4K);
    else if (m_source == NTV2_INPUTSOURCE_ANALOG1)
        routeAnalog();
    else if (isHdmi(m_source))
        routeHdmi(is4K);
    else
        return false;
    return true;
}

bool AjaController::claimStores(int count)
{
    // The frame stores a picture takes besides the claimed channel (a 4K picture's further
    // ones; the first for the analog input) are claimed too, so no other capture or playout
    // reprograms them.
    releaseStores();
    AjaManager* manager = AjaManager::instance();
    for (int c = m_channel; c < m_channel + count; ++c) {
        if (m_registered && m_registeredBoard == m_boardIndex && m_registeredChannel == c)
            continue;
        // A range that runs past the eighth store is refused. A 4K SDI picture on channel 5 needs
        // 5 to 8: 5 is already held, 6 and 7 can be claimed, but 8 makes the set-up fail.
        if (c >= 8 || !manager || !manager->registeDeviceChannel({m_boardIndex, c, false})) {
            qWarning() << "## WARNING:frame store" << c + 1 << "is in use";
            releaseStores();
            return false;
        }
        m_storeClaims.push_back(c);
    }
    // Kept apart from m_boardIndex, because a new start may choose another board before these
    // claims are given back.
    m_claimsBoard = m_boardIndex;
    return true;
}

// Leaves the channel claimed by initialize alone; that claim is recorded in m_registeredChannel.
// Clearing the list makes a second call do nothing.
void AjaController::releaseStores()
{
    if (AjaManager* manager = AjaManager::instance())
        for (int c : m_storeClaims)
            manager->unRegistDeviceChannel({m_claimsBoard, c, false});
    m_storeClaims.clear();
}

void AjaController::connectInColour(NTV2InputXptID input, NTV2Channel converter, NTV2OutputXptID source, bool sourceRgb)
{
    // A converter between source and frame store only where their colours differ.
    const bool storeRgb = IsRGBFormat(m_fbf);
    if (sourceRgb == storeRgb) {
        m_card.Connect(input, source);
        return;
    }
    m_card.Connect(GetCSCInputXptFromChannel(converter), source);
    // The converter's output is chosen by what the store wants: a YCbCr source with an ARGB store
    // goes into the converter and leaves by its RGB output. Paths in use at the same time need a
    // converter each.
    m_card.Connect(input, GetCSCOutputXptFromChannel(converter, false, storeRgb));
}

void AjaController::routeSdi(bool is4K)
{
    // Quad link by square division: frame store k takes the quadrant of link k.
    const int stores = is4K ? 4 : 1;
    for (int k = 0; k < stores && m_channel + k < 8; ++k) {
        const NTV2Channel store = NTV2Channel(m_channel + k);
        m_card.Connect(GetFrameBufferInputXptFromChannel(store),
                       GetInputSourceOutputXpt(NTV2InputSource(m_source + k), false, false, 0));
        m_card.SetFrameBufferFormat(store, m_fbf, true);
        m_card.EnableChannel(store);
        // Counts the stores as they are connected, so that stopCirculate later resets this many.
        m_frameStores = k + 1;
    }
    const NTV2Channel channel = NTV2Channel(m_channel);
    m_card.EnableInputInterrupt(channel);
    m_card.SubscribeInputVerticalEvent(channel);
    m_card.SubscribeOutputVerticalEvent(NTV2_CHANNEL1);
    if (is4K)
        m_card.Set4kSquaresEnable(true, NTV2_CHANNEL1);
}

// Uses the first store throughout, which fits m_channel being 0 for this source. The source is
// treated as YCbCr, so an ARGB store gets the converter.
void AjaController::routeAnalog()
{
    connectInColour(GetFrameBufferInputXptFromChannel(NTV2_CHANNEL1), NTV2_CHANNEL1, NTV2_XptAnalogIn, false);
    m_card.SetFrameBufferFormat(NTV2_CHANNEL1, m_fbf, true);
    m_card.EnableChannel(NTV2_CHANNEL1);
    m_card.SetMode(NTV2_CHANNEL1, NTV2_MODE_CAPTURE, true);
    m_card.SetReference(NTV2_REFERENCE_ANALOG_INPUT);
    m_card.EnableInputInterrupt(NTV2_CHANNEL1);
    m_card.SubscribeInputVerticalEvent(NTV2_CHANNEL1);
    m_frameStores = 1;
}

void AjaController::routeHdmi(bool is4K)
{
    const NTV2InputSource source = NTV2InputSource(m_source);
    NTV2HDMIColorSpace colour = NTV2_HDMIColorSpaceRGB;
    // The HDMI input is numbered from m_source and not from m_channel, since m_channel may have
    // been moved to 0 or the source may have fallen back to HDMI1.
    m_card.GetHDMIInputColor(colour, NTV2Channel(m_source - NTV2_INPUTSOURCE_HDMI1));
    const bool rgb = colour == NTV2_HDMIColorSpaceRGB;
    m_card.SetReference(NTV2InputSourceToReferenceSource(source));
    const auto setUpStore = [&](NTV2Channel store) {
        m_card.EnableChannel(store);
        m_card.SetMode(store, NTV2_MODE_CAPTURE, true);
        m_card.SetFrameBufferFormat(store, m_fbf, true);
    };
    if (is4K && !DeviceCanDoHDMIQuadRasterConversion(m_deviceId)) {
        // Two-sample interleave: the mux turns the input's four quadrants into the four data
        // streams of frame stores 1 and 2.
        m_card.SetTsiFrameEnable(true, NTV2_CHANNEL1);
        setUpStore(NTV2_CHANNEL1);
        setUpStore(NTV2_CHANNEL2);
        for (int q = 0; q < 4; ++q) {
            const NTV2InputXptID mux = Get425MuxInputXpt(NTV2_CHANNEL1, q);
            connectInColour(mux, NTV2Channel(q), GetInputSourceOutputXpt(source, false, rgb, UWord(q)), rgb);
        }
        // Streams 0 and 1 go to the two inputs of store 1, streams 2 and 3 to those of store 2: k
        // = 3 gives store index 3 / 2 = 1 and input 3 % 2 = 1.
        for (int k = 0; k < 4; ++k)
            m_card.Connect(GetFrameBufferInputXptFromChannel(NTV2Channel(k / 2), k % 2),
                           Get425MuxOutputXpt(NTV2_CHANNEL1, k, false));
        m_frameStores = 2;
    } else if (is4K) {
        // Quad raster: frame store k takes quadrant k.
        m_card.SetTsiFrameEnable(false, NTV2_CHANNEL1);
        for (int k = 0; k < 4; ++k) {
            setUpStore(NTV2Channel(k));
            connectInColour(GetFrameBufferInputXptFromChannel(NTV2Channel(k)), NTV2Channel(k),
                            GetInputSourceOutputXpt(source, false, rgb, UWord(k)), rgb);
        }
        m_frameStores = 4;
    } else {
        const NTV2Channel store = NTV2Channel(m_channel);
        setUpStore(store);
        connectInColour(GetFrameBufferInputXptFromChannel(store), store, GetInputSourceOutputXpt(source, false, rgb, 0), rgb);
        m_frameStores = 1;
    }
    m_card.EnableInputInterrupt(NTV2Channel(m_channel));
    m_card.SubscribeInputVerticalEvent(NTV2Channel(m_channel));
    if (NTV2DeviceGetHDMIVersion(m_deviceId) == 2)
        m_card.SetHDMIV2Mode(is4K ? 1 : 0);
}

// Audio is prepared even while m_audioEnabled is false; that flag is looked at only when a frame
// is delivered.
void AjaController::setupAudio()
{
    // 0x64400 is 410,624 bytes. With 16 channels of 32-bit samples a sample frame takes 64 bytes,
    // so 6,416 of them fit, about 134 ms at 48 kHz.
    m_audio.assign(0x64400, 0);
    m_transfer.SetAudioBuffer(m_audio.data(), ULWord(m_audio.size()));
    m_audioChannels = NTV2DeviceGetMaxAudioChannels(m_deviceId);
    const NTV2AudioSystem system = NTV2ChannelToAudioSystem(NTV2Channel(m_channel));
    const NTV2AudioSource source = isHdmi(m_source) ? NTV2_AUDIO_HDMI
                                   : (m_source == NTV2_INPUTSOURCE_ANALOG1 ? NTV2_AUDIO_ANALOG : NTV2_AUDIO_EMBEDDED);
    m_card.SetAudioSystemInputSource(system, source, NTV2InputSourceToEmbeddedAudioInput(NTV2InputSource(m_source)));
    m_card.SetNumberAudioChannels(m_audioChannels, system);
    m_card.SetAudioRate(48000, system);
    m_card.SetAudioBufferSize(1, system);
}

void AjaController::run()
{
    // Bidirectional connectors: the input's own connector receives. (Switching every connector,
    // as a first start on such boards might, would take the connectors of a running playout.)
    if (m_card.Open(UWord(m_boardIndex), std::string()) && NTV2DeviceHasBiDirectionalSDI(m_card.GetDeviceID()) &&
        isSdi(m_source))
        receiveOn(m_channel, 1);
    while (!m_quit.load()) {
        if (m_restart.load()) {
            {
                // startCapture changes board, channel and source under this mutex. The inner scope
                // releases it before the opening and the sleeps below, so a caller is not held up
                // by them.
                QMutexLocker lock(&m_mutex);
                stopCirculate();
                if (m_card.IsOpen()) {
                    m_card.Close();
                    m_deviceId = DEVICE_ID_NOTFOUND;
                }
            }
            if (!m_card.Open(UWord(m_boardIndex), std::string())) {
                qWarning() << "## WARNING:Open failed for device " << m_boardIndex;
                msleep(200);
                // m_restart is still set, so the next pass tries to open the board again.
                continue;
            }
            m_deviceId = m_card.GetDeviceID();
            if (NTV2DeviceCanDoMultiFormat(m_deviceId))
                m_card.SetMultiFormatMode(true);
            if (!m_card.IsDeviceReady(false)) {
                qDebug() << "Device not ready";
                msleep(1000);
            } else if (!setupInput()) {
                // Waits up to 20 * 50 ms = 1 s for a signal and leaves early once one is seen or
                // the thread must end. The callback gets a call with two null pointers every
                // fourth round, about every 200 ms, as its sign that there is no picture.
                for (int i = 0; i < 20 && !m_quit.load() && readInputFormat() == 0; ++i) {
                    if (m_source != NTV2_INPUTSOURCE_INVALID && i % 4 == 0)
                        m_callback->inputFrameArrived(nullptr, nullptr);
                    msleep(50);
                }
                continue;
            } else {
                QMutexLocker lock(&m_mutex);
                stopCirculate();
                // The buffers left after one per audio system are shared out evenly among the
                // stores, and the ring starts at this channel's share. With 128 buffers, 8 audio
                // systems and 8 stores a share is 120 / 8 = 15, so channel 2 gets s = 30 and the
                // ring 30 to 37. Rings of neighbouring channels stay apart as long as a share has
                // at least eight buffers.
                const int s = int((NTV2DeviceGetNumberFrameBuffers(m_deviceId) - NTV2DeviceGetNumAudioSystems(m_deviceId)) /
                                  NTV2DeviceGetNumFrameStores(m_deviceId)) * m_channel;
                m_card.AutoCirculateInitForInput(NTV2Channel(m_channel), 0, m_channel, AUTOCIRCULATE_WITH_RP188, 1,
                                                 UByte(s), UByte(s + 7));
                setupAudio();
                m_card.SetLTCInputEnable(true);
                m_card.SetRP188Source(NTV2Channel(m_channel), 0);
                m_card.AutoCirculateStart(NTV2Channel(m_channel), 0);
                // A startCapture waiting for the lock during this block raises the flag after it
                // is cleared, and so gets a set-up of its own.
                m_restart.store(false);
                ++m_setUps;
            }
        }
        const NTV2VideoFormat seen = readInputFormat();
        if (seen == 0) {
            // With 0 as the current format, a returning signal counts as new even if its format is
            // the old one, so it passes through the watch and ends in a fresh set-up.
            m_format.store(0);
            if (m_source != NTV2_INPUTSOURCE_INVALID)
                m_callback->inputFrameArrived(nullptr, nullptr);
            msleep(200);
            continue;
        }
        if (watchFormat(seen))
            continue;
        AUTOCIRCULATE_STATUS status;
        m_card.AutoCirculateGetStatus(NTV2Channel(m_channel), status);
        // A frame is fetched only when at least two are buffered; otherwise the loop waits for one
        // input vertical and looks again, which also lets it notice quit and restart.
        if (!status.IsRunning() || status.GetBufferLevel() < 2) {
            m_card.WaitForInputVerticalInterrupt(NTV2Channel(m_channel), 1);
            continue;
        }
        if (!m_card.AutoCirculateTransfer(NTV2Channel(m_channel), m_transfer))
            continue;
        // Both structures live for this pass, and their data pointers lead into m_video and
        // m_audio, which the next transfer overwrites. A receiver that needs the frame after the
        // callback returns has to copy it.
        AjaVideoFrame video;
        AjaAudioFrame audio;
        AjaVideoFrame* v = nullptr;
        AjaAudioFrame* a = nullptr;
        if (m_transfer.videoBuffer) {
            video.width = int(m_width);
            video.height = int(m_height);
            video.linePitch = int(m_linePitch);
            video.size = int(m_activeSize);
            video.formatName = QString::fromStdString(NTV2VideoFormatToString(m_format.load(), false));
            video.pixelFormat = colorSpaceFromAjaFormat(m_fbf);
            video.data = m_transfer.videoBuffer;
            video.timeCode = QString::fromStdString(CRP188(m_transfer.inputTimeCode).GetRP188Str());
            v = &video;
        }
        if (m_audioEnabled.load() && m_transfer.audioBuffer) {
            // The reduction overwrites the start of the transfer's audio buffer, which is why the
            // data pointer below is that same address read as 16-bit values.
            audio.samples = outputAudio(reinterpret_cast<uint32_t*>(m_transfer.audioBuffer),
                                        m_transfer.GetCapturedAudioByteCount(), m_audioChannels);
            audio.data = reinterpret_cast<short*>(m_transfer.audioBuffer);
            a = &audio;
        }
        m_callback->inputFrameArrived(v, a);
    }
    if (m_card.IsOpen()) {
        QMutexLocker lock(&m_mutex);
        stopCirculate();
    }
}
