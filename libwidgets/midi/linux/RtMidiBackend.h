#pragma once
// The system MIDI backend over RtMidi (ALSA sequencer or JACK). Every library call is guarded:
// where the library cannot start (no ALSA sequencer in containers and CI) or refuses a call,
// the client has no ports and opens nothing, and the error is logged as a warning instead of
// escaping as an exception. The input callback runs on RtMidi's input thread.

#include "libwidgets/midi/MidiBackend.h"

namespace RtMidiBackend {

std::unique_ptr<MidiInputBackend> createInput(const QString& clientName, unsigned int queueLimit);
std::unique_ptr<MidiOutputBackend> createOutput(const QString& clientName);

} // namespace RtMidiBackend
