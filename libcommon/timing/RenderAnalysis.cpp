/*
 * Checks slot numbers before they index the timers, and separates measuring from reading.
 * elapsedTimer asks the slot's Timer and stores the answer in an atomic; elapsedTime returns just
 * that stored answer and never touches the Timer.
 */
#include "libcommon/timing/RenderAnalysis.h"

#include <QDebug>

RenderAnalysis::RenderAnalysis()
{
    // The accessors return references, so these assignments write into the record itself.
    outputRecord.deckOutputVideo() = -1;
    outputRecord.deckOutputAudio() = -1;
}

bool RenderAnalysis::validSlot(int slot)
{
    if (slot >= 0 && slot < kSlots)
        return true;
    qWarning("RenderAnalysis: no timer slot %d", slot);
    return false;
}

void RenderAnalysis::startTimer(int slot)
{
    if (validSlot(slot))
        timers[slot].start();
}

void RenderAnalysis::stopTimer(int slot)
{
    if (validSlot(slot))
        timers[slot].stop();
}

double RenderAnalysis::elapsedTimer(int slot)
{
    if (!validSlot(slot))
        return 0.0;
    const double ms = timers[slot].getElapsedTimeInMilliSec();
    // This store is what elapsedTime sees; a slot never measured through here keeps reading 0.
    lastElapsedMs[slot].store(ms, std::memory_order_relaxed);
    return ms;
}

double RenderAnalysis::elapsedTime(int slot) const
{
    return validSlot(slot) ? lastElapsedMs[slot].load(std::memory_order_relaxed) : 0.0;
}

void RenderAnalysis::setClock(const MonotonicClock* clock)
{
    frameRateMeter.setClock(clock);
    for (Timer& t : timers)
        t.setClock(clock);
}
