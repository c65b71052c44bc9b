/*
 * Keeps a map of the DeckLink boards the runtime has announced, with the model name of each. The
 * constructor registers the object as the discovery's callback; from then on the two handlers
 * change the map under the mutex, and the removal of a listed board goes out as a signal. The
 * destructor unregisters the callback before the object goes.
 */
#include "libingest/decklink/DecklinkNotification.h"

#include "libingest/decklink/DecklinkManager.h"

#include <QMutexLocker>
#include <QtDebug>

using namespace decklink;

DecklinkNotification::DecklinkNotification(QObject* parent) : QObject(parent)
{
    initialize();
}

DecklinkNotification::~DecklinkNotification()
{
    {
        QMutexLocker lock(&m_mutex);
        for (IDeckLink* board : m_boards.keys())
            board->Release();
        m_boards.clear();
    }
    // The lock is free during the uninstall, so a handler already waiting for it can finish; the
    // second pass below releases what such a handler added.
    if (m_discovery) {
        if (m_discovery->UninstallDeviceNotifications() != S_OK)
            qDebug() << "Could not uninstall device discovery callback objects";
        m_discovery->Release();
        m_discovery = nullptr;
    }
    // Boards reported after the uninstall are not listed.
    QMutexLocker lock(&m_mutex);
    for (IDeckLink* board : m_boards.keys())
        board->Release();
    m_boards.clear();
}

bool DecklinkNotification::initialize()
{
    m_discovery = DecklinkApi::createDiscovery();
    if (!m_discovery) {
        qDebug() << "A DeckLink discovery instance could not be created.";
        return false;
    }
    if (m_discovery->InstallDeviceNotifications(this) != S_OK) {
        qDebug() << "Could not install device discovery callback object";
        return false;
    }
    return true;
}

HRESULT DecklinkNotification::QueryInterface(REFIID, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

int DecklinkNotification::knownBoards() const
{
    QMutexLocker lock(&m_mutex);
    return m_boards.size();
}

HRESULT DecklinkNotification::DeckLinkDeviceArrived(IDeckLink* board)
{
    QMutexLocker lock(&m_mutex);
    const char* text = nullptr;
    if (!board || board->GetModelName(&text) != S_OK)
        return S_OK;
    const QString model = DecklinkManager::toQString(text);
    // A board announced twice keeps one reference, which the single Release on removal or
    // destruction balances.
    if (!m_boards.contains(board))
        board->AddRef();
    m_boards.insert(board, model);
    qDebug() << "DeckLinkDeviceArrived." << model;
    return S_OK;
}

HRESULT DecklinkNotification::DeckLinkDeviceRemoved(IDeckLink* board)
{
    QMutexLocker lock(&m_mutex);
    const char* text = nullptr;
    if (!board || board->GetModelName(&text) != S_OK)
        return S_OK;
    const QString model = DecklinkManager::toQString(text);
    auto it = m_boards.find(board);
    if (it != m_boards.end()) {
        board->Release();
        // The name is read before the erase ends the iterator. The mutex is held during the emit,
        // so a directly connected slot must not call knownBoards().
        emit deckLinkDeviceRemoved(it.value());
        m_boards.erase(it);
    }
    qDebug() << "DeckLinkDeviceRemoved." << model;
    return S_OK;
}
