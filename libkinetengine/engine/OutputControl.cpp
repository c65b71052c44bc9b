// Device outputs, recording and streaming: made, started, stopped and taken out of use without
// ever being deleted under the download thread or the audio callback.

#include "libkinetengine/engine/KinetEngine.h"

#include "libencoder/core/LibEncoder.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libkinetengine/audio/AudioMixer.h"
#include "libkinetengine/audio/EngineAudioTargets.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <QDebug>
#include <QMutexLocker>

#include <mutex>

namespace {
constexpr int kEncoderSkipFrames = 2;
}

bool KinetEngine::startOutput(const QList<OutputInfo>& outputInfos)
{
    if (outputInfos.isEmpty())
        return false;
    if (m_deviceOutputs) {
        qDebug() << "startOutput...";
        return true;
    }
    auto* manager = new DeviceOutputManager;
    if (!manager->initialize(&m_projectPreset, outputInfos) || !manager->start()) {
        delete manager;
        return false;
    }
    {
        // Published under the frame and download locks, so a frame sees it whole or not at all.
        QMutexLocker frame(&m_canvasChangeMutex);
        QMutexLocker download(&m_downloadMutex);
        std::unique_lock<std::mutex> audio;
        if (m_audioMixer)
            audio = m_audioMixer->lock();
        m_deviceOutputs = manager;
        if (m_audioTargets)
            m_audioTargets->setDeviceOutputs(manager);
    }
    qDebug() << "startOutput...";
    return true;
}

void KinetEngine::releaseDeviceOutputs()
{
    DeviceOutputManager* manager = nullptr;
    {
        QMutexLocker frame(&m_canvasChangeMutex);
        QMutexLocker download(&m_downloadMutex);
        std::unique_lock<std::mutex> audio;
        if (m_audioMixer)
            audio = m_audioMixer->lock();
        manager = m_deviceOutputs;
        m_deviceOutputs = nullptr;
        if (m_audioTargets)
            m_audioTargets->setDeviceOutputs(nullptr);
    }
    delete manager;
}

bool KinetEngine::stopOutput()
{
    if (!m_deviceOutputs)
        return false;
    releaseDeviceOutputs();
    qDebug() << "stopOutput...";
    return true;
}

void KinetEngine::releaseEncoder(LibEncoder*& encoder, bool recording)
{
    LibEncoder* gone = nullptr;
    {
        QMutexLocker frame(&m_canvasChangeMutex);
        QMutexLocker download(&m_downloadMutex);
        std::unique_lock<std::mutex> audio;
        if (m_audioMixer)
            audio = m_audioMixer->lock();
        gone = encoder;
        encoder = nullptr;
        if (m_audioTargets) {
            if (recording)
                m_audioTargets->setRecording(nullptr);
            else
                m_audioTargets->setStreaming(nullptr);
        }
    }
    delete gone;
}

void KinetEngine::addRecordingProfile(CodecPreset* codecPreset)
{
    if (!codecPreset)
        return;
    if (!m_recordingEncoder) {
        auto* encoder = new LibEncoder;
        connect(encoder, &LibEncoder::outputFailed, this, &KinetEngine::recordingFault);
        connect(encoder, &LibEncoder::encoderResult, this, &KinetEngine::recordingResult);
        QMutexLocker frame(&m_canvasChangeMutex);
        QMutexLocker download(&m_downloadMutex);
        std::unique_lock<std::mutex> audio;
        if (m_audioMixer)
            audio = m_audioMixer->lock();
        m_recordingEncoder = encoder;
        if (m_audioTargets)
            m_audioTargets->setRecording(encoder);
    }
    m_recordingEncoder->addCodecProfile(codecPreset);
}

void KinetEngine::addStreamingProfile(CodecPreset* codecPreset)
{
    if (!codecPreset)
        return;
    if (!m_streamingEncoder) {
        auto* encoder = new LibEncoder;
        connect(encoder, &LibEncoder::outputFailed, this, &KinetEngine::streamingFault);
        connect(encoder, &LibEncoder::encoderResult, this, &KinetEngine::streamingResult);
        QMutexLocker frame(&m_canvasChangeMutex);
        QMutexLocker download(&m_downloadMutex);
        std::unique_lock<std::mutex> audio;
        if (m_audioMixer)
            audio = m_audioMixer->lock();
        m_streamingEncoder = encoder;
        if (m_audioTargets)
            m_audioTargets->setStreaming(encoder);
    }
    m_streamingEncoder->addCodecProfile(codecPreset);
}

bool KinetEngine::startRecording()
{
    if (!m_recordingEncoder)
        return false;
    // On its own pulse the engine is on air: a frame it could not render in time is made up
    // from the clock. Pulses given by hand are counted as frames.
    m_recordingEncoder->setKeepTime(!m_manualPulse);
    if (!m_recordingEncoder->start(kEncoderSkipFrames)) {
        releaseEncoder(m_recordingEncoder, true);
        return false;
    }
    qDebug() << "startRecording...";
    return true;
}

bool KinetEngine::startStreaming()
{
    if (!m_streamingEncoder)
        return false;
    m_streamingEncoder->setKeepTime(!m_manualPulse);
    if (!m_streamingEncoder->start(kEncoderSkipFrames)) {
        releaseEncoder(m_streamingEncoder, false);
        return false;
    }
    qDebug() << "startStreaming...";
    return true;
}

bool KinetEngine::stopRecording()
{
    if (!m_recordingEncoder)
        return false;
    m_recordingEncoder->stop();
    releaseEncoder(m_recordingEncoder, true);
    qDebug() << "stopRecording...";
    return true;
}

bool KinetEngine::stopStreaming()
{
    if (!m_streamingEncoder)
        return false;
    m_streamingEncoder->stop();
    releaseEncoder(m_streamingEncoder, false);
    qDebug() << "stopStreaming...";
    return true;
}

bool KinetEngine::isRecording() const { return m_recordingEncoder && m_recordingEncoder->isEncoding(); }

bool KinetEngine::isStreaming() const { return m_streamingEncoder && m_streamingEncoder->isEncoding(); }

bool KinetEngine::isExternal() const { return m_deviceOutputs && m_deviceOutputs->isInitialize() != 0; }

bool KinetEngine::isWebrtcStream() const { return m_webrtcManager && m_webrtcManager->isInitialize(); }

bool KinetEngine::isOutputDelay() const { return m_outputDelay && m_outputDelay->isEnabled(); }
