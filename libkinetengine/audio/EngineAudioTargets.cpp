/*
 * Passes the audio mixer's queries and sound blocks on to whichever consumers are attached. Every
 * function here tests its pointer first, so a query about an absent consumer answers false, or
 * null for the delay buffer, and a block meant for it is dropped silently. The consumers are not
 * owned; nothing here deletes them.
 */
#include "libkinetengine/audio/EngineAudioTargets.h"

#include "libencoder/core/LibEncoder.h"
#include "libingest/output/DeviceOutputManager.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "librtcpeer/peer/WebrtcManager.h"

bool EngineAudioTargets::outputDelayEnabled()
{
    return m_delay && m_delay->isEnabled();
}

void EngineAudioTargets::enqueueAudioDelay(unsigned char* buffer, int size)
{
    if (m_delay)
        m_delay->enqueueAudioDelay(buffer, size);
}

unsigned char* EngineAudioTargets::outputDelayAudio()
{
    return m_delay ? m_delay->audioBuffer() : nullptr;
}

bool EngineAudioTargets::deviceOutputsWantAudio()
{
    // The order matters: the manager is asked for its needs only once it exists and reports itself
    // initialized.
    return m_devices && m_devices->isInitialize() && m_devices->needData();
}

void EngineAudioTargets::enqueueDeviceAudio(const QList<AudioOutputData>& list, int size)
{
    if (m_devices)
        m_devices->enqueueAudio(list, size);
}

bool EngineAudioTargets::recordingActive()
{
    return m_recording && m_recording->isTaking();
}

void EngineAudioTargets::enqueueRecordingAudio(unsigned char** blocks, int size, qint64 micros)
{
    // Only the pointer is tested; isTaking() is not asked again here.
    if (m_recording)
        m_recording->enqueueAudio(blocks, size, micros);
}

bool EngineAudioTargets::streamingActive()
{
    return m_streaming && m_streaming->isTaking();
}

void EngineAudioTargets::enqueueStreamingAudio(unsigned char** blocks, int size, qint64 micros)
{
    if (m_streaming)
        m_streaming->enqueueAudio(blocks, size, micros);
}

bool EngineAudioTargets::peerActive()
{
    return m_peer && m_peer->isInitialize();
}

void EngineAudioTargets::enqueuePeerAudio(unsigned char* buffer, int size)
{
    if (m_peer)
        m_peer->enqueueAudio(buffer, size);
}
