/*
 * Makes test clips with the ffmpeg tool and gives tests something to hold playback against.
 * packetsOf reads a file's packets straight through a demuxer of its own, while drain empties the
 * queues of a demuxer already running, so the two can be compared. referenceLuma and
 * meanDifference do the same for decoded pictures.
 */
#include "PlaybackTestSupport.h"

#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>

#include <cstdlib>

namespace playtest {

bool makeClip(const QString& path, double seconds, bool video, bool audio,
              const QStringList& extra, int width, int height, double fps)
{
    QStringList args;
    if (video)
        args << "-f" << "lavfi" << "-i"
             << QString("testsrc2=size=%1x%2:rate=%3:duration=%4")
                    .arg(width).arg(height).arg(fps).arg(seconds);
    if (audio)
        args << "-f" << "lavfi" << "-i"
             << QString("sine=frequency=1000:sample_rate=48000:duration=%1").arg(seconds);
    if (video && !extra.contains("-pix_fmt"))
        args << "-pix_fmt" << "yuv420p";
    // The extra arguments follow the inputs and precede the path, so ffmpeg applies them to the
    // output file.
    args << extra << path;
    return tqtest::ffmpeg(args);
}

QList<QByteArray> packetsOf(const QString& path, bool video)
{
    QList<QByteArray> packets;
    Demuxer demuxer;
    if (!demuxer.open(path, video, !video))
        return packets;
    const int wanted = video ? demuxer.videoStream() : demuxer.audioStream();
    QByteArray data;
    int index = -1;
    double pts = 0, duration = 0;
    while (demuxer.read(data, index, pts, duration)) {
        if (index == wanted)
            packets.append(data);
        // Reset so that a read which sets no index is not counted under the previous packet's
        // stream.
        index = -1;
    }
    return packets;
}

DemuxedInput drain(Demuxer& demuxer, CallbackCounter& counter, bool video, bool audio,
                   int timeoutMs)
{
    DemuxedInput result;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        bool took = false;
        if (video) {
            PacketData p = demuxer.getVideoPacket();
            if (!p.isEmpty()) {
                result.video.append(p);
                took = true;
            }
        }
        if (audio) {
            PacketData p = demuxer.getAudioPacket();
            if (!p.isEmpty()) {
                result.audio.append(p);
                took = true;
            }
        }
        if (took) {
            demuxer.wakeAllFullBuffer();
            continue;
        }
        // Looked at only when both queues gave nothing, so packets still queued when the end is
        // announced are collected first. A timeout leaves the loop without setting finished.
        if (counter.ends > 0) {
            result.finished = true;
            break;
        }
        QThread::msleep(2);
    }
    result.ends = counter.ends;
    return result;
}

QByteArray referenceLuma(const QString& path, int n, int width, int height, const QString& pixelFormat)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("ref.gray");
    // Pictures count from 0. The backslash keeps the comma inside eq() from ending the filter.
    if (!tqtest::ffmpeg({"-i", path, "-vf", QString("select=eq(n\\,%1)").arg(n), "-frames:v", "1",
                         "-f", "rawvideo", "-pix_fmt", pixelFormat, out}))
        return QByteArray();
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    // Keeps the first plane only: 160x96 in yuv420p is 23040 bytes, of which 15360 are luma.
    return bytes.size() >= width * height ? bytes.left(width * height) : QByteArray();
}

double meanDifference(const QByteArray& a, const QByteArray& b)
{
    // The largest possible difference, so an empty or cut picture cannot pass for a match.
    if (a.size() != b.size() || a.isEmpty())
        return 255.0;
    double sum = 0.0;
    // Without the casts a signed char would turn 200 into -56, and its distance to 100 from 100
    // into 156.
    for (int i = 0; i < a.size(); ++i)
        sum += std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
    return sum / a.size();
}

} // namespace playtest
