/*
 * Checks positioning and end handling of the file reader directly, then puts file and HTTP readers
 * behind an FFmpeg I/O context and demuxes whole clips through them. Success is judged by packets
 * per stream, against FFmpeg opening the same file itself or against the known number of frames.
 * The HTTP tests serve the clip's bytes from a local server that refers to the test's own byte
 * array, so the array is declared first and outlives it. A reader is opened before it is wrapped
 * and stays alive until the context is destroyed.
 */
#include "libkinetengine/playback/io/FileReader.h"
#include "libkinetengine/playback/io/HttpReader.h"
#include "libkinetengine/playback/io/ReaderIOContext.h"
#include "libkinetengine/tests/LocalHttpServer.h"
#include "libkinetengine/tests/QtPrinters.h"
#include "libkinetengine/tests/SubtitleFixtures.h"
#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// The byte at offset i is the digit i % 10, so the content of a read tells where it began, up to a
// multiple of ten.
QByteArray digits(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes += char('0' + i % 10);
    return bytes;
}

TEST(FileReader, SeeksReadsAndEnd)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("bytes.bin");
    const QByteArray all = digits(100);
    ASSERT_TRUE(tqtest::writeFixture(path, all));
    FileReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_TRUE(reader.readyRead());
    EXPECT_TRUE(reader.canSeek());
    EXPECT_EQ(reader.getSize(), 100);
    EXPECT_TRUE(reader.readHeader().isEmpty());

    // The rows run in order on one reader, each starting where the last one stopped. For whence 0
    // and 2 the sign of the offset is ignored: -5 from the start lands on 5, and both -5 and 5
    // from the end land on 95. Whence 1 keeps the sign, so 15 - 3 = 12, while 95 - 200 falls
    // before the start. A refused seek leaves the position alone.
    const struct {
        long long offset;
        int whence;
        bool ok;
        long long position;
    } cases[] = {
        {-5, 0, true, 5},  {10, 1, true, 15}, {-3, 1, true, 12}, {-5, 2, true, 95},
        {5, 2, true, 95},  {0, 3, false, 95}, {-200, 1, false, 95}, {0, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(reader.seek(c.offset, c.whence), c.ok);
        EXPECT_EQ(reader.getPosition(), c.position);
    }
    // Peeking must not advance, so the read after it returns the same four bytes.
    EXPECT_EQ(reader.peek(4), "0123");
    EXPECT_EQ(reader.read(4), "0123");
    EXPECT_EQ(reader.getPosition(), 4);
    EXPECT_FALSE(reader.atEnd());
    // Asking for more than is left gives the remaining 96 bytes, not an error.
    EXPECT_EQ(reader.read(1000), all.mid(4));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(reader.read(10).isEmpty());
}

TEST(FileReader, EndStaysAtTheSizeTakenAtOpen)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("grow.bin");
    ASSERT_TRUE(tqtest::writeFixture(path, digits(10)));
    FileReader reader;
    ASSERT_TRUE(reader.open(path));
    // Grows the file through a second handle while the reader has it open.
    QFile more(path);
    ASSERT_TRUE(more.open(QIODevice::Append));
    more.write("abcde");
    more.close();
    // The size follows the file to 15, but the end test keeps to the 10 bytes found at open, so
    // the reader is at its end after ten.
    EXPECT_EQ(reader.getSize(), 15);
    EXPECT_EQ(reader.read(10).size(), 10);
    EXPECT_TRUE(reader.atEnd());

    // A reader whose open failed must still accept calls, and its reads give nothing.
    FileReader missing;
    EXPECT_FALSE(missing.open(dir->filePath("none.bin")));
    EXPECT_FALSE(missing.readyRead());
    EXPECT_TRUE(missing.read(5).isEmpty());
}

// Opens the input through the reader and counts packets per stream.
bool demuxThrough(Reader* reader, QVector<int>* packets)
{
    AVIOContext* io = ReaderIOContext::create(reader);
    if (!io)
        return false;
    AVFormatContext* format = avformat_alloc_context();
    format->pb = io;
    // Tells FFmpeg that the I/O context belongs to the caller, so closing the input leaves it for
    // destroy() below.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // No file name is needed because the data comes through pb. On failure avformat_open_input
    // frees the context and nulls the pointer, which the close call below accepts.
    bool ok = avformat_open_input(&format, nullptr, nullptr, nullptr) == 0 &&
              avformat_find_stream_info(format, nullptr) >= 0;
    if (ok) {
        // Sized only after the stream search, which can still add streams; stream_index then
        // indexes it directly.
        packets->fill(0, int(format->nb_streams));
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            ++(*packets)[packet->stream_index];
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    // The input is closed before its I/O context is destroyed, as the demuxer may use pb until
    // then.
    avformat_close_input(&format);
    ReaderIOContext::destroy(&io);
    return ok;
}

TEST(ReaderIOContext, DemuxerReadsAFileThroughFileAndHttpReaders)
{
    auto dir = tqtest::scratchDir();
    const QString clip = dir->filePath("clip.mp4");
    ASSERT_TRUE(tqtest::makeTestClip(clip, 1.0, 160, 90, 25.0, true));
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // The reference: FFmpeg opening the file itself.
    QVector<int> expected;
    {
        AVFormatContext* format = nullptr;
        ASSERT_EQ(avformat_open_input(&format, clip.toUtf8().constData(), nullptr, nullptr), 0);
        ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
        expected.fill(0, int(format->nb_streams));
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            ++expected[packet->stream_index];
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&format);
    }
    ASSERT_EQ(expected.size(), 2);
    // One second at 25 frames a second gives 25 video packets.
    EXPECT_EQ(expected[0], 25);

    FileReader fileReader;
    ASSERT_TRUE(fileReader.open(clip));
    QVector<int> viaFile;
    ASSERT_TRUE(demuxThrough(&fileReader, &viaFile));
    EXPECT_EQ(viaFile, expected);

    tqtest::LocalHttpServer server(
        [&bytes](const tqtest::HttpRequest& r) { return tqtest::rangeReply(r, bytes); });
    HttpReader httpReader;
    ASSERT_TRUE(httpReader.open(server.url("/clip.mp4")));
    QVector<int> viaHttp;
    ASSERT_TRUE(demuxThrough(&httpReader, &viaHttp));
    EXPECT_EQ(viaHttp, expected);
}

TEST(ReaderIOContext, IndexAtTheEndIsReachedByRangeRequests)
{
    auto dir = tqtest::scratchDir();
    const QString clip = dir->filePath("big.mp4");
    // All-intra frames: the media data is far larger than one read buffer, and the index
    // (written last) lies beyond it.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2",
                                "-c:v", "libx264", "-g", "1", "-crf", "8", "-pix_fmt",
                                "yuv420p", clip}));
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Makes sure the clip exceeds 262144 bytes; a smaller one might be read through to its index
    // without any seek.
    ASSERT_GT(bytes.size(), 4 * 65536);
    tqtest::LocalHttpServer server(
        [&bytes](const tqtest::HttpRequest& r) { return tqtest::rangeReply(r, bytes); });
    HttpReader reader;
    ASSERT_TRUE(reader.open(server.url("/big.mp4")));
    QVector<int> packets;
    ASSERT_TRUE(demuxThrough(&reader, &packets));
    ASSERT_EQ(packets.size(), 1);
    // Two seconds at 25 frames a second, one packet a frame.
    EXPECT_EQ(packets[0], 50);
    // More than one request shows that the reader jumped instead of streaming the file once. The
    // first request is left out of the header check below; every later one must name a byte range.
    EXPECT_GT(server.requestCount(), 1);
    for (const auto& request : server.requests().mid(1))
        EXPECT_TRUE(request.headers.value("range").startsWith("bytes="));
}

TEST(ReaderIOContext, CallbacksMapToTheReader)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("b.bin");
    ASSERT_TRUE(tqtest::writeFixture(path, digits(50)));
    FileReader reader;
    ASSERT_TRUE(reader.open(path));
    // AVSEEK_SIZE is FFmpeg's way of asking for the total size through the seek callback.
    EXPECT_EQ(ReaderIOContext::seek(&reader, 0, AVSEEK_SIZE), 50);
    // Results are absolute positions: 10, then 10 + 5 = 15, then 50 - 10 = 40. The last two rows
    // are refused, one for landing before the start and one for an unknown whence, and leave the
    // reader at 40.
    const struct {
        int64_t offset;
        int whence;
        int64_t result;
    } cases[] = {{10, SEEK_SET, 10}, {5, SEEK_CUR, 15}, {-10, SEEK_END, 40},
                 {-100, SEEK_CUR, AVERROR(EINVAL)}, {0, 99, AVERROR(EINVAL)}};
    for (const auto& c : cases)
        EXPECT_EQ(ReaderIOContext::seek(&reader, c.offset, c.whence), c.result) << c.offset;
    uint8_t buffer[32];
    // From 40 only 10 of the 50 bytes remain, so a 32-byte request is answered with a short count.
    EXPECT_EQ(ReaderIOContext::readPacket(&reader, buffer, 32), 10);
    // The end must be reported as AVERROR_EOF, since FFmpeg does not accept 0 from a read callback
    // as end of file.
    EXPECT_EQ(ReaderIOContext::readPacket(&reader, buffer, 32), AVERROR_EOF);
    EXPECT_EQ(ReaderIOContext::readPacket(nullptr, buffer, 32), AVERROR(EINVAL));
}

} // namespace
