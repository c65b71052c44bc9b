// External subtitle files beside a media file: which file the decoder picks, the lines its
// lookups give, broken files, and the player's lookups at its video clock while it plays and
// seeks.

#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/decode/Decoder.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/tests/PlaybackTestSupport.h"
#include "libkinetengine/tests/SubtitleFixtures.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The cues cover 400 to 1199 ms and 2000 to 2999 ms, with a gap between them so that tests can
// also ask for a time when nothing is shown.
const char* const kSrt =
    "1\n00:00:00,400 --> 00:00:01,199\nFirst cue\n\n"
    "2\n00:00:02,000 --> 00:00:02,999\nSecond cue\nTwo lines\n\n";

// A SYNC block has no end time of its own; the one at 1200 holding only a non-breaking space is
// there to blank the text.
const char* const kSami =
    "<SAMI>\n<HEAD>\n<STYLE TYPE=\"text/css\">\n<!--\n"
    ".KRCC { Name: Korean; lang: ko-KR; }\n-->\n</STYLE>\n</HEAD>\n<BODY>\n"
    "<SYNC Start=400><P Class=KRCC>Sami one<br>and two\n"
    "<SYNC Start=1200><P Class=KRCC>&nbsp;\n"
    "</BODY>\n</SAMI>\n";

// The left and right margins differ on purpose: 30 - 10 = 20 is the horizontal offset that the
// lookups must give, and 25 is the vertical margin.
const char* const kAss =
    "[Script Info]\nScriptType: v4.00+\n\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:00.40,0:00:01.19,Default,,30,10,25,,Ass line\\NNext\n";

QString textOf(const char* text) { return QString::fromUtf8(text); }

// Written as UTF-8 without converting line endings to CRLF.
bool write(const QString& path, const char* text)
{
    return tqtest::writeFixture(path, tqtest::encodeText(textOf(text), tqtest::TextEncoding::Utf8, false));
}

QStringList lineTexts(const SubtitleRecord& record)
{
    QStringList out;
    for (const SubtitleLine& line : record.lines)
        out << line.text;
    return out;
}

} // namespace

TEST(ExternalSubtitles, PicksTheFirstCandidateThatOpens)
{
    struct Case {
        const char* name;
        QStringList files;    // written beside the media file
        const char* expected; // first line at 500 ms; null: no file opens
    };
    const Case cases[] = {
        {"exact srt", {"Show_S01 720p.srt"}, "First cue"},
        // every smi candidate comes before any ass candidate, a short prefix included
        {"smi prefix before ass", {"Show_S01 720p.ass", "Show.smi"}, "Sami one"},
        {"ass before srt", {"Show_S01 720p.srt", "Show_S01.ass"}, "Ass line"},
        {"ssa read as ass", {"Show.ssa"}, "Ass line"},
        {"upper case not a candidate", {"Show_S01 720p.SRT"}, nullptr},
        {"other name", {"Other.srt"}, nullptr},
        {"none", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = tqtest::scratchDir();
        for (const QString& file : c.files) {
            // The suffix is lower-cased only to choose the content, so the upper-case .SRT file
            // holds a valid SRT script and can be passed over only because of its name. An ssa
            // file gets the ASS script.
            const QString suffix = file.section('.', -1).toLower();
            const char* text = suffix == "srt" ? kSrt : (suffix == "smi" ? kSami : kAss);
            ASSERT_TRUE(write(dir->filePath(file), text));
        }
        Decoder decoder(nullptr, EnumType::DecoderSoftware);
        // The media file itself is never written; its path serves only to form the candidate
        // names.
        const bool opened = decoder.tryOpenSubtitle(dir->filePath("Show_S01 720p.mp4"));
        EXPECT_EQ(opened, c.expected != nullptr);
        EXPECT_EQ(decoder.isExternalSubtitle(), c.expected != nullptr);
        SubtitleRecord record;
        // 500 ms lies inside the first cue of all three scripts, so the text that comes back tells
        // which file was opened.
        EXPECT_EQ(decoder.decodeSubtitleExternal(500, record), c.expected != nullptr);
        if (c.expected) {
            ASSERT_FALSE(record.lines.isEmpty());
            EXPECT_EQ(record.lines.first().text, QString::fromUtf8(c.expected));
        } else {
            EXPECT_TRUE(record.lines.isEmpty());
        }
    }
}

TEST(ExternalSubtitles, LookupsGiveEachFormatsLinesAndMargins)
{
    auto dir = tqtest::scratchDir();
    ASSERT_TRUE(write(dir->filePath("a.srt"), kSrt));
    ASSERT_TRUE(write(dir->filePath("a.ass"), kAss));
    ASSERT_TRUE(write(dir->filePath("a.smi"), kSami));

    Decoder srt(nullptr, EnumType::DecoderSoftware);
    ASSERT_TRUE(srt.openSubtitle(dir->filePath("a.srt")));
    struct Lookup {
        int ms;
        QStringList lines; // empty: nothing shown
    };
    // Both ends of a cue are inclusive: 400 and 1199 show the first cue, 399 and 1200 do not.
    // Asking for 400 again after 2500 checks that a lookup can also go back in time.
    const Lookup srtTimes[] = {{0, {}},         {399, {}}, {400, {"First cue"}}, {1199, {"First cue"}},
                               {1200, {}},      {2500, {"Second cue", "Two lines"}},
                               {400, {"First cue"}}, {3000, {}}};
    for (const Lookup& l : srtTimes) {
        SCOPED_TRACE(l.ms);
        SubtitleRecord record;
        // The return value and the lines must agree: false comes with an empty record.
        EXPECT_EQ(srt.decodeSubtitleExternal(l.ms, record), !l.lines.isEmpty());
        EXPECT_EQ(lineTexts(record), l.lines);
        for (const SubtitleLine& line : record.lines) {
            EXPECT_EQ(line.offsetX, 0);
            EXPECT_EQ(line.marginY, 0);
        }
    }

    Decoder ass(nullptr, EnumType::DecoderSoftware);
    ASSERT_TRUE(ass.openSubtitle(dir->filePath("a.ass")));
    SubtitleRecord assRecord;
    // The line put in beforehand shows that a lookup appends to the record and does not clear it,
    // so a caller that reuses a record must empty it first.
    assRecord.lines.append(SubtitleLine{QStringLiteral("kept"), 0, 0});
    ASSERT_TRUE(ass.decodeSubtitleExternal(800, assRecord));
    EXPECT_EQ(lineTexts(assRecord), (QStringList{"kept", "Ass line", "Next"}));
    // The offset is the left margin minus the right one, 30 - 10 = 20, and both lines split from
    // the one dialogue carry it.
    EXPECT_EQ(assRecord.lines[1].offsetX, 20);
    EXPECT_EQ(assRecord.lines[1].marginY, 25);
    EXPECT_EQ(assRecord.lines[2].offsetX, 20);

    Decoder sami(nullptr, EnumType::DecoderSoftware);
    ASSERT_TRUE(sami.openSubtitle(dir->filePath("a.smi")));
    SubtitleRecord samiRecord;
    ASSERT_TRUE(sami.decodeSubtitleExternal(800, samiRecord));
    EXPECT_EQ(lineTexts(samiRecord), (QStringList{"Sami one", "and two"}));

    // With several parsers holding files, only one answers: SAMI, then ASS, then SRT.
    Decoder both(nullptr, EnumType::DecoderSoftware);
    ASSERT_TRUE(both.openSubtitle(dir->filePath("a.srt")));
    ASSERT_TRUE(both.openSubtitle(dir->filePath("a.ass")));
    SubtitleRecord onlySrtTime;
    // 2500 lies in the second SRT cue, but the ASS dialogue ends at 1190, so the open ASS file
    // answers with nothing and the SRT file is not used as a fallback.
    EXPECT_FALSE(both.decodeSubtitleExternal(2500, onlySrtTime)) << "the SRT parser is not asked";
    EXPECT_TRUE(onlySrtTime.lines.isEmpty());
    // After closing, even 800 finds nothing, although both files had text at that time.
    both.closeAllExternalSubtitles();
    SubtitleRecord closed;
    EXPECT_FALSE(both.decodeSubtitleExternal(800, closed));
}

TEST(ExternalSubtitles, BrokenOrUnknownFilesGiveNoLinesAndNoCrash)
{
    auto dir = tqtest::scratchDir();
    QByteArray garbage;
    // The pattern is fixed, so a failure can be repeated. As 37 is odd, every run of 256 bytes
    // holds each byte value once, zero bytes included.
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 37 + 11) & 0xff);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"x.srt", garbage},
        {"x.srt", QByteArray("1\n00:00:00,400 --> \n\n2\n-->\n99:99:99,999 --> 00:00:01,000\nx\n")},
        {"x.ass", QByteArray("[Events]\nFormat: Layer, Start\nDialogue: 0\nDialogue: ,,,,,,,,,,,,\n")},
        {"x.ass", garbage},
        {"x.smi", QByteArray("<SAMI><BODY><SYNC Start=<P Class=>\n<!-- never closed")},
        {"x.smi", garbage},
        {"x.sami", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tqtest::writeFixture(dir->filePath(c.name), c.bytes));
        Decoder decoder(nullptr, EnumType::DecoderSoftware);
        // The result is left unchecked because a damaged file may or may not open; what counts is
        // that the lookups after it return.
        decoder.openSubtitle(dir->filePath(c.name));
        // The times go from the very start to far beyond any cue, so a parser that did open
        // something is asked before, within and after its possible entries.
        for (int ms : {0, 400, 500, 1000, 2500, 100000}) {
            SubtitleRecord record;
            decoder.decodeSubtitleExternal(ms, record);
        }
        // The same decoder takes a sound file afterwards.
        const QString good = dir->filePath("good/x.mp4");
        ASSERT_TRUE(QDir().mkpath(dir->filePath("good")));
        ASSERT_TRUE(write(dir->filePath("good/x.srt"), kSrt));
        // SAMI and ASS answer before SRT, so a broken file still held from the step above would
        // hide this cue. Getting "First cue" shows that the new open replaced it.
        ASSERT_TRUE(decoder.tryOpenSubtitle(good));
        SubtitleRecord record;
        ASSERT_TRUE(decoder.decodeSubtitleExternal(500, record));
        EXPECT_EQ(lineTexts(record), QStringList{"First cue"});
    }
    Decoder decoder(nullptr, EnumType::DecoderSoftware);
    // The content is valid SRT, so the refusal depends on the extension alone.
    ASSERT_TRUE(write(dir->filePath("y.txt"), kSrt));
    EXPECT_FALSE(decoder.openSubtitle(dir->filePath("y.txt")));
    EXPECT_FALSE(decoder.openSubtitle(dir->filePath("missing.srt")));
    // The folder holds y.txt, but txt is not among the candidate extensions.
    EXPECT_FALSE(decoder.tryOpenSubtitle(dir->filePath("y.mp4")));
    EXPECT_FALSE(decoder.isExternalSubtitle());
}

TEST(ExternalSubtitles, PlayerShowsCuesAtItsVideoClockWhilePlayingAndSeeking)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("clip.mp4");
    // Four seconds at 25 frames a second make 100 frames. Without B-frames the decode order equals
    // the display order, and a key frame at least every 10 frames keeps the jumps below short.
    ASSERT_TRUE(playtest::makeClip(path, 4.0, true, false, {"-c:v", "libx264", "-bf", "0", "-g", "10"}, 160, 96,
                                   25.0));
    ASSERT_TRUE(write(dir->filePath("clip.srt"), kSrt));
    // A name that merely begins like a candidate must not be picked; its ASS text would show up in
    // the lookups if it were.
    ASSERT_TRUE(write(dir->filePath("clip.srt.bak"), kAss));

    {
        // Opened without the trailing arguments used further down, the player has no external
        // subtitle even though clip.srt lies beside the clip. The block closes this player before
        // the next one opens the same file.
        MpegDecoder without;
        ASSERT_TRUE(without.open(path, EnumType::DecoderSoftware, true, false));
        EXPECT_FALSE(without.isExternalSubtitle());
        SubtitleRecord record;
        EXPECT_FALSE(without.decodeSubtitleExternal(record));
    }

    MpegDecoder player;
    ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, false, QString(), false, true));
    ASSERT_TRUE(player.isExternalSubtitle());
    ASSERT_TRUE(player.isEnableSubtitle());
    EXPECT_EQ(player.width(), 160);
    EXPECT_EQ(player.height(), 96);
    // While paused, the pictures come from the explicit frame numbers below and not from the
    // running clock.
    player.pause();

    // Frames in play order, then jumps back and forth; each frame's time is frame / 25 s.
    struct Step {
        int frame;
        const char* line; // null: nothing shown
    };
    // Frame times are chosen at the edges of the cues: frame 10 is 400 ms and shown, 29 is 1160
    // and shown, 30 is 1200 and already past 1199. Likewise 50 is 2000, 74 is 2960 and 75 is 3000.
    const Step steps[] = {{5, nullptr},  {10, "First cue"}, {11, "First cue"}, {29, "First cue"},
                          {30, nullptr}, {50, "Second cue"}, {74, "Second cue"}, {75, nullptr},
                          {12, "First cue"}, {60, "Second cue"}, {2, nullptr}, {90, nullptr}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frame);
        VideoQueue queue;
        int ms = 0;
        // The picture has to be decoded first, since decodeSubtitleExternal takes no time here and
        // uses that of the last decoded picture.
        ASSERT_TRUE(player.decodeVideo(step.frame, 25.0, &queue, ms, false));
        SubtitleRecord record;
        const bool shown = player.decodeSubtitleExternal(record);
        // subtitleTime is in milliseconds, 40 per frame, so frame 12 gives 480.
        EXPECT_NEAR(player.getSubtitleData()->subtitleTime, step.frame * 40.0, 0.5);
        EXPECT_EQ(shown, step.line != nullptr);
        if (step.line) {
            ASSERT_FALSE(record.lines.isEmpty());
            EXPECT_EQ(record.lines.first().text, QString::fromUtf8(step.line));
        }
    }
}

TEST(ExternalSubtitles, NetworkInputsLookForNoLocalFiles)
{
    // A URL names no folder here: no candidate is read, whatever exists under the working
    // folder at the path a file name would give.
    auto dir = tqtest::scratchDir();
    const QString previous = QDir::currentPath();
    // The path with a single slash is relative, so it can only lead to the fixture from inside the
    // scratch folder.
    ASSERT_TRUE(QDir::setCurrent(dir->path()));
    ASSERT_TRUE(QDir().mkpath("http:/127.0.0.1:1"));
    ASSERT_TRUE(write(dir->filePath("http:/127.0.0.1:1/clip.srt"), kSrt));
    Decoder local(nullptr, EnumType::DecoderSoftware);
    // This control shows that the subtitle file is there and can be opened, so the refusal of the
    // URL below is due to its form and not to an absent file.
    EXPECT_TRUE(local.tryOpenSubtitle(QStringLiteral("http:/127.0.0.1:1/clip.mp4"))) << "the fixture is found as a path";
    Decoder decoder(nullptr, EnumType::DecoderSoftware);
    // The double slash makes it a URL; as a plain path it would collapse to the folder created
    // above.
    EXPECT_FALSE(decoder.tryOpenSubtitle(QStringLiteral("http://127.0.0.1:1/clip.mp4")));
    EXPECT_FALSE(decoder.isExternalSubtitle());
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(previous);
}

namespace {

// Waits (bounded) until the demuxer has performed `seeks` seeks and queued a few packets or
// read its whole input.
void waitForPackets(MpegDecoder& player, int seeks)
{
    // At most 10000 rounds with a sleep of 1 ms, so ten seconds or a little more. Running out of
    // rounds is not reported here; the callers notice it when no picture arrives.
    for (int i = 0; i < 10000; ++i) {
        // The seek count has to be tested along with the packets, because packets queued before a
        // seek would otherwise end the wait too early.
        if (player.performedSeeks() >= seeks
            && (player.demuxer()->getVideoPacketSize() >= 3 || player.inputEnded()))
            return;
        QThread::msleep(1);
    }
}

// The SRT fixture's first line at a time in milliseconds; empty when nothing is shown.
QString expectedAt(int ms)
{
    // Both ends are inclusive, matching the lookup, so 1199 still gives the cue and 1200 gives an
    // empty string.
    if (ms >= 400 && ms <= 1199)
        return QStringLiteral("First cue");
    if (ms >= 2000 && ms <= 2999)
        return QStringLiteral("Second cue");
    return QString();
}

} // namespace

TEST(ExternalSubtitles, PacedPlaybackFollowsTheClockAndASeekResetsIt)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("paced.mkv");
    ASSERT_TRUE(playtest::makeClip(path, 4.0, true, false, {"-c:v", "libx264", "-bf", "0", "-g", "10"}, 160, 96,
                                   25.0));
    ASSERT_TRUE(write(dir->filePath("paced.srt"), kSrt));
    MpegDecoder player;
    ASSERT_TRUE(player.open(path, EnumType::DecoderSoftware, true, false, QString(), false, true));
    ASSERT_TRUE(player.isExternalSubtitle());
    player.play();
    // The count of 1 is reached by starting playback, before any seek by the test; this is why the
    // wait after the later seek asks for 2.
    waitForPackets(player, 1);

    QStringList seen;
    // If each tick delivered the next picture, 80 ticks would cover 3.2 s, enough to pass both
    // cues and still within the four-second clip.
    for (int tick = 0; tick < 80; ++tick) {
        VideoQueue queue;
        int ms = 0;
        // No picture is ready yet, so the clock has not moved on and there is nothing to compare;
        // the tick is used up after waiting for packets.
        if (!player.decodeVideo(25.0, &queue, ms)) {
            waitForPackets(player, 1);
            continue;
        }
        // The clock is in seconds and the cast drops the fraction, so 1.1996 s counts as 1199 ms
        // and still lies in the first cue.
        const int clockMs = static_cast<int>(player.getVideoData()->videoClock * 1000.0);
        SubtitleRecord record;
        const bool shown = player.decodeSubtitleExternal(record);
        SCOPED_TRACE(clockMs);
        EXPECT_EQ(shown, !expectedAt(clockMs).isEmpty());
        if (shown) {
            EXPECT_EQ(record.lines.first().text, expectedAt(clockMs));
            // A text is noted only when it differs from the last one, so a cue shown over many
            // pictures appears once and a return to an earlier cue would add an entry.
            if (seen.isEmpty() || seen.last() != record.lines.first().text)
                seen << record.lines.first().text;
        }
    }
    EXPECT_EQ(seen, (QStringList{"First cue", "Second cue"}));

    // Back to the first cue: the lookup follows the clock of the first picture after the seek.
    player.seek(0.6);
    waitForPackets(player, 2);
    bool delivered = false;
    // The first attempts after a seek may deliver nothing, so up to 50 are made, and the loop
    // stops at the first picture because its clock is the one under test.
    for (int tick = 0; tick < 50 && !delivered; ++tick) {
        VideoQueue queue;
        int ms = 0;
        delivered = player.decodeVideo(25.0, &queue, ms);
        if (!delivered)
            waitForPackets(player, 2);
    }
    ASSERT_TRUE(delivered);
    // The tolerance of 0.05 s is slightly more than one frame of 0.04 s, so landing on the key
    // frame before the target, at 0.4 s, would fail.
    EXPECT_NEAR(player.getVideoData()->videoClock, 0.6, 0.05);
    SubtitleRecord record;
    // The last cue seen was the second one, so a lookup still tied to the old position would not
    // give the first cue here.
    ASSERT_TRUE(player.decodeSubtitleExternal(record));
    EXPECT_EQ(lineTexts(record), QStringList{"First cue"});
}
