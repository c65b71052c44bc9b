#pragma once
// Our small MIDI layer under QMidiIn and QMidiOut: an input and an output port client that list
// port names, open one by index or a virtual one, and read or write raw bytes. Backends never
// throw: a failure gives "no ports" or false. Input bytes reach the callback on the backend's
// own thread (the system MIDI thread, or whichever thread injects in-process). Which backend
// new clients get is chosen process-wide (the system's, or the in-process one for tests).

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class MidiInputBackend {
public:
    using Callback = std::function<void(double deltaSeconds, std::vector<unsigned char>* bytes)>;

    virtual ~MidiInputBackend() = default;
    virtual QStringList portNames() = 0;
    virtual bool openPort(int index, const QString& localName) = 0;
    virtual bool openVirtualPort(const QString& name) = 0;
    virtual void closePort() = 0;
    virtual bool isPortOpen() const = 0;
    virtual void setIgnoreTypes(bool sysex, bool time, bool sense) = 0;
    // Set before a port opens; called on a foreign thread, never after closePort() returns.
    virtual void setCallback(Callback callback) = 0;
};

class MidiOutputBackend {
public:
    virtual ~MidiOutputBackend() = default;
    virtual QStringList portNames() = 0;
    virtual bool openPort(int index, const QString& localName) = 0;
    virtual bool openVirtualPort(const QString& name) = 0;
    virtual void closePort() = 0;
    virtual bool isPortOpen() const = 0;
    virtual bool send(const std::vector<unsigned char>& bytes) = 0;
};

namespace MidiBackends {

enum class Kind { System, InProcess };

// The kind that new QMidiIn and QMidiOut objects use (System unless changed).
void setKind(Kind kind);
Kind kind();

std::unique_ptr<MidiInputBackend> createInput(const QString& clientName, unsigned int queueLimit);
std::unique_ptr<MidiOutputBackend> createOutput(const QString& clientName);

} // namespace MidiBackends
