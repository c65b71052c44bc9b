/*
 * Picks the backend for each new client from one process-wide atomic setting. Clients that already
 * exist keep the backend they were created with.
 */
#include "libwidgets/midi/MidiBackend.h"

#include "libwidgets/midi/InProcessMidi.h"
#include "libwidgets/midi/linux/RtMidiBackend.h"

#include <atomic>

namespace {
std::atomic<MidiBackends::Kind> s_kind{MidiBackends::Kind::System};
}

namespace MidiBackends {

void setKind(Kind kind)
{
    s_kind = kind;
}

Kind kind()
{
    return s_kind;
}

std::unique_ptr<MidiInputBackend> createInput(const QString& clientName, unsigned int queueLimit)
{
    // The in-process input needs no queue limit, as it hands bytes over directly on the injecting
    // thread.
    if (kind() == Kind::InProcess)
        return InProcessMidi::createInput();
    return RtMidiBackend::createInput(clientName, queueLimit);
}

std::unique_ptr<MidiOutputBackend> createOutput(const QString& clientName)
{
    if (kind() == Kind::InProcess)
        return InProcessMidi::createOutput();
    return RtMidiBackend::createOutput(clientName);
}

} // namespace MidiBackends
