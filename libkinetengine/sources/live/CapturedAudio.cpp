/*
 * Carries captured sound from a device's format to blocks the mixer can play. convert and
 * convertPlanar share one converter, made on first need by ensureResampler and set up again when
 * the input's rate, format or layout differs from m_input. Their result goes to push or handOver,
 * which fill the ring, and the engine empties it through fill and take.
 */
#include "libkinetengine/sources/live/CapturedAudio.h"

#include "libkinetengine/outputs/OutputManager.h"
#include "libkinetengine/sources/Media.h"

#include <QMutexLocker>
#include <QtDebug>

#include <algorithm>
#include <cstring>

CapturedAudio::CapturedAudio(int ringBytes)
{
    m_ring.allocate(ringBytes);
}

void CapturedAudio::clear()
{
    m_ring.clear();
}

void CapturedAudio::silence(CapturedAudio* ring, unsigned char* block, int blockBytes)
{
    if (ring)
        ring->clear();
    if (block)
        std::memset(block, 0, size_t(blockBytes));
}

bool CapturedAudio::ensureResampler(const AudioInfo& info)
{
    if (!m_resampler)
        m_resampler = std::make_unique<AudioResampler>(AudioS16, 48000, LayoutStereo);
    if (!m_resampler->isInitialized() || m_input.sampleRate != info.sampleRate || m_input.format != info.format ||
        m_input.layout != info.layout) {
        m_input = info;
        if (!m_resampler->initialize(&info)) {
            qWarning("AudioResampler::initialize Failed to create resampler");
            return false;
        }
    }
    return true;
}

bool CapturedAudio::convert(const AudioInfo& info, const unsigned char* data, int frames, bool alwaysConvert,
                            const unsigned char** out, int* bytes)
{
    *out = nullptr;
    *bytes = 0;
    if (!data || frames <= 0)
        return false;
    const bool project = info.sampleRate == 48000 && info.format == AudioS16 && info.layout == LayoutStereo;
    // Once a converter exists, blocks in the project format go through it too, for example when a
    // 48 kHz device follows a 44.1 kHz one. On the direct path out is the caller's own data: 480
    // frames give 1920 bytes with no copy.
    if (project && !alwaysConvert && !m_resampler) {
        *out = data;
        *bytes = frames * kFrameBytes;
        return true;
    }
    if (!ensureResampler(info))
        return false;
    unsigned char* planes[8] = {};
    unsigned int produced = 0;
    unsigned long long delay = 0;
    const unsigned char* input[1] = {data};
    // The size is taken from produced, not frames, because a change of rate alters the count; a
    // result of 0 bytes is later refused by push.
    if (!m_resampler->resample(planes, &produced, &delay, input, unsigned(frames)) || !planes[0])
        return false;
    *out = planes[0];
    *bytes = int(produced) * kFrameBytes;
    return true;
}

bool CapturedAudio::convertPlanar(const AudioInfo& info, const float** planes, int channels, int frames,
                                  const unsigned char** out, int* bytes)
{
    *out = nullptr;
    *bytes = 0;
    if (!planes || channels <= 0 || channels > 8 || frames <= 0)
        return false;
    // Only the rate is kept from info: the planes are float whatever format the device reports,
    // and the channel count serves as the layout.
    AudioInfo planar = info;
    planar.format = AudioFloatPlanar;
    planar.layout = channels;
    if (!ensureResampler(planar))
        return false;
    unsigned char* output[8] = {};
    unsigned int produced = 0;
    unsigned long long delay = 0;
    const unsigned char* input[8] = {};
    for (int c = 0; c < channels; ++c)
        input[c] = reinterpret_cast<const unsigned char*>(planes[c]);
    if (!m_resampler->resample(output, &produced, &delay, input, unsigned(frames)) || !output[0])
        return false;
    *out = output[0];
    *bytes = int(produced) * kFrameBytes;
    return true;
}

bool CapturedAudio::push(const unsigned char* data, int bytes)
{
    if (!data || bytes <= 0)
        return false;
    // Example with the default ring: 17600 bytes queued and 1920 arriving would make 19520, over
    // 19200, so the new block is dropped and the queued sound stays.
    if (!m_ring.append(data, bytes)) {
        ++m_drops;
        return false;
    }
    return true;
}

const unsigned char* CapturedAudio::handOver(CapturedAudio* ring, Media& source, const unsigned char* block,
                                             int bytes, bool delayed, bool record)
{
    auto* data = const_cast<unsigned char*>(block);
    if (delayed) {
        source.audioDelay().enqueue(48000.0, data, bytes);
        data = source.audioDelay().dequeue();
    }
    if (!data)
        return nullptr;
    // The result of push is ignored: a full ring costs the mixer this block, but not the recording
    // or the outputs.
    if (ring)
        ring->push(data, bytes);
    if (record && source.isRecording())
        source.enqueueAudio(data, bytes);
    if (source.isOutput(OutputManager::All))
        source.enqueueAudioData(data, bytes);
    return data;
}

bool CapturedAudio::take(unsigned char* dst, int size)
{
    // Held over count, copy and drop, so that a clear from the capture side cannot empty the ring
    // midway.
    QMutexLocker lock(m_ring.mutex());
    if (size <= 0 || m_ring.count() < size)
        return false;
    // A block may wrap: in a ring of 19200 bytes read at 17600, a request for 3200 copies 1600 up
    // to the end and 1600 from the start.
    const int first = std::min(size, m_ring.contiguous());
    std::memcpy(dst, m_ring.readPointer(), size_t(first));
    m_ring.drop(first);
    if (first < size) {
        std::memcpy(dst + first, m_ring.readPointer(), size_t(size - first));
        m_ring.drop(size - first);
    }
    return true;
}

bool CapturedAudio::fill(unsigned char* block, int blockBytes, int size)
{
    if (!block || size <= 0 || size > blockBytes)
        return false;
    take(block, size);
    return true;
}
