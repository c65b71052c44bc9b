#pragma once
// The factories of the object kinds whose content comes from an engine source or from the
// scene player: the scene manager asks here first for each kind of its table.

#include <QString>

namespace KStudio {

class BaseEditorFactory;
class SceneManager;

// The factory of typeName, or null when the kind is not one of these.
BaseEditorFactory* createMediaFactory(SceneManager* manager, const QString& typeName);

} // namespace KStudio
