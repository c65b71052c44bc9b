#include "app/render/ViewPace.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/mix/GfxTransition.h"

#include <QHash>

#include <algorithm>

namespace ViewPace {

int wait(qint64 sinceShownMs, bool newPicture, bool programChanged)
{
    if (programChanged || sinceShownMs < 0)
        return 0;
    const qint64 interval = newPicture ? kMovingMs : kStillMs;
    return int(std::max<qint64>(0, interval - sinceShownMs));
}

bool BusChange::atOnce(qint64 mixed, quint64 buses, qint64 shownMix)
{
    if (buses != m_buses) {
        m_buses = buses;
        m_seenAt = mixed;
    }
    return m_seenAt >= 0 && mixed != shownMix && shownMix <= m_seenAt;
}

quint64 busSignature(KinetEngine* engine)
{
    if (!engine)
        return 0;
    quint64 signature = 1469598103934665603ull;
    auto mix = [&](quint64 value) { signature = (signature ^ value) * 1099511628211ull; };
    for (GfxTransition* bus : engine->transitions()) {
        mix(quintptr(bus->programMedia()));
        mix(quintptr(bus->previewMedia()));
        mix(quint64(bus->state()));
        mix(bus->takeSteps());
        mix(bus->isKeyer() && bus->drawsProgram() ? 1u : 0u);
    }
    return signature;
}

} // namespace ViewPace
