#include "app/render/MonitorOutput.h"

MonitorOutput::MonitorOutput(QWidget* parent) : QWidget(parent) {}

MonitorOutput::~MonitorOutput() = default;

bool MonitorOutput::initialize(ProjectPreset*, const OutputInfo& info)
{
    m_info = info;
    m_info.createDevice = nullptr;
    return true;
}
