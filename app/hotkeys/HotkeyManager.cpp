/*
 * Builds the main window's keyboard shortcuts in groups and ties them to what they control.
 * loadValues() throws the old rows away, lets the create functions make new ones with default keys
 * through valueRow(), toggleRow(), transportRow() or a local button helper, then loadSetting()
 * lays the stored keys over the defaults. A row's key press goes from the Shortcut to a Variant,
 * to a strip button, or through hotkeyChange() to MediaTransport. The untranslated row name links
 * these parts: it is the member name in the hotkey file and the operation name for the transport,
 * so renaming a row loses its stored key.
 */
#include "app/hotkeys/HotkeyManager.h"

#include "app/common/JsonFile.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/hotkeys/MediaTransport.h"
#include "app/hotkeys/Shortcut.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/common/ProgramWindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonObject>
#include <QMainWindow>
#include <QPushButton>

namespace {
const char* const sourcesGroup = "Sources";
const char* const switcherGroup = "Switcher";
const char* const mediaGroup = "Media";
const char* const outputGroup = "Output";

// Slots count from 1 here while the layout index counts from 0, so slot 1 asks for index 0.
QString slotName(int layoutType, int slot)
{
    return ModelManager::DisplayLayoutName(layoutType, slot - 1, true, true);
}

// The key of slot n (1-based) from a list of keys for the first slots; the last one for every
// further slot when repeatLast, none otherwise.
QKeySequence keyOf(const QStringList& keys, int slot, bool repeatLast)
{
    // With the keys Q and W, slot 2 gives W; slot 3 gives W again when repeatLast is set and an
    // empty sequence otherwise. The slot must be at least 1, because at(slot - 1) needs a valid
    // index.
    if (slot <= keys.size())
        return QKeySequence(keys.at(slot - 1), QKeySequence::PortableText);
    return repeatLast && !keys.isEmpty() ? QKeySequence(keys.last(), QKeySequence::PortableText) : QKeySequence();
}

QWidget* mainWindow()
{
    ProgramWindow* window = ProgramWindow::instance();
    return window ? window->mainWindow() : nullptr;
}
} // namespace

HotkeyManager::HotkeyManager()
{
    // The settings are copied once, from the project manager or else from the user folder named
    // after the application, so filePath() does not follow later changes to them.
    if (ProjectManager* project = ProjectManager::instance())
        contents = *project->contentsSettings();
    else
        contents = ContentsSettings::forHome(ContentsSettings::userFolder(QCoreApplication::applicationName()));
    // QKeySequence(StandardKey) takes the platform's primary binding, which is empty where the
    // platform has none. The users of this list therefore test for the empty key themselves.
    for (QKeySequence::StandardKey key :
         {QKeySequence::New, QKeySequence::Open, QKeySequence::Save, QKeySequence::SaveAs, QKeySequence::Close})
        reservedKeys.append(QKeySequence(key));
    if (ProgramWindow* window = ProgramWindow::instance()) {
        // Kept out of m_hotkeys, so clear() does not delete it and saveSetting() does not write
        // it. The main window is its parent and deletes it.
        auto* debug = new Shortcut(QKeySequence(QStringLiteral("Meta+Ctrl+Shift+D"), QKeySequence::PortableText),
                                   QStringLiteral("Debug"), tr("Debug"), window->mainWindow());
        m_internalShortcuts.append(debug);
        // The main window as context object ends the connection when that window goes. The
        // renderer is fetched at each press, so the lambda holds no view that may have been
        // replaced.
        connect(debug, &QShortcut::activated, window->mainWindow(), [window] {
            if (RenderViewGL* view = window->renderer())
                view->showInfo();
        });
    }
}

HotkeyManager::~HotkeyManager()
{
    clear();
}

void HotkeyManager::clear()
{
    // m_hotkeyMap holds the same pointers, so deleting through both would free them twice. The
    // shortcuts are also children of the main window, so this has to run while that window still
    // exists, or the list would hold dead pointers.
    qDeleteAll(m_hotkeys);
    m_hotkeys.clear();
    m_hotkeyMap.clear();
}

void HotkeyManager::loadValues()
{
    clear();
    if (!mainWindow())
        return;
    m_hotkeyMap.insert(sourcesGroup, createPreview() + createProgram());
    m_hotkeyMap.insert(switcherGroup, createDsk() + createSwitcher());
    m_hotkeyMap.insert(mediaGroup, createMediaTab());
    m_hotkeyMap.insert(outputGroup, createOutput());
    // The groups are joined in this written order; iterating the QMap would sort them by name and
    // put Media before Sources.
    for (const char* group : {sourcesGroup, switcherGroup, mediaGroup, outputGroup})
        m_hotkeys += m_hotkeyMap.value(group);
    loadSetting();
}

// Makes a row that sends a fixed text to a control value: a key press runs Shortcut::activate(),
// which emits setValue(value), and the connection hands it to the Variant found by command, layout
// type and index. Without a model or a matching Variant the row is still listed and its key saved,
// but pressing it changes nothing.
Shortcut* HotkeyManager::valueRow(const QString& pattern, int slot, const QKeySequence& key, const QString& value,
                                  int commandType, int layoutType, int index)
{
    // Slot 3 of "PREVIEW CAM %1:" is named "PREVIEW CAM 3:", while slot 0 uses the pattern as it
    // is.
    const QString name = slot > 0 ? pattern.arg(slot) : pattern;
    // The pattern is translated before the number goes in, so one translation entry serves all
    // slots.
    const QString text = slot > 0 ? tr(pattern.toUtf8().constData()).arg(slot) : tr(pattern.toUtf8().constData());
    auto* row = new Shortcut(key, name, text, value, mainWindow());
    if (ModelManager* model = ModelManager::instance())
        if (Variant* variant = model->variant(commandType, layoutType, index))
            connect(row, &Shortcut::setValue, variant, qOverload<QString>(&Variant::setValue));
    return row;
}

// Makes a row without a value text. It uses the Shortcut constructor that does not connect
// activate(), so a press reaches the Variant directly from activated(), either as click() or as
// setValue() without an argument.
Shortcut* HotkeyManager::toggleRow(const QString& pattern, int slot, const QKeySequence& key, int commandType,
                                   int layoutType, int index, bool click)
{
    const QString name = slot > 0 ? pattern.arg(slot) : pattern;
    const QString text = slot > 0 ? tr(pattern.toUtf8().constData()).arg(slot) : tr(pattern.toUtf8().constData());
    auto* row = new Shortcut(key, name, text, mainWindow());
    if (ModelManager* model = ModelManager::instance())
        if (Variant* variant = model->variant(commandType, layoutType, index)) {
            if (click)
                connect(row, &QShortcut::activated, variant, &Variant::click);
            else
                connect(row, &QShortcut::activated, variant, qOverload<>(&Variant::setValue));
        }
    return row;
}

// These rows hold no target of their own: hotkeyChange() finds out which one fired and passes its
// name on to MediaTransport::run().
Shortcut* HotkeyManager::transportRow(const QString& name, const QKeySequence& key)
{
    auto* row = new Shortcut(key, name, tr(name.toUtf8().constData()), mainWindow());
    connect(row, &QShortcut::activated, this, &HotkeyManager::hotkeyChange);
    return row;
}

// The rows share one Variant, the preview selection of the switcher, and differ in the source name
// they send to it. The M/E rows pass repeatLast as false, so a fifth slot would have no default
// key.
QList<Shortcut*> HotkeyManager::createPreview()
{
    using namespace LayoutType;
    const int command = CommandType::SwitcherSelectPvw;
    QList<Shortcut*> rows;
    for (int i = 1; i <= SlotCount::Cam; ++i)
        rows << valueRow(QT_TR_NOOP("PREVIEW CAM %1:"), i, QKeySequence(QStringLiteral("F%1").arg(i)),
                         slotName(Cam, i), command, Switcher, 0);
    for (int i = 1; i <= SlotCount::Clip; ++i)
        rows << valueRow(QT_TR_NOOP("PREVIEW CLIP %1:"), i, keyOf({"Q", "W"}, i, true), slotName(Clip, i), command,
                         Switcher, 0);
    for (int i = 1; i <= SlotCount::Still; ++i)
        rows << valueRow(QT_TR_NOOP("PREVIEW STILL %1:"), i, keyOf({"E", "R"}, i, true), slotName(Still, i), command,
                         Switcher, 0);
    for (int i = 1; i <= SlotCount::Me; ++i)
        rows << valueRow(QT_TR_NOOP("PREVIEW M/E %1:"), i, keyOf({"T", "Y", "U", "I"}, i, false), slotName(Me, i),
                         command, Switcher, 0);
    return rows;
}

QList<Shortcut*> HotkeyManager::createProgram()
{
    using namespace LayoutType;
    const int command = CommandType::SwitcherSelectPgm;
    QList<Shortcut*> rows;
    // The slot number as key text: the digit keys for the first nine, no usable key after.
    for (int i = 1; i <= SlotCount::Cam; ++i)
        rows << valueRow(QT_TR_NOOP("PROGRAM CAM %1:"), i, QKeySequence(QString::number(i)), slotName(Cam, i), command,
                         Switcher, 0);
    for (int i = 1; i <= SlotCount::Clip; ++i)
        rows << valueRow(QT_TR_NOOP("PROGRAM CLIP %1:"), i, keyOf({"A", "S"}, i, true), slotName(Clip, i), command,
                         Switcher, 0);
    for (int i = 1; i <= SlotCount::Still; ++i)
        rows << valueRow(QT_TR_NOOP("PROGRAM STILL %1:"), i, keyOf({"D", "F"}, i, true), slotName(Still, i), command,
                         Switcher, 0);
    for (int i = 1; i <= SlotCount::Me; ++i)
        rows << valueRow(QT_TR_NOOP("PROGRAM M/E %1:"), i, keyOf({"G", "H", "J", "K"}, i, false), slotName(Me, i),
                         command, Switcher, 0);
    return rows;
}

QList<Shortcut*> HotkeyManager::createDsk()
{
    // The lists are read by column: DSK 1 gets =, / and *, DSK 2 gets 7, 8 and 9, DSK 3 gets 4, 5
    // and 6, DSK 4 gets 1, 2 and 3. The Num+ prefix makes them keypad keys, which are different
    // sequences from the plain digits of the program rows.
    const QStringList select{"Num+=", "Num+7", "Num+4", "Num+1"};
    const QStringList take{"Num+/", "Num+8", "Num+5", "Num+2"};
    const QStringList autoKeys{"Num+*", "Num+9", "Num+6", "Num+3"};
    QList<Shortcut*> rows;
    for (int i = 1; i <= SlotCount::Dsk; ++i) {
        rows << toggleRow(QT_TR_NOOP("DSK SELECT %1:"), i, keyOf(select, i, false), CommandType::DskSelectPreview,
                          LayoutType::Dsk, i - 1);
        rows << toggleRow(QT_TR_NOOP("DSK TAKE %1:"), i, keyOf(take, i, false), CommandType::DskTake, LayoutType::Dsk,
                          i - 1);
        rows << toggleRow(QT_TR_NOOP("DSK AUTO %1:"), i, keyOf(autoKeys, i, false), CommandType::DskAuto,
                          LayoutType::Dsk, i - 1);
    }
    return rows;
}

QList<Shortcut*> HotkeyManager::createSwitcher()
{
    // The strip may be absent; the rows that press its buttons are then still built, only without
    // a connection, so the group keeps the same names and stored keys.
    ProgramWindow* window = ProgramWindow::instance();
    SwitcherMixerWidget* strip =
        window && window->videoMixerWidget() ? window->videoMixerWidget()->switcherMixerWidget() : nullptr;
    auto buttonRow = [this, window](const char* name, const char* key, QAbstractButton* button) {
        auto* row = new Shortcut(QKeySequence(QString::fromLatin1(key), QKeySequence::PortableText),
                                 QString::fromLatin1(name), tr(name), window ? window->mainWindow() : nullptr);
        // Pressing the real button runs whatever a mouse click on it would run. As context object,
        // the button ends the connection when it is deleted.
        if (button)
            connect(row, &QShortcut::activated, button, [button] { button->animateClick(); });
        return row;
    };
    using namespace CommandType;
    const int S = LayoutType::Switcher;
    QList<Shortcut*> rows;
    rows << buttonRow(QT_TR_NOOP("BKGD TAKE:"), "Num+0", strip ? strip->bkgdTakeBtn() : nullptr);
    // The same command as the DSK AUTO rows, told apart by the layout type: Switcher here, Dsk
    // there.
    rows << toggleRow(QT_TR_NOOP("BKGD AUTO:"), 0, QKeySequence(QStringLiteral("Num+."), QKeySequence::PortableText),
                      DskAuto, S, 0);
    rows << toggleRow(QT_TR_NOOP("BKGD:"), 0, QKeySequence(QStringLiteral("Ctrl+B")), SwitcherBkgd, S, 0);
    rows << toggleRow(QT_TR_NOOP("FTB:"), 0, QKeySequence(QStringLiteral("Ctrl+F")), SwitcherFtb, S, 0);
    rows << buttonRow(QT_TR_NOOP("TAKE:"), "Ctrl+T", strip ? strip->takeBtn() : nullptr);
    rows << toggleRow(QT_TR_NOOP("AUTO:"), 0, QKeySequence(QStringLiteral("Ctrl+A")), SwitcherAuto, S, 0);
    return rows;
}

QList<Shortcut*> HotkeyManager::createMediaTab()
{
    using namespace LayoutType;
    const int browser1 = CommandType::MediaBrowser1;
    QList<Shortcut*> rows;
    const struct {
        const char* name;
        const char* key;
        int layout;
    } panels[] = {{QT_TR_NOOP("AUDIO MIXER:"), "Alt+A", AudioMixer},
                  {QT_TR_NOOP("PTZ:"), "Alt+P", Ptz},
                  {QT_TR_NOOP("VIDEO HUB:"), "Alt+V", VideoHub},
                  {QT_TR_NOOP("SYSTEM:"), "Alt+S", System}};
    for (const auto& panel : panels)
        rows << valueRow(QString::fromLatin1(panel.name), 0, QKeySequence(QString::fromLatin1(panel.key)),
                         ModelManager::DisplayLayoutName(panel.layout, 0, true, false), browser1, System, 0);
    for (int i = 1; i <= SlotCount::Clip; ++i)
        rows << valueRow(QT_TR_NOOP("CLIP %1:"), i, keyOf({"Z", "X"}, i, true), slotName(Clip, i), browser1, System, 0);
    for (int i = 1; i <= SlotCount::Still; ++i)
        rows << valueRow(QT_TR_NOOP("STILL %1:"), i, keyOf({"C", "V"}, i, true), slotName(Still, i), browser1, System,
                         0);
    for (int i = 1; i <= SlotCount::Audio; ++i)
        rows << valueRow(QT_TR_NOOP("AUDIO %1:"), i, keyOf({"B"}, i, false), slotName(Audio, i), browser1, System, 0);
    for (int i = 1; i <= SlotCount::Me; ++i)
        rows << valueRow(QT_TR_NOOP("M/E %1:"), i, keyOf({"N", "M", ",", "."}, i, false), slotName(Me, i),
                         CommandType::MediaBrowser2, System, 0);
    const struct {
        const char* name;
        const char* key;
    } transport[] = {{QT_TR_NOOP("Previous Play:"), "Shift+P"},    {QT_TR_NOOP("Previous Frame:"), "Shift+,"},
                     {QT_TR_NOOP("Play:"), "Space"},               {QT_TR_NOOP("Next Frame:"), "Shift+."},
                     {QT_TR_NOOP("Next Play:"), "Shift+N"},        {QT_TR_NOOP("Auto Play:"), "Shift+A"},
                     {QT_TR_NOOP("Auto Pause:"), "Ctrl+Shift+A"}, {QT_TR_NOOP("Play Playlist:"), "L"},
                     {QT_TR_NOOP("Repeat Playback:"), "Shift+L"}};
    for (const auto& row : transport)
        rows << transportRow(QString::fromLatin1(row.name),
                             QKeySequence(QString::fromLatin1(row.key), QKeySequence::PortableText));
    return rows;
}

QList<Shortcut*> HotkeyManager::createOutput()
{
    using namespace CommandType;
    const int Y = LayoutType::System;
    QList<Shortcut*> rows;
    // Going live is never on a key a common command uses (Ctrl+S saves, as everywhere).
    rows << toggleRow(QT_TR_NOOP("Streaming:"), 0, QKeySequence("Ctrl+Alt+S"), Streaming, Y, 0);
    rows << toggleRow(QT_TR_NOOP("Recording:"), 0, QKeySequence("Ctrl+R"), Recording, Y, 0);
    rows << toggleRow(QT_TR_NOOP("DOR Adadoz:"), 0, QKeySequence("Ctrl+I"), IsoCorder, Y, 0);
    rows << toggleRow(QT_TR_NOOP("Playout:"), 0, QKeySequence("Ctrl+P"), Playout, Y, 0);
    rows << toggleRow(QT_TR_NOOP("Grab:"), 0, QKeySequence("Ctrl+G"), Grab, Y, 0, true);
    return rows;
}

QString HotkeyManager::filePath() const
{
    return contents.hotkeysPath + QDir::separator() + fileName + QStringLiteral(".json");
}

void HotkeyManager::loadSetting()
{
    const QJsonObject top = readJsonObject(filePath());
    if (top.isEmpty())
        return;
    const QJsonObject keys = top.value(QStringLiteral("HOTKEY")).toObject();
    if (keys.isEmpty())
        return;
    for (Shortcut* row : qAsConst(m_hotkeys)) {
        const auto member = keys.constFind(row->name());
        if (member == keys.constEnd() || member->isNull())
            continue;
        // An empty string gives an empty sequence, which is set like any other key: a hotkey the
        // user removed stays removed after loading.
        const QKeySequence key(member->toString(), QKeySequence::PortableText);
        // The window's own commands keep their keys (a file from an earlier version may hold
        // Ctrl+S for a row): such a row keeps its default, every other stored key is kept.
        if (reservedKeys.contains(key) && !key.isEmpty()) {
            qInfo().noquote() << "hotkey" << row->name() << "keeps" << row->defaultKey().toString()
                              << ": its stored key" << key.toString() << "belongs to a window command";
            continue;
        }
        row->setKey(key);
    }
}

bool HotkeyManager::saveSetting()
{
    // Rows without a key are stored as empty strings and not left out, since loadSetting() would
    // leave a missing row on its default. Portable text keeps the file independent of the
    // interface language.
    QJsonObject keys;
    for (const Shortcut* row : qAsConst(m_hotkeys))
        keys.insert(row->name(), row->key().toString(QKeySequence::PortableText));
    return writeJsonObject(filePath(), QJsonObject{{QStringLiteral("HOTKEY"), keys}}, "hotkey", m_error);
}

bool HotkeyManager::hotkeyContains(const QKeySequence& key) const
{
    // Several rows may have no key, and a standard key can be empty on a platform, so without this
    // test the empty key would count as taken.
    if (key.isEmpty())
        return false;
    for (const Shortcut* row : m_hotkeys)
        if (row->key() == key)
            return true;
    for (const Shortcut* row : m_internalShortcuts)
        if (row->key() == key)
            return true;
    for (const QKeySequence& reserved : reservedKeys)
        if (reserved == key)
            return true;
    return false;
}

void HotkeyManager::setRegistered(bool on)
{
    for (Shortcut* row : qAsConst(m_hotkeys))
        row->setEnabled(on);
}

void HotkeyManager::hotkeyChange()
{
    // sender() is set only while a signal runs this slot; after a plain call it is null and
    // nothing happens.
    if (auto* row = qobject_cast<Shortcut*>(sender()))
        MediaTransport::run(row->name());
}
