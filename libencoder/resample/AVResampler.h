#pragma once
// The system's one converter of raw pictures and raw sound. Pictures are scaled and converted
// between the shared pixel formats (EnumType::ColorSpace codes) with libswscale; audio blocks
// are converted between rates, channel counts and sample formats and appended to a byte FIFO,
// from which callers take fixed-size blocks. Each user owns its own instances; the class takes
// no locks.

#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

class AudioResampler;
class VideoQueue;

struct SwsContext;

class AVResampler {
public:
    AVResampler(int width, int height, int colourSpace);
    ~AVResampler();
    AVResampler(const AVResampler&) = delete;
    AVResampler& operator=(const AVResampler&) = delete;

    // Converts one tightly packed frame. A null out converts into the own buffer (videoData()).
    // scaling: 0 point, 1 fast bilinear, 2 bilinear, 3 bicubic, 4 Lanczos, other fast bilinear.
    // flip reads the input's first plane bottom-up.
    bool resampleVideo(unsigned char* data, int width, int height, int colourSpace, unsigned char* out,
                       int outWidth, int outHeight, int outColourSpace, int scaling, bool flip);
    // The older conversion with its own plane layout; flip applies to packed RGB codes only.
    bool resampleVideo_old(unsigned char* data, int width, int height, int colourSpace, unsigned char* out,
                           int outWidth, int outHeight, int outColourSpace, int scaling, bool flip);

    // Converts a queued frame, reading its planes and pitches (planes 0..2 for the three-plane
    // codes, 0 and 1 for NV12, the packed buffer otherwise). Its scaler is made once, for the
    // first call's input and output, and kept.
    bool resampleVideo2(VideoQueue* frame, int width, int height, int colourSpace, unsigned char* out,
                        int outWidth, int outHeight, int outColourSpace, int scaling);

    // FFmpeg pixel format of a shared code, or -1 (AV_PIX_FMT_NONE) when it has none.
    static int formatFromColorSpace(int code);
    // YUV420P and YUVJ420P give 1, NV12 gives 7, any other format 0.
    static int colorSpaceFromFormat(AVPixelFormat format);
    static QList<int> bytesPerLines(int width, int code);
    QList<int> bytesPerLines() const { return bytesPerLines(m_width, m_colourSpace); }
    // pixels × the code's bytes-per-pixel factor, truncated.
    static int dataSize(int pixels, int code);
    static double bytesPerPixel(int code);

    // Converts one block of interleaved samples and appends it to the FIFO.
    bool resampleAudio(unsigned char* data, unsigned size, int outChannels, int inChannels, int outRate,
                       int inRate, AVSampleFormat outFormat, AVSampleFormat inFormat);
    // Moves `bytes` from the FIFO into audioData() when that many are stored.
    bool requestAudioData(unsigned bytes);
    unsigned audioBufferSize() const;
    void clearAudio();

    unsigned char* videoData() const { return m_videoBuffer; }
    int videoDataSize() const { return m_videoSize; }
    unsigned char* audioData() const { return m_audioBuffer; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int format() const { return m_colourSpace; }
    bool finished() const { return m_finished; }
    void setFinished(bool value) { m_finished = value; }

private:
    bool ensureScaler(int width, int height, int colourSpace, int outWidth, int outHeight,
                      int outColourSpace, int scaling, bool& recreated);
    bool convertAudio(unsigned char* data, unsigned size, int outChannels, int inChannels, int outRate,
                      int inRate, AVSampleFormat outFormat, AVSampleFormat inFormat);
    bool appendAudio(const unsigned char* data, size_t size);

    SwsContext* m_scaler = nullptr;
    std::unique_ptr<AudioResampler> m_audioConverter;
    std::unique_ptr<std::vector<unsigned char>> m_fifo; // unread bytes from m_fifoRead on
    size_t m_fifoRead = 0;
    unsigned char* m_videoBuffer = nullptr;
    unsigned char* m_audioBuffer = nullptr;
    int m_videoSize = 0;
    unsigned m_audioCapacity = 0;
    int m_width = 0;
    int m_height = 0;
    int m_colourSpace = 0;
    bool m_finished = false;
    // audio converter input/output the resampler was built for
    int m_audioInRate = 0, m_audioInChannels = 0, m_audioInFormat = -1;
    int m_audioOutRate = 0, m_audioOutChannels = 0, m_audioOutFormat = -1;
    SwsContext* m_scaler2 = nullptr;
    int m_scalerOutWidth = 0, m_scalerOutHeight = 0, m_scalerOutCode = 0, m_scalerMethod = -1;
};
