#pragma once
// How the studio stores three records of other libraries inside its saved values: the common
// library's source settings, the effect library's effect instance and the engine's chat layout.
// Every list is bounded by the remaining bytes.

#include "libcommon/presets/MediaPreset.h"
#include "libeffect/model/EffectModel.h"
#include "libkinetengine/sources/chat/ChatDesc.h"

#include <QDataStream>
#include <QMetaType>

namespace KStudio::ForeignStreams {

void write(QDataStream& stream, const MediaPreset& preset);
// Reads into preset; the parts the form does not hold keep preset's values.
void read(QDataStream& stream, MediaPreset& preset);

void write(QDataStream& stream, const EffectModel& model);
void read(QDataStream& stream, EffectModel& model);

void write(QDataStream& stream, const ChatPreset& preset);
void read(QDataStream& stream, ChatPreset& preset);

// Every field the effect payload stores equal: both names and, value by value, kind, name,
// comment, range, value, flag, items, text and colour.
bool sameEffect(const EffectModel& a, const EffectModel& b);

} // namespace KStudio::ForeignStreams

Q_DECLARE_METATYPE(ChatPreset)
