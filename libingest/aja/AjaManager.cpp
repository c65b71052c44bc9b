/*
 * Turns the AJA boards in the machine into device lists, holds those boards for the process and
 * arbitrates who uses which board channel. A scan fills the three lists, and m_savedTaskModes ties
 * it to the hand-back: a board with an entry there has been acquired, and finished() gives it the
 * stored mode again. The channel registry is independent of the scan, so a rescan leaves its
 * entries as they are.
 */
#include "libingest/aja/AjaManager.h"

#include "runtimes/aja/ntv2.h"

#include <QMutexLocker>
#include <QtDebug>

AjaManager::AjaManager()
{
    m_scanner = new CNTV2DeviceScanner(true);
    findDevices();
}

// The hand-back opens each board by its index on a card of its own, so it does not depend on the
// scanner that is freed after it.
AjaManager::~AjaManager()
{
    finished();
    delete m_scanner;
}

// A new scanner looks at the hardware afresh. Boards acquired earlier keep their entry in
// m_savedTaskModes, so the rescan lists them again without acquiring them a second time.
void AjaManager::initialize()
{
    delete m_scanner;
    m_scanner = new CNTV2DeviceScanner(true);
    findDevices();
}

int AjaManager::channelUseCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_channelUses.size();
}

// Board and channel alone identify a claim; the flag of either record plays no part.
bool AjaManager::isDeviceChannelRegistered(const DeviceChannelUse& use) const
{
    QMutexLocker lock(&m_mutex);
    for (const DeviceChannelUse& u : m_channelUses)
        if (u.deviceIndex == use.deviceIndex && u.channel == use.channel)
            return true;
    return false;
}

void AjaManager::findDevices()
{
    // The lists are emptied before the count is tested, so a machine without boards ends with
    // empty lists and not with those of the last scan.
    m_videoDevices.clear();
    m_audioDevices.clear();
    m_outputDevices.clear();
    const int count = int(m_scanner->GetNumDevices());
    if (count < 1)
        return;
    for (int n = 0; n < count; ++n) {
        CNTV2Card card;
        card.Open(UWord(n), std::string());
        // After an earlier scan the board already runs in the OEM mode set below. Reading its mode
        // again would overwrite the one it was found with, which finished() has to restore.
        if (!m_savedTaskModes.contains(n)) {
            // A board that cannot be acquired is skipped whole: its task mode and routing stay
            // untouched and it appears in none of the lists.
            if (!card.AcquireStreamForApplicationWithReference(NTV2FourCC("TQ4K"), AJAProcess::GetPid())) {
                qDebug("Could not acquire board number %d", n);
                card.Close();
                continue;
            }
            NTV2EveryFrameTaskMode mode = 0;
            card.GetEveryFrameServices(mode);
            m_savedTaskModes.insert(n, mode);
        }
        card.SetEveryFrameServices(NTV2_OEM_TASKS);
        card.ClearRouting();
        if (!CNTV2DeviceScanner::GetDeviceAtIndex(ULWord(n), card))
            break;
        const NTV2DeviceID id = card.GetDeviceID();
        const QString name = QString::fromStdString(card.GetDisplayName());
        qDebug() << "AJA device" << n << "is called" << name;
        qDebug() << "This device has" << NTV2DeviceGetNumVideoInputs(id) << "SDI Input(s)";
        qDebug() << "This device has" << NTV2DeviceGetNumVideoOutputs(id) << "SDI Output(s)";
        qDebug() << "This device has" << NTV2DeviceGetNumHDMIVideoInputs(id) << "HDMI Input(s)";
        qDebug() << "This device has" << NTV2DeviceGetNumHDMIVideoOutputs(id) << "HDMI Output(s)";
        qDebug() << "This device has" << NTV2DeviceGetNumEmbeddedAudioInputChannels(id) << "Channel(s) of Embedded Audio Input";
        qDebug() << "This device has" << NTV2DeviceGetNumEmbeddedAudioOutputChannels(id) << "Channel(s) of Embedded Audio Output";
        qDebug() << "This device has" << NTV2DeviceGetNumVideoChannels(id) << "Video Channel(s)";
        std::set<NTV2VideoFormat> supported;
        card.GetSupportedVideoFormats(supported);
        QList<MediaModel::VideoDeviceFormat> inputs, outputs;
        for (NTV2VideoFormat f : supported) {
            MediaModel::VideoDeviceFormat format;
            format.name = QString::fromStdString(NTV2VideoFormatToString(f, false));
            format.width = GetDisplayWidth(f);
            format.height = GetDisplayHeight(f);
            format.frameRate = GetFramesPerSecondOf(f);
            format.fieldOrder = 1; // every format, progressive ones too, as the board lists them
            format.colorimetry = 1;
            format.pixelFormat = EnumType::UYVY;
            format.driverMode = true;
            inputs << format;
            // Appending copies the record, so these changes reach the output list's copy and leave
            // the input entry just added with UYVY and driver mode.
            format.pixelFormat = 0;
            format.driverMode = false;
            outputs << format;
        }
        QList<int> connections;
        if (NTV2DeviceGetNumVideoInputs(id) >= 1)
            connections << 0;
        if (NTV2DeviceGetNumHDMIVideoInputs(id) >= 1)
            connections << 1;
        if (NTV2DeviceGetNumAnalogVideoInputs(id) >= 1)
            connections << 2; // the analog input, which the capture takes for any connection but SDI and HDMI
        // Names count from 1 while channels count from 0: "Input 3" is channel 2, which
        // ajaChannelOfName() recovers from the end of the name. Changing this wording can
        // therefore change which channel is opened.
        for (ULWord c = 1; c <= NTV2DeviceGetNumVideoChannels(id); ++c) {
            MediaModel::VideoDevice input;
            input.name = QString("%1 Input %2").arg(name).arg(c);
            input.connections = connections;
            input.formats = inputs;
            m_videoDevices << input;
            MediaModel::AudioDevice audio;
            audio.name = input.name;
            audio.connections = {0};
            m_audioDevices << audio;
        }
        for (ULWord o = 1; o <= NTV2DeviceGetNumVideoOutputs(id); ++o) {
            MediaModel::VideoDevice output;
            output.name = QString("%1 Output %2").arg(name).arg(o);
            output.formats = outputs;
            m_outputDevices << output;
        }
        card.Close();
    }
}

void AjaManager::finished()
{
    // Only the boards this process acquired are handed back and get their task mode again:
    // another application may be driving the others.
    for (auto it = m_savedTaskModes.constBegin(); it != m_savedTaskModes.constEnd(); ++it) {
        CNTV2Card card;
        if (card.Open(UWord(it.key()), std::string())) {
            card.ReleaseStreamForApplicationWithReference(NTV2FourCC("TQ4K"), AJAProcess::GetPid());
            card.SetEveryFrameServices(it.value());
        }
        card.Close();
    }
    // With the map empty, a second call does nothing, and a later findDevices() acquires the
    // boards anew.
    m_savedTaskModes.clear();
}

// The search and the append share one lock, so two threads asking for the same channel cannot both
// get it. False means the channel is already taken and the registry is unchanged.
bool AjaManager::registeDeviceChannel(const DeviceChannelUse& use)
{
    QMutexLocker lock(&m_mutex);
    for (const DeviceChannelUse& u : QList<DeviceChannelUse>(m_channelUses))
        if (u.deviceIndex == use.deviceIndex && u.channel == use.channel) {
            qDebug() << "Failed registeDeviceChannel" << use.deviceIndex << use.channel;
            return false;
        }
    m_channelUses << use;
    qDebug() << "Succed registeDeviceChannel" << use.deviceIndex << use.channel;
    return true;
}

void AjaManager::unRegistDeviceChannel(const DeviceChannelUse& use)
{
    QMutexLocker lock(&m_mutex);
    // Going backwards keeps the indexes still to be visited valid after a removal. A channel that
    // was not registered leaves the list as it is.
    for (int i = m_channelUses.size() - 1; i >= 0; --i)
        if (m_channelUses.at(i).deviceIndex == use.deviceIndex && m_channelUses.at(i).channel == use.channel)
            m_channelUses.removeAt(i);
    qDebug() << "Succed unRegistDeviceChannel" << use.deviceIndex << use.channel;
}
