#include "app/midi/MidiManager.h"

MidiManager::MidiManager() = default;
MidiManager::~MidiManager() = default;

void MidiManager::loadValues() {}
