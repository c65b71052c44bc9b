#include "libkinetengine/tests/PlaybackFaultSupport.h"

#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace faulttest {

bool makeToneFile(const QString& path, int rate, int channels, const QStringList& audioArgs, bool video,
                  double seconds, int frequency)
{
    QStringList args;
    if (video)
        args << "-f" << "lavfi" << "-i" << QString("testsrc2=size=160x96:rate=25:duration=%1").arg(seconds);
    args << "-f" << "lavfi" << "-i"
         << QString("sine=frequency=%1:sample_rate=%2:duration=%3").arg(frequency).arg(rate).arg(seconds);
    if (video)
        args << "-c:v" << "libx264" << "-bf" << "2" << "-g" << "12" << "-pix_fmt" << "yuv420p";
    args << "-ac" << QString::number(channels) << "-ar" << QString::number(rate) << audioArgs << path;
    return tqtest::ffmpeg(args);
}

ToneMeasure measureTone(const std::vector<short>& stereo, long skipFrames, int rate)
{
    ToneMeasure m;
    const long frames = long(stereo.size() / 2);
    if (frames <= skipFrames + 1)
        return m;
    double left = 0.0;
    double right = 0.0;
    // Rising zero crossings, placed between their two samples: a tone whose crossings fall on
    // samples of about 0 would otherwise give periods one sample long and one short in turn.
    std::vector<double> periods;
    double previous = -1.0;
    for (long i = skipFrames; i < frames; ++i) {
        const double l = stereo[size_t(2 * i)];
        const double r = stereo[size_t(2 * i + 1)];
        left += l * l;
        right += r * r;
        const double before = i > skipFrames ? stereo[size_t(2 * (i - 1))] : 0.0;
        if (before < 0 && l >= 0) {
            const double crossing = double(i - 1) + (-before) / (l - before);
            if (previous >= 0.0)
                periods.push_back(crossing - previous);
            previous = crossing;
        }
    }
    m.frames = frames - skipFrames;
    m.rms = std::sqrt(left / double(m.frames));
    m.rightRms = std::sqrt(right / double(m.frames));
    // The median period: a block boundary in a recording may break one period, not the pitch.
    if (!periods.empty()) {
        std::nth_element(periods.begin(), periods.begin() + long(periods.size() / 2), periods.end());
        // Average the ones around the median for a finer value.
        const double median = periods[periods.size() / 2];
        double sum = 0.0;
        long count = 0;
        for (double p : periods) {
            if (std::abs(p - median) <= 1.0) {
                sum += double(p);
                ++count;
            }
        }
        m.frequency = rate / (sum / double(count));
    }
    return m;
}

void waitForAudio(MpegDecoder& player, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    Demuxer* demuxer = player.demuxer();
    auto waiting = [&] {
        if (player.inputEnded() || player.getStatus() == EnumType::Finished)
            return false;
        if (demuxer->inputReadToEnd())
            return false;
        if (player.isEnableAudio() && demuxer->getAudioPacketSize() < 2)
            return true;
        // Fewer than three pictures queued: the rest of the input is read first, also once its
        // last picture is queued. A decoder that keeps pictures back (frame threads) gives up
        // its last ones only once the input's end has been read, and a demuxer the machine
        // has not given its turn yet has still to find that end.
        return player.isEnableVideo() && demuxer->getVideoPacketSize() < 3;
    };
    while (demuxer && timer.elapsed() < timeoutMs && waiting())
        QThread::msleep(1);
}

std::vector<QByteArray> toolLuma(const QString& path, int width, int height, const QString& scratchFolder)
{
    const QString raw = scratchFolder + "/luma.gray";
    std::vector<QByteArray> out;
    if (!tqtest::ffmpeg({"-i", path, "-map", "0:v:0", "-vsync", "passthrough", "-f", "rawvideo", "-pix_fmt", "yuv420p", raw}))
        return out;
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = file.readAll();
    const int lumaSize = width * height;
    const int size = lumaSize + 2 * ((width + 1) / 2) * ((height + 1) / 2);
    for (int at = 0; at + size <= bytes.size(); at += size)
        out.push_back(bytes.mid(at, lumaSize));
    return out;
}

std::vector<short> decodeAudioWithTool(const QString& path, const QString& scratchFolder)
{
    const QString raw = scratchFolder + "/decoded.s16";
    std::vector<short> out;
    if (!tqtest::ffmpeg({"-i", path, "-map", "0:a:0", "-f", "s16le", "-ac", "2", "-ar", "48000", raw}))
        return out;
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = file.readAll();
    out.resize(size_t(bytes.size() / 2));
    std::memcpy(out.data(), bytes.constData(), out.size() * 2);
    return out;
}

} // namespace faulttest
