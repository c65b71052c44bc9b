/*
 * Implements one input and one output client on RtMidi, handed out as the abstract backend types
 * by the two factories at the end. Both classes keep their library object in a unique_ptr that
 * stays null when construction throws, and the shared port templates turn that null into an empty
 * list or false. Calls into the library run inside guarded, which swaps an exception for a
 * fallback value. Incoming messages travel the other way: RtMidi calls the static trampoline,
 * which forwards them to the callback stored in the RtInput object.
 */
#include "libwidgets/midi/linux/RtMidiBackend.h"

#include <QDebug>
#include <rtmidi/RtMidi.h>

#include <exception>

namespace {

// Once this is installed, RtMidi reports errors here instead of throwing. An error inside a
// client's constructor comes before the installation, so it still arrives as an exception and is
// caught by guarded.
void logError(RtMidiError::Type type, const std::string& text, void*)
{
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING)
        qDebug("MIDI: %s", text.c_str());
    else
        qWarning("MIDI: %s", text.c_str());
}

// Runs one library call; any error becomes a warning and the fallback value.
template <typename F, typename R>
R guarded(const char* what, F&& call, R fallback)
{
    try {
        return call();
    } catch (const std::exception& e) {
        qWarning("MIDI: %s failed: %s", what, e.what());
    } catch (...) {
        qWarning("MIDI: %s failed", what);
    }
    return fallback;
}

template <typename Client>
QStringList portNamesOf(Client* client)
{
    if (!client)
        return {};
    // The listing is all or nothing: names lives inside the lambda, so an exception halfway
    // through drops what was gathered and yields the empty fallback list.
    return guarded("listing ports", [client] {
        QStringList names;
        const unsigned int count = client->getPortCount();
        for (unsigned int i = 0; i < count; ++i)
            names << QString::fromUtf8(client->getPortName(i).c_str());
        return names;
    }, QStringList());
}

template <typename Client>
bool openPortOf(Client* client, int index, const QString& localName)
{
    // A negative index must stop here, because the cast below would turn -1 into 4294967295.
    if (!client || index < 0)
        return false;
    return guarded("opening a port", [&] {
        // With logError installed a refused open can return normally, so success is read back from
        // isPortOpen rather than inferred from the absence of an exception.
        client->openPort(static_cast<unsigned int>(index), localName.toStdString());
        return client->isPortOpen();
    }, false);
}

template <typename Client>
bool openVirtualPortOf(Client* client, const QString& name)
{
    if (!client)
        return false;
    return guarded("opening a virtual port", [&] {
        client->openVirtualPort(name.toUtf8().toStdString());
        return true;
    }, false);
}

template <typename Client>
void closePortOf(Client* client)
{
    if (!client)
        return;
    guarded("closing a port", [client] {
        client->closePort();
        return true;
    }, false);
}

template <typename Client>
bool isPortOpenOf(const Client* client)
{
    if (!client)
        return false;
    return guarded("asking for the port", [client] { return client->isPortOpen(); }, false);
}

class RtInput : public MidiInputBackend {
public:
    RtInput(const QString& clientName, unsigned int queueLimit)
    {
        m_in.reset(guarded("starting MIDI input", [&]() -> RtMidiIn* {
            auto* in = new RtMidiIn(RtMidi::UNSPECIFIED, clientName.toStdString(), queueLimit);
            in->setErrorCallback(&logError, nullptr);
            // The raw this pointer is the callback's user data, so the client must be gone before
            // this object is. Registering it before a port opens means no message arrives without
            // a receiver.
            in->setCallback(&RtInput::trampoline, this);
            return in;
        }, static_cast<RtMidiIn*>(nullptr)));
    }

    ~RtInput() override
    {
        // The client is destroyed here rather than by member destruction, which runs in reverse
        // order and would remove m_callback while m_in could still deliver messages. The guard
        // also matters because an exception leaving a destructor ends the program.
        closePort();
        guarded("stopping MIDI input", [this] {
            m_in.reset();
            return true;
        }, false);
    }

    QStringList portNames() override { return portNamesOf(m_in.get()); }
    bool openPort(int index, const QString& localName) override { return openPortOf(m_in.get(), index, localName); }
    bool openVirtualPort(const QString& name) override { return openVirtualPortOf(m_in.get(), name); }
    void closePort() override { closePortOf(m_in.get()); }
    bool isPortOpen() const override { return isPortOpenOf(m_in.get()); }

    void setIgnoreTypes(bool sysex, bool time, bool sense) override
    {
        if (!m_in)
            return;
        guarded("setting the filter", [&] {
            m_in->ignoreTypes(sysex, time, sense);
            return true;
        }, false);
    }

    void setCallback(Callback callback) override { m_callback = std::move(callback); }

private:
    static void trampoline(double deltaSeconds, std::vector<unsigned char>* bytes, void* user)
    {
        // Messages that arrive while no callback is set are dropped.
        auto* self = static_cast<RtInput*>(user);
        if (self->m_callback && bytes)
            self->m_callback(deltaSeconds, bytes);
    }

    std::unique_ptr<RtMidiIn> m_in;
    Callback m_callback;
};

class RtOutput : public MidiOutputBackend {
public:
    explicit RtOutput(const QString& clientName)
    {
        m_out.reset(guarded("starting MIDI output", [&]() -> RtMidiOut* {
            auto* out = new RtMidiOut(RtMidi::UNSPECIFIED, clientName.toStdString());
            out->setErrorCallback(&logError, nullptr);
            return out;
        }, static_cast<RtMidiOut*>(nullptr)));
    }

    ~RtOutput() override
    {
        closePort();
        guarded("stopping MIDI output", [this] {
            m_out.reset();
            return true;
        }, false);
    }

    QStringList portNames() override { return portNamesOf(m_out.get()); }
    bool openPort(int index, const QString& localName) override { return openPortOf(m_out.get(), index, localName); }
    bool openVirtualPort(const QString& name) override { return openVirtualPortOf(m_out.get(), name); }
    void closePort() override { closePortOf(m_out.get()); }
    bool isPortOpen() const override { return isPortOpenOf(m_out.get()); }

    bool send(const std::vector<unsigned char>& bytes) override
    {
        if (!m_out || bytes.empty())
            return false;
        return guarded("sending", [&] {
            m_out->sendMessage(&bytes);
            return true;
        }, false);
    }

private:
    std::unique_ptr<RtMidiOut> m_out;
};

} // namespace

namespace RtMidiBackend {

std::unique_ptr<MidiInputBackend> createInput(const QString& clientName, unsigned int queueLimit)
{
    return std::make_unique<RtInput>(clientName, queueLimit);
}

std::unique_ptr<MidiOutputBackend> createOutput(const QString& clientName)
{
    return std::make_unique<RtOutput>(clientName);
}

} // namespace RtMidiBackend
