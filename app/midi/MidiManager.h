#pragma once
// MIDI control of the live program: the input port and the output port of one MIDI device, the
// MIDI rows in the groups "Sources", "Switcher", "Media", "Audio" and "Output" (each row an
// action bound to one MIDI message) and the MIDI file of the user's Hotkeys folder that keeps
// the bindings for every project. Incoming messages arrive on the MIDI layer's thread and are
// queued to the user-interface thread, where note off, note on and control change messages go
// to the receivers (the mapping page, which learns or executes them through match()). Every
// change the dispatcher carries out is echoed to the output port as notes (lights) and
// control changes (motorised faders).
//
// One instance (Singleton), made by the engine start after the hotkey manager and deleted by
// the project manager; every project load builds the rows again (loadValues()).
// Thread: the user-interface thread.

#include "app/control/ICommandDelegate.h"
#include "app/project/ContentsSettings.h"
#include "libcommon/core/Singleton.h"
#include "libwidgets/midi/QMidiMessage.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class IMidiCallback;
class MidiShortcut;
class QMidiIn;
class QMidiOut;

class MidiManager : public QObject, public ICommandDelegate, public Singleton<MidiManager> {
    Q_OBJECT
public:
    MidiManager();
    ~MidiManager() override;

    // Creates the ports (closed) and registers for the dispatcher's carried-out changes.
    void initialize();
    // The names of the MIDI input ports.
    QStringList midiPorts();
    // Opens the input and the output port of that name. A name with no input port closes both
    // ports; false when either could not be opened.
    bool openPort(const QString& name);
    bool isInputOpen() const;
    bool isOutputOpen() const;

    // Deletes the rows, builds every group again (all unbound) and reads the MIDI file.
    void loadValues();
    void clear();
    const QList<MidiShortcut*>& hotkeys() const { return m_hotkeys; }
    const QMap<QString, QList<MidiShortcut*>>& hotkeyMap() const { return m_hotkeyMap; }
    // The row of a name; null when none.
    MidiShortcut* row(const QString& name) const;

    // Reads the MIDI file; a missing or unreadable file, or one without a "HOTKEY" object,
    // changes nothing, and a field outside its MIDI range is skipped.
    void loadSetting();
    // Writes every row's binding through a temporary file that replaces the MIDI file only once
    // written whole; false (with error()) when it could not be saved, the old file then stays.
    bool saveSetting();
    QString error() const { return m_error; }
    QString filePath() const;

    QList<MidiShortcut*> createPreview();
    QList<MidiShortcut*> createProgram();
    QList<MidiShortcut*> createDsk();
    QList<MidiShortcut*> createSwitcher();
    QList<MidiShortcut*> createMediaTab();
    QList<MidiShortcut*> createAudioMixer();
    QList<MidiShortcut*> createOutput();

    // The first row (in group order) that an incoming message fires; null when none does.
    MidiShortcut* match(const QMidiMessage& message) const;
    // Triggers the first matching row with the message's value; the row, or null.
    MidiShortcut* execute(const QMidiMessage& message);

    // The feedback of a carried-out control value to the output port.
    void commandChange(const Model& model) override;

    // The receivers of incoming messages; not owned.
    QSet<IMidiCallback*> callbacks;

private slots:
    void hotkeyChange();
    void onMidiMessageReceive(QMidiMessage msg);

private:
    MidiShortcut* makeRow(const Model& model, const QString& pattern, int slot, const QString& value);
    MidiShortcut* valueRow(const QString& pattern, int slot, int commandType, const QString& value);
    MidiShortcut* toggleRow(const QString& pattern, int slot, int commandType, int layoutType, int index,
                            int valueType, bool click = false);
    void light(const MidiShortcut* row);
    void darken(const MidiShortcut* row);
    void sendValue(const MidiShortcut* row, double value);

    ContentsSettings contents;
    QString fileName = QStringLiteral("midi");
    QList<MidiShortcut*> m_hotkeys;
    QList<MidiShortcut*> previewList;
    QList<MidiShortcut*> programList;
    QList<MidiShortcut*> mediaList;
    QMap<QString, QList<MidiShortcut*>> m_hotkeyMap;
    QMidiIn* midiIn = nullptr;
    QMidiOut* midiOut = nullptr;
    QString m_error;
};
