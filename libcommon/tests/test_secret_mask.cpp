#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/SecretMask.h"

#include <gtest/gtest.h>

TEST(SecretMask, Urls)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"rtmp://user:pass@host/app/key", "rtmp://****@host/app/****"},
        {"rtmp://a.rtmp.example.invalid/live2/abcd-efgh-ijkl", "rtmp://a.rtmp.example.invalid/live2/****"},
        {"rtmps://host:443/app/key/more", "rtmps://host:443/app/****"},
        {"rtmp://host/app", "rtmp://host/app"},
        {"rtmp://host/app/", "rtmp://host/app/"},
        {"rtsp://admin:secret@10.0.0.5:554/stream1", "rtsp://****@10.0.0.5:554/stream1"},
        {"srt://host:9000?streamid=live/key&passphrase=abc&latency=200",
         "srt://host:9000?streamid=****&passphrase=****&latency=200"},
        {"https://example.invalid/watch?v=1&token=xyz", "https://example.invalid/watch?v=****&token=****"},
        {"http://example.invalid/page", "http://example.invalid/page"},
        {"file:///home/user/clip.mov", "file:///home/user/clip.mov"},
        {"not a url", "not a url"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecretMask::url(c.in), QString(c.out)) << c.in;
}

TEST(SecretMask, FreeTextAndKnownSecrets)
{
    EXPECT_EQ(SecretMask::text("open rtmp://u:p@host/app/k failed (-5)"), "open rtmp://****@host/app/**** failed (-5)");
    EXPECT_EQ(SecretMask::text("a rtsp://x:y@h/s and b rtmp://h/app/key2."),
              "a rtsp://****@h/s and b rtmp://h/app/****."); // the full stop stays
    // a known key is masked where it stands in an address, not as a word of free text
    EXPECT_EQ(SecretMask::text("key is sk_live_123 here", {"sk_live_123"}), "key is sk_live_123 here");
    EXPECT_EQ(SecretMask::text("to http://h/ingest/sk_live_123 now", {"sk_live_123"}), "to http://h/ingest/**** now");
    EXPECT_EQ(SecretMask::text("nothing", {QString()}), "nothing");
}

TEST(SecretMask, PresetAddressKeepsTheRecord)
{
    CodecPreset p;
    p.streaming()->url = "rtmp://bob:hunter2@live.example.invalid/app";
    p.streaming()->key = "live_9876";
    p.streaming()->password = "hunter2";

    const QString shown = SecretMask::streamAddress(p);
    EXPECT_EQ(shown, "rtmp://****@live.example.invalid/app/****");
    EXPECT_FALSE(shown.contains("live_9876"));
    EXPECT_FALSE(shown.contains("hunter2"));
    EXPECT_EQ(SecretMask::secretsOf(p), QStringList({"live_9876", "hunter2"}));
    EXPECT_EQ(SecretMask::text("stats: http://h/x/" + p.streaming()->key, SecretMask::secretsOf(p)),
              "stats: http://h/x/****");

    // The stored fields keep their values.
    EXPECT_EQ(p.streaming()->key, "live_9876");
    EXPECT_EQ(p.streaming()->url, "rtmp://bob:hunter2@live.example.invalid/app");

    CodecPreset plain;
    plain.streaming()->url = "rtmp://host/app";
    EXPECT_EQ(SecretMask::streamAddress(plain), "rtmp://host/app/");
    EXPECT_TRUE(SecretMask::secretsOf(plain).isEmpty());
}

// Secrets are masked only where they stand: the user-info, the stream-key path segment, the
// query values of signed or token-carrying addresses and SRT's streamid and passphrase. Keys
// that are one letter or a common word leave the rest of the line alone.
TEST(SecretMask, OnlyWhereSecretsStand)
{
    struct Case {
        const char* in;
        QStringList secrets;
        const char* out;
    };
    const Case cases[] = {
        // one-letter and common-word keys
        {"Cannot read RTMP handshake response", {"k"}, "Cannot read RTMP handshake response"},
        {"rtmp://h/live/k: Cannot read RTMP handshake response", {"k"},
         "rtmp://h/live/****: Cannot read RTMP handshake response"},
        {"live stream error writing stream", {"stream"}, "live stream error writing stream"},
        {"rtmp://h/live/live failed: live", {"live"}, "rtmp://h/live/**** failed: live"},
        {"http://h/ingest/test sent test data", {"test"}, "http://h/ingest/**** sent test data"},
        {"tcp://127.0.0.1:5000?listen=1 test", {"test"}, "tcp://127.0.0.1:5000?listen=1 test"},
        // signed and token-carrying addresses: every query value goes
        {"https://b.s3.example.invalid/o.m3u8?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=AKIA%2F20240101"
         "&X-Amz-Date=20240101T000000Z&X-Amz-Expires=3600&X-Amz-SignedHeaders=host&X-Amz-Signature=abc123",
         {},
         "https://b.s3.example.invalid/o.m3u8?X-Amz-Algorithm=****&X-Amz-Credential=****&X-Amz-Date=****"
         "&X-Amz-Expires=****&X-Amz-SignedHeaders=****&X-Amz-Signature=****"},
        {"http://cdn.example.invalid/live/master.m3u8?hdnts=exp=1~acl=/*~hmac=ff00&x=1", {},
         "http://cdn.example.invalid/live/master.m3u8?hdnts=****&x=****"},
        {"rtmp://w.example.invalid/app?wmsAuthSign=c2VydmVy&foo=bar", {},
         "rtmp://w.example.invalid/app?wmsAuthSign=****&foo=****"},
        {"https://v.example.invalid/a.mp4?Expires=1&Signature=zz&Key-Pair-Id=K1", {},
         "https://v.example.invalid/a.mp4?Expires=****&Signature=****&Key-Pair-Id=****"},
        {"https://v.example.invalid/a.mp4?quality=hd&lang=en", {}, "https://v.example.invalid/a.mp4?quality=hd&lang=en"},
        {"https://v.example.invalid/p#access_token=t0k&x=1", {}, "https://v.example.invalid/p#access_token=****&x=****"},
        // SRT: streamid and passphrase, the transport options stay readable
        {"srt://h:9000?mode=caller&streamid=#!::r=live/k,m=publish&passphrase=pw123456&latency=120", {},
         "srt://h:9000?mode=caller&streamid=****&passphrase=****&latency=120"},
        {"srt://h:9000?latency=120", {}, "srt://h:9000?latency=120"},
        // a known key standing as a query value
        {"udp://h:5000?s=k9 k9", {"k9"}, "udp://h:5000?s=**** k9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecretMask::text(c.in, c.secrets).toStdString(), std::string(c.out));
}

TEST(SecretMask, StripTakesTheSecretsOut)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"rtsp://admin:secret@10.0.0.5:554/stream1", "rtsp://10.0.0.5:554/stream1"},
        {"srt://host:9000?streamid=live/key&passphrase=abc&latency=200", "srt://host:9000?latency=200"},
        {"https://example.invalid/live.m3u8?token=xyz&v=1", "https://example.invalid/live.m3u8"},
        {"https://u@example.invalid/live.m3u8?v=1", "https://example.invalid/live.m3u8?v=1"},
        {"http://example.invalid/page?v=1", "http://example.invalid/page?v=1"},
        {"file:///home/user/clip.mov", "file:///home/user/clip.mov"},
        {"/home/user/clip.mov", "/home/user/clip.mov"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecretMask::strip(c.in), QString(c.out)) << c.in;
}
