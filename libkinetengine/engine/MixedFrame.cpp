/*
 * Folds the buses' sources and take state into one 64-bit number, in list order.
 */
#include "libkinetengine/engine/MixedFrame.h"

#include "libkinetengine/mix/GfxTransition.h"

quint64 busSignature(const QList<GfxTransition*>& buses)
{
    quint64 signature = 1469598103934665603ull;
    // Multiplying after each XOR makes order count, so program and preview swapped don't cancel
    // out.
    auto mix = [&](quint64 value) { signature = (signature ^ value) * 1099511628211ull; };
    for (GfxTransition* bus : buses) {
        mix(quintptr(bus->programMedia()));
        mix(quintptr(bus->previewMedia()));
        mix(quint64(bus->state()));
        mix(bus->takeSteps());
        mix(bus->isKeyer() && bus->drawsProgram() ? 1u : 0u);
    }
    return signature;
}
