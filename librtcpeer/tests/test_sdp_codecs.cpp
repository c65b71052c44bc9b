/*
 * Table-driven checks of how video formats are listed in our offers and picked out of SDP text.
 * The rows with an m-line and its attributes go through answerWithVideo, which makes a whole
 * description of them; firstSendableVideo or answeredVideoFormat reads it, and the returned
 * SdpVideoFormat is compared with the row. An empty codec means that no format was found. The
 * answer cases also take the list from offeredVideoFormats, so their expected payload types and
 * modes rest on the table in the first test and must change with it.
 */
#include "librtcpeer/sdp/SdpCodecs.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Despite its name it serves for offers too. The audio section comes first, so a lookup has to get
// past payload type 111 and its rtpmap line before it reaches the video.
QString answerWithVideo(const QString& mline, const QStringList& attributes)
{
    QString sdp = QStringLiteral("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                                 "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:0\r\na=rtpmap:111 OPUS/48000/2\r\n");
    // Attributes belong to the m-line above them, so the ones added from here on land in the video
    // section. They are passed without line ends, which are added here.
    sdp += mline + QStringLiteral("\r\na=mid:1\r\n");
    for (const QString& a : attributes)
        sdp += a + QStringLiteral("\r\n");
    return sdp;
}

} // namespace

// What an offer of ours carries, in order: both H.264 profiles in packetization mode 1 and 0.
TEST(SdpCodecs, OfferedFormatsInOrder)
{
    const QVector<SdpVideoFormat> offered = SdpCodecs::offeredVideoFormats();
    // An empty string means that the format carries no such parameter. The mode is compared for
    // H264 alone, so the "1" in the VP8 and VP9 rows is never read.
    struct Row {
        const char* codec;
        int pt;
        const char* profileLevelId;
        const char* profileId;
        const char* mode;
    };
    // Position counts: row i is held against offered[i]. A profile-level-id is three hex bytes: 42
    // is the Baseline profile, the middle byte holds the constraint flags (e0 marks constrained
    // baseline) and 2a is 42 in decimal, level 4.2.
    const Row rows[] = {{"VP8", 96, "", "", "1"},          {"VP9", 98, "", "0", "1"},
                        {"H264", 102, "42002a", "", "1"},   {"H264", 104, "42002a", "", "0"},
                        {"H264", 106, "42e02a", "", "1"},   {"H264", 108, "42e02a", "", "0"}};
    // Has to be an ASSERT: the loop runs to offered.size() and indexes rows with it, so a longer
    // list would read past the table.
    ASSERT_EQ(offered.size(), int(std::size(rows)));
    for (int i = 0; i < offered.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(offered[i].codec, rows[i].codec);
        EXPECT_EQ(offered[i].payloadType, rows[i].pt);
        EXPECT_EQ(offered[i].profileLevelId, rows[i].profileLevelId);
        EXPECT_EQ(offered[i].profileId, rows[i].profileId);
        if (offered[i].codec == "H264") {
            EXPECT_EQ(offered[i].packetizationMode(), rows[i].mode);
        }
    }
}

// What we send when the peer offers: the first format of its video m-line that we can send,
// in its order (its preference), H.264 in the packetization mode of that format (none written
// is mode 0); formats we cannot send are passed over.
TEST(SdpCodecs, AnOfferGetsItsFirstSendableFormat)
{
    struct Case {
        const char* name;
        QString mline;
        QStringList attributes;
        QString codec;
        int pt;
        H264Packetization mode;
    };
    // The choice follows the m-line's order, but a format can be passed over for its profile as
    // well as its mode. In the first row 104 is listed first with 42001f, plain baseline, and
    // still 108 with 42e01f is expected. Main profile (4d001f) is taken, high profile (64001f) is
    // not. Encoding names and hex digits match in either case: "h264" with 42E01F is found and
    // reported as "H264".
    const Case cases[] = {
        {"mode 0 only", "m=video 9 UDP/TLS/RTP/SAVPF 104 108",
         {"a=rtpmap:104 H264/90000", "a=fmtp:104 level-asymmetry-allowed=1;packetization-mode=0;profile-level-id=42001f",
          "a=rtpmap:108 H264/90000", "a=fmtp:108 level-asymmetry-allowed=1;packetization-mode=0;profile-level-id=42e01f"},
         "H264", 108, H264Packetization::SingleNalUnit},
        {"no mode written is mode 0", "m=video 9 UDP/TLS/RTP/SAVPF 126",
         {"a=rtpmap:126 h264/90000", "a=fmtp:126 profile-level-id=42E01F"}, "H264", 126,
         H264Packetization::SingleNalUnit},
        {"mode 0 before mode 1", "m=video 9 UDP/TLS/RTP/SAVPF 108 106",
         {"a=rtpmap:108 H264/90000", "a=fmtp:108 packetization-mode=0;profile-level-id=42e01f",
          "a=rtpmap:106 H264/90000", "a=fmtp:106 packetization-mode=1;profile-level-id=42e01f"},
         "H264", 108, H264Packetization::SingleNalUnit},
        {"mode 1 before mode 0", "m=video 9 UDP/TLS/RTP/SAVPF 106 108",
         {"a=rtpmap:106 H264/90000", "a=fmtp:106 packetization-mode=1;profile-level-id=42e01f",
          "a=rtpmap:108 H264/90000", "a=fmtp:108 packetization-mode=0;profile-level-id=42e01f"},
         "H264", 106, H264Packetization::NonInterleaved},
        {"main profile in mode 0", "m=video 9 UDP/TLS/RTP/SAVPF 123",
         {"a=rtpmap:123 H264/90000", "a=fmtp:123 packetization-mode=0;profile-level-id=4d001f"}, "H264", 123,
         H264Packetization::SingleNalUnit},
        {"the peer prefers VP8", "m=video 9 UDP/TLS/RTP/SAVPF 96 108",
         {"a=rtpmap:96 VP8/90000", "a=rtpmap:108 H264/90000", "a=fmtp:108 packetization-mode=0;profile-level-id=42e01f"},
         "VP8", 96, H264Packetization::NonInterleaved},
        {"high profile and interleaved mode passed over", "m=video 9 UDP/TLS/RTP/SAVPF 100 101 108",
         {"a=rtpmap:100 H264/90000", "a=fmtp:100 packetization-mode=0;profile-level-id=64001f",
          "a=rtpmap:101 H264/90000", "a=fmtp:101 packetization-mode=2;profile-level-id=42e01f",
          "a=rtpmap:108 H264/90000", "a=fmtp:108 packetization-mode=0;profile-level-id=42e01f"},
         "H264", 108, H264Packetization::SingleNalUnit},
        {"VP9 profile 2 passed over", "m=video 9 UDP/TLS/RTP/SAVPF 100 98",
         {"a=rtpmap:100 VP9/90000", "a=fmtp:100 profile-id=2", "a=rtpmap:98 VP9/90000", "a=fmtp:98 profile-id=0"},
         "VP9", 98, H264Packetization::NonInterleaved},
        {"nothing we send", "m=video 9 UDP/TLS/RTP/SAVPF 45 100",
         {"a=rtpmap:45 AV1/90000", "a=rtpmap:100 H264/90000", "a=fmtp:100 packetization-mode=1;profile-level-id=64001f"},
         "", -1, H264Packetization::NonInterleaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SdpVideoFormat f = SdpCodecs::firstSendableVideo(answerWithVideo(c.mline, c.attributes));
        EXPECT_EQ(f.codec, c.codec);
        // When no format is expected, the payload type is left unchecked here, so the -1 in the
        // last row is not compared.
        if (!c.codec.isEmpty()) {
            EXPECT_EQ(f.payloadType, c.pt);
        }
        // The mode means something for H.264 alone; the value in the VP8 and VP9 rows just fills
        // the field.
        if (c.codec == "H264") {
            EXPECT_EQ(f.packetization, c.mode);
        }
    }
}

// The format an answer picks of ours: its first payload type that we offered (under the name we
// offered it), whatever the answer's own order of the rest; nothing when it picks none of ours.
TEST(SdpCodecs, AnswerPicksOneOfOurFormats)
{
    // A row holds no expected mode, since that follows from the payload type, as the checks in the
    // loop below show.
    struct Case {
        QString mline;
        QStringList attributes;
        QString codec;
        int pt;
    };
    // Most H264 rows leave out the fmtp line on purpose: the mode has to come from the format we
    // offered under that number, not from the answer's text. Payload type 106 without an fmtp line
    // is still expected as mode 1, where reading a missing mode as mode 0 would give the wrong
    // result. Names match in either case, so "vp9" at 98 is our VP9. The last row is a refused
    // video section, with port 0.
    const Case cases[] = {
        {"m=video 9 UDP/TLS/RTP/SAVPF 102 96",
         {"a=rtpmap:102 H264/90000", "a=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42002a",
          "a=rtpmap:96 VP8/90000"},
         "H264",
         102},
        {"m=video 9 UDP/TLS/RTP/SAVPF 98 96", {"a=rtpmap:98 vp9/90000", "a=rtpmap:96 VP8/90000"}, "VP9", 98},
        {"m=video 9 UDP/TLS/RTP/SAVPF 96 106", {"a=rtpmap:96 VP8/90000", "a=rtpmap:106 H264/90000"}, "VP8", 96},
        {"m=video 9 UDP/TLS/RTP/SAVPF 106", {"a=rtpmap:106 H264/90000"}, "H264", 106},
        // our packetization mode 0 formats, by their payload types
        {"m=video 9 UDP/TLS/RTP/SAVPF 108 106", {"a=rtpmap:108 H264/90000", "a=rtpmap:106 H264/90000"}, "H264", 108},
        {"m=video 9 UDP/TLS/RTP/SAVPF 104", {"a=rtpmap:104 H264/90000"}, "H264", 104},
        // a payload type of its own first (retransmission), then ours
        {"m=video 9 UDP/TLS/RTP/SAVPF 97 102", {"a=rtpmap:97 rtx/90000", "a=rtpmap:102 H264/90000"}, "H264", 102},
        // our number under another name is not ours
        {"m=video 9 UDP/TLS/RTP/SAVPF 96", {"a=rtpmap:96 AV1/90000"}, "", -1},
        {"m=video 0 UDP/TLS/RTP/SAVPF 0", {}, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mline.toStdString());
        const SdpVideoFormat f =
            SdpCodecs::answeredVideoFormat(answerWithVideo(c.mline, c.attributes), SdpCodecs::offeredVideoFormats());
        EXPECT_EQ(f.codec, c.codec);
        // Unlike in the offer test, this is compared for the rows without a match too, so a result
        // with no codec must also carry payload type -1.
        EXPECT_EQ(f.payloadType, c.pt);
        // 104 and 108 are the numbers we offer in mode 0; the other H264 numbers, 102 and 106, are
        // offered in mode 1.
        if (c.pt == 104 || c.pt == 108) {
            EXPECT_EQ(f.packetization, H264Packetization::SingleNalUnit);
        } else if (c.codec == "H264") {
            EXPECT_EQ(f.packetization, H264Packetization::NonInterleaved);
        }
    }
    // An empty description, with no m-line to read, gives a format with an empty codec.
    EXPECT_TRUE(SdpCodecs::answeredVideoFormat(QString(), SdpCodecs::offeredVideoFormats()).codec.isEmpty());
}
