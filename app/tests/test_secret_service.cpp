// The credential store through the desktop's real secret service: a private session bus made by
// dbus-run-session with a keyring daemon on it, as a desktop session has. Secrets written by the
// program come back from the daemon (not from the run's memory), stream keys typed for a
// destination go there and not into the settings, and removed secrets are gone. The test fails
// when the bus or the daemon cannot be started: CI installs them.

#include "app/outputs/StreamingManager.h"
#include "app/outputs/providers/StreamKeys.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "testsupport/EventWait.h"
#include "testsupport/LogCapture.h"

#include <QDirIterator>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// A session bus with gnome-keyring's secret service on it, its login keyring made and unlocked
// (the default collection secrets go to), for as long as it lives.
class SecretServiceSession {
public:
    SecretServiceSession()
    {
        // The script waits on its input; closing it ends the daemon and the bus.
        const QString script = QStringLiteral(
            "printf 'tq-test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &\n"
            "daemon=$!\n"
            // Only once the daemon owns its name is it asked anything: a message to a name
            // nobody owns would have the bus start a second daemon.
            "owned() { dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
            "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; }\n"
            "for i in $(seq 200); do\n"
            "  if owned && dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
            "org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null | grep -q collection/login; then\n"
            "    echo \"BUS $DBUS_SESSION_BUS_ADDRESS\"; break\n"
            "  fi\n"
            "  sleep 0.05\n"
            "done\n"
            "cat >/dev/null\n"
            "kill $daemon 2>/dev/null; wait $daemon 2>/dev/null\n");
        m_session.setProcessChannelMode(QProcess::SeparateChannels);
        m_session.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script});
        if (!m_session.waitForStarted(10000)) {
            m_error = "dbus-run-session could not be started: " + m_session.errorString();
            return;
        }
        QByteArray out;
        tqtest::pumpUntil([&] {
            out += m_session.readAllStandardOutput();
            return out.contains('\n') || m_session.state() == QProcess::NotRunning;
        }, 20000);
        const int start = out.indexOf("BUS ");
        if (start < 0) {
            m_error = "no secret service came up on the session bus: " + QString::fromLocal8Bit(out + m_session.readAllStandardError());
            return;
        }
        m_address = QString::fromLocal8Bit(out.mid(start + 4, out.indexOf('\n', start) - start - 4)).trimmed();
    }
    ~SecretServiceSession()
    {
        // The script ends the daemon, and with it dbus-run-session its bus, once its input closes.
        m_session.closeWriteChannel();
        if (!m_session.waitForFinished(15000))
            m_session.kill();
        m_session.waitForFinished(2000);
    }
    const QString& address() const { return m_address; }
    const QString& error() const { return m_error; }

private:
    QProcess m_session;
    QString m_address;
    QString m_error;
};

} // namespace

TEST(SecretService, SecretsLiveInTheDesktopsSecretServiceAndNowhereElse)
{
    apptest::TempHome home;
    SecretServiceSession session;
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

    CredentialStore::write("Tornquil", "CAMERA/CAM 1", "rtmp://u:cam-secret@h/live");
    StreamKeys::write("Twitch", "live_twitch_secret");
    ASSERT_TRUE(tqtest::pumpUntil([] { return CredentialStore::idle(); }, 20000));
    CredentialStore::setBackend(CredentialStore::systemBackend());
    EXPECT_EQ(stored("Tornquil", "CAMERA/CAM 1").value, "rtmp://u:cam-secret@h/live");
    EXPECT_EQ(stored(streams, "tq.stream.key/Twitch").value, "live_twitch_secret");
    EXPECT_EQ(StreamKeys::read("Twitch"), "live_twitch_secret");
    EXPECT_EQ(int(stored(streams, "tq.stream.key/twitch").state), int(SecretState::Absent));
    EXPECT_EQ(StreamKeys::read("twitch"), "");
    EXPECT_EQ(int(stored("Other", "CAMERA/CAM 1").state), int(SecretState::Absent));

    CredentialStore::remove("Tornquil", "CAMERA/CAM 1");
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
