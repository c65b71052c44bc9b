#pragma once
// The factories of the kinds whose picture or sound comes from a live or generated source
// (audio and screen capture, NDI, streams, pages, chat, ticker, clock) and of the timeline
// media object.

#include <QString>

namespace KStudio {

class BaseEditorFactory;
class SceneManager;

// The factory of that kind, or null when the kind is not one of them.
BaseEditorFactory* createSourceFactory(SceneManager* manager, const QString& typeName);

} // namespace KStudio
