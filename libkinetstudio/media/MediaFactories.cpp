#include "libkinetstudio/media/MediaFactories.h"

#include "libkinetstudio/media/ClipEditor.h"
#include "libkinetstudio/media/ImageEditor.h"
#include "libkinetstudio/media/VideoCaptureEditor.h"

namespace KStudio {

BaseEditorFactory* createMediaFactory(SceneManager* manager, const QString& typeName)
{
    if (typeName == QLatin1String("VideoCapture"))
        return new VideoCaptureEditorFactory(manager);
    if (typeName == QLatin1String("Image"))
        return new ImageEditorFactory(manager);
    if (typeName == QLatin1String("Clip"))
        return new ClipEditorFactory(manager);
    return nullptr;
}

} // namespace KStudio
