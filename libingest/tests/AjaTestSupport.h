#pragma once
// What the AJA layer tests share: a poll loop, a receiver that keeps what a capture controller
// hands over, and the output settings of a board playout.

#include "libingest/aja/AjaInterface.h"
#include "libingest/output/OutputInfo.h"

#include <QElapsedTimer>
#include <QString>
#include <QThread>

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

} // namespace ajatest
