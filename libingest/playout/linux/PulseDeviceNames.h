#pragma once
// Looks up the description of a PulseAudio sink by its name (the name Qt Multimedia lists,
// the description SDL lists). Blocking, bounded to about two seconds; empty when the sound
// server or the sink cannot be reached. Any thread.

#include <QString>

namespace PulseDeviceNames {
QString sinkDescription(const QString& sinkName);
}
