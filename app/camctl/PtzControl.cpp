/*
 * Opening only records the port name, which PtzManager::findPtzControl() matches against; the link
 * stays closed.
 */
#include "app/camctl/PtzControl.h"

PtzControl::PtzControl(QObject* parent) : QObject(parent) {}

PtzControl::~PtzControl() = default;

void PtzControl::command(CameraProtocol, const PtzCommand&) {}

bool PtzControl::openSerialPort(const PtzSettings& settings)
{
    m_portName = settings.portName;
    m_open = false;
    return m_open;
}
