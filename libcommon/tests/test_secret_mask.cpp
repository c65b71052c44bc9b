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
        {"https://example.invalid/watch?v=1&token=xyz", "https://example.invalid/watch?v=1&token=****"},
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
              "a rtsp://****@h/s and b rtmp://h/app/****");
    EXPECT_EQ(SecretMask::text("key is sk_live_123 here", {"sk_live_123"}), "key is **** here");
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
    EXPECT_EQ(SecretMask::text("stats: " + p.streaming()->key, SecretMask::secretsOf(p)), "stats: ****");

    // The stored fields keep their values.
    EXPECT_EQ(p.streaming()->key, "live_9876");
    EXPECT_EQ(p.streaming()->url, "rtmp://bob:hunter2@live.example.invalid/app");

    CodecPreset plain;
    plain.streaming()->url = "rtmp://host/app";
    EXPECT_EQ(SecretMask::streamAddress(plain), "rtmp://host/app/");
    EXPECT_TRUE(SecretMask::secretsOf(plain).isEmpty());
}
