/*
 * Registers the preset types with Qt at run time, under the names by which queued connections look
 * them up.
 */
#include "libcommon/presets/PresetMetaTypes.h"

void PresetMetaTypes::registerAll()
{
    qRegisterMetaType<MediaPreset>("MediaPreset");
    qRegisterMetaType<MediaModel::AudioDevice>("MediaModel::AudioDevice");
    qRegisterMetaType<MediaModel::VideoDeviceFormat>("MediaModel::VideoDeviceFormat");
    qRegisterMetaType<CodecPreset>("CodecPreset");
}
