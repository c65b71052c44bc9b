/*
 * Turns handle moves into seeks and time texts. A move of the in or out handle is passed on as a
 * new main value, and the main value's slot seeks in the bound item and refreshes both labels.
 * Until initialize() has bound an item, moves change only the labels.
 */
#include "app/contents/StingerSlider.h"

#include "app/contents/StingerItem.h"
#include "libwidgets/widgets/values/RangeSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolTip>

#include <cmath>

StingerSlider::StingerSlider(QWidget* parent) : QWidget(parent), m_timecode(Timecode::HH_MM_SS, 29.97)
{
    setObjectName(QStringLiteral("StingerSlider"));
    resize(335, 30);
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(6, 0, 6, 0);
    elapsedTime = new QLabel(QStringLiteral("00:00:00"), this);
    elapsedTime->setObjectName(QStringLiteral("elapsedTime"));
    positionSlider = new RangeSlider(Qt::Horizontal, this);
    positionSlider->setObjectName(QStringLiteral("positionSlider"));
    positionSlider->setMinimumSize(50, 0);
    remainingTime = new QLabel(QStringLiteral("00:00:00"), this);
    remainingTime->setObjectName(QStringLiteral("remainingTime"));
    horizontalLayout->addWidget(elapsedTime);
    horizontalLayout->addWidget(positionSlider);
    horizontalLayout->addWidget(remainingTime);

    positionSlider->rangeEnabled = true;
    // Fixed label widths keep the slider from shifting as the digits change.
    elapsedTime->setFixedWidth(60);
    remainingTime->setFixedWidth(60);
    connect(positionSlider, &RangeSlider::minimumValueChanged, this, &StingerSlider::minimumValueChange);
    connect(positionSlider, &RangeSlider::maximumValueChanged, this, &StingerSlider::maximumValueChange);
    connect(positionSlider, &RangeSlider::mainValueChanged, this, &StingerSlider::mainValueChange);
    // Queued, so the tool tip is shown from the event loop, after the slider has finished handling
    // the move.
    connect(positionSlider, &RangeSlider::sliderMoveChanged, this, &StingerSlider::sliderMoveChange, Qt::QueuedConnection);
}

StingerSlider::~StingerSlider() = default;

void StingerSlider::initialize(StingerItem* item)
{
    m_item = item;
    {
        // Unblocked, setting the handles could run the slots below and seek again, although
        // loading has already asked for the middle frame.
        const QSignalBlocker block(positionSlider);
        positionSlider->setRange(0, 1000);
        positionSlider->setValues(0, 1000, 500);
    }
    // The blocked signals leave the labels untouched, so they are brought up to date by hand.
    positionChange(500);
}

void StingerSlider::minimumValueChange(int min)
{
    positionSlider->setMainValue(min);
}

void StingerSlider::maximumValueChange(int max)
{
    positionSlider->setMainValue(max);
}

void StingerSlider::mainValueChange(int main)
{
    // Integer division turns tenths into whole per cents: 505 and 509 both seek to 50.
    if (m_item)
        m_item->seek(main / 10);
    positionChange(main);
}

void StingerSlider::positionChange(int value)
{
    const int min = positionSlider->minimum();
    const int max = positionSlider->maximum();
    elapsedTime->setText(m_timecode.getTimecodeFromFrames(qBound(min, value, max)));
    // Adds half a second of frames, then rounds to the nearest frame. At 29.97 per second, value
    // 500 gives floor(500 + 14.985 + 0.5) = 515, and value 0 gives 1015, which the clamp below
    // brings back to 1000.
    const int remaining = int(std::floor((max - value) + m_timecode.fps() * 0.5 + 0.5));
    remainingTime->setText("-" + m_timecode.getTimecodeFromFrames(qBound(min, remaining, max)));
}

void StingerSlider::sliderMoveChange(int x, int, int value)
{
    // The tip follows the pointer only sideways: y is ignored and the slider's top edge is used.
    QToolTip::showText(positionSlider->mapToGlobal(QPoint(x, 0)), m_timecode.getTimecodeFromFrames(value), positionSlider);
}
