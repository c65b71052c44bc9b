/*
 * Turns raw bytes from an input backend into QMidiMessage signals. The constructor creates the
 * backend and hooks its callback to this object; from then on bytes pass through callback() to
 * onMidiMessageReceive(), which checks the length, splits the status byte and fills the fields
 * that kind uses.
 */
#include "libwidgets/midi/QMidiIn.h"

#include "libwidgets/midi/MidiBackend.h"

namespace {
// Bytes a message of this status byte needs before its fields can be read.
std::size_t neededLength(unsigned char statusByte)
{
    if (statusByte < 0xF0) {
        // The low four bits are the channel, so 0xC5 is masked to 0xC0 and needs 2 bytes.
        switch (statusByte & 0xF0) {
        case MIDI_PROGRAM_CHANGE:
        case MIDI_AFTERTOUCH:
            return 2;
        default:
            return 3;
        }
    }
    return 1;
}
} // namespace

QMidiIn::QMidiIn(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<QMidiMessage>("QMidiMessage");
    m_midiIn = MidiBackends::createInput(QStringLiteral("RtMidi Input Client"), 100);
    m_midiIn->setCallback([this](double delta, std::vector<unsigned char>* bytes) { callback(delta, bytes, this); });
}

QMidiIn::~QMidiIn()
{
    // The callback holds a bare this, so the port has to be closed before the object goes.
    m_midiIn->closePort();
}

QStringList QMidiIn::getPorts()
{
    return m_midiIn->portNames();
}

bool QMidiIn::openPort(const QString& name)
{
    const int index = m_midiIn->portNames().indexOf(name);
    if (index < 0) {
        // An unknown name closes the current port as well, so false always means the old port is
        // gone.
        m_midiIn->closePort();
        return false;
    }
    m_midiIn->closePort();
    return m_midiIn->openPort(index, QStringLiteral("RtMidi Input"));
}

void QMidiIn::openVirtualPort(const QString& name)
{
    m_midiIn->openVirtualPort(name);
}

void QMidiIn::closePort()
{
    m_midiIn->closePort();
}

bool QMidiIn::isPortOpen()
{
    return m_midiIn->isPortOpen();
}

void QMidiIn::setIgnoreTypes(bool midiSysex, bool midiTime, bool midiSense)
{
    m_midiIn->setIgnoreTypes(midiSysex, midiTime, midiSense);
}

void QMidiIn::callback(double deltaSeconds, std::vector<unsigned char>* message, void* userData)
{
    static_cast<QMidiIn*>(userData)->onMidiMessageReceive(deltaSeconds, message);
}

void QMidiIn::onMidiMessageReceive(double deltaSeconds, std::vector<unsigned char>* message)
{
    if (!message || message->empty())
        return;
    const std::vector<unsigned char>& b = *message;
    // Guards the reads of b[1] and b[2] below.
    if (b.size() < neededLength(b[0]))
        return;
    QMidiMessage m;
    if (b[0] < 0xF0) {
        // 0x93 gives status 0x90 and channel 4. System messages carry no channel and get 0.
        m.setStatus(QMidiStatus(b[0] & 0xF0));
        m.setChannel((b[0] & 0x0F) + 1);
    } else {
        m.setStatus(QMidiStatus(b[0]));
        m.setChannel(0);
    }
    // Seconds to milliseconds: 0.25 becomes 250.
    m.setDeltaTime(deltaSeconds * 1000);
    switch (m.getStatus()) {
    case MIDI_NOTE_OFF:
    case MIDI_NOTE_ON:
        m.setPitch(b[1]);
        m.setVelocity(b[2]);
        // Notes also fill control and value, so a receiver can treat keys and controllers alike.
        m.setControl(b[1]);
        m.setValue(b[2]);
        break;
    case MIDI_POLY_PRESSURE:
        m.setPitch(b[1]);
        m.setValue(b[2]);
        break;
    case MIDI_CONTROL_CHANGE:
        m.setControl(b[1]);
        m.setValue(b[2]);
        break;
    case MIDI_PROGRAM_CHANGE:
    case MIDI_AFTERTOUCH:
        m.setValue(b[1]);
        break;
    case MIDI_PITCH_BEND:
        // Two 7-bit halves, low one first: bytes 0x00 and 0x40 give 0 + 128 * 64 = 8192, the
        // centre position.
        m.setValue(b[1] + 128 * b[2]);
        break;
    case MIDI_SYSEX:
        // Stores the whole message, including the leading 0xF0.
        m.setSysExData(b);
        break;
    default:
        break;
    }
    emit midiMessageReceived(m);
}
