// The audio-mixer, media-list and tally commands of the dispatcher.

#include "app/control/CommandManager.h"

#include "app/control/ControlRange.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/switcher/AudioMixerWidget.h"
#include "libtally/server/TallyManager.h"
#include "app/window/WindowManager.h"

#include <QDebug>
#include <QSettings>

void CommandManager::audioMixing(const Model& model)
{
    busy = true;
    WindowManager* window = WindowManager::instance();
    AudioMixerWidget* strip = window ? window->audioMixerWidget(model.layoutType, model.layoutIndex) : nullptr;
    if (strip) {
        // Clamped before the switch, so a value outside the control's range moves the strip to the
        // nearest limit instead of being dropped. The on/off cases then read anything but 0 as on.
        const int v = ControlRange::clamp(model.commandType, model.intValue());
        switch (model.commandType) {
        case CommandType::AudioPanning:
            strip->panningChanged(v);
            break;
        case CommandType::AudioVolume:
            strip->gainChanged(v);
            break;
        case CommandType::AudioMixing:
            strip->mixerOutputChange(v != 0);
            break;
        case CommandType::AudioHeadphone:
            strip->headphoneChange(v != 0);
            break;
        case CommandType::AudioForcePgm:
            strip->forcePgmChange(v != 0);
            break;
        default:
            break;
        }
    }
    busy = false;
}

// Steps one row and wraps at both ends: with 5 rows, previous from 0 gives 4 and next from 4 gives
// 0. Any type other than MediaPrevious counts as next.
int CommandManager::mediaListRow(int commandType, int selected, int count)
{
    if (commandType == CommandType::MediaPrevious) {
        // Also covers a negative selection, which goes to the last row. With an empty list the
        // result is -1.
        if (selected < 1)
            selected = count;
        return selected - 1;
    }
    // A selection of -1 moves to row 0, and one at or past the last row, as after the list has
    // shrunk, wraps to 0.
    return selected < count - 1 ? selected + 1 : 0;
}

void CommandManager::mediaListPlay(const Model& model)
{
    MediaManager* media = MediaManager::instance();
    MediaGroup* slot = media ? media->itemOfType(model.layoutType, model.layoutIndex) : nullptr;
    switch (model.commandType) {
    case CommandType::MediaReversePlay:
    case CommandType::MediaPlay:
        // Leaves before busy is touched, so there is no flag to put back here.
        if (!slot)
            return;
        if (slot->media()) {
            if (model.intValue() != 0)
                slot->play(model.commandType == CommandType::MediaReversePlay);
            else
                slot->pause();
        } else {
            // The slot holds no media, so nothing can play and the play value goes back to 0. busy
            // is held only around this set().
            busy = true;
            set(CommandType::MediaPlay, model.layoutType, model.layoutIndex, ValueType::Boolean, QStringLiteral("0"));
            busy = false;
        }
        break;
    case CommandType::MediaPlaylist:
    case CommandType::MediaRepeat:
        // A clip playing on takes the change at once: it loops by itself, or ends at its end.
        if (slot)
            slot->updateRepeat();
        break;
    case CommandType::MediaPrevious:
    case CommandType::MediaNext: {
        busy = true;
        WindowManager* window = WindowManager::instance();
        // The step starts from the stored MediaSelect value, not from the list widget's own
        // current row.
        const int selected = intValue(CommandType::MediaSelect, model.layoutType, model.layoutIndex);
        const int count = window ? window->mediaListCount(model.layoutType, model.layoutIndex) : 0;
        if (window)
            window->mediaListSelect(model.layoutType, model.layoutIndex,
                                    mediaListRow(model.commandType, selected, count));
        busy = false;
        break;
    }
    default:
        break;
    }
}

// Builds one digit per camera slot, indexed from 0: 1 for program, 2 for preview, 0 for neither.
// An index outside the slots, such as -1, marks nothing.
QString CommandManager::tallyString(int programCamera, int previewCamera)
{
    QString tally(SlotCount::Cam, QLatin1Char('0'));
    if (previewCamera >= 0 && previewCamera < SlotCount::Cam)
        tally[previewCamera] = QLatin1Char('2');
    // Written after preview so that program wins: camera 0 on both buses gives 1 in the first
    // place, not 2.
    if (programCamera >= 0 && programCamera < SlotCount::Cam)
        tally[programCamera] = QLatin1Char('1');
    return tally;
}

void CommandManager::tallyCommand()
{
    // Read on each call, so a changed setting applies from the next tally. When it is off nothing
    // is sent, not even a string of zeros.
    if (!QSettings().value(QStringLiteral("tallyLights"), true).toBool())
        return;
    // A bus showing something other than a camera, such as a clip, yields -1, and tallyString()
    // then leaves that bus out.
    auto camera = [](const QString& name) {
        return ModelManager::layoutTypeFromString(name) == LayoutType::Cam ? ModelManager::layoutIndexFromString(name)
                                                                           : -1;
    };
    const QString tally = tallyString(camera(textValue(CommandType::SwitcherSelectPgm)),
                                      camera(textValue(CommandType::SwitcherSelectPvw)));
    if (TallyManager::m_instance)
        TallyManager::m_instance->tallyCommand(tally);
    qDebug() << "tally data" << tally;
}
