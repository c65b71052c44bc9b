#pragma once
// A second way to find NDI senders: browses "_ndi._tcp" over DNS-SD, resolves every announced
// sender to a private IPv4 address and port, groups them by host into the NDI source finder's
// records, and emits ndiChanged() 3 s after the last change of the list.
//
// Every browse change starts a new round over a copy of the list: all senders are resolved at
// once, each resolve and its host lookup (asynchronous) bounded by its own time-out; a sender
// that fails or times out is left out. Results of an older round are ignored. Nothing waits in
// a nested event loop or blocks the thread.
//
// Threads: everything on the creating thread, which needs a running Qt event loop.

#include "libingest/dnssd/BonjourRecord.h"
#include "libingest/ndi/NdiInfo.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QVector>

class BonjourServiceBrowser;
class BonjourServiceResolver;
class QHostInfo;

// Whether the IPv4 address lies in 10/8, 172.16/12 or 192.168/16.
bool isLocalIp(const QHostAddress& address);

class BonjourFinder : public QObject {
    Q_OBJECT
public:
    static constexpr int kResolveTimeoutMs = 30000;
    static constexpr int kAnnounceDelayMs = 3000;

    explicit BonjourFinder(QObject* parent = nullptr);
    ~BonjourFinder() override;

    bool initialize();
    // Shorter waits for tests.
    void setTimeouts(int resolveMs, int announceMs);
    QList<NdiInfo> infos() const { return m_infos; }
    bool roundFinished() const { return m_pending == 0; }

signals:
    void ndiChanged(QList<NdiInfo> infos);

public slots:
    void updateRecords(const QList<BonjourRecord>& list);
    void updateRecord(BonjourRecord record, QString hostname, int port);
    void updateTimer();

private:
    struct Entry {
        BonjourRecord record;
        QString address; // "a.b.c.d:port" once found
        int port = -1;
        int lookupId = -1;
        bool done = false;
    };
    void hostFound(int round, int index, const QHostInfo& info);
    void finish(int index);
    void regroup();

    BonjourServiceResolver* m_resolver = nullptr;
    QList<NdiInfo> m_infos;
    QVector<Entry> m_found;
    QTimer m_timer;
    int m_round = 0;
    int m_pending = 0;
    int m_resolveTimeoutMs = kResolveTimeoutMs;
    int m_announceMs = kAnnounceDelayMs;
};
