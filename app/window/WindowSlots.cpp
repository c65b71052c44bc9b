// What the input slots, the switcher view's tiles and the slot settings ask of the panels the
// window places (the ProgramWindow face): titles, audio strips, media browsers' position bars,
// the camera-control panel, the output delay's setup and the graphics browsers.
#include "app/config/ConfigDialog.h"
#include "app/config/OutputDelaySetup.h"
#include "app/control/Model.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MediaListWidget.h"
#include "app/media/MediaSlider.h"
#include "app/render/RenderViewGL.h"
#include "app/switcher/AudioMixerWidget.h"
#include "app/switcher/PTZWidget.h"
#include "app/window/WindowManager.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libwidgets/widgets/values/RangeSlider.h"

#include <QSignalBlocker>

#include <algorithm>

// Forwards requests about a slot to the widget that shows it. The methods look their target up
// when called, mostly by layout type and index, and keep no pointer to it here. A lookup that
// finds nothing ends the call quietly, or gives null, false or a default StripMeter, so a caller
// need not know which panels exist.
void WindowManager::showSlotTitle(int layoutType, int index, const QString& title)
{
    if (RenderViewGL* view = renderer())
        view->setTitle(layoutType, index, title);
}

void WindowManager::refreshAudioStrip(int layoutType, int index)
{
    if (AudioMixerWidget* strip = audioMixerWidget(layoutType, index))
        strip->refresh();
}

void WindowManager::syncAudioStrip(int layoutType, int index)
{
    if (AudioMixerWidget* strip = audioMixerWidget(layoutType, index))
        strip->mixerChangeSync();
}

void WindowManager::setMediaFrameRate(int layout, int index, double frameRate)
{
    // The lookup gives the inner RangeSlider, but the frame rate is set on the MediaSlider around
    // it. A slider with a parent of another type is left alone.
    if (RangeSlider* slider = mediaPositionSlider(layout, index))
        if (auto* bar = qobject_cast<MediaSlider*>(slider->parentWidget()))
            bar->setFrameRate(frameRate);
}

void WindowManager::showClipPlaying(int index, bool playing)
{
    // findChild() picks a dialog by type alone and knows nothing of the clip, so containConfig()
    // has to match the index first.
    if (containConfig(LayoutType::Clip, index))
        if (ConfigDialog* dialog = findChild<ConfigDialog*>())
            dialog->setPlayStatus(playing);
}

RangeSlider* WindowManager::mediaListPosition(int layout, int index) const
{
    MediaListWidget* list = mediaListWidget(layout, index);
    return list ? list->mediaSlider()->slider() : nullptr;
}

void WindowManager::jumpMediaList(int layout, int index, int frame)
{
    MediaListWidget* list = mediaListWidget(layout, index);
    if (!list)
        return;
    RangeSlider* browser = list->mediaSlider()->slider();
    {
        // Moving the slider would otherwise signal its listeners as well, and the jump could be
        // handled twice. The block ends with this scope, so signals work again when
        // mainValueChange() passes the frame on once.
        const QSignalBlocker blocker(browser);
        browser->setMainValue(frame);
    }
    list->mediaSlider()->mainValueChange(frame);
}

ProgramWindow::StripMeter WindowManager::stripMeter(int layoutType, int index) const
{
    AudioMixerWidget* strip = audioMixerWidget(layoutType, index);
    AudioMonitor* monitor = strip ? strip->audioMonitor() : nullptr;
    StripMeter state;
    if (monitor) {
        state.shown = true;
        state.mixed = monitor->enableMixer();
        state.scale = strip->scale();
        // At most 8 channels are reported: a strip with 12 gives 8, and the loop below fills
        // entries 0 to 7.
        state.channels = std::min<int>(strip->channels(), 8);
        // A channel without a meter is skipped but still counted, so its entries keep their
        // initial values.
        for (int i = 0; i < state.channels; ++i)
            if (AudioLevelMeterWidget* meter = strip->audioLevelMeter(i)) {
                state.value[i] = meter->value();
                state.peak[i] = meter->peak();
            }
        for (int i = 0; i < 5; ++i)
            state.colors[i] = AudioMixerWidget::color(i);
    }
    return state;
}

void WindowManager::initializePtz()
{
    if (PTZWidget* panel = ptzWidget())
        panel->initialize();
}

void WindowManager::cameraToPtz(int camera)
{
    if (PTZWidget* ptz = ptzWidget())
        ptz->cameraChange(camera);
}

bool WindowManager::outputDelayReady() const
{
    OutputDelaySetup* delay = outputDelaySetupDialog();
    // A duration of 0 or a layout type of 0 counts as not set up, just like a missing dialog.
    return delay && delay->duration() > 0 && delay->layoutType() > 0;
}

void WindowManager::openOutputDelay()
{
    // exec() returns only once the dialog is closed, so the caller waits here.
    if (OutputDelaySetup* delay = outputDelaySetupDialog())
        delay->exec();
}

bool WindowManager::editGraphics(int index, MediaGroup* group)
{
    GfxListWidget* list = gfxListWidget(index);
    // False means either that no browser exists for this index or that askEdit() returned false.
    return list && list->askEdit(group);
}

void WindowManager::loadMedia(int layout, int index, const QStringList& files, int waitMs)
{
    if (MediaListWidget* browser = mediaListWidget(layout, index))
        browser->loadMedia(files, waitMs);
}
