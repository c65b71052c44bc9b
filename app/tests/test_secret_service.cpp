// The credential store through the desktop's real secret service: a private session bus made by
// dbus-run-session with a keyring daemon on it, as a desktop session has. Secrets written by the
// program come back from the daemon (not from the run's memory), stream keys typed for a
// destination go there and not into the settings, and removed secrets are gone. The test fails
// when the bus or the daemon cannot be started: CI installs them.

#include "app/outputs/StreamingManager.h"
#include "app/outputs/providers/StreamKeys.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/KeyringSession.h"
#include "testsupport/EventWait.h"
#include "testsupport/LogCapture.h"

#include <QDirIterator>
#include <QSettings>

#include <gtest/gtest.h>

TEST(SecretService, SecretsLiveInTheDesktopsSecretServiceAndNowhereElse)
{
    apptest::TempHome home;
    apptest::KeyringSession session;
    ASSERT_FALSE(session.address().isEmpty()) << qPrintable(session.error());
    // This process talks to the private bus only (each test runs in a process of its own).
    qputenv("DBUS_SESSION_BUS_ADDRESS", session.address().toLocal8Bit());
    tqtest::LogCapture log;
    CredentialStore::setBackend(CredentialStore::systemBackend());

    // What the daemon answers for an account, asked by a fresh backend (which holds no copy of
    // its own), once it has answered.
    const auto stored = [](const QString& service, const QString& account) {
        StoredSecret secret;
        tqtest::pumpUntil([&] { return (secret = CredentialStore::lookUp(service, account)).known(); }, 20000);
        return secret;
    };
    const QString streams = StreamingManager::credentialService();

    CredentialStore::write("Tornquil", "CAMERA/CAM 1", "rtmp://u:cam-secret@h/live", "CAMERA/CAM 1");
    StreamKeys::write("Twitch", "live_twitch_secret");
    ASSERT_TRUE(tqtest::pumpUntil([] { return CredentialStore::idle(); }, 20000));
    CredentialStore::setBackend(CredentialStore::systemBackend());
    EXPECT_EQ(stored("Tornquil", "CAMERA/CAM 1").value, "rtmp://u:cam-secret@h/live");
    EXPECT_EQ(stored(streams, "tq.stream.key/Twitch").value, "live_twitch_secret");
    EXPECT_EQ(StreamKeys::read("Twitch"), "live_twitch_secret");
    EXPECT_EQ(int(stored(streams, "tq.stream.key/twitch").state), int(SecretState::Absent));
    EXPECT_EQ(StreamKeys::read("twitch"), "");
    EXPECT_EQ(int(stored("Other", "CAMERA/CAM 1").state), int(SecretState::Absent));

    CredentialStore::remove("Tornquil", "CAMERA/CAM 1", "CAMERA/CAM 1");
    ASSERT_TRUE(tqtest::pumpUntil([] { return CredentialStore::idle(); }, 20000));
    CredentialStore::setBackend(CredentialStore::systemBackend());
    EXPECT_EQ(int(stored("Tornquil", "CAMERA/CAM 1").state), int(SecretState::Absent));
    EXPECT_EQ(stored(streams, "tq.stream.key/Twitch").value, "live_twitch_secret");
    EXPECT_FALSE(log.has(QtWarningMsg, "cannot be reached")) << qPrintable(log.all());

    // The settings name the destination only; no file of the account holds a key in clear.
    QSettings().sync();
    EXPECT_TRUE(QSettings().value(StreamKeys::settingsKey()).toMap().contains("Twitch"));
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains("live_twitch_secret")) << qPrintable(file.fileName());
        EXPECT_FALSE(bytes.contains("cam-secret")) << qPrintable(file.fileName());
    }
    CredentialStore::setBackend(nullptr);
}
