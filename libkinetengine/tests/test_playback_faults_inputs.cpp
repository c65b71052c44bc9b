// Hostile and awkward inputs: queues stay bounded when one stream runs out or is sparse, ASS
// times out of range are refused, and a corpus of broken files and lists (truncated, scrambled
// boxes, huge counts, self-referencing lists) gives a clear error or a partial play, never a
// hang or a crash. Everything is made at test time.

#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/playback/playlist/HlsParser.h"
#include "libkinetengine/playback/playlist/PlayListParser.h"
#include "libkinetengine/playback/subtitles/AssParser.h"
#include "libkinetengine/tests/PlaybackFaultSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// An unreadable file gives the same empty array as an empty one, so the corpus test asserts that
// the good mp4 has bytes before it derives cases from it.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An existing file is replaced. An empty array counts as success, since write() returns 0 and the
// size is 0, which is how empty.mp4 gets made. The QFile closes on return, so the bytes are
// flushed before a player opens the path.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Plays whatever opens for at most `steps` engine frames, taking sound as the mixer does.
// Returns the pictures shown; -1 when the player refused the input.
int playBriefly(const QString& path, int steps = 60)
{
    MpegDecoder player;
    player.setSleeper([](int ms) { QThread::msleep(unsigned(ms)); });
    // A refusal is a valid outcome for a broken file, so it is reported as -1 and not as a test
    // failure.
    if (!player.open(path, EnumType::DecoderSoftware, true, true))
        return -1;
    player.play();
    // One 25 fps frame of sound: 48000 / 25 = 1920 samples, times 2 channels, times 2 bytes, is
    // 7680 bytes.
    std::vector<unsigned char> sound(1920 * 4);
    int pictures = 0;
    for (int i = 0; i < steps && player.getStatus() != EnumType::Finished; ++i) {
        faulttest::waitForAudio(player, 200);
        player.decodeAudio(sound.data(), int(sound.size()), 2, 48000, 16);
        VideoQueue queue;
        int ms = 0;
        if (player.decodeVideo(25.0, &queue, ms))
            ++pictures;
    }
    // A seek into the input and one frame-accurate request, as an operator would.
    player.seek(0.5);
    VideoQueue queue;
    int ms = 0;
    // The result is dropped on purpose: a damaged file may have no picture 3, and all that counts
    // here is that the call comes back.
    player.decodeVideo(3, 25.0, &queue, ms, false);
    return pictures;
}

} // namespace

// Both files carry 60 s of sound but at most 2 s of pictures. A reader that goes on until both
// queues are full would pull the whole minute into memory, so the test leaves the sound untouched
// and watches how long its queue gets.
TEST(PlaybackInputs, QueuesStayBoundedWhenOneStreamRunsOutOrIsSparse)
{
    auto dir = tqtest::scratchDir();
    struct Case {
        const char* name;
        QStringList args;
        bool takeVideo; // the video packets are consumed as a player would
    } cases[] = {
        {"cover.mp3",
         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=60", "-f", "lavfi", "-i",
          "testsrc2=size=64x64:rate=1:duration=1", "-map", "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-c:v",
          "mjpeg", "-frames:v", "1", "-disposition:v", "attached_pic", "-id3v2_version", "3"},
         false},
        {"short-video.mp4",
         {"-f", "lavfi", "-i", "testsrc2=size=64x64:rate=25:duration=2", "-f", "lavfi", "-i",
          "sine=frequency=440:sample_rate=48000:duration=60", "-c:v", "libx264", "-c:a", "aac"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir->filePath(c.name);
        // The arguments are copied because << changes the list and the case is const.
        ASSERT_TRUE(tqtest::ffmpeg(QStringList(c.args) << path));
        MpegDecoder player;
        ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, true));
        ASSERT_TRUE(player.isEnableVideo());
        ASSERT_TRUE(player.isEnableAudio());
        player.play();
        Demuxer* demuxer = player.demuxer();
        // Let the demuxer read as far as it will: the queue stops growing.
        int last = -1;
        QElapsedTimer clock;
        clock.start();
        int steady = 0;
        // Steady means 30 equal readings in a row, 10 ms apart, so about 300 ms without growth.
        // After 10 s the loop gives up, and the checks below judge the last length seen.
        while (clock.elapsed() < 10000 && steady < 30) {
            // Pictures are drained in each round, with a wake after each packet, so a full picture
            // queue can't be what stops the reading. Only the untouched sound may do that.
            if (c.takeVideo)
                while (!demuxer->getVideoPacket().isEmpty())
                    demuxer->wakeAllFullBuffer();
            const int now = demuxer->getAudioPacketSize();
            // One changed reading starts the count again. As last begins at -1, the first reading
            // can't count as steady.
            steady = now == last ? steady + 1 : 0;
            last = now;
            QThread::msleep(10);
        }
        // Taken only after the length has settled, so it doesn't disturb the count. A first time
        // stamp below 1 s shows that the bound wasn't kept by throwing away the oldest sound.
        const PacketData first = demuxer->getAudioPacket();
        // About 10 s of sound queued at most (44.1 kHz MP3: 38 packets a second; AAC: 47),
        // not the whole minute.
        EXPECT_LT(last, 600) << "audio packets queued";
        // The lower bound catches a queue that settled at or near zero, which would pass the upper
        // one. For scale, the whole minute would be about 2300 MP3 or 2800 AAC packets.
        EXPECT_GT(last, 15);
        EXPECT_FALSE(demuxer->inputReadToEnd());
        EXPECT_LT(first.pts, 1.0);
    }
}

TEST(PlaybackInputs, AssTimesOutOfRangeAreRefused)
{
    // The seconds field must be finite, not negative and below 60: 59.99 gives 59990 ms, while
    // 60.00 is already refused. The ms column is read only for accepted texts.
    const struct {
        const char* text;
        bool ok;
        int ms;
    } cases[] = {
        {"0:00:59.99", true, 59990}, {"0:00:1e300", false, 0}, {"0:00:-1e300", false, 0}, {"0:00:-0.5", false, 0},
        {"0:00:inf", false, 0},      {"0:00:nan", false, 0},   {"0:00:60.00", false, 0},  {"0:00:1e9", false, 0},
        {"0:00:01.25", true, 1250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SubtitleTime t;
        EXPECT_EQ(assparser::getTimeItem(c.text, &t), c.ok);
        if (c.ok) {
            EXPECT_EQ(t.toMilliseconds(), c.ms);
        }
    }
    // A whole script with such lines: the good line stays, the others are left out.
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("hostile.ass");
    ASSERT_TRUE(writeAll(path, "[Script Info]\nScriptType: v4.00+\n\n[Events]\n"
                               "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                               "Dialogue: 0,0:00:1e300,0:00:02.00,Default,,0,0,0,,huge\n"
                               "Dialogue: 0,0:00:01.00,0:00:nan,Default,,0,0,0,,nan\n"
                               "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,good\n"));
    assparser parser;
    ASSERT_TRUE(parser.open(path));
    assparser::Dialog d;
    // 1500 ms lies inside the good line's span of 1000 to 2000 ms. The comparison is with the full
    // list of texts, so a refused line that came along would fail it too.
    ASSERT_TRUE(parser.get(1500, &d));
    EXPECT_EQ(d.texts, QStringList({"good"}));
}

namespace {

// The name is also the file name, extension included. The good clips come in as const references,
// so no case can spoil them for the next one.
struct HostileCase {
    const char* name;
    // Makes the hostile file from a good clip (path of a good mp4, a good ts and a good wav).
    std::function<QByteArray(const QByteArray& mp4, const QByteArray& ts, const QByteArray& wav)> make;
};

// Writing starts 8 bytes after the start of the box name, so the name and the four bytes behind it
// stay intact. The count is cut at the end of the data, and the fixed seed gives the same damage
// on every run. Without the box the bytes come back unchanged.
QByteArray scrambleAfter(QByteArray bytes, const char* box, int count, unsigned seed)
{
    const int at = bytes.indexOf(box);
    if (at < 0)
        return bytes;
    std::mt19937 random(seed);
    for (int i = 0; i < count && at + 8 + i < bytes.size(); ++i)
        bytes[at + 8 + i] = char(random() & 0xff);
    return bytes;
}

// The offset counts from the box name, not from the start of the box, so -4 reaches the size field
// in front of it. The value is stored high byte first, as MP4 does. In stsz, 4 bytes of name, 4 of
// version and flags and 4 of sample size put the sample count at 12.
QByteArray setWord(QByteArray bytes, const char* box, int offset, quint32 value)
{
    const int at = bytes.indexOf(box);
    if (at < 0 || at + offset + 4 > bytes.size())
        return bytes;
    for (int i = 0; i < 4; ++i)
        bytes[at + offset + i] = char((value >> (24 - 8 * i)) & 0xff);
    return bytes;
}

} // namespace

TEST(PlaybackInputs, HostileFilesGiveAnErrorOrAPartialPlayNeverAHangOrACrash)
{
    auto dir = tqtest::scratchDir();
    const QString mp4Path = dir->filePath("good.mp4");
    const QString tsPath = dir->filePath("good.ts");
    const QString wavPath = dir->filePath("good.wav");
    ASSERT_TRUE(faulttest::makeToneFile(mp4Path, 44100, 2, {"-c:a", "aac"}, true, 1.0));
    ASSERT_TRUE(faulttest::makeToneFile(tsPath, 44100, 2, {"-c:a", "aac"}, true, 1.0));
    ASSERT_TRUE(faulttest::makeToneFile(wavPath, 44100, 2, {"-c:a", "pcm_s16le"}, false, 1.0));
    const QByteArray mp4 = readAll(mp4Path);
    const QByteArray ts = readAll(tsPath);
    const QByteArray wav = readAll(wavPath);
    ASSERT_FALSE(mp4.isEmpty());

    // The cut in truncated.ts falls inside a packet: half of a whole number of 188-byte packets
    // leaves 0 or 94 bytes over, and 77 more makes 77 or 171.
    const HostileCase cases[] = {
        {"empty.mp4", [](auto&, auto&, auto&) { return QByteArray(); }},
        {"garbage.mp4", [](auto&, auto&, auto&) {
             std::mt19937 random(7);
             QByteArray b(64 * 1024, 0);
             for (char& c : b)
                 c = char(random() & 0xff);
             return b;
         }},
        {"truncated-head.mp4", [](auto& m, auto&, auto&) { return m.left(m.size() / 3); }},
        {"truncated-tail.mp4", [](auto& m, auto&, auto&) { return m.left(m.size() * 2 / 3); }},
        {"scrambled-moov.mp4", [](auto& m, auto&, auto&) { return scrambleAfter(m, "moov", 400, 11); }},
        {"scrambled-mdat.mp4", [](auto& m, auto&, auto&) { return scrambleAfter(m, "mdat", 4000, 12); }},
        {"huge-sample-count.mp4", [](auto& m, auto&, auto&) { return setWord(m, "stsz", 12, 0x7fffffff); }},
        {"huge-chunk-count.mp4", [](auto& m, auto&, auto&) { return setWord(m, "stco", 8, 0x7fffffff); }},
        {"huge-box.mp4", [](auto& m, auto&, auto&) { return setWord(m, "moov", -4, 0xfffffff0); }},
        {"huge-time-scale.mp4", [](auto& m, auto&, auto&) { return setWord(m, "mdhd", 16, 1); }},
        {"truncated.ts", [](auto&, auto& t, auto&) { return t.left(t.size() / 2 + 77); }},
        {"scrambled.ts", [](auto&, auto& t, auto&) {
             QByteArray b = t;
             // Positions are drawn from the whole stream and may repeat, so at most 3000 bytes
             // change, packet headers among them.
             std::mt19937 random(5);
             for (int i = 0; i < 3000; ++i)
                 b[int(random() % uint32_t(b.size()))] = char(random() & 0xff);
             return b;
         }},
        {"huge-data.wav", [](auto&, auto&, auto& w) {
             QByteArray b = w;
             // The four bytes after the chunk name are its length. All 0xff claims 4294967295
             // bytes, far more than the file holds.
             const int at = b.indexOf("data");
             for (int i = 0; at >= 0 && i < 4; ++i)
                 b[at + 4 + i] = char(0xff);
             return b;
         }},
        {"huge-rate.wav", [](auto&, auto&, auto& w) {
             QByteArray b = w;
             // The rate sits 12 bytes after the start of the chunk name, behind the name, the
             // length, the format and the channel count. Four bytes of 0x7f make 2139062143 Hz.
             const int at = b.indexOf("fmt ");
             for (int i = 0; at >= 0 && i < 4; ++i)
                 b[at + 12 + i] = char(0x7f); // sample rate
             return b;
         }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir->filePath(c.name);
        ASSERT_TRUE(writeAll(path, c.make(mp4, ts, wav)));
        QElapsedTimer clock;
        clock.start();
        const int pictures = playBriefly(path);
        // Only the time is judged, as both a refusal and a partial play are fine. A crash would
        // end the test program itself.
        EXPECT_LT(clock.elapsed(), 30000) << "played " << pictures;
    }
}

TEST(PlaybackInputs, SelfReferencingLocalListsEnd)
{
    auto dir = tqtest::scratchDir();
    const QString m3u = dir->filePath("self.m3u");
    // The two lists name each other, and the first also names itself. With lists already being
    // read left out, self.m3u leads to other.m3u, whose only new entry is clip.mp4, hence one
    // item.
    ASSERT_TRUE(writeAll(m3u, "#EXTM3U\n#EXTINF:-1,me\nself.m3u\n#EXTINF:-1,other\nother.m3u\n"));
    ASSERT_TRUE(writeAll(dir->filePath("other.m3u"), "#EXTM3U\n#EXTINF:-1,back\nself.m3u\n#EXTINF:-1,clip\nclip.mp4\n"));
    M3UParser parser;
    parser.setRoot(dir->path() + "/");
    EXPECT_TRUE(parser.open(m3u));
    QVector<PlayListParserInterface::PlayListItem> items;
    parser.getFileList(&items);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items.first().path.endsWith("clip.mp4"));

    const QString master = dir->filePath("master.m3u8");
    ASSERT_TRUE(writeAll(master, "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=64x64\n"
                                 "master.m3u8\n"));
    HLSParser hls;
    ASSERT_TRUE(hls.parser(master));
    ASSERT_EQ(hls.streams.size(), 1);
    // An empty address is how mediaListUrl reports that no media list can be reached.
    EXPECT_TRUE(HLSParser::mediaListUrl(master, hls.streams.first().url).isEmpty());
    // Played as a movie input it is refused rather than opened for ever.
    MpegDecoder player;
    QElapsedTimer clock;
    clock.start();
    player.open(master, EnumType::DecoderSoftware, true, true);
    EXPECT_LT(clock.elapsed(), 20000);
}
