#include "libingest/audio/AudioCaptureQt.h"

#include "libcommon/timing/PulseTimer.h"

#include <QAudioInput>
#include <QIODevice>
#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <cstdlib>

AudioCaptureQt::AudioCaptureQt()
{
    m_info.sampleRate = 48000;
    m_info.format = AudioS16;
    m_info.layout = LayoutStereo;
}

AudioCaptureQt::~AudioCaptureQt()
{
    delete m_pulse; // joins the pulse thread: no poll runs past this line
    m_pulse = nullptr;
    {
        QMutexLocker lock(&m_streamMutex);
        m_stream = nullptr;
    }
    if (m_input)
        m_input->stop();
    delete m_input;
    std::free(m_readBuffer);
}

QAudioDeviceInfo AudioCaptureQt::findDevice(const QString& name, bool* isOutput)
{
    if (isOutput)
        *isOutput = false;
    const QList<QAudioDeviceInfo> inputs = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    for (const QAudioDeviceInfo& device : inputs) {
        if (device.deviceName() == name)
            return device;
    }
    // PulseAudio records a sink through its monitor source, never through the sink's name.
    for (const QAudioDeviceInfo& device : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
        if (device.deviceName() != name)
            continue;
        const QString monitor = name + ".monitor";
        for (const QAudioDeviceInfo& input : inputs) {
            if (input.deviceName() == monitor) {
                if (isOutput)
                    *isOutput = true;
                return input;
            }
        }
    }
    return QAudioDeviceInfo();
}

AudioInfo AudioCaptureQt::infoOf(const QAudioFormat& format)
{
    AudioInfo info;
    info.sampleRate = format.sampleRate() > 0 ? format.sampleRate() : 48000;
    info.layout = format.channelCount() > 0 ? format.channelCount() : LayoutStereo;
    switch (format.sampleType()) {
    case QAudioFormat::Float:
        info.format = AudioFloat;
        break;
    case QAudioFormat::UnSignedInt:
        info.format = format.sampleSize() == 8 ? AudioU8 : AudioS16;
        break;
    default:
        info.format = format.sampleSize() == 32 ? AudioS32 : format.sampleSize() == 8 ? AudioU8 : AudioS16;
        break;
    }
    return info;
}

int AudioCaptureQt::frameBytes(const QAudioFormat& format)
{
    const int bytes = format.bytesPerFrame();
    return bytes > 0 ? bytes : 1;
}

bool AudioCaptureQt::initializeAudio(const MediaModel::AudioDevice& device)
{
    bool output = false;
    const QAudioDeviceInfo info = findDevice(device.name, &output);
    if (info.isNull()) {
        qWarning().noquote() << "AudioCaptureQt: no audio device named" << device.name;
        return false;
    }
    m_format = QAudioFormat();
    m_format.setSampleRate(48000);
    m_format.setChannelCount(2);
    m_format.setSampleSize(16);
    m_format.setSampleType(QAudioFormat::SignedInt);
    m_format.setByteOrder(QAudioFormat::LittleEndian);
    m_format.setCodec("audio/pcm");
    if (!info.isFormatSupported(m_format)) {
        qWarning("Default format not supported - trying to use nearest");
        m_format = info.nearestFormat(m_format);
    }
    delete m_input;
    m_input = new QAudioInput(info, m_format, nullptr);
    // The format the device was opened with decides how the bytes are counted and converted.
    m_info = infoOf(m_input->format());
    m_frameBytes = frameBytes(m_input->format());
    m_opened = info.deviceName();
    if (!m_readBuffer)
        m_readBuffer = static_cast<unsigned char*>(std::malloc(kReadBytes));
    if (!m_pulse) {
        m_pulse = new PulseTimer;
        m_pulse->setRealtimeScheduling(false);
    }
    m_pulse->initialize2(this, kPeriod);
    return true;
}

void AudioCaptureQt::startAudio()
{
    if (!m_input || !m_pulse)
        return;
    QIODevice* stream = m_input->start();
    if (!stream || m_input->error() != QAudio::NoError)
        qWarning().noquote() << "AudioCaptureQt: could not start recording from" << m_opened;
    {
        QMutexLocker lock(&m_streamMutex);
        m_stream = stream;
    }
    if (!m_pulse->isRunning())
        m_pulse->start(QThread::InheritPriority);
}

void AudioCaptureQt::stopAudio()
{
    {
        QMutexLocker lock(&m_streamMutex);
        m_stream = nullptr;
    }
    if (m_input)
        m_input->stop();
}

void AudioCaptureQt::setAudioCallback(IAudioInputCallback* callback)
{
    m_callback.store(callback);
}

void AudioCaptureQt::timerCallback()
{
    IAudioInputCallback* callback = m_callback.load();
    if (!callback || !m_input)
        return;
    QMutexLocker lock(&m_streamMutex);
    if (!m_stream)
        return;
    // Qt's PulseAudio input refreshes bytesReady() only from its own event-loop timer or a
    // read, so on a thread without an event loop it stays 0: then one read of a whole poll's
    // worth asks the stream itself (it never blocks and gives what is there).
    const qint64 ready = m_input->bytesReady();
    // Whole sample frames only, so a frame is never split between two deliveries.
    qint64 want = ready > 0 ? std::min<qint64>(ready, kReadBytes) : kReadBytes;
    want -= want % m_frameBytes;
    if (want <= 0)
        return;
    const qint64 got = m_stream->read(reinterpret_cast<char*>(m_readBuffer), want);
    if (got <= 0)
        return;
    m_delivered += got;
    callback->audioCaptureData(m_readBuffer, int(got / m_frameBytes));
}
