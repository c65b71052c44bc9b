#pragma once
// The slot-change broadcast: the input configuration dialog and its pages refresh for the slot
// a notification names (kind 0: the slot's source changed).
//
// Thread: the user-interface thread. One instance (Singleton).

#include "libcommon/core/Singleton.h"

#include <QObject>

class MediaGroup;

class NotifycationManager : public QObject, public Singleton<NotifycationManager> {
    Q_OBJECT
public:
    explicit NotifycationManager(QObject* parent = nullptr);
    ~NotifycationManager() override;

    // Emits notifycation(kind, slot).
    void addNotifycation(int kind, MediaGroup* slot);

signals:
    void notifycation(int kind, MediaGroup* slot);
};
