// The system clock of the timing classes on Linux: CLOCK_MONOTONIC.
#include "libcommon/timing/MonotonicClock.h"

#include <time.h>

namespace {

class SystemClock final : public MonotonicClock {
public:
    qint64 nowMicros() const override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
    }
};

} // namespace

const MonotonicClock& MonotonicClock::system()
{
    static const SystemClock clock;
    return clock;
}
