// The dispatcher's and the control model's look-ups of the input slots and the switcher panel:
// the slot a name or an engine source stands for, whether the panel part a change acts on is
// enabled, and the keyers' sources checked against the slots after a load. They sit with the
// command handlers, above the slots and panels they reach.
#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/window/WindowManager.h"

bool CommandManager::skipCheck(const Model& model)
{
    WindowManager* window = WindowManager::instance();
    VideoMixerWidget* panel = window ? window->videoMixerWidget() : nullptr;
    // Without a switcher panel nothing is disabled.
    if (!panel || panel->isEnabled(model.commandType, model.layoutType, model.layoutIndex))
        return false;
    busy = true;
    set(model.commandType, model.layoutType, model.layoutIndex, ValueType::Boolean,
        model.strValue == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0"));
    busy = false;
    return true;
}

MediaGroup* CommandManager::slotNamed(const QString& name)
{
    MediaManager* media = MediaManager::instance();
    if (!media)
        return nullptr;
    return media->itemOfType(ModelManager::layoutTypeFromString(name), ModelManager::layoutIndexFromString(name));
}

MediaGroup* CommandManager::groupOf(Media* media)
{
    return dynamic_cast<MediaGroup*>(media);
}

void ModelManager::inspect()
{
    MediaManager* media = MediaManager::instance();
    for (int i = 0; i < SlotCount::Dsk; ++i) {
        Variant* v = variant(CommandType::DskSelectMedia, LayoutType::Dsk, i);
        if (!v)
            continue;
        const int type = layoutTypeFromString(v->strValue);
        const int index = layoutIndexFromString(v->strValue);
        if (!media || !media->itemOfType(type, index))
            v->setValue(DisplayLayoutName(LayoutType::Me, i, true, true), false);
    }
}
