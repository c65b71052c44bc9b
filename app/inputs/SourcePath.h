#pragma once
// The media path of a source's settings record: the file path of a clip, still or audio file,
// the address of a stream or page, the device name of a capture or audio input, the display
// name of an NDI source, the signalling server of a guest call. Each source kind keeps it in
// its own field of the media info; these two functions are the one place that knows which.
// Also the secret-free form of a stream address, for the project document and the log.

#include "libcommon/presets/MediaPreset.h"

#include <QString>

namespace SourcePath {

QString of(const MediaPreset& preset);
void set(MediaPreset& preset, const QString& path);

// The address without user name, password and secret query items (passphrase, key, token,
// ...); other text unchanged.
QString withoutSecrets(const QString& address);
// Whether the address carries anything withoutSecrets removes.
bool hasSecrets(const QString& address);
// The address as the log shows it: no user information and no query at all.
QString loggable(const QString& address);

} // namespace SourcePath
