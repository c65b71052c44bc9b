#pragma once
// The processing settings of the engine (effects, multisampling, vertical sync, deinterlacing,
// queue sizes, transfer and codec modes) as the settings store keeps them: the rule for
// (re)writing their defaults by the stored "version", the defaults, and reading them into a
// project's processing record with their clamps. Stateless.

#include "libcommon/presets/ProjectPreset.h"

class QSettings;

namespace ProcessingSettings {
// True when "version" is missing, its major number is below 3 or it is older than 3.0.0.9720.
bool needsDefaults(const QSettings& settings);
// Writes the eleven defaults ("version" last) and syncs.
void writeDefaults(QSettings& settings);
// Reads the nine processing keys into the record: multiSamples 0..4, outputVideoQueueSize 3..10.
void read(const QSettings& settings, ProjectModel::Processing& processing);
} // namespace ProcessingSettings
