/*
 * Wraps an output backend chosen at construction and encodes notes and control changes into
 * three-byte messages for it. Raw and QMidiMessage sends pass their bytes on unchanged. Backend
 * send results are dropped, so a caller who needs to know checks isPortOpen().
 */
#include "libwidgets/midi/QMidiOut.h"

#include "libwidgets/midi/MidiBackend.h"

#include <QDebug>

namespace {
unsigned char low8(unsigned int v)
{
    return static_cast<unsigned char>(v & 0xFF);
}
} // namespace

QMidiOut::QMidiOut(QObject* parent)
    : QObject(parent)
    , m_midiOut(MidiBackends::createOutput(QStringLiteral("RtMidi Output Client")))
{
}

QMidiOut::~QMidiOut()
{
    m_midiOut->closePort();
}

QStringList QMidiOut::getPorts()
{
    return m_midiOut->portNames();
}

void QMidiOut::openPort(unsigned int index)
{
    // The outcome is not returned; isPortOpen() shows whether a port is open afterwards.
    m_midiOut->openPort(int(index), QStringLiteral("RtMidi Output"));
}

bool QMidiOut::openPort(const QString& name)
{
    const int index = m_midiOut->portNames().indexOf(name);
    // Closes before the name is judged, so an unknown name leaves no port open.
    m_midiOut->closePort();
    if (index < 0)
        return false;
    return m_midiOut->openPort(index, QStringLiteral("RtMidi Output"));
}

void QMidiOut::openVirtualPort(const QString& name)
{
    m_midiOut->openVirtualPort(name);
}

void QMidiOut::closePort()
{
    m_midiOut->closePort();
}

bool QMidiOut::isPortOpen()
{
    return m_midiOut->isPortOpen();
}

void QMidiOut::sendNoteOn(unsigned int channel, unsigned int pitch, unsigned int velocity)
{
    // Channel 1 gives 0x8F + 1 = 0x90, and channel 16 gives 0x9F.
    m_midiOut->send({low8(0x8F + channel), low8(pitch), low8(velocity)});
}

void QMidiOut::sendNoteOff(unsigned int channel, unsigned int pitch, unsigned int velocity)
{
    m_midiOut->send({low8(0x7F + channel), low8(pitch), low8(velocity)});
}

void QMidiOut::sendNote(QMidiStatus status, unsigned int channel, unsigned int pitch, unsigned int velocity)
{
    // Any other status sends nothing.
    if (status == MIDI_NOTE_ON)
        sendNoteOn(channel, pitch, velocity);
    else if (status == MIDI_NOTE_OFF)
        sendNoteOff(channel, pitch, velocity);
}

void QMidiOut::sendControlChange(unsigned int channel, unsigned int control, unsigned int value)
{
    m_midiOut->send({low8(0xAF + channel), low8(control), low8(value)});
}

void QMidiOut::sendRawMessage(std::vector<unsigned char>& bytes)
{
    m_midiOut->send(bytes);
}

void QMidiOut::sendMessage(QMidiMessage* message)
{
    // Encoding may fill the message's cache, which is why the pointer is not const; it must not be
    // null.
    const std::vector<unsigned char> bytes = message->getRawMessage();
    qDebug() << "send message" << (bytes.empty() ? 0 : int(bytes[0]));
    m_midiOut->send(bytes);
}
