#pragma once
// Steps the camera pages share for their rows: a right-aligned row label, the sound input an
// entry of a device list holds, and picking a multichannel input's channel entry.

#include "libcommon/presets/MediaPreset.h"

class ComboBox;
class QLabel;
class QString;
class QVariant;
class QWidget;

namespace pagerows {

// A label for a row of a page's grid, right-aligned and at least 100 pixels wide.
QLabel* rowLabel(QWidget* page, const char* name);

// The input an entry's data holds; an empty record for an entry without one (a separator, "None").
MediaModel::AudioDevice audioDeviceOf(const QVariant& data);
MediaModel::AudioDevice currentAudioDevice(const ComboBox* list);

// Makes current the channel entry of the given format and name, if the list has it.
void selectChannelEntry(ComboBox* channels, int format, const QString& id);

} // namespace pagerows
