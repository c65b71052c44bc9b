#pragma once
// The slot-change broadcast: the input slots announce through it that a slot was emptied, that
// its new source finished initialising or that its capture device changed format; the input
// configuration dialog and its parts refresh for the slot a notification names (kind 0).
//
// Thread: emitted on the user-interface thread and on engine threads; listeners connect with
// Qt's automatic connection, so their handlers run queued on the user-interface thread. One
// instance (Singleton), made by the project manager after the slot manager.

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
