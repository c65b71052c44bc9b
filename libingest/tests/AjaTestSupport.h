#pragma once
// What the AJA layer tests share: a poll loop, a receiver that keeps what a capture controller
// hands over, the output settings of a board playout, a picture that shows its orientation
// and a running 1 kHz tone.

#include "libingest/aja/AjaInterface.h"
#include "libingest/output/OutputInfo.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

namespace ajatest {

inline bool waitUntil(const std::function<bool()>& cond, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Keeps what the controller hands over.
class Receiver : public AjaInterface {
public:
    void inputFrameArrived(AjaVideoFrame* video, AjaAudioFrame* audio) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!video && !audio) {
            ++noSignal;
            return;
        }
        if (video) {
            ++frames;
            width = video->width;
            height = video->height;
            format = video->pixelFormat;
            name = video->formatName;
            timeCodes.push_back(video->timeCode);
            picture.assign(video->data, video->data + video->height * video->linePitch);
        }
        if (audio) {
            samples.assign(audio->data, audio->data + audio->samples * 2);
            sampleCounts.push_back(audio->samples);
        }
    }
    std::mutex mutex;
    int frames = 0, noSignal = 0, width = 0, height = 0, format = 0;
    QString name;
    std::vector<QString> timeCodes;
    std::vector<unsigned char> picture;
    std::vector<short> samples;
    std::vector<int> sampleCounts;
};

inline OutputInfo playout(const char* name, const char* mode, int format = 11)
{
    OutputInfo info;
    info.deviceType = 6;
    info.deviceName = name;
    info.text2 = mode;
    info.format = format;
    return info;
}

// A BGRA frame, upper half blue, lower half red, so orientation shows.
inline std::vector<unsigned char> blueOverRed(int w, int h)
{
    std::vector<unsigned char> frame(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &frame[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const bool top = y < h / 2;
            p[0] = top ? 255 : 0, p[1] = 0, p[2] = top ? 0 : 255, p[3] = 255;
        }
    return frame;
}

// A 1 kHz tone at 48 kHz in 16-bit stereo, handed out block by block.
class Tone {
public:
    // The next frames sample frames, as bytes for an output's enqueueAudio.
    std::vector<short>& next(int frames)
    {
        m_block.resize(size_t(frames) * 2);
        for (int n = 0; n < frames; ++n, ++m_sample)
            m_block[size_t(n) * 2] = m_block[size_t(n) * 2 + 1] =
                short(8000 * std::sin(2 * M_PI * 1000.0 * double(m_sample) / 48000.0));
        return m_block;
    }

private:
    std::vector<short> m_block;
    long long m_sample = 0;
};

} // namespace ajatest
