#pragma once
// The engine sources the per-input recorder can record: one entry per capture device shown in a
// camera slot, named after the lowest slot that shows it ('CAM 1'), ordered by name. Sources
// that cannot record by themselves (media files, scenes) and empty slots give none.
//
// Stateless. Thread: the user-interface thread.

#include <QMap>
#include <QString>

#include <QList>

class Media;
class MediaGroup;
class MediaManager;

namespace RecordingSources {
QMap<QString, Media*> cameraSources(const MediaManager* media);
// The same over a list of slots (the first slot of each camera index counts).
QMap<QString, Media*> cameraSources(const QList<MediaGroup*>& groups);
} // namespace RecordingSources
