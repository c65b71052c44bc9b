#include "BrowserGuest.h"
#include "testsupport/ProcessReaper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QtDebug>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace browsertest {

namespace {
const char* kInNamespace = "TQ_GUESTCALL_NETNS";
}

QString fixtureDir()
{
    const QByteArray root = qgetenv("TQ_SOURCE_DIR");
    return QDir(root.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(root))
        .filePath(QStringLiteral("librtcpeer/tests/guestcall"));
}

bool inPrivateNetwork()
{
    return qEnvironmentVariableIsSet(kInNamespace);
}

void runInPrivateNetwork(const char* testName)
{
    ASSERT_TRUE(QFileInfo::exists(fixtureDir() + "/node_modules/socket.io/package.json"))
        << "the relay's npm packages are missing: run scripts/setup";
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kInNamespace, "1");
    child.setProcessEnvironment(env);
    // A private network with only the loopback interface, and a private process space: when
    // the test process (its first process) ends, however it ends, the kernel ends the relay and
    // the browser with it.
    child.start("unshare", {"-n", "-p", "-f", "--mount-proc", "--", "sh", "-c", "ip link set lo up && exec \"$0\" \"$@\"",
                            QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + testName});
    ASSERT_TRUE(child.waitForStarted(10000));
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished(5000);
        FAIL() << "the guest call did not end in time";
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

bool Relay::start(quint16 port)
{
    process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setWorkingDirectory(fixtureDir());
    process->start(QStringLiteral("node"), {QStringLiteral("signal-server.js"), QString::number(port)});
    if (!process->waitForStarted(10000))
        return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        process->waitForReadyRead(100);
        read();
        if (listening > 0)
            return true;
    }
    return false;
}

void Relay::stop()
{
    if (!process)
        return;
    process->kill();
    process->waitForFinished(5000);
    process.reset();
    listening = 0;
}

void Relay::read()
{
    if (!process)
        return;
    buffer += process->readAllStandardOutput();
    int nl;
    while ((nl = buffer.indexOf('\n')) >= 0) {
        const QByteArray line = buffer.left(nl);
        buffer.remove(0, nl + 1);
        if (line.startsWith("LISTENING "))
            listening = line.mid(10).toInt();
        else if (line.startsWith("REPORT "))
            report = QJsonDocument::fromJson(line.mid(7)).object();
        else if (line.startsWith("JOIN "))
            ++joins;
        if (!line.startsWith("REPORT "))
            qDebug().noquote() << "relay:" << QString::fromUtf8(line);
    }
}

bool Guest::start(const QString& url, const QStringList& extraArgs)
{
    process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Off every message bus: Chromium joins the system bus when one runs and aborts ("D-Bus
    // connection was disconnected") when that bus ends, and on this machine a bus may come and go
    // with other tests (the DNS-SD test starts and stops one). The private network namespace
    // does not shield the bus's socket, which is a file. Without a bus the browser does all a
    // guest does.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    process->setProcessEnvironment(env);
    QStringList args = {"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                        "--disable-component-update", "--disable-sync", "--use-fake-device-for-media-stream",
                        "--use-fake-ui-for-media-stream", "--autoplay-policy=no-user-gesture-required",
                        "--allow-loopback-in-peer-connection", "--disable-features=WebRtcHideLocalIpsWithMdns",
                        "--enable-logging=stderr", "--user-data-dir=" + profile.path()};
    args << extraArgs << url;
    if (getuid() == 0)
        args.prepend("--no-sandbox"); // Chromium refuses to run as root with its sandbox
    // In a session of its own, so that stop() ends the browser's whole process group (the
    // launcher script runs the browser as its child).
    args.prepend(QStringLiteral("/usr/bin/chromium"));
    process->start(QStringLiteral("setsid"), args);
    if (!process->waitForStarted(10000))
        return false;
    tqtest::endGroupWithTheProgram(pid_t(process->processId()));
    return true;
}

bool Guest::running()
{
    return process && process->state() == QProcess::Running;
}

QString Guest::state()
{
    if (!process)
        return QStringLiteral("no browser");
    printed += process->readAll();
    return QStringLiteral("browser %1; its last output:\n%2")
        .arg(running() ? QStringLiteral("running")
                       : process->exitStatus() == QProcess::CrashExit
                           ? QStringLiteral("ended by a signal")
                           : QStringLiteral("ended with code %1").arg(process->exitCode()),
             QString::fromLocal8Bit(printed.right(4000)));
}

void Guest::stop()
{
    if (!process)
        return;
    const qint64 group = process->processId();
    if (group > 0)
        ::kill(-pid_t(group), SIGTERM);
    if (!process->waitForFinished(3000)) {
        if (group > 0)
            ::kill(-pid_t(group), SIGKILL);
        process->waitForFinished(3000);
    }
    if (group > 0)
        ::kill(-pid_t(group), SIGKILL); // whatever of the browser is left
    process.reset();
}

} // namespace browsertest
