#pragma once
// The keys a recording's codec setting is kept under in the project document, shared by the
// recording setup's "RECORDING" entries and the per-input recording setup's "CODEC": the video
// and audio codec, the container, the folder, the file-name pattern and the split time. Reading
// takes missing keys or keys of another type as empty texts and 0; the folder read is made
// absolute (the movies folder when relative) and the setting records locally, never streams.
//
// Thread: any.

#include "libcommon/presets/CodecPreset.h"

#include <QJsonObject>
#include <QString>

namespace RecordingJson {

// The text under key; empty when missing or not a text.
QString text(const QJsonObject& object, const char* key);
// The whole number under key; 0 when missing or not a number.
int integer(const QJsonObject& object, const char* key);

// Adds the 17 codec-setting keys of preset to object.
void writeCodec(QJsonObject& object, const CodecPreset& preset);
// Sets preset's codec setting from the 17 keys of object.
void readCodec(const QJsonObject& object, CodecPreset& preset);

} // namespace RecordingJson
