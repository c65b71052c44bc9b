#pragma once
// The monitor windows the device outputs open for outputs of device type 1: a projector shows
// one source full screen, the multiview tiles several. Until their views are built they are
// empty windows that take the output's pictures and sound and drop them.
//
// Made on the user-interface thread by CommandManager::CreateMonitorOutput; owned and deleted
// by the engine's device output manager. enqueue* are called on the engine's threads and only
// return.

#include "libingest/output/IOutputDevice.h"

#include <QWidget>

class MonitorOutput : public QWidget, public IOutputDevice {
public:
    explicit MonitorOutput(QWidget* parent);
    ~MonitorOutput() override;

    bool initialize(ProjectPreset* preset, const OutputInfo& info) override;
    bool start() override { return true; }
    bool stop() override { return true; }
    void enqueueVideo(unsigned char*, int, int, int) override {}
    void enqueueVideo(unsigned char*, int, int, int, TimeStamp*) override {}
    void enqueueAudio(unsigned char*, int) override {}
    const AVSync* sync() const override { return &m_sync; }
    const OutputInfo* outputInfo() const override { return &m_info; }

private:
    OutputInfo m_info;
    AVSync m_sync;
};

class Projector : public MonitorOutput {
public:
    explicit Projector(QWidget* parent) : MonitorOutput(parent) {}
};

class Multiview : public MonitorOutput {
public:
    explicit Multiview(QWidget* parent) : MonitorOutput(parent) {}
};
