/*
 * Expands a recording preset's file-name pattern with the local date and time of the call.
 */
#include "app/outputs/FileTags.h"

#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/RecordingFileName.h"

#include <QDateTime>

QString tagFromPreset(CodecPreset* preset, bool withExtension)
{
    return RecordingFileName::expand(*preset, QDateTime::currentDateTime(), withExtension);
}
