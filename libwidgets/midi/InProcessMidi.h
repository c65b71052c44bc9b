#pragma once
// An in-process MIDI system with named ports, for tests and for running without a MIDI
// service: sources are input ports the program can open (bytes are injected into them from
// any thread and reach every open input on the injecting thread), destinations are output
// ports that record what the program sends. Virtual ports opened by the program appear as a
// source or destination of that name. All functions are thread-safe.

#include "libwidgets/midi/MidiBackend.h"

namespace InProcessMidi {

void addSource(const QString& name);
void addDestination(const QString& name);
// Removes every port and every record; open clients keep their ports closed from then on.
void reset();

// Hands the bytes to every input open on the source; false when none is open there.
bool inject(const QString& source, const std::vector<unsigned char>& bytes, double deltaSeconds = 0);

// Every message sent to the destination so far, in order.
std::vector<std::vector<unsigned char>> sent(const QString& destination);

std::unique_ptr<MidiInputBackend> createInput();
std::unique_ptr<MidiOutputBackend> createOutput();

} // namespace InProcessMidi
