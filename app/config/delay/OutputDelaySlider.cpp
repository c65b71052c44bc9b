/*
 * Maps the seconds of a slot's delay to slider frames and back. initLayout() picks the slot, sets
 * the range and places the handle; a later move goes through mainValueChange(), which sets the
 * seek time on the slot and then updates the time labels in positionChange().
 */
#include "app/config/delay/OutputDelaySlider.h"

#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/OutputDelay.h"

#include <cmath>

namespace {

// Rounds to the nearest frame: 5 seconds at 29.97 are 149.85 frames, so 150, where plain
// truncation would lose one.
int toFrames(double seconds, double fps)
{
    return int(std::floor(seconds * fps + 0.5));
}

} // namespace

OutputDelaySlider::OutputDelaySlider(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("OutputDelaySlider"));
    elapsedTime->setFixedWidth(120);
    remainingTime->setFixedWidth(60);
    connect(positionSlider, &RangeSlider::mainValueChanged, this, &OutputDelaySlider::mainValueChange);
}

OutputDelaySlider::~OutputDelaySlider() = default;

// Looks up the slot on each call and falls back to 29.97, so the division in mainValueChange() has
// no zero divisor.
double OutputDelaySlider::frameRate() const
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* group = inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
    MediaPreset* preset = group ? group->mediaPreset() : nullptr;
    const double fps = preset ? preset->videoOutput()->frameRate : 0.0;
    return fps > 0.0 ? fps : 29.97;
}

void OutputDelaySlider::initLayout(int layoutType, int layoutIndex)
{
    // Stored before the rate is read, since frameRate() finds the slot through these two members.
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* group = inputs ? inputs->itemOfType(layoutType, layoutIndex) : nullptr;
    if (!group || !group->media())
        return;
    const double fps = frameRate();
    m_timecode.setFormat(fps, Timecode::MM_SS_FF);
    auto* delay = dynamic_cast<OutputDelay*>(group->media());
    // Media of another kind has no seek time to read here, so the handle starts at the far end.
    const double seek = delay ? delay->seekTime() : group->duration();
    const int maximum = toFrames(group->duration(), fps);
    positionSlider->setRange(0, maximum);
    positionSlider->setValues(0, maximum, toFrames(seek, fps));
    positionChange(positionSlider->mainValue());
}

void OutputDelaySlider::mainValueChange(int value)
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* group = inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
    if (!group || !group->media())
        return;
    // The reverse of toFrames(): frame 150 at a rate of 30 becomes 5.0 seconds.
    group->setSeekTime(value / frameRate());
    positionChange(value);
}

void OutputDelaySlider::positionChange(int value)
{
    // A public slot may receive a value outside the range; the label then shows the nearest end.
    const int shown = qBound(positionSlider->minimum(), value, positionSlider->maximum());
    elapsedTime->setText(m_timecode.getTimecodeFromFrames(0) + QStringLiteral(" (") +
                         m_timecode.getTimecodeFromFrames(shown) + QStringLiteral(")"));
    remainingTime->setText(m_timecode.getTimecodeFromFrames(positionSlider->maximum()));
}
