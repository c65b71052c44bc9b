#pragma once
// The registry of PTZ camera links, found by their port name. It owns the links registered
// with it.
//
// Thread: the user-interface thread. One instance (Singleton).

#include "libcommon/core/Singleton.h"

#include <QList>
#include <QObject>
#include <QString>

class PtzControl;

class PtzManager : public QObject, public Singleton<PtzManager> {
    Q_OBJECT
public:
    explicit PtzManager(QObject* parent = nullptr);
    ~PtzManager() override;

    // Registers a link; the registry owns it from then on.
    void addPtzControl(PtzControl* control);
    // The registered link with that port name, or null.
    PtzControl* findPtzControl(const QString& portName) const;
    const QList<PtzControl*>& items() const { return m_items; }
    // Closes and forgets every registered link.
    void clearItems();

private:
    QList<PtzControl*> m_items;
};
