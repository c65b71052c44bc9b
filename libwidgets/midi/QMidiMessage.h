#pragma once
// One MIDI message as a copyable value (status, 1-based channel, note and velocity, controller
// and value, milliseconds since the previous message, SysEx bytes, and its encoded bytes,
// built on demand and then kept), and the message kinds with their display names. Registered
// as the meta type "QMidiMessage" so it travels through queued signals. No threads of its own.

#include <QMetaType>
#include <QString>

#include <vector>

enum QMidiStatus : unsigned int {
    MIDI_UNKNOWN = 0,
    MIDI_NOTE_OFF = 0x80,
    MIDI_NOTE_ON = 0x90,
    MIDI_POLY_PRESSURE = 0xA0,
    MIDI_CONTROL_CHANGE = 0xB0,
    MIDI_PROGRAM_CHANGE = 0xC0,
    MIDI_AFTERTOUCH = 0xD0,
    MIDI_PITCH_BEND = 0xE0,
    MIDI_SYSEX = 0xF0,
    MIDI_TIME_CODE = 0xF1,
    MIDI_SONG_POS_POINTER = 0xF2,
    MIDI_SONG_SELECT = 0xF3,
    MIDI_TUNE_REQUEST = 0xF6,
    MIDI_SYSEX_END = 0xF7,
    MIDI_TIME_CLOCK = 0xF8,
    MIDI_START = 0xFA,
    MIDI_CONTINUE = 0xFB,
    MIDI_STOP = 0xFC,
    MIDI_ACTIVE_SENSING = 0xFE,
    MIDI_SYSTEM_RESET = 0xFF
};

class QMidiMessage {
public:
    QMidiMessage() = default;
    QMidiMessage(const QMidiMessage&) = default;
    QMidiMessage& operator=(const QMidiMessage&) = default;

    QMidiStatus getStatus() const { return m_status; }
    void setStatus(QMidiStatus status) { m_status = status; }
    unsigned int getChannel() const { return m_channel; }
    void setChannel(unsigned int channel) { m_channel = channel; }
    unsigned int getPitch() const { return m_pitch; }
    void setPitch(unsigned int pitch) { m_pitch = pitch; }
    unsigned int getVelocity() const { return m_velocity; }
    void setVelocity(unsigned int velocity) { m_velocity = velocity; }
    unsigned int getControl() const { return m_control; }
    void setControl(unsigned int control) { m_control = control; }
    unsigned int getValue() const { return m_value; }
    void setValue(unsigned int value) { m_value = value; }
    double getDeltaTime() const { return m_deltaTime; }
    void setDeltaTime(double deltaTime) { m_deltaTime = deltaTime; }
    std::vector<unsigned char> getSysExData() const { return m_sysExData; }
    void setSysExData(const std::vector<unsigned char>& data) { m_sysExData = data; }
    void setRawMessage(const std::vector<unsigned char>& bytes) { m_rawMessage = bytes; }
    // The encoded bytes: built from the fields on the first call and kept until clear() or
    // setRawMessage() replaces them.
    std::vector<unsigned char> getRawMessage();

    // Display name of a message kind; empty for kinds without a name.
    static QString getStatus(QMidiStatus status);

    void clear();

private:
    QMidiStatus m_status = MIDI_UNKNOWN;
    unsigned int m_channel = 1;
    unsigned int m_pitch = 0;
    unsigned int m_velocity = 0;
    unsigned int m_control = 0;
    unsigned int m_value = 0;
    double m_deltaTime = 0;
    std::vector<unsigned char> m_sysExData;
    std::vector<unsigned char> m_rawMessage;
};

Q_DECLARE_METATYPE(QMidiMessage)
