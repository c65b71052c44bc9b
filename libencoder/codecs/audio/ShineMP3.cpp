/*
 * Encodes interleaved 16-bit PCM to MP3 and hands out at most one whole frame per call. encode()
 * gives shine one pass of samples, appends the returned bytes to m_pending, then cuts a frame off
 * its front, using frameLength() to find where it ends. configure() must succeed first: while
 * m_shine is null, needSize() is 0 and encode() fails.
 */
#include "libencoder/codecs/audio/ShineMP3.h"

#include "libencoder/core/PresetValues.h"

#include <QDebug>
#include <cstring>

extern "C" {
#include <shine/layer3.h>
}

ShineMP3::~ShineMP3()
{
    if (m_shine)
        shine_close(m_shine);
}

bool ShineMP3::initialize(CodecPreset* preset)
{
    return preset && configure(settingsFromPreset(*preset));
}

bool ShineMP3::configure(const OutputSettings& settings)
{
    m_settings = settings;
    m_rate = settings.audio.sampleRate;
    m_channels = settings.audio.channels == 1 ? 1 : 2;
    if (settings.audio.channels != 1 && settings.audio.channels != 2)
        return false;
    if (shine_check_config(m_rate, settings.audio.bitRate) < 0) {
        qDebug() << "ShineMP3: unsupported rate" << m_rate << "or bit rate" << settings.audio.bitRate;
        return false;
    }
    shine_config_t config;
    std::memset(&config, 0, sizeof(config));
    shine_set_config_mpeg_defaults(&config.mpeg);
    config.wave.channels = m_channels == 2 ? PCM_STEREO : PCM_MONO;
    config.wave.samplerate = m_rate;
    config.mpeg.mode = m_channels == 2 ? STEREO : MONO;
    config.mpeg.bitr = settings.audio.bitRate;
    m_shine = shine_initialise(&config);
    return m_shine != nullptr;
}

unsigned ShineMP3::needSize()
{
    // MPEG-1 Layer III takes 1152 samples per pass, so stereo needs 1152 * 2 * 2 = 4608 bytes.
    return m_shine ? unsigned(shine_samples_per_pass(m_shine) * m_channels * 2) : 0;
}

bool ShineMP3::encode(unsigned char* in, unsigned inSize, unsigned char* out, unsigned& outSize)
{
    if (!m_shine || !in || !out || inSize < needSize())
        return false;
    int written = 0;
    unsigned char* data = shine_encode_buffer_interleaved(m_shine, reinterpret_cast<int16_t*>(in), &written);
    if (data && written > 0)
        m_pending.insert(m_pending.end(), data, data + written);
    // resynchronise on a header
    size_t start = 0;
    // Skips bytes until a valid header leads the buffer. The last three bytes are kept, as they
    // may begin a header that the next pass completes.
    while (start + 4 <= m_pending.size() && frameLength(m_pending.data() + start, m_pending.size() - start) == 0)
        ++start;
    if (start)
        m_pending.erase(m_pending.begin(), m_pending.begin() + long(start));
    const int length = m_pending.size() >= 4 ? frameLength(m_pending.data(), m_pending.size()) : 0;
    // No whole frame yet: the bytes stay in m_pending for the next call.
    if (length <= 0 || m_pending.size() < size_t(length))
        return false;
    std::memcpy(out, m_pending.data(), size_t(length));
    outSize = unsigned(length);
    m_pending.erase(m_pending.begin(), m_pending.begin() + length);
    return true;
}

int ShineMP3::frameLength(const unsigned char* d, size_t size)
{
    if (size < 4 || d[0] != 0xFF || (d[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (d[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = (d[1] >> 1) & 3;   // 1 = Layer III
    if (version == 1 || layer != 1)
        return 0;
    const int rateIndex = (d[2] >> 2) & 3;
    const int bitIndex = d[2] >> 4;
    // Rate index 3 is reserved and bit index 15 is invalid; 0 is free format, whose length the
    // header does not tell.
    if (rateIndex == 3 || bitIndex == 0 || bitIndex == 15)
        return 0;
    static const int bitMpeg1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int bitMpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    // Rows follow the version bits: 0 is MPEG-2.5 and 2 is MPEG-2. Row 1 is a filler, as version 1
    // was refused above.
    static const int rates[3][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}};
    static const int rates1[3] = {44100, 48000, 32000};
    const int padding = (d[2] >> 1) & 1;
    // 128 kbit/s at 44100 Hz gives 144000 * 128 / 44100 = 417 bytes, or 418 with the padding bit.
    if (version == 3)
        return 144000 * bitMpeg1[bitIndex] / rates1[rateIndex] + padding;
    // These versions hold half the samples per frame, hence half the factor: 64 kbit/s at 22050 Hz
    // gives 208 bytes before padding.
    return 72000 * bitMpeg2[bitIndex] / rates[version][rateIndex] + padding;
}
