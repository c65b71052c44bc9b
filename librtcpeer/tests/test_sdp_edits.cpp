/*
 * Table-driven checks of two edits made in place on SDP text: a bandwidth line for the video
 * section and the stereo and bit rate parameters for Opus. Each row's text is copied, edited and
 * compared as a whole, so the place of a new line, the line ends and the untouched sections all
 * count. Text that gets no edit must come back byte for byte, even with lone line feeds.
 */
#include "librtcpeer/sdp/SdpEdits.h"

#include <gtest/gtest.h>

namespace {

// Ends every line with CRLF, the last one too. The text is copied before the call returns, so a
// row may pass the c_str() of a temporary string.
std::string crlf(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* l : lines)
        out += std::string(l) + "\r\n";
    return out;
}

} // namespace

TEST(SdpEdits, VideoBandwidthCases)
{
    // The new line goes below the section's c= line if there is one, otherwise right below the
    // m-line. Just a b=AS line inside the video section prevents it; one under audio does not. An
    // edited text is written out anew with CRLF and without its blank lines, while a text with no
    // video section keeps its lone line feeds.
    struct Case {
        const char* what;
        std::string before;
        // Written as it is, since b=AS counts in kbit/s: 2000 gives b=AS:2000.
        int kbps;
        std::string after;
    } cases[] = {
        {"after the connection line",
         crlf({"v=0", "m=audio 9 UDP 111", "a=rtpmap:111 opus/48000/2", "m=video 9 UDP 96", "c=IN IP4 0.0.0.0",
               "a=rtpmap:96 VP8/90000"}),
         2000,
         crlf({"v=0", "m=audio 9 UDP 111", "a=rtpmap:111 opus/48000/2", "m=video 9 UDP 96", "c=IN IP4 0.0.0.0",
               "b=AS:2000", "a=rtpmap:96 VP8/90000"})},
        {"directly after the m-line",
         crlf({"v=0", "m=video 9 UDP 96", "a=rtpmap:96 VP8/90000"}), 800,
         crlf({"v=0", "m=video 9 UDP 96", "b=AS:800", "a=rtpmap:96 VP8/90000"})},
        {"existing line in the video section kept",
         crlf({"v=0", "m=video 9 UDP 96", "b=AS:300", "m=audio 9 UDP 111"}), 2000,
         crlf({"v=0", "m=video 9 UDP 96", "b=AS:300", "m=audio 9 UDP 111"})},
        {"a first b=AS in the audio section gives a second one",
         crlf({"v=0", "m=audio 9 UDP 111", "b=AS:128", "m=video 9 UDP 96", "a=x"}), 2000,
         crlf({"v=0", "m=audio 9 UDP 111", "b=AS:128", "m=video 9 UDP 96", "b=AS:2000", "a=x"})},
        {"lone line feeds and blank lines", "v=0\n\nm=video 9 UDP 96\na=x\n", 100,
         crlf({"v=0", "m=video 9 UDP 96", "b=AS:100", "a=x"})},
        {"no video section: unchanged", "v=0\r\nm=audio 9 UDP 111\r\n", 2000, "v=0\r\nm=audio 9 UDP 111\r\n"},
        {"no video section, lone LF, still unchanged", "v=0\nm=audio 9 UDP 111\n", 2000,
         "v=0\nm=audio 9 UDP 111\n"},
    };
    for (Case& c : cases) {
        std::string text = c.before;
        SdpEdits::addVideoBandwidth(text, c.kbps);
        EXPECT_EQ(text, c.after) << c.what;
    }
}

TEST(SdpEdits, OpusCases)
{
    // Follows the parameters already on the format line, or the minptime and useinbandfec pair
    // when the line is created. The bit rates come after it.
    const std::string tail = ";stereo=1;sprop-stereo=1;maxplaybackrate=48000;sprop-maxcapturerate=48000";
    // The payload type is read from the rtpmap line, whose codec name matches in either case: "109
    // OPUS" gives a new a=fmtp:109 directly below it. A format line that already has the stereo
    // parameters is left alone, even when a rate is given.
    struct Case {
        const char* what;
        std::string before;
        // In kbit/s, but maxaveragebitrate is in bit/s and worked out with 1024: 128 * 1024 =
        // 131072. The two x-google values take the 128 unchanged. With 0 all three are left out.
        int kbps;
        std::string after;
    } cases[] = {
        {"existing format line, 128 kbit/s",
         crlf({"v=0", "m=audio 9 UDP 111", "a=rtpmap:111 opus/48000/2", "a=fmtp:111 minptime=10;useinbandfec=1",
               "m=video 9 UDP 96"}),
         128,
         crlf({"v=0", "m=audio 9 UDP 111", "a=rtpmap:111 opus/48000/2",
               ("a=fmtp:111 minptime=10;useinbandfec=1" + tail +
                ";maxaveragebitrate=131072;x-google-min-bitrate=128;x-google-max-bitrate=128")
                   .c_str(),
               "m=video 9 UDP 96"})},
        {"format line created, rate 0 adds no bit rates",
         crlf({"v=0", "m=audio 9 UDP 109", "a=rtpmap:109 OPUS/48000/2", "a=rtcp-mux"}), 0,
         crlf({"v=0", "m=audio 9 UDP 109", "a=rtpmap:109 OPUS/48000/2",
               ("a=fmtp:109 minptime=10;useinbandfec=1" + tail).c_str(), "a=rtcp-mux"})},
        {"already stereo: unchanged",
         crlf({"v=0", "m=audio 9 UDP 111", "a=rtpmap:111 opus/48000/2", "a=fmtp:111 stereo=1;sprop-stereo=1"}), 128,
         crlf({"v=0", "m=audio 9 UDP 111", "a=rtpmap:111 opus/48000/2", "a=fmtp:111 stereo=1;sprop-stereo=1"})},
        {"four-digit payload types are not opus lines",
         crlf({"v=0", "m=audio 9 UDP 1111", "a=rtpmap:1111 opus/48000/2"}), 64,
         crlf({"v=0", "m=audio 9 UDP 1111", "a=rtpmap:1111 opus/48000/2"})},
        {"no opus: unchanged (even with lone LF)", "v=0\nm=audio 9 UDP 0\na=rtpmap:0 PCMU/8000\n", 64,
         "v=0\nm=audio 9 UDP 0\na=rtpmap:0 PCMU/8000\n"},
    };
    for (Case& c : cases) {
        std::string text = c.before;
        SdpEdits::addOpusParameters(text, c.kbps);
        EXPECT_EQ(text, c.after) << c.what;
    }
}
