/*
 * Encodes a message's fields into MIDI bytes, names the message kinds and resets a message to its
 * defaults. The encoded form is cached in m_rawMessage, where empty means not built yet.
 */
#include "libwidgets/midi/QMidiMessage.h"

std::vector<unsigned char> QMidiMessage::getRawMessage()
{
    // Bytes given through setRawMessage() win over the fields, and field changes made after the
    // first encoding don't show until clear().
    if (!m_rawMessage.empty())
        return m_rawMessage;
    const auto byte = [](unsigned int v) { return static_cast<unsigned char>(v & 0xFF); };
    switch (m_status) {
    case MIDI_NOTE_OFF:
        // Channels count from 1, so the base is one below the status: channel 1 gives 0x80 and
        // channel 16 gives 0x8F. The other channel messages work the same way.
        m_rawMessage = {byte(0x7F + m_channel), byte(m_pitch), byte(m_velocity)};
        break;
    case MIDI_NOTE_ON:
        m_rawMessage = {byte(0x8F + m_channel), byte(m_pitch), byte(m_velocity)};
        break;
    case MIDI_CONTROL_CHANGE:
        m_rawMessage = {byte(0xAF + m_channel), byte(m_control), byte(m_value)};
        break;
    case MIDI_PROGRAM_CHANGE:
        m_rawMessage = {byte(0xBF + m_channel), byte(m_control), byte(m_value)};
        break;
    case MIDI_SYSEX:
        m_rawMessage = m_sysExData;
        // Adds the end byte only when it is missing: F0 01 becomes F0 01 F7, while F0 01 F7 stays
        // as it is.
        if (m_rawMessage.empty() || m_rawMessage.back() != 0xF7)
            m_rawMessage.push_back(0xF7);
        break;
    default:
        break;
    }
    return m_rawMessage;
}

QString QMidiMessage::getStatus(QMidiStatus status)
{
    switch (status) {
    case MIDI_UNKNOWN: return QStringLiteral("Unknow");
    case MIDI_NOTE_OFF: return QStringLiteral("NoteOff");
    case MIDI_NOTE_ON: return QStringLiteral("NoteOn");
    case MIDI_CONTROL_CHANGE: return QStringLiteral("ControlChange");
    case MIDI_AFTERTOUCH: return QStringLiteral("Afterouch");
    case MIDI_PITCH_BEND: return QStringLiteral("PitchBend");
    case MIDI_SYSEX: return QStringLiteral("SysEx");
    case MIDI_TIME_CODE: return QStringLiteral("TimeCode");
    case MIDI_SONG_POS_POINTER: return QStringLiteral("SongPosPointer");
    case MIDI_SONG_SELECT: return QStringLiteral("SongSelect");
    case MIDI_TUNE_REQUEST: return QStringLiteral("TuneRequest");
    case MIDI_SYSEX_END: return QStringLiteral("SysExEnd");
    case MIDI_TIME_CLOCK: return QStringLiteral("TimeClock");
    case MIDI_START: return QStringLiteral("Start");
    case MIDI_CONTINUE: return QStringLiteral("Continue");
    case MIDI_STOP: return QStringLiteral("Stop");
    case MIDI_ACTIVE_SENSING: return QStringLiteral("ActiveSensing");
    case MIDI_SYSTEM_RESET: return QStringLiteral("SystemReset");
    default: return QString();
    }
}

void QMidiMessage::clear()
{
    m_status = MIDI_UNKNOWN;
    // These values repeat the member initialisers in the header and must be kept equal to them, so
    // that a cleared message matches a new one.
    m_channel = 1;
    m_pitch = 0;
    m_velocity = 0;
    m_control = 0;
    m_value = 0;
    m_deltaTime = 0;
    m_sysExData.clear();
    // Without this the next getRawMessage() would return the old bytes.
    m_rawMessage.clear();
}
