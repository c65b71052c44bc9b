#include "libkinetstudio/media/MediaFactories.h"

#include "libkinetstudio/media/VideoCaptureEditor.h"

namespace KStudio {

BaseEditorFactory* createMediaFactory(SceneManager* manager, const QString& typeName)
{
    if (typeName == QLatin1String("VideoCapture"))
        return new VideoCaptureEditorFactory(manager);
    return nullptr;
}

} // namespace KStudio
