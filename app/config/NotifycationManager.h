#pragma once
// The notification broadcaster (device and slot changes to the panels). Until the input
// configuration is built it broadcasts nothing.
//
// Thread: the user-interface thread. One instance (Singleton).

#include "libcommon/core/Singleton.h"

#include <QObject>

class NotifycationManager : public QObject, public Singleton<NotifycationManager> {
    Q_OBJECT
public:
    explicit NotifycationManager(QObject* parent = nullptr);
    ~NotifycationManager() override;

};
