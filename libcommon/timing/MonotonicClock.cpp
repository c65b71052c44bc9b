/*
 * Supplies the default wait and wall-clock reading, both of which a subclass may override.
 */
#include "libcommon/timing/MonotonicClock.h"

#include <QMutex>
#include <QTime>
#include <QWaitCondition>

bool MonotonicClock::waitFor(QWaitCondition& condition, QMutex& mutex, qint64 ms) const
{
    // Cast to unsigned long, a negative value would become an enormous time-out.
    if (ms < 0)
        ms = 0;
    return condition.wait(&mutex, static_cast<unsigned long>(ms));
}

QTime MonotonicClock::timeOfDay() const
{
    return QTime::currentTime();
}
