// MJPEG packets of a picture made by the ffmpeg tool, written into Matroska and read back by
// the ffmpeg tools.

#include "libkinetengine/outputs/MjpegEncoder.h"

#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Writes the packets as the one video stream of a Matroska file.
bool writeMatroska(const QString& path, const AVCodecContext* codec,
                   const std::vector<std::vector<unsigned char>>& packets, const std::vector<qint64>& pts,
                   const std::vector<unsigned>& flags)
{
    AVFormatContext* fmt = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&fmt, nullptr, "matroska", name.constData()) < 0)
        return false;
    AVStream* st = avformat_new_stream(fmt, nullptr);
    bool ok = st && avcodec_parameters_from_context(st->codecpar, codec) >= 0;
    if (ok) {
        // This is a request: avformat_write_header may replace it with a time base of the muxer's
        // own.
        st->time_base = codec->time_base;
        ok = avio_open(&fmt->pb, name.constData(), AVIO_FLAG_WRITE) >= 0;
    }
    ok = ok && avformat_write_header(fmt, nullptr) >= 0;
    AVPacket* pkt = av_packet_alloc();
    for (size_t i = 0; ok && i < packets.size(); ++i) {
        ok = av_new_packet(pkt, int(packets[i].size())) == 0;
        if (!ok)
            break;
        std::memcpy(pkt->data, packets[i].data(), packets[i].size());
        // MJPEG has no reordered frames, so one stamp serves for both.
        pkt->pts = pkt->dts = pts[i];
        pkt->duration = 1;
        pkt->flags = int(flags[i]);
        pkt->stream_index = 0;
        // Must come after the header is written, when the stream's time base is final. Matroska
        // counts in milliseconds, so at 25 frames a second pts 1 becomes 40.
        av_packet_rescale_ts(pkt, codec->time_base, st->time_base);
        ok = av_interleaved_write_frame(fmt, pkt) >= 0;
        // av_interleaved_write_frame has already taken over the packet's data, so this just leaves
        // pkt blank for the next round.
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    // A trailer may follow only a header that was written, and ok is false if that step or a later
    // one failed.
    if (ok)
        ok = av_write_trailer(fmt) >= 0;
    // avformat_free_context does not close the file, so it is closed first. pb is still null if
    // the open failed or was never reached.
    if (fmt->pb)
        avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return ok;
}

// The clip goes from ffmpeg's raw planes through the encoder into Matroska, then back through
// ffprobe for the stream's properties and ffmpeg for its pixels.
TEST(MjpegEncoderFile, PacketsOfAGeneratedClipPlayBackInMatroska)
{
    const int w = 256, h = 144, frames = 5;
    auto dir = tqtest::scratchDir();
    const QString raw = dir->filePath("source.yuv");
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", QString("testsrc2=size=%1x%2:rate=25").arg(w).arg(h), "-frames:v",
                                QString::number(frames), "-pix_fmt", "yuvj422p", "-f", "rawvideo", raw}));
    QFile in(raw);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray source = in.readAll();
    // 73728 bytes a picture, 368640 for the five. The raw yuvj422p file holds Y, Cb and Cr with no
    // padding, which is the layout encode takes.
    const int frameBytes = 2 * w * h;
    ASSERT_EQ(source.size(), frameBytes * frames);

    CodecPreset preset;
    preset.videoCodec()->width = w;
    preset.videoCodec()->height = h;
    preset.videoCodec()->frameRate = 25.0;
    preset.videoCodec()->bitRate = 30000;
    preset.videoCodec()->field = 0;
    MjpegEncoder enc;
    ASSERT_TRUE(enc.initialize(&preset));

    std::vector<std::vector<unsigned char>> packets;
    std::vector<qint64> pts;
    std::vector<unsigned> flags;
    std::vector<unsigned char> dest(enc.maxPacketSize());
    // Copies the packet out of dest before the next encode or flush overwrites it, keeping the
    // three lists in step by index.
    auto keep = [&](unsigned size, unsigned f, qint64 p) {
        packets.emplace_back(dest.begin(), dest.begin() + size);
        pts.push_back(p);
        flags.push_back(f);
    };
    for (int i = 0; i < frames; ++i) {
        unsigned size = unsigned(dest.size()), f = 0;
        qint64 p = -1, d = -1;
        const auto* frame = reinterpret_cast<const unsigned char*>(source.constData()) + size_t(i) * size_t(frameBytes);
        if (enc.encode(frame, unsigned(frameBytes), dest.data(), size, f, p, d))
            keep(size, f, p);
    }
    // Collects what the encoder still held after the last picture; without this the count below
    // could fall short.
    for (;;) {
        unsigned size = unsigned(dest.size()), f = 0;
        qint64 p = -1, d = -1;
        if (!enc.flush(dest.data(), size, f, p, d))
            break;
        keep(size, f, p);
    }
    ASSERT_EQ(int(packets.size()), frames);

    const QString mkv = dir->filePath("out.mkv");
    // The encoder must still be alive here, since its codec context supplies the stream parameters
    // and the time base of the stamps.
    ASSERT_TRUE(writeMatroska(mkv, enc.codec(), packets, pts, flags));

    const QJsonObject probe = QJsonDocument::fromJson(tqtest::ffprobeJson(mkv).toUtf8()).object();
    const QJsonArray streams = probe.value("streams").toArray();
    ASSERT_EQ(streams.size(), 1);
    const QJsonObject v = streams.at(0).toObject();
    EXPECT_EQ(v.value("codec_name").toString(), "mjpeg");
    EXPECT_EQ(v.value("width").toInt(), w);
    EXPECT_EQ(v.value("height").toInt(), h);
    EXPECT_EQ(v.value("r_frame_rate").toString(), "25/1");
    // Five pictures last 0.2 s. The tolerance is about half a picture's 0.04 s, so one lost or one
    // too many is noticed.
    EXPECT_NEAR(probe.value("format").toObject().value("duration").toString().toDouble(), frames / 25.0, 0.021);

    const QString back = dir->filePath("back.yuv");
    // Asking for the source's pixel format gives the same byte layout, so equal offsets hold the
    // same sample.
    ASSERT_TRUE(tqtest::ffmpeg({"-i", mkv, "-pix_fmt", "yuvj422p", "-f", "rawvideo", back}));
    QFile decoded(back);
    ASSERT_TRUE(decoded.open(QIODevice::ReadOnly));
    const QByteArray pictures = decoded.readAll();
    // Checked before the loop, which indexes both arrays by the source's size.
    ASSERT_EQ(pictures.size(), source.size());
    for (int i = 0; i < frames; ++i) {
        SCOPED_TRACE(i);
        double sum = 0.0;
        for (int k = 0; k < frameBytes; ++k) {
            const int at = i * frameBytes + k;
            // char may be signed, in which case a sample of 200 would read as -56; the cast to
            // uchar keeps it in 0 to 255.
            sum += std::abs(int(uchar(source[at])) - int(uchar(pictures[at])));
        }
        // Averaged per picture, so one bad picture is not hidden by four good ones.
        EXPECT_LT(sum / frameBytes, 3.0);
    }
}

} // namespace
