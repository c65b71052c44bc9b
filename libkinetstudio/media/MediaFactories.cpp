#include "libkinetstudio/media/MediaFactories.h"

#include "libkinetstudio/media/AudioCaptureEditor.h"
#include "libkinetstudio/media/CaptureEditors.h"
#include "libkinetstudio/media/ChatEditor.h"
#include "libkinetstudio/media/ClipEditor.h"
#include "libkinetstudio/media/ClockEditor.h"
#include "libkinetstudio/media/ImageEditor.h"
#include "libkinetstudio/media/MediaEditor.h"
#include "libkinetstudio/media/ScrollTextEditor.h"
#include "libkinetstudio/media/StreamEditor.h"
#include "libkinetstudio/media/VideoCaptureEditor.h"
#include "libkinetstudio/media/WebBrowserEditor.h"
#include "libkinetstudio/document/SceneManager.h"

namespace KStudio {

namespace {
// The scene manager asks here for these kinds' factories.
const bool g_sourceFactoryMakerSet = [] {
    SceneManager::setSourceFactoryMaker(&createMediaFactory);
    return true;
}();
} // namespace

BaseEditorFactory* createMediaFactory(SceneManager* manager, const QString& typeName)
{
    if (typeName == QLatin1String("VideoCapture"))
        return new VideoCaptureEditorFactory(manager);
    if (typeName == QLatin1String("Image"))
        return new ImageEditorFactory(manager);
    if (typeName == QLatin1String("Clip"))
        return new ClipEditorFactory(manager);
    if (typeName == QLatin1String("Media"))
        return new MediaEditorFactory(manager);
    if (typeName == QLatin1String("AudioCapture"))
        return new AudioCaptureEditorFactory(manager);
    if (typeName == QLatin1String("ScreenCapture"))
        return new CaptureEditorFactory(manager, false);
    if (typeName == QLatin1String("Ndi"))
        return new CaptureEditorFactory(manager, true);
    if (typeName == QLatin1String("NetStream"))
        return new StreamEditorFactory(manager, false);
    if (typeName == QLatin1String("HlsStream"))
        return new StreamEditorFactory(manager, true);
    if (typeName == QLatin1String("WebBrowser"))
        return new WebBrowserEditorFactory(manager);
    if (typeName == QLatin1String("Chat"))
        return new ChatEditorFactory(manager);
    if (typeName == QLatin1String("Clock"))
        return new ClockEditorFactory(manager);
    if (typeName == QLatin1String("ScrollText"))
        return new ScrollTextEditorFactory(manager);
    return nullptr;
}

} // namespace KStudio
