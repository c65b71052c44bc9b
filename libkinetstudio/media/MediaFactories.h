#pragma once
// The factories of the object kinds whose content comes from an engine source, from a
// generator of their own (clock) or from the scene player, and of the timeline media object:
// the scene manager asks here first for each kind of its table (through its source factory
// maker, which this sets when the library loads).

#include <QString>

namespace KStudio {

class BaseEditorFactory;
class SceneManager;

// The factory of typeName, or null when the kind is not one of these.
BaseEditorFactory* createMediaFactory(SceneManager* manager, const QString& typeName);

} // namespace KStudio
