#include "libcommon/timing/linux/RealtimePriority.h"

#include <QDebug>

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <sched.h>

namespace RealtimePriority {

bool tryRaiseCurrentThread()
{
    // Above ordinary real-time helpers, well below the kernel's own threads and audio servers'
    // top priorities.
    const int lowest = sched_get_priority_min(SCHED_FIFO);
    const int highest = sched_get_priority_max(SCHED_FIFO);
    sched_param param{};
    param.sched_priority = qBound(lowest, lowest + 9, highest);
    const int err = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (err == 0)
        return true;
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        qInfo("Real-time scheduling not available (%s); timer threads keep the normal policy",
              std::strerror(err));
    return false;
}

} // namespace RealtimePriority
