#pragma once
// Watches DeckLink boards arriving and leaving through the runtime's discovery and signals a
// removal with the board's model name. A board that arrives is only remembered (holding one
// reference); using it needs a new board list. Without the runtime nothing is watched and
// nothing is signalled.
//
// Threads: the two handlers run on a runtime thread and serialise on the mutex; the signal is
// emitted from there (queued to receivers on other threads). Refcounting of the callback is a
// no-op: this object's owner decides its lifetime.

#include "libingest/decklink/DecklinkApi.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

class DecklinkNotification : public QObject, public decklink::IDeckLinkDeviceNotificationCallback {
    Q_OBJECT
public:
    explicit DecklinkNotification(QObject* parent = nullptr);
    ~DecklinkNotification() override;

    decklink::HRESULT QueryInterface(decklink::REFIID, void** out) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    decklink::HRESULT DeckLinkDeviceArrived(decklink::IDeckLink* board) override;
    decklink::HRESULT DeckLinkDeviceRemoved(decklink::IDeckLink* board) override;

    bool isWatching() const { return m_discovery != nullptr; }
    int knownBoards() const;

signals:
    void deckLinkDeviceRemoved(QString name);

private:
    bool initialize();

    decklink::IDeckLinkDiscovery* m_discovery = nullptr;
    QMap<decklink::IDeckLink*, QString> m_boards;
    mutable QMutex m_mutex;
};
