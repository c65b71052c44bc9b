/*
 * Draws colour bars and a sine tone in memory and passes them on by two routes. On the pull route,
 * decodeVideo uploads a picture to the source's texture and decodeAudio fills m_audioBuffer; on
 * the push route, pushFrame and pushAudio feed the recording and the outputs. Sound needs a
 * successful loadMedia first, since that allocates the buffer. Both routes advance the same
 * m_sample, so a pushed block moves the tone on for the next pull as well.
 */
#include "libkinetengine/tests/GeneratedSource.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/outputs/OutputManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tqtest {

namespace {
// 1600 sample frames of 16-bit stereo, a thirtieth of a second at 48 kHz.
const int kAudioBytes = 6400;
}

GeneratedSource::GeneratedSource(MediaPreset& preset, SourceCounters* counters, bool loadOk)
    : m_preset(preset)
    , m_counters(counters)
    , m_loadOk(loadOk)
{
    if (m_counters)
        m_counters->alive.fetch_add(1);
}

GeneratedSource::~GeneratedSource()
{
    delete m_uploader;
    if (m_counters) {
        m_counters->alive.fetch_sub(1);
        m_counters->destroyed.fetch_add(1);
        m_counters->destroyedOn.store(QThread::currentThread());
    }
}

bool GeneratedSource::loadMedia(bool)
{
    if (m_counters)
        m_counters->opened.fetch_add(1);
    // The open is already counted here, so a load made to fail still shows in opened.
    if (!m_loadOk)
        return false;
    m_audioBuffer = static_cast<unsigned char*>(std::malloc(kAudioBytes));
    std::memset(m_audioBuffer, 0, kAudioBytes);
    m_enableVideo = true;
    m_enableAudio = true;
    setBoundingRect(0, 0, m_width, m_height);
    m_fieldOrder = 0;
    return true;
}

void GeneratedSource::setSize(int width, int height)
{
    m_width = width;
    m_height = height;
    setBoundingRect(0, 0, width, height);
}

short GeneratedSource::toneSample(long long n)
{
    const double pi = 3.14159265358979323846;
    // The tone repeats every 48 samples: n = 12 is a quarter period and gives the peak, 8000.
    return static_cast<short>(std::lround(8000.0 * std::sin(2.0 * pi * 1000.0 * double(n) / 48000.0)));
}

void GeneratedSource::decodeAudio(int size)
{
    if (!m_audioBuffer || size <= 0)
        return;
    const int bytes = size < kAudioBytes ? size : kAudioBytes;
    auto* out = reinterpret_cast<short*>(m_audioBuffer);
    // Writes whole left and right pairs only: 10 bytes hold 5 shorts, so two pairs are written and
    // the fifth short stays as it was.
    for (int i = 0; i + 1 < bytes / 2; i += 2) {
        const short v = toneSample(m_sample++);
        out[i] = v;
        out[i + 1] = v;
    }
}

bool GeneratedSource::decodeVideo(const TimeStamp*)
{
    if (!enableVideo())
        return false;
    if (!fitTexture(m_width, m_height))
        return false;
    if (!m_uploader)
        m_uploader = new UploadTexture(EnumType::BGRA, 1);
    std::vector<unsigned char> pixels = frame();
    m_uploader->enqueue(pixels.data(), static_cast<int>(pixels.size()), EnumType::BGRA, {m_width * 4}, m_width,
                        m_height, m_width, m_height);
    return m_uploader->updateTexture(m_texture, BaseUploader::TempTextureFbo, false, false, false, false, false);
}

void GeneratedSource::barColor(int x, int width, unsigned char bgra[4])
{
    const int bar = width > 0 ? x * 8 / width : 0;
    // Bit 0 of the bar number switches blue, bit 1 red and bit 2 green. At width 64 a bar is 8
    // columns wide: x = 50 falls in bar 6, which is yellow.
    bgra[0] = (bar & 1) ? 255 : 0;
    bgra[1] = (bar & 4) ? 255 : 0;
    bgra[2] = (bar & 2) ? 255 : 0;
    bgra[3] = 255;
}

std::vector<unsigned char> GeneratedSource::frame() const
{
    std::vector<unsigned char> pixels(static_cast<size_t>(m_width) * m_height * 4);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x)
            barColor(x, m_width, &pixels[(static_cast<size_t>(y) * m_width + x) * 4]);
    }
    return pixels;
}

void GeneratedSource::pushFrame()
{
    std::vector<unsigned char> pixels = frame();
    if (isRecording())
        enqueueVideo(pixels.data(), m_width, m_height, EnumType::BGRA);
    if (isOutput(OutputManager::All))
        enqueueVideoData(pixels.data(), static_cast<int>(pixels.size()), m_width, m_height, EnumType::BGRA);
}

void GeneratedSource::pushAudio(int size)
{
    decodeAudio(size);
    if (isRecording())
        enqueueAudio(m_audioBuffer, size);
    if (isOutput(OutputManager::All))
        enqueueAudioData(m_audioBuffer, size);
}

} // namespace tqtest
