#pragma once
// One MIDI output client: lists and opens output ports by name or number and sends note,
// control-change, raw and QMidiMessage messages (each byte the low 8 bits of the value given;
// channels 1-based). Never throws: without a MIDI system there are no ports and sends do
// nothing. Runs on the caller's thread.

#include "libwidgets/midi/QMidiMessage.h"

#include <QObject>
#include <QStringList>

#include <memory>

class MidiOutputBackend;

class QMidiOut : public QObject {
    Q_OBJECT
public:
    explicit QMidiOut(QObject* parent = nullptr);
    ~QMidiOut() override;

    QStringList getPorts();
    void openPort(unsigned int index);
    bool openPort(const QString& name);
    void openVirtualPort(const QString& name);
    void closePort();
    bool isPortOpen();

    void sendNoteOn(unsigned int channel, unsigned int pitch, unsigned int velocity);
    void sendNoteOff(unsigned int channel, unsigned int pitch, unsigned int velocity);
    void sendNote(QMidiStatus status, unsigned int channel, unsigned int pitch, unsigned int velocity);
    void sendControlChange(unsigned int channel, unsigned int control, unsigned int value);
    void sendRawMessage(std::vector<unsigned char>& bytes);
    void sendMessage(QMidiMessage* message);

private:
    std::unique_ptr<MidiOutputBackend> m_midiOut;
};
