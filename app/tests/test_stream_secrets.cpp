// Stream addresses lose their user information and secret query items before they are stored
// or logged, and the credential store keeps the secrets by service and account.
#include "app/inputs/SourcePath.h"
#include "app/system/CredentialStore.h"

#include <gtest/gtest.h>

TEST(StreamSecrets, AddressesLoseExactlyTheirSecrets)
{
    struct Case {
        const char* address;
        const char* stored;
        const char* logged;
    };
    const Case cases[] = {
        {"rtmp://user:pass@host:1935/live/cam", "rtmp://host:1935/live/cam", "rtmp://host:1935/live/cam"},
        {"srt://host:9000?passphrase=abc&latency=200", "srt://host:9000?latency=200", "srt://host:9000"},
        {"https://host/hls/x.m3u8?token=t1&KEY=k", "https://host/hls/x.m3u8", "https://host/hls/x.m3u8"},
        {"rtsp://host/stream?quality=hd", "rtsp://host/stream?quality=hd", "rtsp://host/stream"},
        {"/media/clips/a b.mp4", "/media/clips/a b.mp4", "/media/clips/a b.mp4"},
        {"C:/clips/a.mp4", "C:/clips/a.mp4", "C:/clips/a.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(SourcePath::withoutSecrets(c.address), c.stored);
        EXPECT_EQ(SourcePath::loggable(c.address), c.logged);
        EXPECT_EQ(SourcePath::hasSecrets(c.address), QString(c.address) != c.stored);
    }
}

TEST(StreamSecrets, TheStoreKeepsSecretsByServiceAndAccount)
{
    CredentialStore::setBackend(CredentialStore::memoryBackend());
    CredentialStore::write("Tornquil", "CAMERA/CAM 1", "rtmp://u:p@h/live");
    CredentialStore::write("Tornquil", "CAMERA/CAM 2", "srt://h?passphrase=x");
    EXPECT_EQ(CredentialStore::read("Tornquil", "CAMERA/CAM 1"), "rtmp://u:p@h/live");
    EXPECT_EQ(CredentialStore::read("Other", "CAMERA/CAM 1"), "");
    CredentialStore::remove("Tornquil", "CAMERA/CAM 1");
    EXPECT_EQ(CredentialStore::read("Tornquil", "CAMERA/CAM 1"), "");
    EXPECT_EQ(CredentialStore::read("Tornquil", "CAMERA/CAM 2"), "srt://h?passphrase=x");
    CredentialStore::setBackend(nullptr);
}

// A store that cannot be reached keeps the secret for the run only.
TEST(StreamSecrets, AnUnreachableStoreKeepsSecretsInMemoryForTheRun)
{
    struct Unreachable : CredentialStore::Backend {
        void read(const QString&, const QString&, ReadDone done) override { done(StoredSecret()); }
        void write(const QString&, const QString&, const QString&, ChangeDone done) override { done(false); }
        void remove(const QString&, const QString&, ChangeDone done) override { done(false); }
    };
    CredentialStore::setBackend(std::make_unique<Unreachable>());
    CredentialStore::write("Tornquil", "CAMERA/CAM 3", "rtmp://u:p@h/live");
    EXPECT_EQ(CredentialStore::read("Tornquil", "CAMERA/CAM 3"), "rtmp://u:p@h/live");
    CredentialStore::setBackend(nullptr);
}
