#include "libingest/ndi/NdiOutput.h"

#include <QtDebug>

NdiOutput::NdiOutput(NDIlib_v4* library) : m_library(library) {}

NdiOutput::~NdiOutput() = default;

bool NdiOutput::initialize(ProjectPreset* preset, const OutputInfo& info)
{
    Q_UNUSED(preset)
    m_info = info;
    if (!m_library) {
        qWarning().noquote() << "NdiOutput: no NDI runtime for sender" << info.ndiName;
        return false;
    }
    // A sender needs the runtime's sender calls, which this build does not provide.
    qWarning().noquote() << "NdiOutput: NDI sending is not available in this build";
    return false;
}

bool NdiOutput::start()
{
    return false;
}

void NdiOutput::enqueueVideo(unsigned char* data, int width, int height, int format)
{
    Q_UNUSED(data)
    Q_UNUSED(width)
    Q_UNUSED(height)
    Q_UNUSED(format)
}

void NdiOutput::enqueueAudio(unsigned char* data, int size)
{
    Q_UNUSED(data)
    Q_UNUSED(size)
}
