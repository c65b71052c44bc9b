#pragma once
// The list of capture and output devices (capture boards, cameras, audio inputs and outputs)
// that the input configuration offers. Until the device layer is built the list stays empty
// and no device is ever reported removed.
//
// Made and deleted by the project manager. Thread: the user-interface thread.

#include <QObject>
#include <QString>

class ProjectPreset;

class DeviceManager : public QObject {
    Q_OBJECT
public:
    DeviceManager();
    ~DeviceManager() override;

    // Builds the device list for the project (capture boards when withDeckLink).
    bool initialize(const ProjectPreset& preset, bool withDeckLink, bool second);

signals:
    void deckLinkDeviceRemoved(QString name);
};
