#pragma once
// A session bus with the desktop's real secret service on it, as a desktop session has: a
// private bus made by dbus-run-session with gnome-keyring's daemon on it, its login keyring made
// and unlocked (the default collection secrets go to), for as long as it lives. The daemon can
// be held (stopped: it takes every call and answers none, as a hung keyring does) and released
// again, also from another process (by its process id). The test program's reaper ends the
// session when the test aborts.

#include "testsupport/EventWait.h"

#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/types.h>

namespace apptest {

class KeyringSession {
public:
    KeyringSession()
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
            "    echo \"BUS $daemon $DBUS_SESSION_BUS_ADDRESS\"; break\n"
            "  fi\n"
            "  sleep 0.05\n"
            "done\n"
            "cat >/dev/null\n"
            "kill -CONT $daemon 2>/dev/null; kill $daemon 2>/dev/null; wait $daemon 2>/dev/null\n");
        m_session.setProcessChannelMode(QProcess::SeparateChannels);
        m_session.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script});
        if (!m_session.waitForStarted(10000)) {
            m_error = "dbus-run-session could not be started: " + m_session.errorString();
            return;
        }
        QByteArray out;
        tqtest::pumpUntil(
            [&] {
                out += m_session.readAllStandardOutput();
                return out.contains('\n') || m_session.state() == QProcess::NotRunning;
            },
            20000);
        const int start = out.indexOf("BUS ");
        if (start < 0) {
            m_error = "no secret service came up on the session bus: " +
                QString::fromLocal8Bit(out + m_session.readAllStandardError());
            return;
        }
        const QStringList fields =
            QString::fromLocal8Bit(out.mid(start + 4, out.indexOf('\n', start) - start - 4)).trimmed().split(' ');
        m_daemon = fields.value(0).toLongLong();
        m_address = fields.value(1);
    }
    ~KeyringSession()
    {
        // The script ends the daemon (released first), and with it dbus-run-session its bus,
        // once its input closes.
        m_session.closeWriteChannel();
        if (!m_session.waitForFinished(15000))
            m_session.kill();
        m_session.waitForFinished(2000);
    }
    // The bus's address; empty when the session did not come up (error() says why).
    const QString& address() const { return m_address; }
    const QString& error() const { return m_error; }
    // The keyring daemon's process id.
    qint64 daemon() const { return m_daemon; }

    // The daemon stops answering (stopped), or answers again, with what it was asked meanwhile.
    static bool hold(qint64 daemon) { return daemon > 0 && ::kill(pid_t(daemon), SIGSTOP) == 0; }
    static bool release(qint64 daemon) { return daemon > 0 && ::kill(pid_t(daemon), SIGCONT) == 0; }
    bool hold() const { return hold(m_daemon); }
    bool release() const { return release(m_daemon); }

private:
    QProcess m_session;
    QString m_address;
    QString m_error;
    qint64 m_daemon = 0;
};

} // namespace apptest
