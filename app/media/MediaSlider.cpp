/*
 * Shows a play position as a slider between two times and keeps the three in step. The slider's
 * own signals reach the labels between initialize and deInitialize; a new range resets handles and
 * time format, and later positions recompute both times. The frame rate has to be set before the
 * range change that reads it.
 */
#include "app/media/MediaSlider.h"

#include "libwidgets/widgets/values/RangeSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>

MediaSlider::MediaSlider(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MediaSlider"));
    resize(453, 22);
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    elapsedTime = new QLabel(QStringLiteral("00:00:00"), this);
    elapsedTime->setObjectName(QStringLiteral("elapsedTime"));
    positionSlider = new RangeSlider(Qt::Horizontal, this);
    positionSlider->setObjectName(QStringLiteral("positionSlider"));
    positionSlider->setMinimumWidth(24);
    remainingTime = new QLabel(QStringLiteral("-00:00:00"), this);
    remainingTime->setObjectName(QStringLiteral("remainingTime"));
    // The times keep room for their text (hours, minutes, seconds): on a narrow panel the slider
    // gives way, never a time.
    for (QLabel* time : {elapsedTime, remainingTime}) {
        time->setMinimumWidth(time->fontMetrics().horizontalAdvance(time->text()) + 2);
        time->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    horizontalLayout->addWidget(elapsedTime);
    horizontalLayout->addWidget(positionSlider);
    horizontalLayout->addWidget(remainingTime);
}

MediaSlider::~MediaSlider() = default;

// Old connections are dropped first; otherwise a second call, as when loadItems runs again, would
// make each slot run twice per signal.
void MediaSlider::initialize()
{
    deInitialize();
    connections << connect(positionSlider, &RangeSlider::rangeChanged, this, &MediaSlider::rangeChange)
                << connect(positionSlider, &RangeSlider::minimumValueChanged, this, &MediaSlider::minimumValueChange)
                << connect(positionSlider, &RangeSlider::maximumValueChanged, this, &MediaSlider::maximumValueChange)
                << connect(positionSlider, &RangeSlider::mainValueChanged, this, &MediaSlider::mainValueChange)
                << connect(positionSlider, &RangeSlider::sliderMoveChanged, this, &MediaSlider::sliderMoveChange,
                           Qt::QueuedConnection);
}

// Connections that others made to the slider, such as MediaListWidget's, are not in this list and
// stay.
void MediaSlider::deInitialize()
{
    for (const QMetaObject::Connection& c : qAsConst(connections))
        disconnect(c);
    connections.clear();
}

void MediaSlider::rangeChange(int min, int max)
{
    timecode.setFormat(m_frameRate > 0 ? m_frameRate : 29.97, Timecode::HH_MM_SS);
    // Unblocked, the new limits could announce a range change and enter this slot again, and the
    // play handle's return to min could be taken for a seek.
    const bool blocked = positionSlider->blockSignals(true);
    positionSlider->setMinimum(min);
    positionSlider->setMaximum(max);
    positionSlider->setValues(min, max, min);
    positionSlider->blockSignals(blocked);
    elapsedTime->setText(timecode.getTimecodeFromFrames(min));
    remainingTime->setText("-" + timecode.getTimecodeFromFrames(max));
}

void MediaSlider::minimumValueChange(int) {}

void MediaSlider::maximumValueChange(int) {}

void MediaSlider::mainValueChange(int value)
{
    // The first value is taken even while hidden, so the labels do not keep their placeholder
    // text.
    if (!firstValue)
        firstValue = true;
    else if (!isVisible())
        return;
    const int min = positionSlider->minimum();
    const int max = positionSlider->maximum();
    const int elapsed = qBound(min, value, max);
    // Half a second of frames is added for rounding: with max 300, value 100 and 30 fps, 200
    // becomes 215, which is 7 whole seconds instead of 6. The bound keeps the start from exceeding
    // max, where 315 becomes 300.
    const int remaining = qBound(min, qRound((max - value) + 0.5 * timecode.fps()), max);
    elapsedTime->setText(timecode.getTimecodeFromFrames(elapsed));
    remainingTime->setText("-" + timecode.getTimecodeFromFrames(remaining));
}

void MediaSlider::positionChange(int value)
{
    if (isVisible())
        positionSlider->positionChange(value);
}

void MediaSlider::sliderMoveChange(int x, int, int value)
{
    // x counts from the slider's left edge, so the slider's place in this widget is added before
    // mapping: 60 plus 40 gives 100.
    const QPoint global = mapToGlobal(positionSlider->pos() + QPoint(x, 0));
    QToolTip::showText(global, timecode.getTimecodeFromFrames(value), positionSlider);
}
