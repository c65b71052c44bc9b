#pragma once
// Watches DeckLink boards arriving and leaving and signals a removal with the board's name.
// Without a DeckLink driver layer in this build nothing is watched and nothing is signalled.
// Lives on the thread that made it; the signal may come from a driver thread.

#include <QObject>
#include <QString>

class DecklinkNotification : public QObject {
    Q_OBJECT
public:
    explicit DecklinkNotification(QObject* parent = nullptr);
    ~DecklinkNotification() override;

signals:
    void deckLinkDeviceRemoved(QString name);
};
