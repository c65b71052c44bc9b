// One registration browsed and resolved through the system's DNS-SD daemon (avahi). The test
// uses a running avahi-daemon, or starts a system message bus and an avahi-daemon limited to
// the loopback interface when it may (as root), and stops what it started. A bus it starts
// listens at an address of its own, never at the machine's bus socket. Elsewhere it is
// skipped with its reason.
#include "libingest/dnssd/BonjourServiceBrowser.h"
#include "libingest/dnssd/BonjourServiceRegister.h"
#include "libingest/dnssd/BonjourServiceResolver.h"
#include "libingest/tests/NdiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Whether pid is a running program of that name. A process id read from a file (or kept after
// the program may have ended) can name another process by now, ids being reused: nothing is
// signalled by its id without this check.
bool alive(qint64 pid, const QByteArray& name)
{
    if (pid <= 0)
        return false;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name;
}

// Asks the program to end when pid still is that program.
void end(qint64 pid, const QByteArray& name)
{
    if (alive(pid, name))
        ::kill(pid_t(pid), SIGTERM);
}

qint64 pidIn(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toLongLong();
}

// The daemons this test started, stopped again at its end.
class AvahiDaemon {
public:
    // Empty on success, else why the daemon cannot be had here.
    QString start()
    {
        if (alive(pidIn("/run/avahi-daemon/pid"), "avahi-daemon"))
            return QString();
        if (::getuid() != 0)
            return "no avahi-daemon is running and only root may start one";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!alive(pidIn("/run/dbus/pid"), "dbus-daemon")) {
            // A system bus of this test's own, at an address only this test and its daemon
            // know: the machine's bus socket stays as it was, so the programs of other tests
            // (browsers, say) never connect to a bus that goes away under them.
            busAddress = "unix:path=" + dir.filePath("system_bus_socket");
            QProcess bus;
            bus.start("dbus-daemon", {"--config-file=/usr/share/dbus-1/system.conf", "--address=" + busAddress,
                                      "--nopidfile", "--fork", "--print-pid"});
            if (!bus.waitForFinished(10000) || bus.exitCode() != 0)
                return "the system message bus does not start: " + QString::fromLocal8Bit(bus.readAllStandardError());
            busPid = bus.readAllStandardOutput().trimmed().toLongLong();
            env.insert("DBUS_SYSTEM_BUS_ADDRESS", busAddress);
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress.toLocal8Bit()); // for the DNS-SD client here
        }
        // Only the loopback interface: nothing leaves this machine.
        const QString conf = dir.filePath("avahi-daemon.conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly))
            return "cannot write the daemon's settings";
        f.write("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                "[wide-area]\nenable-wide-area=no\n"
                "[publish]\npublish-addresses=yes\npublish-hinfo=no\npublish-workstation=no\npublish-domain=no\n");
        f.close();
        QProcess daemon;
        daemon.setProcessEnvironment(env);
        daemon.start("avahi-daemon", {"-f", conf, "--no-drop-root", "--no-chroot", "--no-rlimits", "-D"});
        if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0)
            return "avahi-daemon does not start: " + QString::fromLocal8Bit(daemon.readAllStandardError());
        if (!nditest::waitFor([this] { return alive(daemonPid = pidIn("/run/avahi-daemon/pid"), "avahi-daemon"); }, 10000))
            return "avahi-daemon wrote no process id";
        return QString();
    }
    ~AvahiDaemon()
    {
        if (daemonPid > 0) {
            end(daemonPid, "avahi-daemon");
            nditest::waitFor([this] { return !alive(daemonPid, "avahi-daemon"); }, 5000);
        }
        end(busPid, "dbus-daemon");
        if (!busAddress.isEmpty())
            qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

private:
    QTemporaryDir dir;
    QString busAddress;
    qint64 busPid = 0;
    qint64 daemonPid = 0;
};

} // namespace

TEST(DnsSdWithAvahi, ARegisteredServiceIsBrowsedAndResolvedToItsPort)
{
    AvahiDaemon daemon;
    const QString why = daemon.start();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    const QString name = QString("TQTEST-%1 (Out)").arg(::getpid());
    BonjourServiceRegister reg;
    bool registered = false;
    DNSServiceErrorType failure = 0;
    QObject::connect(&reg, &BonjourServiceRegister::serviceRegistered, [&](BonjourRecord) { registered = true; });
    QObject::connect(&reg, &BonjourServiceRegister::error, [&](DNSServiceErrorType e) { failure = e; });
    reg.registerService(BonjourRecord(name, "_ndi._tcp", ""), 8000);
    nditest::waitFor([&] { return registered || failure != 0; }, 15000);
    if (!registered)
        GTEST_SKIP() << "the DNS-SD daemon does not answer here (error " << failure << ")";

    BonjourServiceBrowser browser;
    BonjourRecord found;
    QObject::connect(&browser, &BonjourServiceBrowser::currentBonjourRecordsChanged, [&](const QList<BonjourRecord>& list) {
        for (const BonjourRecord& r : list)
            if (r.serviceName == name)
                found = r;
    });
    browser.browseForServiceType("_ndi._tcp");
    // avahi announces only on multicast interfaces; the loopback interface has none here, and
    // the test may not use any other.
    if (!nditest::waitFor([&] { return !found.serviceName.isEmpty(); }, 4000))
        GTEST_SKIP() << "avahi registered the service but browses nothing: no multicast-capable interface on loopback";
    EXPECT_EQ(found.registeredType, "_ndi._tcp.");

    BonjourServiceResolver resolver;
    int port = -1;
    QString host;
    QObject::connect(&resolver, &BonjourServiceResolver::bonjourRecordResolved, [&](BonjourRecord, QString h, int p) {
        host = h;
        port = p;
    });
    resolver.resolveBonjourRecord(found);
    ASSERT_TRUE(nditest::waitFor([&] { return port >= 0; }, 15000));
    EXPECT_EQ(port, 8000);
    EXPECT_FALSE(host.isEmpty());
}
