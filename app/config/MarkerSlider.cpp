/*
 * Keeps a three-handle slider in step with one slot. initLayout takes range and position from the
 * browser's slider and the marks from the source's preset, then follows the slot's positionChanged
 * signal. Handle moves go the other way, to the browser slider and, for marks, into the slot. The
 * slider counts frames while marks are stored in seconds, so both directions convert with
 * frameRate().
 */
#include "app/config/MarkerSlider.h"

#include "app/inputs/NotifycationManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/common/ProgramWindow.h"

#include <QSignalBlocker>
#include <QToolTip>

#include <cmath>

namespace {

// Rounds to the nearest frame, so a mark stored as frames / fps comes back as the same frame:
// frame 100 at 29.97 is kept as about 3.3367 s and returns as 100, where truncation could give 99.
int toFrames(double seconds, double fps)
{
    return int(std::floor(seconds * fps + 0.5));
}

} // namespace

MarkerSlider::MarkerSlider(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    positionSlider->rangeEnabled = true;
    elapsedTime->setFixedWidth(60);
    remainingTime->setFixedWidth(60);
    initialize();
    if (NotifycationManager* notify = NotifycationManager::instance())
        connect(notify, &NotifycationManager::notifycation, this, &MarkerSlider::mediaChanged);
}

MarkerSlider::~MarkerSlider() = default;

void MarkerSlider::initialize()
{
    connect(positionSlider, &RangeSlider::minimumValueChanged, this, &MarkerSlider::minimumValueChange);
    connect(positionSlider, &RangeSlider::maximumValueChanged, this, &MarkerSlider::maximumValueChange);
    connect(positionSlider, &RangeSlider::mainValueChanged, this, &MarkerSlider::mainValueChange);
    connect(positionSlider, &RangeSlider::mousePressed, this, &MarkerSlider::sliderPress);
    connect(positionSlider, &RangeSlider::sliderMoveChanged, this, &MarkerSlider::sliderMoveChange,
            Qt::QueuedConnection);
}

MediaGroup* MarkerSlider::group() const
{
    MediaManager* inputs = MediaManager::instance();
    return inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
}

// Falls back to 29.97 without a preset or with a rate of zero or less, so the mark handlers can
// divide by the result.
double MarkerSlider::frameRate() const
{
    MediaGroup* slot = group();
    MediaPreset* preset = slot ? slot->mediaPreset() : nullptr;
    const double fps = preset ? preset->videoOutput()->frameRate : 0.0;
    return fps > 0.0 ? fps : 29.97;
}

void MarkerSlider::initLayout(int layoutType, int layoutIndex)
{
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    MediaGroup* slot = group();
    if (!slot || !slot->media()) {
        hide();
        return;
    }
    // Must precede initSlider, which writes both time labels through this format.
    m_timecode.setFormat(frameRate(), Timecode::HH_MM_SS);
    show();
    {
        // Loading must not pass for a user's move: unblocked, the change signals would reach
        // minimumValueChange and maximumValueChange, which write marks into the slot and move the
        // position handle.
        const QSignalBlocker blocker(positionSlider);
        initSlider();
    }
    // mediaChanged runs initLayout again for the same slot, so the old connections go first;
    // otherwise each position would arrive twice. The QPointer is null once the earlier slot is
    // destroyed.
    if (m_connected) {
        disconnect(m_connected, &MediaGroup::positionChanged, positionSlider, &RangeSlider::positionChange);
        disconnect(m_connected, &MediaGroup::positionChanged, this, &MarkerSlider::positionChange);
    }
    connect(slot, &MediaGroup::positionChanged, positionSlider, &RangeSlider::positionChange, Qt::QueuedConnection);
    connect(slot, &MediaGroup::positionChanged, this, &MarkerSlider::positionChange, Qt::QueuedConnection);
    m_connected = slot;
}

void MarkerSlider::initSlider()
{
    ProgramWindow* window = ProgramWindow::instance();
    RangeSlider* browser = window ? window->mediaPositionSlider(m_layoutType, m_layoutIndex) : nullptr;
    MediaGroup* slot = group();
    MediaPreset* preset = slot ? slot->mediaPreset() : nullptr;
    const int minimum = browser ? browser->minimum() : 0;
    const int maximum = browser ? browser->maximum() : 0;
    const int main = browser ? browser->mainValue() : 0;
    int markIn = minimum;
    int markOut = maximum;
    // A negative mark counts as not set and leaves its handle at the end of the range. With range
    // 0 to 250 at 25 fps, marks of 2.0 and -1 give handles at 50 and 250.
    if (preset) {
        const double fps = frameRate();
        if (preset->positionMark()[0] >= 0.0)
            markIn = toFrames(preset->positionMark()[0], fps);
        if (preset->positionMark()[1] >= 0.0)
            markOut = toFrames(preset->positionMark()[1], fps);
    }
    positionSlider->setRange(minimum, maximum);
    positionSlider->setValues(markIn, markOut, main);
    // The caller blocks the slider's signals, so the labels are updated directly.
    positionChange(main);
}

// The browser slider gets frames, the slot seconds: frame 50 at 25 fps becomes 2.0. The position
// handle then goes to the new mark.
void MarkerSlider::minimumValueChange(int min)
{
    MediaGroup* slot = group();
    if (!slot || !slot->media())
        return;
    ProgramWindow* window = ProgramWindow::instance();
    if (RangeSlider* browser = window ? window->mediaPositionSlider(m_layoutType, m_layoutIndex) : nullptr)
        browser->setMinimumValue(min);
    slot->setMarkIn(min / frameRate());
    positionSlider->setMainValue(min);
}

void MarkerSlider::maximumValueChange(int max)
{
    MediaGroup* slot = group();
    if (!slot || !slot->media())
        return;
    ProgramWindow* window = ProgramWindow::instance();
    if (RangeSlider* browser = window ? window->mediaPositionSlider(m_layoutType, m_layoutIndex) : nullptr)
        browser->setMaximumValue(max);
    slot->setMarkOut(max / frameRate());
    positionSlider->setMainValue(max);
}

void MarkerSlider::mainValueChange(int main)
{
    ProgramWindow* window = ProgramWindow::instance();
    if (RangeSlider* browser = window ? window->mediaPositionSlider(m_layoutType, m_layoutIndex) : nullptr)
        browser->setMainValue(main);
    positionChange(main);
}

void MarkerSlider::positionChange(int value)
{
    const int minimum = positionSlider->minimum();
    const int maximum = positionSlider->maximum();
    elapsedTime->setText(m_timecode.getTimecodeFromFrames(qBound(minimum, value, maximum)));
    // Half a second of frames is added before the clamp. For range 0 to 250 at 25 fps, value 100
    // gives 150 + 12.5 + 0.5 = 163, while value 0 gives 263 and is held at 250.
    const int remaining = qBound(minimum, int(std::floor(maximum - value + m_timecode.fps() * 0.5 + 0.5)), maximum);
    remainingTime->setText(QStringLiteral("-") + m_timecode.getTimecodeFromFrames(remaining));
}

// x is relative to the slider, so the slider's offset within this widget is added; the pointer's
// height is ignored.
void MarkerSlider::sliderMoveChange(int x, int, int value)
{
    const QPoint global = mapToGlobal(QPoint(x, 0)) + positionSlider->pos();
    QToolTip::showText(global, m_timecode.getTimecodeFromFrames(value), positionSlider);
}

void MarkerSlider::sliderPress()
{
    if (MediaGroup* slot = group())
        slot->setPlay(0);
}

void MarkerSlider::mediaChanged(int, MediaGroup* media)
{
    if (!media || !isVisible())
        return;
    if (media->layoutType() == m_layoutType && media->layoutIndex() == m_layoutIndex && media->media())
        initLayout(m_layoutType, m_layoutIndex);
}
