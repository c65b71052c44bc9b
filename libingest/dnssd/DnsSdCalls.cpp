/*
 * Keeps the active table behind one atomic pointer that starts at the system's entries; the
 * release store pairs with the acquire load, so readers see an installed table's contents.
 */
#include "libingest/dnssd/DnsSdCalls.h"

#include <atomic>

namespace {

const DnsSdCalls kSystem = {DNSServiceBrowse,  DNSServiceResolve,          DNSServiceRegister,
                            DNSServiceRefSockFD, DNSServiceProcessResult, DNSServiceRefDeallocate};

std::atomic<const DnsSdCalls*> g_calls{&kSystem};

} // namespace

const DnsSdCalls& dnsSdCalls()
{
    return *g_calls.load(std::memory_order_acquire);
}

void setDnsSdCalls(const DnsSdCalls* calls)
{
    g_calls.store(calls ? calls : &kSystem, std::memory_order_release);
}
