/*
 * Keeps a pretend MIDI system in one process-wide Hub, which holds the port names, the open inputs
 * per source and the bytes sent per destination. Input and output clients are thin objects that
 * register themselves in the Hub; injected bytes go from the source's set of open inputs straight
 * into their callbacks, while sent bytes are only recorded under the destination's name. One mutex
 * guards both the Hub and the clients' own fields, so each entry point locks it once and the
 * helpers deliver(), detach(), attach() and drop() rely on the caller holding it.
 */
#include "libwidgets/midi/InProcessMidi.h"

#include <map>
#include <mutex>
#include <set>

namespace {

class InProcessInput;
class InProcessOutput;

// The pointers are not owned. An input is listed only while its port is open, an output from
// construction to destruction, so reset() can reach both kinds.
struct Hub {
    std::mutex mutex;
    QStringList sources;
    QStringList destinations;
    std::map<QString, std::set<InProcessInput*>> openInputs;
    std::map<QString, std::vector<std::vector<unsigned char>>> sentBytes;
    std::set<InProcessOutput*> outputs;
};

Hub& hub()
{
    // Built on first use, which C++ makes safe across threads, so clients may be created during
    // static initialisation too.
    static Hub h;
    return h;
}

// Judges a message by its status byte alone: with only the time flag set, 0xF8 is dropped but 0xFA
// passes.
bool ignored(unsigned char status, bool sysex, bool time, bool sense)
{
    if (sysex && (status == 0xF0 || status == 0xF7))
        return true;
    if (time && (status == 0xF1 || status == 0xF8))
        return true;
    if (sense && status == 0xFE)
        return true;
    return false;
}

class InProcessInput : public MidiInputBackend {
public:
    // Leaves the Hub's set under the lock before the members are destroyed, so inject() can't
    // reach a dead input.
    ~InProcessInput() override { closePort(); }

    QStringList portNames() override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        return hub().sources;
    }

    bool openPort(int index, const QString&) override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        // A bad index returns before attach(), so a port that was already open stays open.
        if (index < 0 || index >= hub().sources.size())
            return false;
        attach(hub().sources.at(index));
        return true;
    }

    bool openVirtualPort(const QString& name) override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        // An existing name is joined rather than listed twice; several inputs may share one
        // source.
        if (!hub().sources.contains(name))
            hub().sources << name;
        attach(name);
        return true;
    }

    void closePort() override
    {
        // deliver() runs under this same lock, so closing waits for a running callback and none
        // starts afterwards.
        std::lock_guard<std::mutex> lock(hub().mutex);
        detach();
    }

    bool isPortOpen() const override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        return !m_port.isEmpty();
    }

    void setIgnoreTypes(bool sysex, bool time, bool sense) override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        m_ignoreSysex = sysex;
        m_ignoreTime = time;
        m_ignoreSense = sense;
    }

    void setCallback(Callback callback) override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        m_callback = std::move(callback);
    }

    // Called with the hub locked.
    void deliver(double deltaSeconds, const std::vector<unsigned char>& bytes)
    {
        if (bytes.empty() || !m_callback)
            return;
        if (ignored(bytes[0], m_ignoreSysex, m_ignoreTime, m_ignoreSense))
            return;
        // The callback takes a mutable pointer, so each input gets its own copy and can't alter
        // what the next one receives.
        std::vector<unsigned char> copy = bytes;
        m_callback(deltaSeconds, &copy);
    }

    // Called with the hub locked.
    void detach()
    {
        if (m_port.isEmpty())
            return;
        // Must run while m_port still holds the name, since that is the key of the set to leave.
        // The set itself stays in the map even when it becomes empty.
        auto it = hub().openInputs.find(m_port);
        if (it != hub().openInputs.end())
            it->second.erase(this);
        m_port.clear();
    }

private:
    void attach(const QString& port)
    {
        // Leaving the old port first keeps an input in at most one set, so it never gets the same
        // injected message twice.
        detach();
        m_port = port;
        hub().openInputs[port].insert(this);
    }

    // Empty means closed; isPortOpen() and detach() both go by this.
    QString m_port;
    Callback m_callback;
    // The system library's default filter.
    bool m_ignoreSysex = true;
    bool m_ignoreTime = true;
    bool m_ignoreSense = true;
};

class InProcessOutput : public MidiOutputBackend {
public:
    InProcessOutput()
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        hub().outputs.insert(this);
    }
    ~InProcessOutput() override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        hub().outputs.erase(this);
    }

    QStringList portNames() override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        return hub().destinations;
    }

    bool openPort(int index, const QString&) override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        if (index < 0 || index >= hub().destinations.size())
            return false;
        m_port = hub().destinations.at(index);
        return true;
    }

    bool openVirtualPort(const QString& name) override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        if (!hub().destinations.contains(name))
            hub().destinations << name;
        m_port = name;
        return true;
    }

    void closePort() override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        m_port.clear();
    }

    bool isPortOpen() const override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        return !m_port.isEmpty();
    }

    bool send(const std::vector<unsigned char>& bytes) override
    {
        std::lock_guard<std::mutex> lock(hub().mutex);
        if (m_port.isEmpty())
            return false;
        // Filed under the port's name, not the client, so the record outlives closing and the
        // outputs on one destination share a single list in sending order.
        hub().sentBytes[m_port].push_back(bytes);
        return true;
    }

    // Takes no lock because reset() calls it with the mutex held, where closePort() would lock it
    // a second time.
    void drop() { m_port.clear(); }

private:
    QString m_port;
};

} // namespace

namespace InProcessMidi {

void addSource(const QString& name)
{
    std::lock_guard<std::mutex> lock(hub().mutex);
    if (!hub().sources.contains(name))
        hub().sources << name;
}

void addDestination(const QString& name)
{
    std::lock_guard<std::mutex> lock(hub().mutex);
    if (!hub().destinations.contains(name))
        hub().destinations << name;
}

void reset()
{
    std::lock_guard<std::mutex> lock(hub().mutex);
    // Walks a copy of each set, because detach() erases the input from the original and would
    // invalidate the iterator. This has to come before openInputs is cleared, so that each input
    // also forgets its port name.
    for (auto& entry : hub().openInputs)
        for (InProcessInput* input : std::set<InProcessInput*>(entry.second))
            input->detach();
    for (InProcessOutput* output : hub().outputs)
        output->drop();
    hub().openInputs.clear();
    hub().sources.clear();
    hub().destinations.clear();
    hub().sentBytes.clear();
}

bool inject(const QString& source, const std::vector<unsigned char>& bytes, double deltaSeconds)
{
    std::lock_guard<std::mutex> lock(hub().mutex);
    auto it = hub().openInputs.find(source);
    // The set can be present but empty once its last input has closed, which counts as nobody
    // listening.
    if (it == hub().openInputs.end() || it->second.empty())
        return false;
    // Callbacks run here with the mutex held, and it is not recursive: a callback must not call
    // back into this MIDI system, for instance to close its port or send. The result is true even
    // if every input filters the message out.
    for (InProcessInput* input : it->second)
        input->deliver(deltaSeconds, bytes);
    return true;
}

std::vector<std::vector<unsigned char>> sent(const QString& destination)
{
    std::lock_guard<std::mutex> lock(hub().mutex);
    auto it = hub().sentBytes.find(destination);
    // Returns a copy, so the caller can read it after the lock is gone while other threads go on
    // sending.
    return it == hub().sentBytes.end() ? std::vector<std::vector<unsigned char>>() : it->second;
}

std::unique_ptr<MidiInputBackend> createInput()
{
    return std::make_unique<InProcessInput>();
}

std::unique_ptr<MidiOutputBackend> createOutput()
{
    return std::make_unique<InProcessOutput>();
}

} // namespace InProcessMidi
