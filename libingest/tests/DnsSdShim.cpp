/*
 * Answers DNS-SD calls from inside the process, with replies that a test queues by hand. Shim's
 * constructor installs kShimCalls; browse, resolve and registerService then each record their
 * arguments in a Ref made by make. A reply method stores a closure on that Ref and writes one byte
 * to its socket, and processResult takes one byte and runs one closure, so bytes and replies stay
 * in step. The live Shim and the references are globals, because the table holds plain functions;
 * this allows one Shim at a time.
 */
#include "libingest/tests/DnsSdShim.h"

#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace dnssdshim {
namespace {

Shim* g_shim = nullptr;
// Owns each Ref until the Shim is destroyed, even after its deallocation, so a test can still
// inspect it. Growing the vector does not move the Ref objects, which keeps handed-out pointers
// valid.
std::vector<std::unique_ptr<Ref>> g_refs;

DNSServiceErrorType make(DNSServiceRef* out, Kind kind, void* callback, void* context)
{
    // A scripted failure is used up by one call; it creates no reference and leaves *out
    // untouched.
    if (DNSServiceErrorType err = g_shim->failNext) {
        g_shim->failNext = 0;
        return err;
    }
    auto ref = std::make_unique<Ref>();
    ref->kind = kind;
    ref->callback = callback;
    ref->context = context;
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ref->fds);
    *out = reinterpret_cast<DNSServiceRef>(ref.get());
    g_refs.push_back(std::move(ref));
    return kDNSServiceErr_NoError;
}

// The reference just made; valid only after make has succeeded, since the list may otherwise be
// empty.
Ref* last()
{
    return g_refs.back().get();
}

DNSServiceErrorType browse(DNSServiceRef* out, DNSServiceFlags flags, uint32_t interfaceIndex, const char* type,
                           const char* domain, DNSServiceBrowseReply callback, void* context)
{
    const DNSServiceErrorType err = make(out, Kind::Browse, reinterpret_cast<void*>(callback), context);
    if (err)
        return err;
    last()->flags = flags;
    // A null pointer cannot be stored in a std::string, so hasName and hasDomain, where they are
    // recorded, tell an omitted argument from an empty one.
    last()->interfaceIndex = interfaceIndex;
    last()->type = type ? type : "";
    last()->hasDomain = domain != nullptr;
    return err;
}

DNSServiceErrorType resolve(DNSServiceRef* out, DNSServiceFlags flags, uint32_t interfaceIndex, const char* name,
                            const char* type, const char* domain, DNSServiceResolveReply callback, void* context)
{
    const DNSServiceErrorType err = make(out, Kind::Resolve, reinterpret_cast<void*>(callback), context);
    if (err)
        return err;
    last()->flags = flags;
    last()->interfaceIndex = interfaceIndex;
    last()->hasName = name != nullptr;
    last()->name = name ? name : "";
    last()->type = type ? type : "";
    last()->domain = domain ? domain : "";
    return err;
}

DNSServiceErrorType registerService(DNSServiceRef* out, DNSServiceFlags flags, uint32_t interfaceIndex, const char* name,
                                    const char* type, const char* domain, const char*, uint16_t port, uint16_t,
                                    const void*, DNSServiceRegisterReply callback, void* context)
{
    const DNSServiceErrorType err = make(out, Kind::Register, reinterpret_cast<void*>(callback), context);
    if (err)
        return err;
    last()->flags = flags;
    last()->interfaceIndex = interfaceIndex;
    last()->hasName = name != nullptr;
    last()->name = name ? name : "";
    last()->type = type ? type : "";
    last()->hasDomain = domain != nullptr;
    last()->domain = domain ? domain : "";
    last()->port = port;
    return err;
}

int refSockFD(DNSServiceRef ref)
{
    return g_shim->noSocket ? -1 : reinterpret_cast<Ref*>(ref)->fds[0];
}

// The read blocks until a byte is there, so this is to be called once the socket is readable.
// After refDeallocate the descriptor is -1, the read fails and the result is an error.
DNSServiceErrorType processResult(DNSServiceRef sdRef)
{
    Ref* ref = reinterpret_cast<Ref*>(sdRef);
    char byte;
    if (::read(ref->fds[0], &byte, 1) != 1 || ref->replies.empty())
        return kDNSServiceErr_Unknown;
    // Taken off the queue before it runs, so the callback may deallocate the reference or queue
    // further replies.
    auto reply = std::move(ref->replies.front());
    ref->replies.pop_front();
    reply(ref);
    return kDNSServiceErr_NoError;
}

void refDeallocate(DNSServiceRef sdRef)
{
    Ref* ref = reinterpret_cast<Ref*>(sdRef);
    ref->deallocated = true;
    ::close(ref->fds[0]);
    ::close(ref->fds[1]);
    ref->fds[0] = ref->fds[1] = -1;
}

// Filled by position, so the order has to follow the members of DnsSdCalls.
const DnsSdCalls kShimCalls = {browse, resolve, registerService, refSockFD, processResult, refDeallocate};

void post(Ref* ref, std::function<void(Ref*)> reply)
{
    ref->replies.push_back(std::move(reply));
    const char byte = 1;
    (void)::write(ref->fds[1], &byte, 1);
}

} // namespace

Shim::Shim()
{
    g_shim = this;
    setDnsSdCalls(&kShimCalls);
}

Shim::~Shim()
{
    setDnsSdCalls(nullptr);
    for (auto& ref : g_refs) {
        if (!ref->deallocated) {
            ::close(ref->fds[0]);
            ::close(ref->fds[1]);
        }
    }
    // Frees the Ref objects, so pointers obtained from refs() must not be used beyond the Shim's
    // life.
    g_refs.clear();
    g_shim = nullptr;
}

// Lists references in the order they were made, including deallocated ones.
std::vector<Ref*> Shim::refs(Kind kind) const
{
    std::vector<Ref*> out;
    for (auto& ref : g_refs)
        if (ref->kind == kind)
            out.push_back(ref.get());
    return out;
}

void Shim::browseReply(Ref* ref, DNSServiceFlags flags, const std::string& name, const std::string& type,
                       const std::string& domain, DNSServiceErrorType err)
{
    // Captured by value, because the strings passed in may be gone by the time processResult runs
    // the closure.
    post(ref, [=](Ref* r) {
        reinterpret_cast<DNSServiceBrowseReply>(r->callback)(reinterpret_cast<DNSServiceRef>(r), flags, 0, err, name.c_str(),
                                                            type.c_str(), domain.c_str(), r->context);
    });
}

void Shim::resolveReply(Ref* ref, const std::string& host, uint16_t port, DNSServiceErrorType err)
{
    // The full name is built from the name given to resolve. Port 5961, 0x1749, is delivered as
    // the bytes 17 49 on any host, and the TXT record is empty.
    post(ref, [=](Ref* r) {
        reinterpret_cast<DNSServiceResolveReply>(r->callback)(reinterpret_cast<DNSServiceRef>(r), 0, 0, err,
                                                             (r->name + "._ndi._tcp.local.").c_str(), host.c_str(),
                                                             qToBigEndian<quint16>(port), 0, nullptr, r->context);
    });
}

void Shim::registerReply(Ref* ref, const std::string& name, DNSServiceErrorType err)
{
    // Repeats the type from the registration, while the name comes from the test, which can thus
    // report a different name than the one requested.
    post(ref, [=](Ref* r) {
        reinterpret_cast<DNSServiceRegisterReply>(r->callback)(reinterpret_cast<DNSServiceRef>(r), 0, err, name.c_str(),
                                                              r->type.c_str(), "local.", r->context);
    });
}

} // namespace dnssdshim
