#pragma once
// An in-process stand-in for the dns_sd calls, for the DNS-SD wrapper tests: every browse,
// resolve or registration gets a socket pair whose reading end the wrapper watches; a test
// scripts a reply, which makes that end readable, and the wrapper's processing call runs it.
// Installed for the life of a Shim object; refs() lists every reference made, with the
// arguments it was made with.

#include "libingest/dnssd/DnsSdCalls.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dnssdshim {

enum class Kind { Browse, Resolve, Register };

struct Ref {
    Kind kind;
    int fds[2] = {-1, -1};
    void* callback = nullptr;
    void* context = nullptr;
    DNSServiceFlags flags = 0;
    uint32_t interfaceIndex = 0;
    bool hasName = false, hasDomain = false;
    std::string name, type, domain;
    uint16_t port = 0; // as passed: network order
    bool deallocated = false;
    std::deque<std::function<void(Ref*)>> replies;
};

class Shim {
public:
    Shim();
    ~Shim();
    Shim(const Shim&) = delete;
    Shim& operator=(const Shim&) = delete;

    std::vector<Ref*> refs(Kind kind) const;
    // The next call fails with this code (0: succeed).
    DNSServiceErrorType failNext = 0;
    // References report no socket.
    bool noSocket = false;

    void browseReply(Ref* ref, DNSServiceFlags flags, const std::string& name, const std::string& type = "_ndi._tcp",
                     const std::string& domain = "local.", DNSServiceErrorType err = 0);
    // port in host order; delivered in network order as the daemon does.
    void resolveReply(Ref* ref, const std::string& host, uint16_t port, DNSServiceErrorType err = 0);
    void registerReply(Ref* ref, const std::string& name, DNSServiceErrorType err = 0);
};

} // namespace dnssdshim
