// The DNS-SD wrappers over a scripted in-process dns_sd layer, the NDI sender finder over them,
// and (where avahi can run here) one registration browsed and resolved for real.
#include "libingest/dnssd/BonjourFinder.h"
#include "libingest/dnssd/BonjourServiceBrowser.h"
#include "libingest/dnssd/BonjourServiceRegister.h"
#include "libingest/dnssd/BonjourServiceResolver.h"
#include "libingest/tests/DnsSdShim.h"
#include "libingest/tests/NdiTestSupport.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <gtest/gtest.h>

using dnssdshim::Kind;
using nditest::waitFor;

namespace {

QStringList names(const QList<BonjourRecord>& list)
{
    QStringList out;
    for (const BonjourRecord& r : list)
        out.append(r.serviceName);
    return out;
}

} // namespace

TEST(BonjourServiceBrowser, AddsAndRemovesAreBatchedUntilNothingMoreIsComing)
{
    // Declared first so that it is destroyed last: the browser's clean-up still finds the scripted
    // layer in place.
    dnssdshim::Shim shim;
    BonjourServiceBrowser browser;
    QList<QStringList> lists;
    QObject::connect(&browser, &BonjourServiceBrowser::currentBonjourRecordsChanged,
                     [&](const QList<BonjourRecord>& list) { lists.append(names(list)); });
    browser.browseForServiceType("_ndi._tcp");
    ASSERT_EQ(shim.refs(Kind::Browse).size(), 1u);
    dnssdshim::Ref* ref = shim.refs(Kind::Browse)[0];
    EXPECT_EQ(ref->type, "_ndi._tcp");
    // Zero flags and interface 0 ask for any interface, and leaving the domain out lets the system
    // choose the domains to browse.
    EXPECT_EQ(ref->flags, 0u);
    EXPECT_EQ(ref->interfaceIndex, 0u);
    EXPECT_FALSE(ref->hasDomain);

    const DNSServiceFlags add = kDNSServiceFlagsAdd, more = kDNSServiceFlagsMoreComing;
    // The first two replies say more is coming and the third does not, so the three names reach
    // the listener as one list and not as three growing ones.
    shim.browseReply(ref, add | more, "A (1)");
    shim.browseReply(ref, add | more, "B (2)");
    shim.browseReply(ref, add, "C (3)");
    ASSERT_TRUE(waitFor([&] { return !lists.isEmpty(); }, 5000));
    EXPECT_EQ(lists, QList<QStringList>({{"A (1)", "B (2)", "C (3)"}}));

    // Flags of 0, without the add bit, mean removal. None of these replies has more-coming set, so
    // each one is a batch of its own and leads to an emission.
    struct Step {
        DNSServiceFlags flags;
        const char* name;
        QStringList expected;
    } steps[] = {
        {add, "B (2)", {"A (1)", "B (2)", "C (3)"}}, // already listed: not twice, still emitted
        {0, "Z (9)", {"A (1)", "B (2)", "C (3)"}},   // unknown removal: unchanged, still emitted
        {0, "A (1)", {"B (2)", "C (3)"}},
    };
    for (const Step& s : steps) {
        // Emptied first, or the wait would be satisfied by the previous step's list.
        lists.clear();
        shim.browseReply(ref, s.flags, s.name);
        ASSERT_TRUE(waitFor([&] { return !lists.isEmpty(); }, 5000)) << s.name;
        EXPECT_EQ(lists.first(), s.expected) << s.name;
    }
}

TEST(BonjourServiceBrowser, FailuresAreReportedAsErrors)
{
    dnssdshim::Shim shim;
    struct Case {
        DNSServiceErrorType fail;
        bool noSocket;
        DNSServiceErrorType reported;
    } cases[] = {{kDNSServiceErr_Unknown, false, kDNSServiceErr_Unknown}, {0, true, -65549}};
    for (const Case& c : cases) {
        // Both switches are set on every pass, so the first case's failure does not leak into the
        // second.
        shim.failNext = c.fail;
        shim.noSocket = c.noSocket;
        BonjourServiceBrowser browser;
        QList<DNSServiceErrorType> errors;
        QObject::connect(&browser, &BonjourServiceBrowser::error, [&](DNSServiceErrorType e) { errors.append(e); });
        browser.browseForServiceType("_ndi._tcp");
        // Checked without waiting: a browse that cannot start reports its error inside the call,
        // which is why the signal is connected beforehand.
        EXPECT_EQ(errors, QList<DNSServiceErrorType>({c.reported}));
    }
    shim.noSocket = false;
    BonjourServiceBrowser browser;
    QList<DNSServiceErrorType> errors;
    QObject::connect(&browser, &BonjourServiceBrowser::error, [&](DNSServiceErrorType e) { errors.append(e); });
    browser.browseForServiceType("_ndi._tcp");
    // The shim may still list refs from the browsers above, so back() picks the newest. This error
    // arrives with a reply and therefore needs the event loop.
    shim.browseReply(shim.refs(Kind::Browse).back(), 0, "x", "_ndi._tcp", "local.", kDNSServiceErr_NoMemory);
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }, 5000));
    EXPECT_EQ(errors.first(), kDNSServiceErr_NoMemory);
}

TEST(BonjourServiceResolver, ResolvesUnderWayCompleteEachWithItsOwnHostAndPort)
{
    dnssdshim::Shim shim;
    BonjourServiceResolver resolver;
    QStringList resolved, failed;
    QObject::connect(&resolver, &BonjourServiceResolver::bonjourRecordResolved,
                     [&](BonjourRecord r, QString host, int port) { resolved.append(r.serviceName + "@" + host + ":" + QString::number(port)); });
    QObject::connect(&resolver, &BonjourServiceResolver::error,
                     [&](BonjourRecord r, DNSServiceErrorType e) { failed.append(r.serviceName + QString(" %1").arg(e)); });
    resolver.resolveBonjourRecord(BonjourRecord("A (1)", "_ndi._tcp", "local."));
    resolver.resolveBonjourRecord(BonjourRecord("B (2)", "_ndi._tcp", "local."));
    resolver.resolveBonjourRecord(BonjourRecord("C (3)", "_ndi._tcp", "local."));
    EXPECT_EQ(resolver.resolvesUnderWay(), 3);
    const auto refs = shim.refs(Kind::Resolve);
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[1]->name, "B (2)");
    EXPECT_EQ(refs[1]->domain, "local.");
    // Answered out of order, B before A, to show that a reply is matched to its own request and
    // not to the oldest one.
    shim.resolveReply(refs[1], "hostb.local.", 5962);
    shim.resolveReply(refs[0], "hosta.local.", 5961);
    shim.resolveReply(refs[2], "", 0, kDNSServiceErr_NoSuchName);
    ASSERT_TRUE(waitFor([&] { return resolved.size() + failed.size() == 3; }, 5000));
    resolved.sort(); // replies come in the order the event loop sees their sockets
    EXPECT_EQ(resolved, QStringList({"A (1)@hosta.local.:5961", "B (2)@hostb.local.:5962"}));
    EXPECT_EQ(failed, QStringList({QString("C (3) %1").arg(kDNSServiceErr_NoSuchName)}));
    EXPECT_EQ(resolver.resolvesUnderWay(), 0);
    // Waited for separately, since the signals may fire before the refs are released.
    ASSERT_TRUE(waitFor([&] { return refs[0]->deallocated && refs[1]->deallocated && refs[2]->deallocated; }, 5000));

    // A resolve that cannot start reports at once.
    shim.failNext = kDNSServiceErr_Unknown;
    resolver.resolveBonjourRecord(BonjourRecord("D (4)", "_ndi._tcp", "local."));
    EXPECT_EQ(failed.last(), QString("D (4) %1").arg(kDNSServiceErr_Unknown));
}

TEST(BonjourServiceRegister, ThePortGoesOutInNetworkOrderAndOneServicePerObject)
{
    dnssdshim::Shim shim;
    BonjourServiceRegister reg;
    QList<BonjourRecord> confirmed;
    QObject::connect(&reg, &BonjourServiceRegister::serviceRegistered, [&](BonjourRecord r) { confirmed.append(r); });
    reg.registerService(BonjourRecord("", "_ndi._tcp", ""), 8000);
    ASSERT_EQ(shim.refs(Kind::Register).size(), 1u);
    dnssdshim::Ref* ref = shim.refs(Kind::Register)[0];
    // dns_sd takes the port in network byte order: 8000 is 0x1F40 and reads as 0x401F, 16415, on a
    // little-endian machine. Passing it unswapped would advertise the wrong port.
    EXPECT_EQ(ref->port, qToBigEndian<quint16>(8000));
    EXPECT_FALSE(ref->hasName); // the system chooses the name
    EXPECT_FALSE(ref->hasDomain);
    shim.registerReply(ref, "STUDIO (Out)");
    ASSERT_TRUE(waitFor([&] { return !confirmed.isEmpty(); }, 5000));
    EXPECT_EQ(confirmed.first(), BonjourRecord("STUDIO (Out)", "_ndi._tcp", "local."));
    EXPECT_EQ(reg.registeredRecord(), confirmed.first());

    // What the daemon heard resolves back to the same port in host order.
    BonjourServiceResolver resolver;
    int port = -1;
    QObject::connect(&resolver, &BonjourServiceResolver::bonjourRecordResolved, [&](BonjourRecord, QString, int p) { port = p; });
    resolver.resolveBonjourRecord(confirmed.first());
    // resolveReply takes the port in host order, hence the conversion back from what was
    // registered.
    shim.resolveReply(shim.refs(Kind::Resolve)[0], "studio.local.", qFromBigEndian<quint16>(ref->port));
    ASSERT_TRUE(waitFor([&] { return port >= 0; }, 5000));
    EXPECT_EQ(port, 8000);

    reg.registerService(BonjourRecord("Other", "_ndi._tcp", ""), 9000); // warned and ignored
    // Still one registration: the second call neither replaces the service nor releases its ref.
    EXPECT_EQ(shim.refs(Kind::Register).size(), 1u);
    EXPECT_FALSE(ref->deallocated);
}

TEST(BonjourFinder, PrivateAddressRanges)
{
    const char* local[] = {"10.0.0.0", "10.255.255.255", "172.16.0.0", "172.31.255.255", "192.168.0.0", "192.168.255.255"};
    const char* other[] = {"9.255.255.255", "11.0.0.0", "172.15.255.255", "172.32.0.0", "192.167.255.255",
                           "192.169.0.0",   "127.0.0.1", "169.254.1.1",    "::1"};
    for (const char* a : local)
        EXPECT_TRUE(isLocalIp(QHostAddress(QString(a)))) << a;
    for (const char* a : other)
        EXPECT_FALSE(isLocalIp(QHostAddress(QString(a)))) << a;
}

TEST(BonjourFinder, SendersAreResolvedTogetherGroupedAndAnnouncedOnceAfterTheLastChange)
{
    dnssdshim::Shim shim;
    BonjourFinder finder;
    // Set short to keep the test quick; the lower bound checked below rests on the smaller value,
    // 150.
    finder.setTimeouts(400, 150);
    QList<QList<NdiInfo>> announced;
    QObject::connect(&finder, &BonjourFinder::ndiChanged, [&](QList<NdiInfo> infos) { announced.append(infos); });
    // The finder starts browsing in its constructor, so the ref is there without a further call.
    ASSERT_EQ(shim.refs(Kind::Browse).size(), 1u);
    dnssdshim::Ref* browse = shim.refs(Kind::Browse)[0];
    EXPECT_EQ(browse->type, "_ndi._tcp");

    // First change: two senders, resolved at once.
    shim.browseReply(browse, kDNSServiceFlagsAdd | kDNSServiceFlagsMoreComing, "GONE (Cam)");
    shim.browseReply(browse, kDNSServiceFlagsAdd, "STUDIO-PC (Camera 1)");
    // Waiting for both resolves makes sure the first round is under way before the second change
    // arrives; otherwise the two changes could merge into one round.
    ASSERT_TRUE(waitFor([&] { return shim.refs(Kind::Resolve).size() == 2; }, 5000));
    // Second change before anything resolved: one gone, one that never answers, one more.
    // The first round is dropped; nothing nests.
    shim.browseReply(browse, kDNSServiceFlagsMoreComing, "GONE (Cam)");
    shim.browseReply(browse, kDNSServiceFlagsAdd | kDNSServiceFlagsMoreComing, "SILENT (Cam)");
    shim.browseReply(browse, kDNSServiceFlagsAdd, "OTHER (Cam)");
    // Two resolves from the first round plus three from the second, for STUDIO-PC, SILENT and
    // OTHER. Refs stay listed in starting order, so 0 and 1 belong to the dropped round and 2 to 4
    // to the current one.
    ASSERT_TRUE(waitFor([&] { return shim.refs(Kind::Resolve).size() == 5; }, 5000));
    const auto resolves = shim.refs(Kind::Resolve);
    shim.resolveReply(resolves[0], "192.168.0.9", 1); // the gone sender's late answer
    // Index 2 is STUDIO-PC, asked again in the new round. Index 3, the silent sender, gets no
    // reply on purpose, so the round has to end by time-out.
    shim.resolveReply(resolves[2], "192.168.0.5", 5961);
    shim.resolveReply(resolves[4], "127.0.0.1", 5000); // loopback only: left out
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitFor([&] { return !announced.isEmpty(); }, 10000));
    EXPECT_GE(clock.elapsed(), 150); // the silent sender costs its own time-out, not a stall
    EXPECT_TRUE(finder.roundFinished());
    ASSERT_EQ(announced.size(), 1);
    const QList<NdiInfo>& infos = announced.first();
    ASSERT_EQ(infos.size(), 1);
    // The service name "STUDIO-PC (Camera 1)" is split at the bracket: the machine stands before
    // it, the source name inside it.
    EXPECT_EQ(infos[0].machine, "STUDIO-PC");
    EXPECT_EQ(infos[0].host, "192.168.0.5");
    ASSERT_EQ(infos[0].sources.size(), 1);
    EXPECT_EQ(infos[0].sources[0].name, "Camera 1");
    QMap<QString, QString> expected;
    expected.insert("192.168.0.5:5961", "STUDIO-PC (Camera 1)");
    EXPECT_EQ(infos[0].sources[0].addresses, expected);

    // A change that leaves the grouped list as it was announces nothing.
    shim.browseReply(browse, 0, "OTHER (Cam)");
    // Two senders remain and both are resolved anew, 5 + 2 = 7. Waiting for the count first
    // matters: roundFinished was already true after the round before and could end the later wait
    // too early.
    ASSERT_TRUE(waitFor([&] { return shim.refs(Kind::Resolve).size() == 7; }, 5000));
    const auto again = shim.refs(Kind::Resolve);
    // Same address and port as before; index 6, the silent sender, is again left to time out.
    shim.resolveReply(again[5], "192.168.0.5", 5961);
    ASSERT_TRUE(waitFor([&] { return finder.roundFinished(); }, 5000));
    // Leaves time for a late announcement, then processes events so that it would be counted.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(announced.size(), 1);
}
