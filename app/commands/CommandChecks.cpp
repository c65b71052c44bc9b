// The dispatcher's check of a record from a remote client or a macro before it is applied: the
// record must address a control value the program has, press a control that is pressed or set
// one that holds a value, with a value the control takes (read as the control's own type): a
// boolean 0 or 1, a number in its range, the name of an input slot of the kinds the control
// selects, a row its list holds, a transition duration its panel's slider can set. A record that fails is not applied, so nothing changes on air
// and no client is told a state the program does not have.
#include "app/control/CommandManager.h"

#include "app/control/ControlRange.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaManager.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MePropertyWidget.h"
#include "app/switcher/DskWidget.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/TransitionItems.h"
#include "app/switcher/TransitionWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/window/WindowManager.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QListWidget>

#include <initializer_list>

namespace {
// The name a source selection takes for no source: the bus shows black.
const char BlackName[] = "BLACK";

bool decimal(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok && !text.isEmpty() && !text.startsWith(QLatin1Char('+')) && text.trimmed() == text;
}

// Whether name is the program's own name of one of its input slots of those kinds ("CAM 1",
// "M/E 8"): the slot exists, and the name is written as the program writes it.
bool slotName(const QString& name, std::initializer_list<int> kinds)
{
    const int type = ModelManager::layoutTypeFromString(name);
    const int index = ModelManager::layoutIndexFromString(name);
    bool kind = false;
    for (int k : kinds)
        kind = kind || k == type;
    if (!kind || index < 0 || index >= SlotCount::of(type))
        return false;
    if (name != ModelManager::DisplayLayoutName(type, index, true, true))
        return false;
    MediaManager* media = MediaManager::instance();
    return !media || media->itemOfType(type, index);
}

QString kindNames(std::initializer_list<int> kinds)
{
    QStringList names;
    for (int k : kinds)
        names << QString::fromLatin1(ModelManager::LayoutTypeName[k]);
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QLatin1Char(' ')) + QStringLiteral(" or ") + last;
}

QString valueTypeName(int valueType)
{
    const QStringList& names = ModelManager::ValueTypeNames();
    return valueType >= 0 && valueType < names.size() ? names.at(valueType) : QString::number(valueType);
}

// The transition panel a "[DSK] SELECT TRANSITION" or "[DSK] DURATION" record is for: the
// background's (layout SWITCHER) or keyer n's (layout DSK, index n); null without the window.
TransitionWidget* transitionPanel(const Model& model)
{
    WindowManager* window = WindowManager::instance();
    VideoMixerWidget* panel = window ? window->videoMixerWidget() : nullptr;
    if (!panel)
        return nullptr;
    if (model.layoutType == LayoutType::Switcher)
        return panel->switcherMixerWidget() ? panel->switcherMixerWidget()->transitionWidget() : nullptr;
    if (model.layoutType == LayoutType::Dsk && model.layoutIndex >= 0 && model.layoutIndex < panel->dskWidgets().size())
        return panel->dskWidgets().at(model.layoutIndex)->ui.dskTransitionList;
    return nullptr;
}

// The transition panel of a record of the transition panels' values, as the window names it:
// "BKGD" or "DSK 1"; empty for other records.
QString panelName(const Model& model)
{
    if (model.commandType != CommandType::DskSelectTransition && model.commandType != CommandType::DskDuration)
        return QString();
    if (model.layoutType == LayoutType::Switcher)
        return QStringLiteral("BKGD");
    if (model.layoutType == LayoutType::Dsk)
        return QStringLiteral("DSK %1").arg(model.layoutIndex + 1);
    return QString();
}

// Why a transition duration is not taken, or empty: the panel sets what its slider can (a
// stinger's is its clip's length, which nothing sets from outside), and nothing while a take
// plays (its slider is disabled until the take has ended). Without the window, the range any
// panel could set.
QString durationRefusal(const Model& model, int tenths, const QString& name)
{
    TransitionWidget* panel = transitionPanel(model);
    Slider* slider = panel ? panel->form()->durationSlider : nullptr;
    int low = ControlRange::DurationMin, high = ControlRange::DurationMax;
    if (slider) {
        QListWidgetItem* current = panel->currentItem();
        if (current && TransitionItems::isStinger(current))
            return QStringLiteral("%1 is the stinger's clip length while a stinger is chosen").arg(name);
        if (!slider->isEnabled())
            return QStringLiteral("%1 is not set while a take is playing").arg(name);
        low = slider->minimum();
        high = slider->maximum();
    }
    if (tenths < low || tenths > high)
        return QStringLiteral("%1 takes %2 to %3 tenths of a second").arg(name).arg(low).arg(high);
    return QString();
}

// The rows of the list a row value selects from, or -1 when the window shows no such list (a
// program without its window has nothing to check the row against).
int listRows(const Model& model)
{
    WindowManager* window = WindowManager::instance();
    if (!window)
        return -1;
    const auto count = [](QListWidget* list) { return list ? list->count() : -1; };
    switch (model.commandType) {
    case CommandType::MediaSelect:
        if (model.layoutType == LayoutType::Me) {
            GfxListWidget* list = window->gfxListWidget(model.layoutIndex);
            return list ? count(list->listWidget()) : -1;
        }
        if (!window->mediaListWidget(model.layoutType, model.layoutIndex))
            return -1;
        return window->mediaListCount(model.layoutType, model.layoutIndex);
    case CommandType::MeSelectScene: {
        GfxListWidget* list = window->gfxListWidget(model.layoutIndex);
        return list ? count(list->form()->sceneList) : -1;
    }
    case CommandType::MeSelectKinet: {
        GfxListWidget* list = window->gfxListWidget(model.layoutIndex);
        return list && list->form()->propertyWidget ? count(list->form()->propertyWidget->form()->cameraList) : -1;
    }
    case CommandType::DskSelectTransition: {
        TransitionWidget* transitions = transitionPanel(model);
        return transitions ? count(transitions->form()->listWidget) : -1;
    }
    default:
        return -1;
    }
}

bool isRowValue(int commandType)
{
    return commandType == CommandType::MediaSelect || commandType == CommandType::MeSelectScene ||
           commandType == CommandType::MeSelectKinet || commandType == CommandType::DskSelectTransition;
}
} // namespace

QString CommandManager::refusal(const Model& model) const
{
    using namespace LayoutType;
    if (model.commandType == CommandType::RunningServer)
        return QStringLiteral("the server switch is not set remotely");
    ModelManager* values = ModelManager::instance();
    Variant* v = values ? values->variant(model.commandType, model.layoutType, model.layoutIndex) : nullptr;
    if (!v) {
        const QString command = model.commandType >= 0 && model.commandType < CommandType::Count
                                    ? QString::fromLatin1(ModelManager::CommandTypeName[model.commandType])
                                    : QStringLiteral("?");
        const QString layout = model.layoutType >= 0 && model.layoutType < LayoutType::Count
                                   ? QString::fromLatin1(ModelManager::LayoutTypeName[model.layoutType])
                                   : QStringLiteral("?");
        return QStringLiteral("the program has no control %1 (%2) for layout %3 (%4) index %5")
            .arg(model.commandType)
            .arg(command)
            .arg(model.layoutType)
            .arg(layout)
            .arg(model.layoutIndex);
    }
    // A value of a transition panel names its panel: each panel has one of them.
    const QString panel = panelName(model);
    const QString name = panel.isEmpty() ? ModelManager::commandName(v->commandType)
                                         : QStringLiteral("%1 of %2").arg(ModelManager::commandName(v->commandType), panel);
    // The value is read as the control's own type (and applied so); a press and a value are
    // not taken for each other, and a record of a type no control has sets nothing.
    const bool applied = model.valueType == ValueType::Integer || model.valueType == ValueType::Boolean ||
                         model.valueType == ValueType::String || model.valueType == ValueType::Mouse;
    if (!applied || (model.valueType == ValueType::Mouse) != (v->valueType == ValueType::Mouse))
        return QStringLiteral("%1 takes value type %2 (%3)")
            .arg(name)
            .arg(v->valueType)
            .arg(valueTypeName(v->valueType));
    const QString& value = model.strValue;
    switch (v->valueType) {
    case ValueType::Mouse: {
        // A press the switcher panel would not take now (its part waits for a transition under
        // way) does nothing: its button is disabled.
        WindowManager* window = WindowManager::instance();
        VideoMixerWidget* panel = window ? window->videoMixerWidget() : nullptr;
        const bool switcherPart = model.commandType == CommandType::SwitcherTake ||
                                  model.commandType == CommandType::DskTake;
        if (switcherPart && panel && !panel->isEnabled(model.commandType, model.layoutType, model.layoutIndex))
            return QStringLiteral("%1 waits for the transition under way").arg(name);
        return QString();
    }
    case ValueType::Boolean:
        if (value != QLatin1String("0") && value != QLatin1String("1"))
            return QStringLiteral("%1 takes 0 or 1").arg(name);
        return QString();
    case ValueType::Integer: {
        int number = 0;
        if (!decimal(value, &number))
            return QStringLiteral("%1 takes a whole number").arg(name);
        if (model.commandType == CommandType::DskDuration)
            return durationRefusal(model, number, name);
        int low = 0, high = 0;
        if (!ControlRange::accepts(model) && ControlRange::range(model.commandType, &low, &high))
            return QStringLiteral("%1 takes %2 to %3").arg(name).arg(low).arg(high);
        if (isRowValue(model.commandType)) {
            const int rows = listRows(model);
            if (number < 0 || (rows >= 0 && number >= rows))
                return rows > 0 ? QStringLiteral("%1 takes a row from 0 to %2").arg(name).arg(rows - 1)
                                : QStringLiteral("%1 has no row to select: its list is empty").arg(name);
        }
        return QString();
    }
    case ValueType::String: {
        switch (model.commandType) {
        case CommandType::SwitcherSelectPvw:
        case CommandType::SwitcherSelectPgm:
            if (value == QLatin1String(BlackName) || slotName(value, {Cam, Clip, Still, Me}))
                return QString();
            return QStringLiteral("%1 takes the name of a %2 slot the program has or BLACK")
                .arg(name, kindNames({Cam, Clip, Still, Me}));
        case CommandType::DskSelectMedia:
        case CommandType::DelayMedia:
            if (slotName(value, {Cam, Clip, Still, Me}))
                return QString();
            return QStringLiteral("%1 takes the name of a %2 slot the program has")
                .arg(name, kindNames({Cam, Clip, Still, Me}));
        case CommandType::MediaBrowser1:
            if (slotName(value, {Clip, Still, Audio}))
                return QString();
            return QStringLiteral("%1 takes the name of a %2 slot the program has")
                .arg(name, kindNames({Clip, Still, Audio}));
        case CommandType::MediaBrowser2:
            if (slotName(value, {Me}))
                return QString();
            return QStringLiteral("%1 takes the name of an M/E slot the program has").arg(name);
        default:
            return QString();
        }
    }
    default:
        return QStringLiteral("%1 is not set remotely").arg(name);
    }
}
