/*
 * Each change of the browser's list passes through updateRecords, which opens a round with one
 * entry per sender. An entry moves from resolve (updateRecord) to host lookup (hostFound) and ends
 * in finish, as it also does on an error or a time-out. When m_pending reaches zero, regroup
 * builds the source list and, if it differs, starts the timer that announces it.
 */
#include "libingest/dnssd/BonjourFinder.h"

#include "libingest/dnssd/BonjourServiceBrowser.h"
#include "libingest/dnssd/BonjourServiceResolver.h"

#include <QHostInfo>

bool isLocalIp(const QHostAddress& address)
{
    bool ok = false;
    const quint32 ip = address.toIPv4Address(&ok);
    if (!ok)
        return false;
    struct Range {
        const char* first;
        const char* last;
    };
    static const Range ranges[] = {{"10.0.0.0", "10.255.255.255"},
                                   {"172.16.0.0", "172.31.255.255"},
                                   {"192.168.0.0", "192.168.255.255"}};
    for (const Range& r : ranges) {
        if (ip >= QHostAddress(QString::fromLatin1(r.first)).toIPv4Address() &&
            ip <= QHostAddress(QString::fromLatin1(r.last)).toIPv4Address())
            return true;
    }
    return false;
}

BonjourFinder::BonjourFinder(QObject* parent) : QObject(parent)
{
    initialize();
}

BonjourFinder::~BonjourFinder()
{
    m_timer.stop();
    for (const Entry& e : qAsConst(m_found))
        if (e.lookupId >= 0)
            QHostInfo::abortHostLookup(e.lookupId);
}

bool BonjourFinder::initialize()
{
    auto* browser = new BonjourServiceBrowser(this);
    browser->browseForServiceType(QStringLiteral("_ndi._tcp"));
    // Connecting after the browse call loses no list, since replies are read later from the event
    // loop.
    connect(browser, &BonjourServiceBrowser::currentBonjourRecordsChanged, this, &BonjourFinder::updateRecords);
    m_resolver = new BonjourServiceResolver(this);
    connect(m_resolver, &BonjourServiceResolver::bonjourRecordResolved, this, &BonjourFinder::updateRecord);
    connect(m_resolver, &BonjourServiceResolver::error, this, [this](BonjourRecord record, DNSServiceErrorType) {
        // A port below 0 marks an entry still waiting for its resolve; one already in its host
        // lookup is left to that lookup.
        for (int i = 0; i < m_found.size(); ++i)
            if (!m_found[i].done && m_found[i].port < 0 && m_found[i].record == record)
                finish(i);
    });
    connect(&m_timer, &QTimer::timeout, this, &BonjourFinder::updateTimer);
    return true;
}

void BonjourFinder::setTimeouts(int resolveMs, int announceMs)
{
    m_resolveTimeoutMs = resolveMs;
    m_announceMs = announceMs;
}

void BonjourFinder::updateRecords(const QList<BonjourRecord>& list)
{
    for (const Entry& e : qAsConst(m_found))
        if (!e.done && e.lookupId >= 0)
            QHostInfo::abortHostLookup(e.lookupId);
    const QList<BonjourRecord> records = list; // the browser's list may change under us
    // Timers and lookups carry this number along with their index. After a new round the same
    // index may mean another sender, so a mismatch makes them do nothing.
    const int round = ++m_round;
    m_found.clear();
    m_found.resize(records.size());
    m_pending = records.size();
    for (int i = 0; i < records.size(); ++i) {
        m_found[i].record = records.at(i);
        QTimer::singleShot(m_resolveTimeoutMs, this, [this, round, i] {
            if (round == m_round && i < m_found.size() && !m_found[i].done) {
                if (m_found[i].lookupId >= 0)
                    QHostInfo::abortHostLookup(m_found[i].lookupId);
                finish(i);
            }
        });
    }
    // Starts once every entry and m_pending are set, because a resolve that fails at once reports
    // its error from inside this call and finishes its entry.
    for (int i = 0; i < records.size(); ++i)
        m_resolver->resolveBonjourRecord(records.at(i));
    if (records.isEmpty())
        regroup();
}

void BonjourFinder::updateRecord(BonjourRecord record, QString hostname, int port)
{
    const int round = m_round;
    for (int i = 0; i < m_found.size(); ++i) {
        Entry& e = m_found[i];
        if (e.done || e.port >= 0 || !(e.record == record))
            continue;
        // Marks the entry as resolved, so a second reply for an equal record goes to the next
        // waiting entry, if there is one.
        e.port = port;
        e.lookupId = QHostInfo::lookupHost(hostname, this, [this, round, i](const QHostInfo& info) { hostFound(round, i, info); });
        return;
    }
}

void BonjourFinder::hostFound(int round, int index, const QHostInfo& info)
{
    if (round != m_round || index >= m_found.size() || m_found[index].done)
        return;
    Entry& e = m_found[index];
    e.lookupId = -1;
    // The first private IPv4 address wins. With none, or after a failed lookup, the address stays
    // empty and regroup leaves the sender out.
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != QHostAddress(QHostAddress::LocalHost) &&
            isLocalIp(address)) {
            e.address = address.toString() + QStringLiteral(":%1").arg(e.port);
            break;
        }
    }
    finish(index);
}

// The done flag lets each entry lower m_pending once, however many of its reply, error and
// time-out arrive.
void BonjourFinder::finish(int index)
{
    if (m_found[index].done)
        return;
    m_found[index].done = true;
    if (--m_pending == 0)
        regroup();
}

void BonjourFinder::regroup()
{
    QStringList names, addresses;
    for (const Entry& e : qAsConst(m_found)) {
        if (e.address.isEmpty())
            continue;
        names.append(e.record.serviceName);
        addresses.append(e.address);
    }
    const QList<NdiInfo> infos = ndiSourceGroups(names, addresses);
    if (infos == m_infos)
        return;
    // infos() shows the new list at once, while the signal waits for a quiet spell: with the
    // default delay, changes at 0 s and 2 s give one signal at 5 s.
    m_infos = infos;
    m_timer.stop();
    m_timer.setInterval(m_announceMs);
    m_timer.start();
}

void BonjourFinder::updateTimer()
{
    emit ndiChanged(m_infos);
    // The timer repeats by default, so it is stopped after one announcement.
    m_timer.stop();
}
