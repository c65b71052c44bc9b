#include "librtcpeer/sdp/SdpCodecs.h"

#include <gtest/gtest.h>

namespace {

QString answerWithVideo(const QString& mline, const QStringList& attributes)
{
    QString sdp = QStringLiteral("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
                                 "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=mid:0\r\na=rtpmap:111 OPUS/48000/2\r\n");
    sdp += mline + QStringLiteral("\r\na=mid:1\r\n");
    for (const QString& a : attributes)
        sdp += a + QStringLiteral("\r\n");
    return sdp;
}

} // namespace

// What an offer of ours carries, in order.
TEST(SdpCodecs, OfferedFormatsInOrder)
{
    const QVector<SdpVideoFormat> offered = SdpCodecs::offeredVideoFormats();
    ASSERT_EQ(offered.size(), 4);
    const char* codecs[] = {"VP8", "VP9", "H264", "H264"};
    const int pts[] = {96, 98, 102, 106};
    const char* profiles[] = {"", "", "42002a", "42e02a"};
    for (int i = 0; i < offered.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(offered[i].codec, codecs[i]);
        EXPECT_EQ(offered[i].payloadType, pts[i]);
        EXPECT_EQ(offered[i].profileLevelId, profiles[i]);
    }
    EXPECT_EQ(offered[1].profileId, "0");
}

// The format an answer picks of ours: its first payload type that we offered (under the name we
// offered it), whatever the answer's own order of the rest; nothing when it picks none of ours.
TEST(SdpCodecs, AnswerPicksOneOfOurFormats)
{
    struct Case {
        QString mline;
        QStringList attributes;
        QString codec;
        int pt;
    };
    const Case cases[] = {
        {"m=video 9 UDP/TLS/RTP/SAVPF 102 96",
         {"a=rtpmap:102 H264/90000", "a=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42002a",
          "a=rtpmap:96 VP8/90000"},
         "H264",
         102},
        {"m=video 9 UDP/TLS/RTP/SAVPF 98 96", {"a=rtpmap:98 vp9/90000", "a=rtpmap:96 VP8/90000"}, "VP9", 98},
        {"m=video 9 UDP/TLS/RTP/SAVPF 96 106", {"a=rtpmap:96 VP8/90000", "a=rtpmap:106 H264/90000"}, "VP8", 96},
        {"m=video 9 UDP/TLS/RTP/SAVPF 106", {"a=rtpmap:106 H264/90000"}, "H264", 106},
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
        EXPECT_EQ(f.payloadType, c.pt);
    }
    EXPECT_TRUE(SdpCodecs::answeredVideoFormat(QString(), SdpCodecs::offeredVideoFormats()).codec.isEmpty());
}
