// Device outputs, recording and streaming: made, started, stopped and taken out of use without
// ever being deleted under the download thread or the audio callback.

#include "libkinetengine/engine/KinetEngine.h"

#include "libcommon/timing/MonotonicClock.h"
#include "libencoder/core/LibEncoder.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libkinetengine/audio/AudioMixer.h"
#include "libkinetengine/audio/EngineAudioTargets.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <mutex>

namespace {
// Frames a start given pulses by hand leaves out. On the engine's own pulse nothing is: the
// recording holds every frame drawn from the click on, and leaves out those drawn before by
// their ticks.
constexpr int kEncoderSkipFrames = 2;
int skipFrames(bool manualPulse) { return manualPulse ? kEncoderSkipFrames : 0; }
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

LibEncoder* KinetEngine::detachEncoder(LibEncoder*& encoder, bool recording, qint64* drawnThrough)
{
    QMutexLocker frame(&m_canvasChangeMutex);
    QMutexLocker download(&m_downloadMutex);
    std::unique_lock<std::mutex> audio;
    if (m_audioMixer)
        audio = m_audioMixer->lock();
    LibEncoder* gone = encoder;
    encoder = nullptr;
    if (drawnThrough && gone) {
        // No frame is being drawn under the frame lock: every frame ticked before the stop has
        // asked for its read-backs by now, up to this one.
        *drawnThrough = m_readbacksAsked.load(std::memory_order_acquire);
        m_endingEncoders.push_back(gone);
    }
    if (m_audioTargets) {
        if (recording)
            m_audioTargets->setRecording(nullptr);
        else
            m_audioTargets->setStreaming(nullptr);
    }
    return gone;
}

void KinetEngine::releaseEncoder(LibEncoder*& encoder, bool recording)
{
    delete detachEncoder(encoder, recording);
}

void KinetEngine::stopEncoder(LibEncoder*& encoder, bool recording, OutputStop how)
{
    // The recording ends now, at the click. On the engine's own pulse the frames ticked before
    // it that are still on their way from the read-back go in yet, taken as the download
    // thread hands them out, and none ticked after it; frames counted without the clock end
    // with those handed out by now.
    const bool live = encoder->keepsTime() && m_downloadThread;
    if (live)
        encoder->markEnd();
    else
        encoder->endTaking();
    qint64 drawnThrough = -1;
    LibEncoder* gone = detachEncoder(encoder, recording, live ? &drawnThrough : nullptr);
    if (how == OutputStop::Wait) {
        finishStopped(gone, drawnThrough);
        delete gone;
        return;
    }
    // Its encoders drain and close the files on a thread of their own, which waits for those
    // frames first: the click waits for nothing.
    // A fault while the files are finished is still told, and so is what each closed file
    // holds; a result or an entry's start is not: it would be taken for the one of a recording
    // started meanwhile.
    disconnect(gone, &LibEncoder::encoderResult, this, nullptr);
    disconnect(gone, &LibEncoder::outputStarted, this, nullptr);
    QThread* thread = QThread::create([this, gone, drawnThrough] { finishStopped(gone, drawnThrough); });
    thread->setObjectName(recording ? QStringLiteral("recording finish") : QStringLiteral("streaming finish"));
    m_finishing.push_back({gone, thread});
    connect(thread, &QThread::finished, this, [this, thread] {
        for (auto it = m_finishing.begin(); it != m_finishing.end(); ++it) {
            if (it->thread != thread)
                continue;
            delete it->encoder;
            m_finishing.erase(it);
            break;
        }
        thread->deleteLater();
        if (m_finishing.empty())
            emit outputsFinished();
    });
    thread->start();
}

void KinetEngine::finishStopped(LibEncoder* encoder, qint64 drawnThrough)
{
    if (drawnThrough >= 0 && !waitForHandedOut(drawnThrough, kEndingReadbackMs))
        qWarning() << "KinetEngine: the read-backs of the frames drawn before the stop did not come within"
                   << kEndingReadbackMs << "ms; the recording makes up their periods from its last picture";
    encoder->endTaking();
    encoder->finish();
    // Taken off the download thread's hand-out before it goes: it took nothing since endTaking().
    QMutexLocker download(&m_downloadMutex);
    m_endingEncoders.erase(std::remove(m_endingEncoders.begin(), m_endingEncoders.end(), encoder),
                           m_endingEncoders.end());
}

void KinetEngine::waitForFinishingOutputs()
{
    for (const FinishingOutput& output : m_finishing) {
        output.thread->wait();
        delete output.encoder;
        delete output.thread;
    }
    m_finishing.clear();
}

void KinetEngine::addRecordingProfile(CodecPreset* codecPreset)
{
    if (!codecPreset)
        return;
    if (!m_recordingEncoder) {
        auto* encoder = new LibEncoder;
        connect(encoder, &LibEncoder::outputFailed, this, &KinetEngine::recordingFault);
        connect(encoder, &LibEncoder::outputClosed, this, &KinetEngine::recordingClosed);
        connect(encoder, &LibEncoder::outputStarted, this, &KinetEngine::recordingEntryStarted);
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
        connect(encoder, &LibEncoder::outputStarted, this, &KinetEngine::streamingEntryStarted);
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
    // The click: the recording holds the frames ticked from here on.
    const qint64 clicked = MonotonicClock::system().nowMicros();
    // On its own pulse the engine is on air: a frame it could not render in time is made up
    // from the clock. Pulses given by hand are counted as frames.
    m_recordingEncoder->setKeepTime(!m_manualPulse);
    const std::shared_ptr<std::atomic<bool>> gate = prepareBeforeTaking(m_recordingEncoder);
    if (!m_recordingEncoder->start(skipFrames(m_manualPulse), clicked)) {
        releaseEncoder(m_recordingEncoder, true);
        return false;
    }
    prepareAhead(m_recordingEncoder, gate);
    qDebug() << "startRecording...";
    return true;
}

bool KinetEngine::startStreaming()
{
    if (!m_streamingEncoder)
        return false;
    // The click: a stream alone takes its frames once its outputs run, a recording beside it
    // from here on.
    const qint64 clicked = MonotonicClock::system().nowMicros();
    m_streamingEncoder->setKeepTime(!m_manualPulse);
    const std::shared_ptr<std::atomic<bool>> gate = prepareBeforeTaking(m_streamingEncoder);
    if (!m_streamingEncoder->start(skipFrames(m_manualPulse), clicked)) {
        releaseEncoder(m_streamingEncoder, false);
        return false;
    }
    prepareAhead(m_streamingEncoder, gate);
    qDebug() << "startStreaming...";
    return true;
}

bool KinetEngine::stopRecording(OutputStop how)
{
    if (!m_recordingEncoder)
        return false;
    stopEncoder(m_recordingEncoder, true, how);
    qDebug() << "stopRecording...";
    return true;
}

bool KinetEngine::stopStreaming(OutputStop how)
{
    if (!m_streamingEncoder)
        return false;
    stopEncoder(m_streamingEncoder, false, how);
    qDebug() << "stopStreaming...";
    return true;
}

bool KinetEngine::isRecording() const { return m_recordingEncoder && m_recordingEncoder->isEncoding(); }

bool KinetEngine::isStreaming() const { return m_streamingEncoder && m_streamingEncoder->isEncoding(); }

bool KinetEngine::isExternal() const { return m_deviceOutputs && m_deviceOutputs->isInitialize() != 0; }

bool KinetEngine::isWebrtcStream() const { return m_webrtcManager && m_webrtcManager->isInitialize(); }

bool KinetEngine::isOutputDelay() const { return m_outputDelay && m_outputDelay->isEnabled(); }
