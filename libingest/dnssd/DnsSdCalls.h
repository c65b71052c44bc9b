#pragma once
// The DNS Service Discovery calls the service wrappers make, behind one table so that tests can
// put an in-process layer of the same calls in place of the system library (avahi's dns_sd
// compatibility library). dnsSdCalls() is the system library's table until setDnsSdCalls()
// installs another; passing null restores the system's.
//
// Threads: set the table before any wrapper is made and restore it after the last is gone.

#include <dns_sd.h>

struct DnsSdCalls {
    DNSServiceErrorType (*browse)(DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interfaceIndex, const char* regtype,
                                  const char* domain, DNSServiceBrowseReply callback, void* context);
    DNSServiceErrorType (*resolve)(DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interfaceIndex, const char* name,
                                   const char* regtype, const char* domain, DNSServiceResolveReply callback, void* context);
    DNSServiceErrorType (*registerService)(DNSServiceRef* ref, DNSServiceFlags flags, uint32_t interfaceIndex,
                                           const char* name, const char* regtype, const char* domain, const char* host,
                                           uint16_t port, uint16_t txtLength, const void* txtRecord,
                                           DNSServiceRegisterReply callback, void* context);
    int (*refSockFD)(DNSServiceRef ref);
    DNSServiceErrorType (*processResult)(DNSServiceRef ref);
    void (*refDeallocate)(DNSServiceRef ref);
};

const DnsSdCalls& dnsSdCalls();
void setDnsSdCalls(const DnsSdCalls* calls);

// The interface's code for an invalid argument, given for a connection without a socket.
constexpr DNSServiceErrorType kDnsSdBadParam = -65549;
