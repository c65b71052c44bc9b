#pragma once
// The registry of PTZ camera links. Until camera control is built it holds none.
//
// Thread: the user-interface thread. One instance (Singleton).

#include "libcommon/core/Singleton.h"

#include <QObject>

class PtzManager : public QObject, public Singleton<PtzManager> {
    Q_OBJECT
public:
    explicit PtzManager(QObject* parent = nullptr);
    ~PtzManager() override;

    // Forgets every registered PTZ link.
    void clearItems();
};
