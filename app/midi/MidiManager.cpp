/*
 * Turns incoming MIDI messages into control commands and sends control changes back to the device
 * as lights and controller values. loadValues builds the rows, wires each to its Variant, an
 * on-screen button or hotkeyChange, and fills in the bindings from the settings file. A message
 * goes through onMidiMessageReceive to the registered receivers, and execute triggers the first
 * row that matches it. In the other direction commandChange looks for the row that fits a change
 * and writes to midiOut. Loading, saving, matching and feedback all walk m_hotkeys, so they find
 * nothing until loadValues has run.
 */
#include "app/midi/MidiManager.h"

#include "app/common/JsonFile.h"
#include "app/control/CommandManager.h"
#include "app/control/ControlRange.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/hotkeys/MediaTransport.h"
#include "app/midi/IMidiCallback.h"
#include "app/midi/MidiShortcut.h"
#include "app/project/ProjectManager.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/common/ProgramWindow.h"
#include "libwidgets/midi/QMidiIn.h"
#include "libwidgets/midi/QMidiOut.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonObject>
#include <QMetaType>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {
const char* const sourcesGroup = "Sources";
const char* const switcherGroup = "Switcher";
const char* const mediaGroup = "Media";
const char* const audioGroup = "Audio";
const char* const outputGroup = "Output";

// The feedback factors: the volume range and the T-bar's 0..100 onto MIDI's 0..127.
constexpr double volumeToMidi = 0.011043478260869564;
// The T-bar's 100 becomes 127 and its 25 becomes 31.75, which sendValue rounds to 32.
constexpr double sliderToMidi = 1.27;
constexpr int midiDataMax = 127;

// Slots count from 1 in the rows' names and from 0 in DisplayLayoutName, hence the subtraction.
// The result is the value a selection row sends, and commandChange compares it with the incoming
// text to find that row again.
QString slotName(int layoutType, int slot)
{
    return ModelManager::DisplayLayoutName(layoutType, slot - 1, true, true);
}

bool isNote(unsigned int status)
{
    return status == MIDI_NOTE_ON || status == MIDI_NOTE_OFF;
}

// The kinds of message a row can be bound to; both the settings file and incoming messages are
// held to this test.
bool isChannelMessage(unsigned int status)
{
    return isNote(status) || status == MIDI_CONTROL_CHANGE;
}

// Halves go up for negative numbers too: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

// Null when there is no model manager. The callers then leave the row unconnected, but the row
// still exists and keeps its binding.
Variant* variantOf(int commandType, int layoutType, int index)
{
    ModelManager* model = ModelManager::instance();
    return model ? model->variant(commandType, layoutType, index) : nullptr;
}
} // namespace

MidiManager::MidiManager()
{
    // Qt can queue a signal argument of this type across threads only once it is registered, so
    // this comes before initialize connects the input.
    qRegisterMetaType<QMidiMessage>("QMidiMessage");
    if (ProjectManager* project = ProjectManager::instance())
        contents = *project->contentsSettings();
    else
        contents = ContentsSettings::forHome(ContentsSettings::userFolder(QCoreApplication::applicationName()));
    // This opens no port and makes no rows; openPort and loadValues do that later.
    initialize();
}

MidiManager::~MidiManager()
{
    // The dispatcher lets go of this object before clear deletes the rows, because commandChange
    // walks them.
    if (CommandManager* dispatcher = CommandManager::instance())
        dispatcher->removeNetworkDelegate(this);
    callbacks.clear();
    clear();
    // The input port closes before the rows and receivers are gone from under its messages.
    delete midiIn;
    midiIn = nullptr;
}

void MidiManager::initialize()
{
    midiIn = new QMidiIn(this);
    midiOut = new QMidiOut(this);
    qDebug() << "midi inputs" << midiIn->getPorts();
    qDebug() << "midi outputs" << midiOut->getPorts();
    connect(midiIn, &QMidiIn::midiMessageReceived, this, &MidiManager::onMidiMessageReceive);
    if (CommandManager* dispatcher = CommandManager::instance())
        dispatcher->addNetworkDelegate(this);
}

QStringList MidiManager::midiPorts()
{
    return midiIn->getPorts();
}

// Opens the input and the output of the same name. True means both are open. When only the output
// fails the result is false but the input stays open and keeps delivering messages; isInputOpen
// and isOutputOpen tell the two cases apart.
bool MidiManager::openPort(const QString& name)
{
    if (!midiIn->openPort(name)) {
        // No device of that name (or "None"): the lights of the previous device stop too.
        midiOut->closePort();
        qWarning() << "Failed to open midi input." << name;
        return false;
    }
    qInfo() << "Successfully open midi input." << name;
    if (!midiOut->openPort(name)) {
        qWarning() << "Failed to open midi output." << name;
        return false;
    }
    qInfo() << "Successfully open midi output." << name;
    return true;
}

bool MidiManager::isInputOpen() const
{
    return midiIn->isPortOpen();
}

bool MidiManager::isOutputOpen() const
{
    return midiOut->isPortOpen();
}

// The lists and the map hold the same pointers as m_hotkeys, and the rows are deleted once,
// through m_hotkeys. Any pointer obtained from row, match or execute dangles afterwards.
void MidiManager::clear()
{
    previewList.clear();
    programList.clear();
    mediaList.clear();
    m_hotkeyMap.clear();
    qDeleteAll(m_hotkeys);
    m_hotkeys.clear();
}

// Rebuilds all rows from scratch, so a binding that was not saved is replaced by what the file
// holds. The Variants and the main window's buttons are looked up during this call; a row whose
// target does not exist yet stays unconnected until the next call.
void MidiManager::loadValues()
{
    clear();
    m_hotkeyMap.insert(sourcesGroup, createPreview() + createProgram());
    m_hotkeyMap.insert(switcherGroup, createDsk() + createSwitcher());
    m_hotkeyMap.insert(mediaGroup, createMediaTab());
    m_hotkeyMap.insert(audioGroup, createAudioMixer());
    m_hotkeyMap.insert(outputGroup, createOutput());
    // The groups are joined in this written order, whatever order the map keeps. The order counts,
    // as match and commandChange both take the first row that fits.
    for (const char* group : {sourcesGroup, switcherGroup, mediaGroup, audioGroup, outputGroup})
        m_hotkeys += m_hotkeyMap.value(group);
    // Comes last, because the bindings are applied to rows already in m_hotkeys.
    loadSetting();
}

MidiShortcut* MidiManager::row(const QString& name) const
{
    for (MidiShortcut* r : m_hotkeys)
        if (r->name() == name)
            return r;
    return nullptr;
}

// The name keeps the untranslated pattern, since it is the key in the settings file and must not
// change with the language; only the text is translated. With slot 3, "PREVIEW CAM %1:" gives the
// name "PREVIEW CAM 3:". Slot 0 stands for a row without a number and leaves the pattern as it is.
MidiShortcut* MidiManager::makeRow(const Model& model, const QString& pattern, int slot, const QString& value)
{
    // Held in a variable so that the pointer passed to tr stays valid. The number goes in after
    // translation, because the catalogue knows the pattern with its %1.
    const QByteArray source = pattern.toUtf8();
    const QString name = slot > 0 ? pattern.arg(slot) : pattern;
    const QString text = slot > 0 ? tr(source.constData()).arg(slot) : tr(source.constData());
    return new MidiShortcut(model, name, text, value);
}

// Makes a row that sends a fixed text to a command at index 0. All rows of one command share the
// same Variant, and the text alone tells them apart.
MidiShortcut* MidiManager::valueRow(const QString& pattern, int slot, int commandType, const QString& value)
{
    // The two selection commands live under the Switcher layout, the browser commands under
    // System. commandChange compares this layout with that of the change, so a wrong one here
    // would cost the row its light.
    const int layoutType = commandType == CommandType::SwitcherSelectPvw || commandType == CommandType::SwitcherSelectPgm
                               ? LayoutType::Switcher
                               : LayoutType::System;
    MidiShortcut* row = makeRow(Model(commandType, layoutType, 0, ValueType::String, value), pattern, slot, value);
    if (Variant* variant = variantOf(commandType, layoutType, 0))
        connect(row, qOverload<QString>(&MidiShortcut::valueChanged), variant, qOverload<QString>(&Variant::setValue));
    return row;
}

// Makes a row that acts when it is activated. The signal carries no argument, so how hard a key
// was struck does not reach the Variant; click chooses between its click slot and its setValue
// without a parameter.
MidiShortcut* MidiManager::toggleRow(const QString& pattern, int slot, int commandType, int layoutType, int index,
                                     int valueType, bool click)
{
    MidiShortcut* row = makeRow(Model(commandType, layoutType, index, valueType, QString()), pattern, slot, QString());
    if (Variant* variant = variantOf(commandType, layoutType, index)) {
        if (click)
            connect(row, &MidiShortcut::activated, variant, &Variant::click);
        else
            connect(row, &MidiShortcut::activated, variant, qOverload<>(&Variant::setValue));
    }
    return row;
}

QList<MidiShortcut*> MidiManager::createPreview()
{
    using namespace LayoutType;
    const int command = CommandType::SwitcherSelectPvw;
    QList<MidiShortcut*> rows;
    for (int i = 1; i <= SlotCount::Cam; ++i)
        rows << valueRow(QT_TR_NOOP("PREVIEW CAM %1:"), i, command, slotName(Cam, i));
    for (int i = 1; i <= SlotCount::Clip; ++i)
        rows << valueRow(QT_TR_NOOP("PREVIEW CLIP %1:"), i, command, slotName(Clip, i));
    for (int i = 1; i <= SlotCount::Still; ++i)
        rows << valueRow(QT_TR_NOOP("PREVIEW STILL %1:"), i, command, slotName(Still, i));
    for (int i = 1; i <= SlotCount::Me; ++i)
        rows << valueRow(QT_TR_NOOP("PREVIEW M/E %1:"), i, command, slotName(Me, i));
    // commandChange darkens this list before it lights the new selection. Appending relies on
    // clear having emptied the list first.
    previewList += rows;
    return rows;
}

// Covers the same slots as createPreview with the other selection command. The separate
// programList lets a program change leave the preview lights alone.
QList<MidiShortcut*> MidiManager::createProgram()
{
    using namespace LayoutType;
    const int command = CommandType::SwitcherSelectPgm;
    QList<MidiShortcut*> rows;
    for (int i = 1; i <= SlotCount::Cam; ++i)
        rows << valueRow(QT_TR_NOOP("PROGRAM CAM %1:"), i, command, slotName(Cam, i));
    for (int i = 1; i <= SlotCount::Clip; ++i)
        rows << valueRow(QT_TR_NOOP("PROGRAM CLIP %1:"), i, command, slotName(Clip, i));
    for (int i = 1; i <= SlotCount::Still; ++i)
        rows << valueRow(QT_TR_NOOP("PROGRAM STILL %1:"), i, command, slotName(Still, i));
    for (int i = 1; i <= SlotCount::Me; ++i)
        rows << valueRow(QT_TR_NOOP("PROGRAM M/E %1:"), i, command, slotName(Me, i));
    programList += rows;
    return rows;
}

QList<MidiShortcut*> MidiManager::createDsk()
{
    using namespace CommandType;
    QList<MidiShortcut*> rows;
    for (int i = 1; i <= SlotCount::Dsk; ++i) {
        // The name counts from 1 and the layout index from 0, so "DSK SELECT 1:" drives index 0.
        rows << toggleRow(QT_TR_NOOP("DSK SELECT %1:"), i, DskSelectPreview, LayoutType::Dsk, i - 1, ValueType::Boolean);
        rows << toggleRow(QT_TR_NOOP("DSK TAKE %1:"), i, DskTake, LayoutType::Dsk, i - 1, ValueType::Boolean);
        rows << toggleRow(QT_TR_NOOP("DSK AUTO %1:"), i, DskAuto, LayoutType::Dsk, i - 1, ValueType::Boolean);
    }
    return rows;
}

// Most rows here drive a Variant, but the two take rows press the button on the mixer strip, so
// they do just what a mouse click does. Without a main window or strip those two are made
// unconnected.
QList<MidiShortcut*> MidiManager::createSwitcher()
{
    ProgramWindow* window = ProgramWindow::instance();
    SwitcherMixerWidget* strip =
        window && window->videoMixerWidget() ? window->videoMixerWidget()->switcherMixerWidget() : nullptr;
    using namespace CommandType;
    const int S = LayoutType::Switcher;
    auto buttonRow = [this](const char* name, int commandType, QAbstractButton* button) {
        MidiShortcut* row = makeRow(Model(commandType, LayoutType::Switcher, 0, ValueType::Mouse, QString()),
                                    QString::fromLatin1(name), 0, QString());
        // The button is also the context object, so Qt drops the connection when the button is
        // destroyed.
        if (button)
            connect(row, &MidiShortcut::activated, button, [button] { button->animateClick(); });
        return row;
    };
    QList<MidiShortcut*> rows;
    rows << buttonRow(QT_TR_NOOP("BKGD TAKE:"), DskTake, strip ? strip->bkgdTakeBtn() : nullptr);
    // DskAuto and DskTake also serve the keyer rows of createDsk. Here they come with the Switcher
    // layout, and that layout is what keeps the two sets apart in commandChange.
    rows << toggleRow(QT_TR_NOOP("BKGD AUTO:"), 0, DskAuto, S, 0, ValueType::Boolean);
    rows << toggleRow(QT_TR_NOOP("BKGD:"), 0, SwitcherBkgd, S, 0, ValueType::Boolean);
    rows << toggleRow(QT_TR_NOOP("FTB:"), 0, SwitcherFtb, S, 0, ValueType::Boolean);
    rows << buttonRow(QT_TR_NOOP("TAKE:"), SwitcherTake, strip ? strip->takeBtn() : nullptr);
    rows << toggleRow(QT_TR_NOOP("AUTO:"), 0, SwitcherAuto, S, 0, ValueType::Boolean);
    Model slider(CommandType::SwitcherSlider, S, 0, ValueType::Integer, QString());
    slider.range = ControlRange::SliderMax;
    MidiShortcut* tbar = makeRow(slider, QStringLiteral(QT_TR_NOOP("T-BAR:")), 0, QString());
    // The T-bar passes on a number, so it uses the int overloads of the signal and the slot, where
    // the selection rows use the QString ones.
    if (Variant* variant = variantOf(CommandType::SwitcherSlider, S, 0))
        connect(tbar, qOverload<int>(&MidiShortcut::valueChanged), variant, qOverload<int>(&Variant::setValue));
    rows << tbar;
    return rows;
}

QList<MidiShortcut*> MidiManager::createMediaTab()
{
    using namespace LayoutType;
    const int browser1 = CommandType::MediaBrowser1;
    QList<MidiShortcut*> rows;
    const struct {
        const char* name;
        int layout;
    } panels[] = {{QT_TR_NOOP("AUDIO MIXER:"), AudioMixer},
                  {QT_TR_NOOP("PTZ:"), Ptz},
                  {QT_TR_NOOP("VIDEO HUB:"), VideoHub},
                  {QT_TR_NOOP("SYSTEM:"), System}};
    for (const auto& panel : panels)
        rows << valueRow(QString::fromLatin1(panel.name), 0, browser1,
                         ModelManager::DisplayLayoutName(panel.layout, 0, true, false));
    for (int i = 1; i <= SlotCount::Clip; ++i)
        rows << valueRow(QT_TR_NOOP("CLIP %1:"), i, browser1, slotName(Clip, i));
    for (int i = 1; i <= SlotCount::Still; ++i)
        rows << valueRow(QT_TR_NOOP("STILL %1:"), i, browser1, slotName(Still, i));
    for (int i = 1; i <= SlotCount::Audio; ++i)
        rows << valueRow(QT_TR_NOOP("AUDIO %1:"), i, browser1, slotName(Audio, i));
    // The M/E slots open in the second browser, so they carry MediaBrowser2; the rows above share
    // MediaBrowser1.
    for (int i = 1; i <= SlotCount::Me; ++i)
        rows << valueRow(QT_TR_NOOP("M/E %1:"), i, CommandType::MediaBrowser2, slotName(Me, i));
    const char* const transport[] = {QT_TR_NOOP("Previous Play:"), QT_TR_NOOP("Previous Frame:"),
                                     QT_TR_NOOP("Play:"),          QT_TR_NOOP("Next Frame:"),
                                     QT_TR_NOOP("Next Play:"),     QT_TR_NOOP("Auto Play:"),
                                     QT_TR_NOOP("Auto Pause:"),    QT_TR_NOOP("Play Playlist:"),
                                     QT_TR_NOOP("Repeat Playback:")};
    // The transport rows have no Variant. Their model is marked unavailable, and activation goes
    // to hotkeyChange, which passes the row's name on; renaming a row here therefore changes what
    // MediaTransport::run receives, as well as the key in the settings file.
    for (const char* name : transport) {
        Model none;
        none.available = false;
        MidiShortcut* row = makeRow(none, QString::fromLatin1(name), 0, QString());
        connect(row, &MidiShortcut::activated, this, &MidiManager::hotkeyChange);
        rows << row;
    }
    // Holds the transport rows too, so they are darkened along with the browser rows.
    mediaList += rows;
    return rows;
}

// Each row sets the volume of one source. The model's own text stays empty and the source's name
// goes to the row separately; commandChange finds a volume row by layout type and index, so that
// name plays no part there.
QList<MidiShortcut*> MidiManager::createAudioMixer()
{
    using namespace LayoutType;
    QList<MidiShortcut*> rows;
    auto volumeRow = [this, &rows](const QString& pattern, int slot, int layoutType, int index, const QString& value) {
        Model volume(CommandType::AudioVolume, layoutType, index, ValueType::Integer, QString());
        volume.range = ControlRange::VolumeMax;
        MidiShortcut* row = makeRow(volume, pattern, slot, value);
        if (Variant* variant = variantOf(CommandType::AudioVolume, layoutType, index))
            connect(row, qOverload<int>(&MidiShortcut::valueChanged), variant, qOverload<int>(&Variant::setValue));
        rows << row;
    };
    // Preview and program have a layout type each, so both can use index 0. The numbered sources
    // below share a type and differ by index, CAM 1 having index 0.
    volumeRow(QStringLiteral(QT_TR_NOOP("VOLUME PVW:")), 0, Preview, 0, QStringLiteral("PREVIEW"));
    volumeRow(QStringLiteral(QT_TR_NOOP("VOLUME PGM:")), 0, Program, 0, QStringLiteral("PROGRAM"));
    for (int i = 1; i <= SlotCount::Cam; ++i)
        volumeRow(QStringLiteral(QT_TR_NOOP("VOLUME CAM %1:")), i, Cam, i - 1, slotName(Cam, i));
    for (int i = 1; i <= SlotCount::Clip; ++i)
        volumeRow(QStringLiteral(QT_TR_NOOP("VOLUME CLIP %1:")), i, Clip, i - 1, slotName(Clip, i));
    for (int i = 1; i <= SlotCount::Me; ++i)
        volumeRow(QStringLiteral(QT_TR_NOOP("VOLUME M/E %1:")), i, Me, i - 1, slotName(Me, i));
    return rows;
}

QList<MidiShortcut*> MidiManager::createOutput()
{
    using namespace CommandType;
    const int Y = LayoutType::System;
    const int B = ValueType::Boolean;
    QList<MidiShortcut*> rows;
    rows << toggleRow(QT_TR_NOOP("Streaming:"), 0, Streaming, Y, 0, B);
    rows << toggleRow(QT_TR_NOOP("Recording:"), 0, Recording, Y, 0, B);
    rows << toggleRow(QT_TR_NOOP("DOR Adadoz:"), 0, IsoCorder, Y, 0, B);
    rows << toggleRow(QT_TR_NOOP("Playout:"), 0, Playout, Y, 0, B);
    // The last argument asks for Variant::click, so this row acts as a press where its neighbours
    // call setValue.
    rows << toggleRow(QT_TR_NOOP("Grab:"), 0, Grab, Y, 0, B, true);
    return rows;
}

// Has to run as a slot of a row's signal: sender() is null on a plain call, the cast then gives
// null and nothing happens.
void MidiManager::hotkeyChange()
{
    if (auto* row = qobject_cast<MidiShortcut*>(sender()))
        MediaTransport::run(row->name());
}

// Used for both loading and saving, so the two follow the same folder and file name as they stand
// at the time of the call.
QString MidiManager::filePath() const
{
    return contents.hotkeysPath + QDir::separator() + fileName + QStringLiteral(".json");
}

// Applies the saved bindings to the existing rows by name. A missing or empty object leaves the
// rows as they were made, and entries under names that no row has are ignored.
void MidiManager::loadSetting()
{
    const QJsonObject top = readJsonObject(filePath());
    if (top.isEmpty())
        return;
    const QJsonObject bindings = top.value(QStringLiteral("HOTKEY")).toObject();
    // A field that no MIDI message can hold (an edited or damaged file) is skipped, so nothing
    // out of range is matched or sent back to the device.
    auto field = [](const QJsonObject& entry, const char* key, int low, int high, int& out) {
        const auto member = entry.constFind(QLatin1String(key));
        if (member == entry.constEnd())
            return false;
        const int number = member->toInt();
        if (number < low || number > high)
            return false;
        out = number;
        return true;
    };
    for (MidiShortcut* r : qAsConst(m_hotkeys)) {
        const QJsonObject entry = bindings.value(r->name()).toObject();
        if (entry.isEmpty())
            continue;
        // Each field is checked and applied on its own: an entry with Channel 17 and Key 60 sets
        // the key and leaves the row's channel as it was.
        int number = 0;
        // The cast to QMidiStatus checks nothing itself, so the number must first be MIDI_UNKNOWN
        // or one of the note and controller kinds.
        if (field(entry, "Status", 0, 255, number) &&
            (number == MIDI_UNKNOWN || isChannelMessage(number)))
            r->setStatus(QMidiStatus(number));
        // Channels run from 1 to 16 here, the same numbering that onMidiMessageReceive demands of
        // messages.
        if (field(entry, "Channel", 1, 16, number))
            r->setChannel(unsigned(number));
        if (field(entry, "Key", 0, midiDataMax, number))
            r->setControl(unsigned(number));
        if (field(entry, "Value", 0, midiDataMax, number))
            r->setValue(unsigned(number));
    }
}

// Builds the object from the current rows alone, unbound ones included, so entries read from the
// file under other names are not carried over. The casts to int are needed because QJsonValue has
// no constructor for unsigned numbers.
bool MidiManager::saveSetting()
{
    QJsonObject bindings;
    for (const MidiShortcut* r : qAsConst(m_hotkeys))
        bindings.insert(r->name(), QJsonObject{{QStringLiteral("Status"), int(r->getStatus())},
                                               {QStringLiteral("Channel"), int(r->getChannel())},
                                               {QStringLiteral("Key"), int(r->getControl())},
                                               {QStringLiteral("Value"), int(r->getValue())}});
    return writeJsonObject(filePath(), QJsonObject{{QStringLiteral("HOTKEY"), bindings}}, "midi", m_error);
}

// When two rows are bound to the same message, the one earlier in m_hotkeys wins and the other
// stays silent.
MidiShortcut* MidiManager::match(const QMidiMessage& message) const
{
    for (MidiShortcut* r : m_hotkeys)
        if (r->matches(message))
            return r;
    return nullptr;
}

// Hands the message's value, 0 to 127, to the matching row and returns that row, or null when
// nothing is bound to the message. The row still belongs to this class.
MidiShortcut* MidiManager::execute(const QMidiMessage& message)
{
    MidiShortcut* r = match(message);
    if (r)
        r->trigger(int(message.getValue()));
    return r;
}

// The gate for all input: what passes has a known kind, a channel from 1 to 16 and data within 0
// to 127, so the receivers and rows need not check again.
void MidiManager::onMidiMessageReceive(QMidiMessage msg)
{
    if (!isChannelMessage(msg.getStatus()))
        return;
    // Data bytes carry seven bits: a byte with the top bit set is a status byte where data
    // belongs, a broken message.
    if (msg.getControl() > midiDataMax || msg.getValue() > midiDataMax || msg.getChannel() < 1 ||
        msg.getChannel() > 16)
        return;
    // A receiver may remove itself or another one while it handles the message. The loop therefore
    // runs over a copy, and each receiver is looked up in the live set just before its call.
    const QList<IMidiCallback*> receivers = callbacks.values();
    for (IMidiCallback* receiver : receivers)
        if (callbacks.contains(receiver))
            receiver->message(msg);
}

// Sends note on at full value even if the row is bound to note off, since a light needs the note
// on to come up.
void MidiManager::light(const MidiShortcut* row)
{
    // Lights are notes: a row bound to a controller gets none.
    if (isNote(row->getStatus()))
        midiOut->sendNote(MIDI_NOTE_ON, row->getChannel(), row->getControl(), midiDataMax);
}

void MidiManager::darken(const MidiShortcut* row)
{
    // Repeats the row's own status with value 0. For a row bound to note on this still ends the
    // note, because MIDI reads a note on with velocity 0 as a note off.
    if (isNote(row->getStatus()))
        midiOut->sendNote(row->getStatus(), row->getChannel(), row->getControl(), 0);
}

void MidiManager::sendValue(const MidiShortcut* row, double value)
{
    // Clamped while still signed; a negative number turned into unsigned first would become huge
    // instead of 0.
    const int v = std::clamp(roundHalfUp(value), 0, midiDataMax);
    midiOut->sendControlChange(row->getChannel(), row->getControl(), unsigned(v));
}

// Shows a changed control value on the device. The kind of change picks a rule, the rule decides
// which fields a row must share with the change, and the first row that fits gets a light or a
// controller value. With the output closed there is nothing to do.
void MidiManager::commandChange(const Model& in)
{
    if (!midiOut->isPortOpen())
        return;
    const QString text = QStringLiteral("%1,%2,%3").arg(in.commandType).arg(in.valueType).arg(in.strValue);
    using namespace CommandType;
    enum class Rule { Selection, Keyer, System, Volume, Other };
    // The order of the tests decides. DskTake on the Dsk layout is a Keyer, while DskTake on the
    // Switcher layout falls through to Other. AudioVolume on a camera's layout becomes Volume.
    const Rule rule = in.commandType == SwitcherSelectPvw || in.commandType == SwitcherSelectPgm ? Rule::Selection
                      : in.layoutType == LayoutType::Dsk                                          ? Rule::Keyer
                      : in.layoutType == LayoutType::System                                       ? Rule::System
                      : in.commandType == AudioVolume                                             ? Rule::Volume
                                                                                                  : Rule::Other;
    // Selection and System compare the text as well, because their rows share command, layout and
    // index; without it a change to CAM 3 would fit the CAM 1 row. Keyer and Volume go by index
    // instead, and Other needs just the command and layout.
    auto fits = [&in, rule](const Model& m) {
        switch (rule) {
        case Rule::Selection:
            return m.commandType == in.commandType && m.layoutType == in.layoutType &&
                   m.layoutIndex == in.layoutIndex && m.valueType == in.valueType && m.strValue == in.strValue &&
                   m.delayTime == in.delayTime && m.id == in.id;
        case Rule::Keyer:
            return m.commandType == in.commandType && m.layoutType == LayoutType::Dsk &&
                   m.layoutIndex == in.layoutIndex;
        case Rule::System:
            return m.commandType == in.commandType && m.layoutType == LayoutType::System && m.strValue == in.strValue;
        case Rule::Volume:
            return m.commandType == in.commandType && m.layoutType == in.layoutType &&
                   m.layoutIndex == in.layoutIndex;
        case Rule::Other:
            return m.commandType == in.commandType && m.layoutType == in.layoutType;
        }
        return false;
    };
    const auto found = std::find_if(m_hotkeys.cbegin(), m_hotkeys.cend(),
                                    [&fits](const MidiShortcut* r) { return fits(r->model()); });
    if (found != m_hotkeys.cend()) {
        const MidiShortcut* row = *found;
        const bool on = in.intValue() != 0;
        switch (rule) {
        case Rule::Selection:
            // Darkens the whole list before lighting the row, since the row is itself in that list
            // and would go out again in the other order. After a change from CAM 1 to CAM 3, CAM 3
            // alone is lit.
            for (const MidiShortcut* r : in.commandType == SwitcherSelectPvw ? previewList : programList)
                if (r->isBound())
                    darken(r);
            if (row->isBound())
                light(row);
            break;
        case Rule::System:
            // The same order as for a selection: the bound media rows go dark first, then the
            // chosen one lights.
            for (const MidiShortcut* r : qAsConst(mediaList))
                if (r->isBound())
                    darken(r);
            if (row->isBound())
                light(row);
            break;
        case Rule::Keyer:
            if (row->isBound())
                on ? light(row) : darken(row);
            break;
        case Rule::Volume:
            if (row->isBound())
                sendValue(row, in.intValue() * volumeToMidi);
            break;
        case Rule::Other:
            if (!row->isBound())
                break;
            // The T-bar is a position, so it goes out as a number; the remaining commands under
            // this rule are on or off.
            if (in.commandType == CommandType::SwitcherSlider)
                sendValue(row, in.intValue() * sliderToMidi);
            else
                on ? light(row) : darken(row);
            break;
        }
    }
    // A new selection also puts out the take and auto lights, even when no row fitted above.
    // Testing the layout spares the keyer rows, which use DskTake and DskAuto too. isBound is not
    // asked here, as darken itself passes over rows without a note status.
    if (rule == Rule::Selection)
        for (const MidiShortcut* r : qAsConst(m_hotkeys)) {
            const Model& m = r->model();
            if (m.layoutType == LayoutType::Switcher &&
                (m.commandType == Grab || m.commandType == SwitcherTake || m.commandType == SwitcherAuto ||
                 m.commandType == DskTake || m.commandType == DskAuto))
                darken(r);
        }
    qDebug().noquote() << "MidiManager :" << text;
}
