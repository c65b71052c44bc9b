/*
 * Builds the rows that edit one macro step or show one whole macro. A step row works on its own
 * copy of the step: the chosen slot decides which commands are offered, and the command decides
 * the values, so the lists are always refilled in that order. User edits from the widgets meet in
 * MacroItem::valueChange, which tells them apart by sender and hands the changed copy to
 * MacroManager. A macro row instead points at the MacroData itself and must not be used after that
 * macro is deleted. Both kinds advance a progress bar from a timer of their own, between
 * playProgress and stopProgress.
 */
#include "app/macro/MacroItem.h"

#include "app/control/ModelManager.h"
#include "app/macro/MacroData.h"
#include "app/macro/MacroManager.h"
#include "app/common/TimecodeDisplay.h"
#include "app/common/ProgramWindow.h"
#include "libcommon/timing/Timecode.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/progress/ProgressBar.h"
#include "libwidgets/widgets/small/CroppingLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTimer>

namespace {
// The timer interval and also the amount added to the elapsed time at each tick, so the bars count
// ticks and do not read a clock.
constexpr int ProgressTick = 30; // ms

// Packs a slot into one item value as a map with a single entry, layout type to index. valueChange
// unpacks it with firstKey() and first(), so it must stay at exactly one entry.
QVariant slotData(int layoutType, int index)
{
    QMap<int, int> pair;
    pair.insert(layoutType, index);
    return QVariant::fromValue(pair);
}

// Adds an entry for each slot of the type. The translated name is what the user sees and the
// untranslated one is what the step stores, so saved macros do not depend on the interface
// language.
void addSlots(QList<AvailableValue>& out, int layoutType)
{
    for (int i = 0; i < SlotCount::of(layoutType); ++i)
        out.append({ModelManager::DisplayLayoutNameTr(layoutType, i, true, true),
                    ModelManager::DisplayLayoutName(layoutType, i, true, true), false});
}

// Adds 0 to count - 1 with 0 as the default; a count of 0 adds nothing and so leaves no default
// either.
void numbers(QList<AvailableValue>& out, int count)
{
    for (int i = 0; i < count; ++i)
        out.append({QString::number(i), QString::number(i), i == 0});
}

ProgressBar* makeBar(QWidget* parent)
{
    auto* bar = new ProgressBar(parent);
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setFixedHeight(2);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setFormat(QString());
    bar->setTextVisible(false);
    bar->fullRender = true;
    // Hidden until playback starts; a hidden widget takes no room in the layout, so an idle row
    // has no gap for it.
    bar->hide();
    return bar;
}
} // namespace

MacroItem::MacroItem(const Model& step, QWidget* parent)
    : QWidget(parent),
      gridLayout(new QGridLayout(this)),
      m_layoutTypeList(new ComboBox(this)),
      m_commandTypeList(new ComboBox(this)),
      m_commandValueList(new ComboBox(this)),
      m_durationSpin(new TimecodeDisplay(this)),
      m_progressBar(makeBar(this)),
      model(step),
      progressTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("MacroItem"));
    resize(376, 32);
    gridLayout->setVerticalSpacing(0);
    // A margin of -1 leaves the left and right margins to the widget style, while top and bottom
    // are forced to 0.
    gridLayout->setContentsMargins(-1, 0, -1, 0);
    gridLayout->setSizeConstraint(QLayout::SetMinimumSize);
    m_layoutTypeList->setObjectName(QStringLiteral("layoutTypeList"));
    m_layoutTypeList->setFixedWidth(80);
    m_commandTypeList->setObjectName(QStringLiteral("commandTypeList"));
    m_commandTypeList->setFixedWidth(140);
    m_commandValueList->setObjectName(QStringLiteral("commandValueList"));
    m_commandValueList->setFixedWidth(80);
    m_durationSpin->setObjectName(QStringLiteral("durationSpin"));
    gridLayout->addWidget(m_layoutTypeList, 0, 1);
    gridLayout->addWidget(m_commandTypeList, 0, 2);
    gridLayout->addWidget(m_commandValueList, 0, 3);
    gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    gridLayout->addWidget(m_durationSpin, 0, 5);
    gridLayout->addWidget(m_progressBar, 1, 0, 1, 7);

    progressTimer->setInterval(ProgressTick);
    m_durationSpin->updateTimeCode(Timecode(Timecode::MM_SS_FF, 10.0));
    m_durationSpin->setRange(0, 99999);
    m_durationSpin->setTimeCodeFormat(false, false);
    // The wait is kept in milliseconds but shown in tenths: 2500 becomes 25, which is 2.5 seconds
    // at the 10 units per second set above. Setting it before the connections below keeps this
    // first value from being taken for an edit.
    m_durationSpin->setValue(model.delayTime / 100);
    connect(m_durationSpin, &TimecodeDisplay::timeCodeEditingFinished, this, &MacroItem::valueChange);
    // The timer shares the slot with the edit widgets, and valueChange recognises it by sender().
    connect(progressTimer, &QTimer::timeout, this, &MacroItem::valueChange);
    connect(m_layoutTypeList, qOverload<int>(&QComboBox::currentIndexChanged), this, &MacroItem::valueChange);
    connect(m_commandTypeList, qOverload<int>(&QComboBox::currentIndexChanged), this, &MacroItem::valueChange);
    connect(m_commandValueList, qOverload<int>(&QComboBox::currentIndexChanged), this, &MacroItem::valueChange);
    // Comes last because it fills the lists created above and needs the step copy to select the
    // matching entries.
    initialize();
}

MacroItem::~MacroItem() = default;

void MacroItem::initialize()
{
    {
        // Clearing and filling a combo box changes its current index. Unblocked, that would reach
        // valueChange as a choice by the user, which resets the command and value of the step.
        const QSignalBlocker block(m_layoutTypeList);
        m_layoutTypeList->clear();
        const auto add = [this](int type, int index) {
            m_layoutTypeList->addItem(ModelManager::DisplayLayoutNameTr(type, index, true, true), slotData(type, index));
        };
        // Type 0 with index 0 stands for a step that only waits. It has to remain the first entry,
        // since the selection below falls back to index 0 for it.
        m_layoutTypeList->addItem(tr("DELAY"), slotData(0, 0));
        m_layoutTypeList->insertSeparator(m_layoutTypeList->count());
        add(LayoutType::System, 0);
        add(LayoutType::Switcher, 0);
        for (int i = 0; i < SlotCount::Dsk; ++i)
            add(LayoutType::Dsk, i);
        m_layoutTypeList->insertSeparator(m_layoutTypeList->count());
        add(LayoutType::Preview, 0);
        add(LayoutType::Program, 0);
        for (int type : {LayoutType::Cam, LayoutType::Clip, LayoutType::Still, LayoutType::Audio, LayoutType::Me})
            for (int i = 0; i < SlotCount::of(type); ++i)
                add(type, i);
        if (model.layoutType != 0 || model.layoutIndex != 0) {
            // The entry is looked up by its shown text, so this call must use the same flags as
            // the add lambda. If nothing matches, the first entry is shown but the step copy keeps
            // its slot.
            const int found = m_layoutTypeList->findText(
                ModelManager::DisplayLayoutNameTr(model.layoutType, model.layoutIndex, true, true));
            m_layoutTypeList->setCurrentIndex(found >= 0 ? found : 0);
        } else {
            m_layoutTypeList->setCurrentIndex(0);
        }
    }
    // The command has to be settled first, because it may still be -1 here and the value list is
    // built from it.
    commandTypeSetting();
    commandValueSetting();
}

// Refills the command list for the slot in the step copy and selects the step's command. It
// changes only the copy; the macro sees a command picked here once valueChange passes the copy on.
void MacroItem::commandTypeSetting()
{
    const QSignalBlocker block(m_commandTypeList);
    m_commandTypeList->clear();
    const bool shown = model.layoutType != 0;
    // A pure wait has neither command nor value, so both lists disappear and only the duration can
    // be edited.
    m_commandTypeList->setVisible(shown);
    m_commandValueList->setVisible(shown);
    ModelManager* manager = ModelManager::instance();
    const QList<int> commands = manager ? manager->data.availableCommand(model.layoutType) : QList<int>();
    for (int c : commands) {
        // These commands each open a new group in the list. The count check keeps a separator from
        // becoming the very first row.
        if (m_commandTypeList->count() > 0 &&
            (c == CommandType::MediaBrowser1 || c == CommandType::AudioPanning || c == CommandType::SwitcherSelectPvw ||
             c == CommandType::MediaSelect || c == CommandType::MeSelectScene))
            m_commandTypeList->insertSeparator(m_commandTypeList->count());
        // The command number travels as item data, because separators take up rows too and a row
        // index would not match it.
        m_commandTypeList->addItem(ModelManager::CommandTypeNameTr(qBound(0, c, CommandType::Count - 1)), c);
    }
    // -1 means that no command is chosen yet, as after a change of slot; the first one offered is
    // then taken. A command already set is left alone, even if this slot does not offer it.
    if (!commands.isEmpty() && model.commandType == -1)
        model.commandType = commands.first();
    // The clamp only keeps the name lookup in range for -1. With no commands the list is empty, so
    // nothing is found and nothing is selected.
    const int found =
        m_commandTypeList->findText(ModelManager::CommandTypeNameTr(qBound(0, model.commandType, CommandType::Count - 1)));
    if (found >= 0)
        m_commandTypeList->setCurrentIndex(found);
}

// Refills the value list for the current command and derives the value type from it. A value
// already stored is looked up and kept; only an empty one is replaced by the default entry.
void MacroItem::commandValueSetting()
{
    const QSignalBlocker block(m_commandValueList);
    m_commandValueList->clear();
    const QList<AvailableValue> values = availableValues(model.layoutType, model.layoutIndex, model.commandType);
    for (const AvailableValue& v : values)
        m_commandValueList->addItem(v.text, v.value);
    ModelManager* manager = ModelManager::instance();
    model.valueType = manager ? manager->data.availableValueType(model.commandType) : -1;
    if (values.isEmpty() || !model.strValue.isEmpty()) {
        // The search goes by stored value, not by shown text, as the two can differ: a volume
        // shown as 50 is stored as 5000.
        const int found = m_commandValueList->findData(model.strValue);
        if (found >= 0)
            m_commandValueList->setCurrentIndex(found);
        return;
    }
    for (const AvailableValue& v : values)
        if (v.isDefault) {
            // The default goes into the step copy as well as the list, because the signals are
            // blocked and valueChange will not pick it up from the selection.
            model.strValue = v.value;
            m_commandValueList->setCurrentIndex(m_commandValueList->findText(v.text));
            return;
        }
}

// Lists what a command accepts. The value type decides first, and only commands that are neither
// Boolean nor Mouse reach the switch. An empty result means that there is nothing to choose. It
// uses no row state, so it can be called without a MacroItem.
QList<AvailableValue> MacroItem::availableValues(int layoutType, int layoutIndex, int commandType)
{
    QList<AvailableValue> out;
    ModelManager* manager = ModelManager::instance();
    const int t = manager ? manager->data.availableValueType(commandType) : -1;
    if (t == ValueType::Boolean) {
        out.append({QStringLiteral("TRUE"), QStringLiteral("1"), true});
        // The two automatic commands offer TRUE alone; the other Boolean commands can be set
        // either way.
        if (commandType != CommandType::SwitcherAuto && commandType != CommandType::DskAuto)
            out.append({QStringLiteral("FALSE"), QStringLiteral("0"), false});
        return out;
    }
    if (t == ValueType::Mouse) {
        out.append({QStringLiteral("TRUE"), QStringLiteral("-1"), true});
        return out;
    }
    switch (commandType) {
    case CommandType::MediaBrowser1:
        out.append({ModelManager::DisplayLayoutNameTr(LayoutType::AudioMixer, 0, true, false),
                    ModelManager::DisplayLayoutName(LayoutType::AudioMixer, 0, true, false), false});
        addSlots(out, LayoutType::Clip);
        addSlots(out, LayoutType::Still);
        addSlots(out, LayoutType::Audio);
        break;
    case CommandType::MediaBrowser2:
        addSlots(out, LayoutType::Me);
        // Marks the first slot as the default, guarding against a slot count of 0, where first()
        // must not be called.
        if (!out.isEmpty())
            out.first().isDefault = true;
        break;
    case CommandType::AudioPanning:
        // Runs from 100 down to -100 in steps of 10, which gives 21 entries with the middle one,
        // 0, as the default.
        for (int v = 100; v >= -100; v -= 10)
            out.append({QString::number(v), QString::number(v), v == 0});
        break;
    case CommandType::AudioVolume:
        // Shown as 0 to 100 but stored a hundred times larger: the entry 70 stores "7000" and the
        // default 100 stores "10000".
        for (int v = 100; v >= 0; v -= 10)
            out.append({QString::number(v), QString::number(v * 100), v == 100});
        break;
    case CommandType::SwitcherSelectPvw:
    case CommandType::SwitcherSelectPgm:
    case CommandType::DskSelectMedia:
        // The order of these calls is the order in the list and also decides the default, which is
        // the first slot added.
        addSlots(out, LayoutType::Cam);
        addSlots(out, LayoutType::Clip);
        addSlots(out, LayoutType::Still);
        addSlots(out, LayoutType::Me);
        if (!out.isEmpty())
            out.first().isDefault = true;
        break;
    case CommandType::DskSelectTransition:
        // The number of choices depends on the slot: 0 and 1 for a Dsk, 0 to 5 for the switcher
        // and none for other types.
        if (layoutType == LayoutType::Dsk)
            numbers(out, 2);
        else if (layoutType == LayoutType::Switcher)
            numbers(out, 6);
        break;
    case CommandType::DskDuration:
        // Offers 2.0 down to 0.1 seconds and stores tenths as a whole number: the default 8 is
        // shown as "0.8 sec".
        for (int v = 20; v >= 1; --v)
            out.append({QString::asprintf("%2.1f", v * 0.1) + QStringLiteral(" sec"), QString::number(v), v == 8});
        break;
    case CommandType::MediaSelect: {
        // The count belongs to the addressed slot at the time of the call, so the list is not
        // updated by itself when that slot's media change. Without a program window it is empty.
        ProgramWindow* window = ProgramWindow::instance();
        numbers(out, window ? window->mediaListCount(layoutType, layoutIndex) : 0);
        break;
    }
    case CommandType::MeSelectScene:
    case CommandType::MeSelectKinet:
        // Scenes and camera presets are counted from the slot's scene source, which the input
        // slots do not hold yet: no entries.
        break;
    default:
        break;
    }
    return out;
}

// Continues from the current elapsed count and does not reset it, so a run has to be ended with
// stopProgress before the next one starts.
void MacroItem::playProgress()
{
    m_progressBar->show();
    // The maximum is one tick short of the wait, so that the bar fills before the step is over: a
    // wait of 300 ms gives 270, which is reached on the ninth tick.
    m_progressBar->setRange(0, model.delayTime - ProgressTick);
    progressTimer->start();
}

void MacroItem::stopProgress()
{
    progressTimer->stop();
    elapsed = 0;
    m_progressBar->setValue(0);
    m_progressBar->hide();
}

// Works only when called through a signal, since it asks sender() which widget changed; for a
// direct call there is no sender and it returns. Edits update the step copy first and then replace
// the step with the same id in the current macro.
void MacroItem::valueChange()
{
    QObject* from = sender();
    MacroManager* macros = MacroManager::instance();
    if (from == m_durationSpin) {
        model.delayTime = m_durationSpin->getValue() * 100;
    } else if (from == progressTimer) {
        elapsed += ProgressTick;
        m_progressBar->setValue(elapsed);
        // Returns early because a tick is no edit; going on would rewrite the step in the macro
        // every 30 ms.
        return;
    } else if (from == m_layoutTypeList) {
        // An entry without slot data yields an empty map, and the step then keeps its old slot.
        const QMap<int, int> pair = m_layoutTypeList->currentData(Qt::UserRole).value<QMap<int, int>>();
        if (!pair.isEmpty()) {
            model.layoutType = pair.firstKey();
            model.layoutIndex = pair.first();
        }
        // The old command and value may not exist for the new slot. Resetting them makes the two
        // calls below choose the first command and its default value.
        model.commandType = -1;
        model.valueType = -1;
        model.strValue.clear();
        commandTypeSetting();
        commandValueSetting();
    } else if (from == m_commandTypeList) {
        model.commandType = m_commandTypeList->currentData(Qt::UserRole).toInt();
        model.valueType = -1;
        // Emptying the value is what lets commandValueSetting apply the default of the new
        // command; the old text would otherwise be kept.
        model.strValue.clear();
        commandValueSetting();
    } else if (from == m_commandValueList) {
        model.strValue = m_commandValueList->currentData(Qt::UserRole).toString();
    } else {
        return;
    }
    // Without a manager the edit stays in this row's copy.
    if (macros)
        macros->setMacroModel(model);
}

MacroGroupItem::MacroGroupItem(MacroData* macro, QWidget* parent)
    : QWidget(parent),
      gridLayout(new QGridLayout(this)),
      m_macroName(new CroppingLabel(this)),
      m_duration(new QLabel(this)),
      m_hotkey(new QLabel(this)),
      m_progressBar(makeBar(this)),
      macro(macro),
      progressTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("MacroGroupItem"));
    resize(424, 26);
    setMinimumHeight(26);
    setMaximumHeight(26);
    gridLayout->setVerticalSpacing(0);
    gridLayout->setContentsMargins(-1, 0, -1, 0);
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("widget"));
    line->setMaximumHeight(1);
    gridLayout->addWidget(line, 0, 0, 1, 5);
    m_macroName->setObjectName(QStringLiteral("macroName"));
    m_macroName->setFixedWidth(120);
    m_macroName->setText(QStringLiteral("Macro Name"));
    m_duration->setObjectName(QStringLiteral("duration"));
    m_duration->setFixedWidth(120);
    m_duration->setText(QStringLiteral("Duration"));
    m_hotkey->setObjectName(QStringLiteral("hotkey"));
    m_hotkey->setFixedWidth(100);
    m_hotkey->setText(QStringLiteral("Hotkey"));
    gridLayout->addWidget(m_macroName, 1, 0);
    gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
    gridLayout->addWidget(m_duration, 1, 2);
    gridLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    gridLayout->addWidget(m_hotkey, 1, 4);
    gridLayout->addWidget(m_progressBar, 2, 0, 1, 5);
    progressTimer->setInterval(ProgressTick);
    connect(progressTimer, &QTimer::timeout, this, &MacroGroupItem::valueChange);
    // Connected before the forwarding signal, and Qt calls receivers in the order of connection,
    // so the macro already has its new name when listeners of macroNameChange run.
    connect(m_macroName, &CroppingLabel::editFinished, this, &MacroGroupItem::nameChange);
    connect(m_macroName, &CroppingLabel::editFinished, this, &MacroGroupItem::macroNameChange);
    updateInfo();
}

MacroGroupItem::~MacroGroupItem() = default;

// Has to be called again after the macro's steps, name or hotkey change, because the labels hold
// text copied from it. Without a macro the placeholder texts stay.
void MacroGroupItem::updateInfo()
{
    if (!macro)
        return;
    m_macroName->setText(macro->name);
    const Timecode timecode(Timecode::MM_SS_FF, 10.0);
    // The waits are added up in milliseconds and then divided into tenths, matching the 10 frames
    // per second of the timecode: 12300 ms become 123 frames.
    m_duration->setText(tr("Duration") + QStringLiteral(": %1").arg(timecode.getTimecodeFromFrames(macro->duration() / 100)));
    m_hotkey->setText(macro->hotkey.toString(QKeySequence::NativeText));
}

// Hands out a reference into the macro, so unlike updateInfo() it needs a macro to be set, and the
// reference lasts only as long as that macro. The same holds for name().
const QString& MacroGroupItem::id() const
{
    return macro->id;
}

const QString& MacroGroupItem::name() const
{
    return macro->name;
}

// Unlike the step row this one starts over by itself: count and bar go back to 0 first, so it can
// be called while a run is still showing.
void MacroGroupItem::playProgress()
{
    progressTimer->stop();
    elapsed = 0;
    m_progressBar->setValue(0);
    m_progressBar->hide();
    m_progressBar->show();
    // The length is read once here; steps edited during the run do not change the range.
    m_progressBar->setRange(0, (macro ? macro->duration() : 0) - ProgressTick);
    progressTimer->start();
}

void MacroGroupItem::stopProgress()
{
    progressTimer->stop();
    elapsed = 0;
    m_progressBar->setValue(0);
    m_progressBar->hide();
}

void MacroGroupItem::valueChange()
{
    if (sender() != progressTimer)
        return;
    elapsed += ProgressTick;
    m_progressBar->setValue(elapsed);
}

// Writes straight into the shared MacroData, so the new name is in memory at once but reaches the
// file only with the next MacroManager::saveSetting.
void MacroGroupItem::nameChange(QString name)
{
    if (macro)
        macro->name = name;
}
