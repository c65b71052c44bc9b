#pragma once
// One MIDI input client: lists the input ports by name, opens one by name, turns every incoming
// message into a QMidiMessage and emits it. The conversion and the emission run on the MIDI
// layer's input thread; receivers on the user-interface thread get the signal queued (the
// meta type "QMidiMessage" is registered here). Messages shorter than their status needs are
// dropped. Never throws: without a MIDI system there are no ports. User-interface thread for
// everything else; must outlive its open port (the destructor closes it).

#include "libwidgets/midi/QMidiMessage.h"

#include <QObject>
#include <QStringList>

#include <memory>

class MidiInputBackend;

class QMidiIn : public QObject {
    Q_OBJECT
public:
    explicit QMidiIn(QObject* parent = nullptr);
    ~QMidiIn() override;

    QStringList getPorts();
    // Opens the first port of that name (closing an open one first); false, with no port
    // open, when no port has the name.
    bool openPort(const QString& name);
    void openVirtualPort(const QString& name);
    void closePort();
    bool isPortOpen();
    void setIgnoreTypes(bool midiSysex = true, bool midiTime = true, bool midiSense = true);

    static void callback(double deltaSeconds, std::vector<unsigned char>* message, void* userData);
    void onMidiMessageReceive(double deltaSeconds, std::vector<unsigned char>* message);

signals:
    void midiMessageReceived(QMidiMessage message);

private:
    std::unique_ptr<MidiInputBackend> m_midiIn;
};
