#include "libingest/aja/AjaController.h"

#include "libingest/aja/AjaManager.h"

#include <QMutexLocker>
#include <QtDebug>

#include <cstring>

AjaControllerInterface* createAjaController(AjaInterface* callback)
{
    return new AjaController(callback);
}

void destroyAjaController(AjaControllerInterface* controller)
{
    delete controller;
}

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
    m_quit.store(true);
    wait();
    if (m_card.IsOpen()) {
        QMutexLocker lock(&m_mutex);
        stopCirculate();
        m_card.UnsubscribeInputVerticalEvent(NTV2Channel(m_channel));
    }
    if (m_registered)
        if (AjaManager* manager = AjaManager::instance())
            manager->unRegistDeviceChannel({m_registeredBoard, m_registeredChannel, false});
    qDebug() << "destroy AjaController";
}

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
        if (name.contains(QString::fromStdString(card.GetDisplayName()))) {
            board = int(i);
            break;
        }
    }
    const int channel = ajaChannelOfName(name);
    int source;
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
        if (!manager || !manager->registeDeviceChannel({board, channel, false}))
            return false;
        if (m_registered)
            manager->unRegistDeviceChannel({m_registeredBoard, m_registeredChannel, false});
        m_registered = true;
        m_registeredBoard = board;
        m_registeredChannel = channel;
    }
    m_boardIndex = board;
    m_channel = channel;
    m_source = source;
    qDebug() << name << "boardNum" << m_boardIndex << "channel" << m_channel << "inputSource" << m_source;
    return true;
}

bool AjaController::startCapture(QString name, int connection, int, int audio)
{
    QMutexLocker lock(&m_mutex);
    if (!initialize(name, connection))
        return false;
    m_audioEnabled.store(audio >= 0);
    if (isRunning())
        m_restart.store(true);
    else
        start();
    return true;
}

NTV2VideoFormat AjaController::readInputFormat()
{
    if (m_source == NTV2_INPUTSOURCE_INVALID)
        return 0;
    return m_card.GetInputVideoFormat(NTV2InputSource(m_source), false);
}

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
        m_candidateCount = 0;
    }
    return false;
}

void AjaController::stopCirculate()
{
    if (!m_card.IsOpen())
        return;
    m_card.AutoCirculateStop(NTV2Channel(m_channel), false);
}

static bool validFormat(NTV2VideoFormat f)
{
    return (f >= 1 && f <= 30) || (f >= 32 && f <= 37) || (f >= 64 && f <= 68) || (f >= 80 && f <= 121) ||
           (f >= 200 && f <= 307);
}

bool AjaController::setupInput()
{
    const NTV2VideoFormat format = readInputFormat();
    m_format.store(format);
    if (!validFormat(format))
        return false;
    const NTV2Channel channel = NTV2Channel(m_channel);
    m_card.SetVideoFormat(format, false, false, channel);
    if (!NTV2DeviceCanDoFrameBufferFormat(m_deviceId, m_fbf)) {
        qDebug() << "## NOTE:  falling back to 8-bit YCbCr";
        m_fbf = NTV2_FBF_8BIT_YCBCR;
    }
    m_card.GetActiveFrameDimensions(m_width, m_height, channel);
    qDebug().nospace() << "## DEBUG:m_inputSource=" << m_channel << ", m_currentVideoFormat="
                       << QString::fromStdString(NTV2VideoFormatToString(format)) << ", width=" << m_width
                       << ", height=" << m_height;
    m_linePitch = CalcRowBytesForFormat(m_fbf, m_width);
    m_activeSize = m_linePitch * m_height;
    m_bufferSize = m_activeSize;
    m_video.assign(m_activeSize, 0);
    m_transfer.SetVideoBuffer(m_video.data(), m_activeSize);
    qDebug() << "m_videoActiveSize" << m_activeSize << "m_videoBufferSize" << m_bufferSize << "m_linePitch" << m_linePitch;
    m_card.SetReference(NTV2_REFERENCE_FREERUN);
    const std::string source = m_source >= NTV2_INPUTSOURCE_SDI1 ? "SDIIn" + std::to_string(m_source - 4)
                                                                 : "HDMIIn" + std::to_string(m_source);
    m_frameStores = 1;
    m_card.Connect("FrameBuffer" + std::to_string(m_channel + 1) + "Input", source);
    m_card.SetFrameBufferFormat(channel, m_fbf, true);
    m_card.EnableChannel(channel);
    m_card.EnableInputInterrupt(channel);
    m_card.SubscribeInputVerticalEvent(channel);
    m_card.SubscribeOutputVerticalEvent(NTV2_CHANNEL1);
    return true;
}

void AjaController::setupAudio()
{
    m_audio.assign(0x64400, 0);
    m_transfer.SetAudioBuffer(m_audio.data(), ULWord(m_audio.size()));
    m_audioChannels = NTV2DeviceGetMaxAudioChannels(m_deviceId);
    const NTV2AudioSystem system = m_channel;
    const int source = m_source >= NTV2_INPUTSOURCE_HDMI1 && m_source <= NTV2_INPUTSOURCE_HDMI4 ? 3 : (m_source == 0 ? 2 : 0);
    m_card.SetAudioSystemInputSource(system, source, m_source);
    m_card.SetNumberAudioChannels(m_audioChannels, system);
    m_card.SetAudioRate(48000, system);
    m_card.SetAudioBufferSize(1, system);
}

void AjaController::run()
{
    while (!m_quit.load()) {
        if (m_restart.load()) {
            {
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
                continue;
            }
            m_deviceId = m_card.GetDeviceID();
            if (NTV2DeviceCanDoMultiFormat(m_deviceId))
                m_card.SetMultiFormatMode(true);
            if (!m_card.IsDeviceReady(false)) {
                qDebug() << "Device not ready";
                msleep(1000);
            } else if (!setupInput()) {
                for (int i = 0; i < 20 && !m_quit.load() && readInputFormat() == 0; ++i) {
                    if (m_source != NTV2_INPUTSOURCE_INVALID && i % 4 == 0)
                        m_callback->inputFrameArrived(nullptr, nullptr);
                    msleep(50);
                }
                continue;
            } else {
                QMutexLocker lock(&m_mutex);
                stopCirculate();
                const int s = int((NTV2DeviceGetNumberFrameBuffers(m_deviceId) - NTV2DeviceGetNumAudioSystems(m_deviceId)) /
                                  NTV2DeviceGetNumFrameStores(m_deviceId)) * m_channel;
                m_card.AutoCirculateInitForInput(NTV2Channel(m_channel), 0, m_channel, AUTOCIRCULATE_WITH_RP188, 1,
                                                 UByte(s), UByte(s + 7));
                setupAudio();
                m_card.SetLTCInputEnable(true);
                m_card.SetRP188Source(NTV2Channel(m_channel), 0);
                m_card.AutoCirculateStart(NTV2Channel(m_channel), 0);
                m_restart.store(false);
                ++m_setUps;
            }
        }
        const NTV2VideoFormat seen = readInputFormat();
        if (seen == 0) {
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
        if (!status.IsRunning() || status.GetBufferLevel() < 2) {
            m_card.WaitForInputVerticalInterrupt(NTV2Channel(m_channel), 1);
            continue;
        }
        if (!m_card.AutoCirculateTransfer(NTV2Channel(m_channel), m_transfer))
            continue;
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
