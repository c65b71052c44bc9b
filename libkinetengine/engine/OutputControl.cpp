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
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <mutex>

namespace {
constexpr int kEncoderSkipFrames = 2;
// Set while an output request runs on the engine's output worker.
thread_local bool onOutputWorker = false;
}

void KinetEngine::settleOutputJobs()
{
    // A call made beside the worker waits for the requests before it: two threads never work
    // one encoder at once.
    if (m_outputJobs && !onOutputWorker)
        m_outputJobs->waitForDone();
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

void KinetEngine::releaseEncoder(std::atomic<LibEncoder*>& encoder, bool recording)
{
    LibEncoder* gone = nullptr;
    {
        QMutexLocker frame(&m_canvasChangeMutex);
        QMutexLocker download(&m_downloadMutex);
        std::unique_lock<std::mutex> audio;
        if (m_audioMixer)
            audio = m_audioMixer->lock();
        gone = encoder.exchange(nullptr);
        if (m_audioTargets) {
            if (recording)
                m_audioTargets->setRecording(nullptr);
            else
                m_audioTargets->setStreaming(nullptr);
        }
    }
    if (!gone)
        return;
    // Deleted on the engine's thread, where the window may still be asking it whether it runs.
    if (QThread::currentThread() == thread())
        delete gone;
    else
        QMetaObject::invokeMethod(this, [gone] { delete gone; }, Qt::QueuedConnection);
}

LibEncoder* KinetEngine::makeEncoder(std::atomic<LibEncoder*>& encoder, bool recording)
{
    if (LibEncoder* made = encoder.load())
        return made;
    auto* made = new LibEncoder;
    // Its signals come to the engine's thread, wherever it was made.
    if (made->thread() != thread())
        made->moveToThread(thread());
    if (recording) {
        connect(made, &LibEncoder::outputFailed, this, &KinetEngine::recordingFault);
        connect(made, &LibEncoder::encoderResult, this, &KinetEngine::recordingResult);
    } else {
        connect(made, &LibEncoder::outputFailed, this, &KinetEngine::streamingFault);
        connect(made, &LibEncoder::encoderResult, this, &KinetEngine::streamingResult);
    }
    QMutexLocker frame(&m_canvasChangeMutex);
    QMutexLocker download(&m_downloadMutex);
    std::unique_lock<std::mutex> audio;
    if (m_audioMixer)
        audio = m_audioMixer->lock();
    encoder.store(made);
    if (m_audioTargets) {
        if (recording)
            m_audioTargets->setRecording(made);
        else
            m_audioTargets->setStreaming(made);
    }
    return made;
}

void KinetEngine::addRecordingProfile(CodecPreset* codecPreset)
{
    settleOutputJobs();
    if (codecPreset)
        makeEncoder(m_recordingEncoder, true)->addCodecProfile(codecPreset);
}

void KinetEngine::addStreamingProfile(CodecPreset* codecPreset)
{
    settleOutputJobs();
    if (codecPreset)
        makeEncoder(m_streamingEncoder, false)->addCodecProfile(codecPreset);
}

void KinetEngine::runOutputJob(std::function<void()> job)
{
    // Frames given by hand: the caller drives the engine and waits for what it asked, as it
    // waits for each frame.
    if (m_manualPulse) {
        if (m_outputJobs)
            m_outputJobs->waitForDone();
        job();
        return;
    }
    if (!m_outputJobs) {
        m_outputJobs = std::make_unique<QThreadPool>();
        m_outputJobs->setMaxThreadCount(1);
        m_outputJobs->setExpiryTimeout(-1);
    }
    m_outputJobs->start(QRunnable::create([job = std::move(job)] {
        onOutputWorker = true;
        job();
        onOutputWorker = false;
    }));
}

void KinetEngine::startRecordingInBackground(const QList<CodecPreset*>& profiles)
{
    runOutputJob([this, profiles] {
        for (CodecPreset* profile : profiles)
            addRecordingProfile(profile);
        const bool started = startRecording();
        QMetaObject::invokeMethod(this, [this, started] { emit recordingStarted(started); }, Qt::QueuedConnection);
    });
}

void KinetEngine::stopRecordingInBackground()
{
    runOutputJob([this] { stopRecording(); });
}

void KinetEngine::startStreamingInBackground(const QList<CodecPreset*>& profiles)
{
    runOutputJob([this, profiles] {
        for (CodecPreset* profile : profiles)
            addStreamingProfile(profile);
        const bool started = startStreaming();
        QMetaObject::invokeMethod(this, [this, started] { emit streamingStarted(started); }, Qt::QueuedConnection);
    });
}

void KinetEngine::stopStreamingInBackground()
{
    runOutputJob([this] { stopStreaming(); });
}

bool KinetEngine::startRecording()
{
    settleOutputJobs();
    LibEncoder* encoder = m_recordingEncoder.load();
    if (!encoder)
        return false;
    // On its own pulse the engine is on air: a frame it could not render in time is made up
    // from the clock. Pulses given by hand are counted as frames.
    encoder->setKeepTime(!m_manualPulse);
    if (!encoder->start(kEncoderSkipFrames)) {
        releaseEncoder(m_recordingEncoder, true);
        return false;
    }
    qDebug() << "startRecording...";
    return true;
}

bool KinetEngine::startStreaming()
{
    settleOutputJobs();
    LibEncoder* encoder = m_streamingEncoder.load();
    if (!encoder)
        return false;
    encoder->setKeepTime(!m_manualPulse);
    if (!encoder->start(kEncoderSkipFrames)) {
        releaseEncoder(m_streamingEncoder, false);
        return false;
    }
    qDebug() << "startStreaming...";
    return true;
}

bool KinetEngine::stopRecording()
{
    settleOutputJobs();
    LibEncoder* encoder = m_recordingEncoder.load();
    if (!encoder)
        return false;
    encoder->stop();
    releaseEncoder(m_recordingEncoder, true);
    qDebug() << "stopRecording...";
    return true;
}

bool KinetEngine::stopStreaming()
{
    settleOutputJobs();
    LibEncoder* encoder = m_streamingEncoder.load();
    if (!encoder)
        return false;
    encoder->stop();
    releaseEncoder(m_streamingEncoder, false);
    qDebug() << "stopStreaming...";
    return true;
}

bool KinetEngine::isRecording() const
{
    LibEncoder* encoder = m_recordingEncoder.load();
    return encoder && encoder->isEncoding();
}

bool KinetEngine::isStreaming() const
{
    LibEncoder* encoder = m_streamingEncoder.load();
    return encoder && encoder->isEncoding();
}

bool KinetEngine::isExternal() const { return m_deviceOutputs && m_deviceOutputs->isInitialize() != 0; }

bool KinetEngine::isWebrtcStream() const { return m_webrtcManager && m_webrtcManager->isInitialize(); }

bool KinetEngine::isOutputDelay() const { return m_outputDelay && m_outputDelay->isEnabled(); }
