/*
 * A function-local static makes both registrations run on the first call only.
 */
#include "libingest/dnssd/BonjourRecord.h"

void registerBonjourTypes()
{
    static const bool once = [] {
        qRegisterMetaType<BonjourRecord>("BonjourRecord");
        qRegisterMetaType<QList<BonjourRecord>>("QList<BonjourRecord>");
        return true;
    }();
    Q_UNUSED(once)
}
