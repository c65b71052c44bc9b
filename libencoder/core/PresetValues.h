#pragma once
// Reading a CodecPreset into the plain values the encoder, the muxer and the adapters use.

#include "libencoder/core/OutputSettings.h"

class CodecPreset;

OutputSettings settingsFromPreset(const CodecPreset& preset);
// Writes the recording file name a muxer made back into the caller's preset.
void storeCurrentFile(CodecPreset& preset, const QString& path);
