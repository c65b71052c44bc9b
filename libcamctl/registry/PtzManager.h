#pragma once
// The registry of camera links, keyed by port name, in the order they were added; it owns them.
// The program creates one when the engine starts, empties it when a project is loaded, and
// reaches it through m_instance (set by the constructor, cleared by the destructor).
//
// Thread: the user-interface thread.

#include "libcamctl/ptz/PtzSettings.h"

#include <QList>
#include <QObject>
#include <QString>

class PtzControl;

class PtzManager : public QObject {
    Q_OBJECT
public:
    explicit PtzManager(QObject* parent = nullptr);
    ~PtzManager() override;

    // A TCP link at port 0, baud rate 9600, VISCA, address 1, no presets.
    static PtzSettings defaultSetting();
    // Control through the NDI source: type 3, port name "NDI", VISCA, address 1.
    static PtzSettings ndiSetting();

    QList<PtzControl*> ptzControls() const { return m_controls; }
    // The first link of that port name (case-sensitive), or null.
    PtzControl* findPtzControl(const QString& name) const;
    // Appends the link and owns it; names are not checked (look the name up first).
    void addPtzControl(PtzControl* control);
    // Deletes the first link of that name; nothing when there is none.
    void removePtzControl(const QString& name);
    // Deletes every link.
    void clearItems();

    static PtzManager* m_instance;

private:
    QList<PtzControl*> m_controls;
};
