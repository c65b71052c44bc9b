#include "libingest/decklink/DecklinkOutput.h"

#include <QtDebug>

DecklinkOutput::DecklinkOutput() = default;

DecklinkOutput::~DecklinkOutput() = default;

bool DecklinkOutput::initialize(ProjectPreset* preset, const OutputInfo& info)
{
    Q_UNUSED(preset)
    m_found = false;
    qWarning().noquote() << QString("DecklinkOutput: no device \"%1\" (index %2)").arg(info.deviceName).arg(info.deviceIndex);
    return false;
}

bool DecklinkOutput::start()
{
    return m_found;
}

void DecklinkOutput::enqueueVideo(unsigned char* data, int width, int height, int format)
{
    Q_UNUSED(data)
    Q_UNUSED(width)
    Q_UNUSED(height)
    Q_UNUSED(format)
}

void DecklinkOutput::enqueueAudio(unsigned char* data, int size)
{
    Q_UNUSED(data)
    Q_UNUSED(size)
}
