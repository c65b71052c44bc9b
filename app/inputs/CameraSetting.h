#pragma once
// The formats of the project's "CAMERA" and "PTZ" entries of a camera slot and the credential
// store key of a slot's stream address. An entry's "URL" is stored without its user name,
// password and secret query items; those stay in the credential store under the slot, and a
// load merges them back while the stored address still matches.
//
// Thread: the user-interface thread.

#include "libcamctl/link/PtzControl.h"
#include "libcommon/presets/MediaPreset.h"

#include <QJsonObject>
#include <QString>

class DeviceManager;

namespace CameraSetting {

// The "CAMERA" entry of the preset by its kind ("TYPE" and the kind's members, "URL" with its
// secrets), without "ID"; an empty object for a kind without an entry format.
QJsonObject entryOf(const MediaPreset& preset);

// Stores or drops the secret part of a slot's address (slotName: CAM 1, ...); the address the
// document keeps comes back.
QString storeAddress(const QString& slotName, const QString& address);
// The address of the document with the slot's secrets merged back (unchanged when the store
// has none for it).
QString loadAddress(const QString& slotName, const QString& address);
void forgetAddress(const QString& slotName);

// Copies the matching audio input of interface 2 into the preset, for an entry whose
// "AUDIO_API" is 2; inputFallback is what an absent "AUDIO_INPUT" means; every match in turn
// when all, else the first.
void lookUpAudio(const QJsonObject& entry, MediaPreset& preset, DeviceManager* devices, bool inputFallback, bool all);
// The five audio members into the preset ("AUDIO_INPUT" absent: true).
void readAudioMembers(const QJsonObject& entry, MediaPreset& preset, bool withFormat);

// The "PTZ" entry of a slot's settings, and back (false: the entry is ignored).
QJsonObject ptzEntryOf(const PtzSettings& settings);
bool ptzFrom(const QJsonObject& entry, PtzSettings& settings);

} // namespace CameraSetting
