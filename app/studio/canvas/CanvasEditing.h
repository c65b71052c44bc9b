#pragma once
// What the canvas's drawing, input and command code reaches of the engine and the studio
// library: the canvas-change mutex, the open document, the host window, the undo history, and
// the object behind a canvas item. User-interface thread.

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QMap>
#include <QString>

class QGraphicsItem;

namespace canvasedit {

// Object kinds the canvas tells apart.
enum Kind {
    KindScene = 2,
    KindGroup = 3,
    KindMedia = 100,
    KindText = 107,
    KindWebBrowser = 210,
    KindKeyframes = 300,
};

// Keyframe channels the canvas records into.
enum Channel { ChannelGeometry = 304, ChannelPosition = 305, ChannelLayerEffect = 317 };

// Text being edited in place: any of mouse- or keyboard-selectable or editable.
constexpr int TextEditingFlags = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;

inline QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

inline LibKinetStudio* studioLibrary()
{
    return LibKinetStudio::instance();
}

inline KStudio::SceneManager* openDocument()
{
    LibKinetStudio* studio = studioLibrary();
    return studio ? studio->sceneManager() : nullptr;
}

inline ISystemManager* host()
{
    LibKinetStudio* studio = studioLibrary();
    return studio ? studio->systemManager() : nullptr;
}

inline bool hostIsPlaying()
{
    ISystemManager* window = host();
    return window && window->isPlay();
}

inline bool libraryInternal()
{
    LibKinetStudio* studio = studioLibrary();
    return studio && studio->internalMode();
}

inline KStudio::BaseEditor* objectOf(QGraphicsItem* item)
{
    return dynamic_cast<KStudio::BaseEditor*>(item);
}

inline bool isEditedText(KStudio::BaseEditor* object)
{
    return object && object->editorType() == KindText && (int(object->textInteractionFlags()) & TextEditingFlags);
}

// A new object of the kind under parent with its keyframe container, as one undo step of that
// caption; null, with no step and nothing made, when the kind makes no object.
KStudio::BaseEditor* createInStep(KStudio::SceneManager* manager, KStudio::BaseEditor* parent, const QString& kind,
                                  QMap<QString, KStudio::PropertyValue>& map, const QString& caption);

// One named undo step around a command: opened on construction, added to the history on
// destruction (dropped when nothing was recorded).
class UndoStep {
public:
    explicit UndoStep(const QString& caption) : m_undo(KStudio::UndoManager::instance())
    {
        if (m_undo)
            m_undo->beginCollection(caption);
    }
    ~UndoStep()
    {
        if (m_undo)
            m_undo->endCollection(true, false);
    }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

private:
    KStudio::UndoManager* m_undo;
};

} // namespace canvasedit
