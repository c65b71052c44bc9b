#pragma once
// A monitor output showing one picture full screen on its screen: the program, the clean
// program, the preview or one input slot, fitted and centred on black. "PROGRAM(DELAY)" and a
// slot without a picture show black; nothing is painted before the engine's first mix. Its
// context menu has "Close".
//
// Thread: as MonitorOutput; the mixed flag is set on the engine's processing thread.

#include "app/render/MonitorOutput.h"

class Projector : public MonitorOutput {
    Q_OBJECT
public:
    explicit Projector(QWidget* parent);
    ~Projector() override;

    // Takes the preset and output, names the window after its source, makes its GL context and
    // display thread, and puts it on the screen the output names (else it stays where it is).
    bool initialize(ProjectPreset* preset, const OutputInfo& info) override;
    void mixing() override;
    unsigned pictures() const override;

protected:
    bool compose(const QSize& pixels, double ratio, Picture* picture) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::atomic<int> m_mixed{0};
};
