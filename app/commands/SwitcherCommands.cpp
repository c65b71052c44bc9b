// The switcher and keyer commands of the dispatcher: source selection, background and fade to
// black, TAKE and AUTO of the background bus with the selected keyers, the T-bar, the four
// downstream keyers, and the engine's progress and end reports of every bus.
//
// Buses of the engine: 0 the background, k+1 downstream keyer k.

#include "app/control/CommandManager.h"

#include "app/control/ControlRange.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/project/ProjectManager.h"
#include "app/switcher/SwitcherSlider.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/mix/ITransition.h"

#include <cmath>

namespace {
constexpr int Keyers = SlotCount::Dsk;

// Halves round away from zero: 12.5 becomes 13. Frame numbers and lever percentages both go
// through here.
int nearest(double x)
{
    return int(std::lround(x));
}

// Null while there is no window manager, so callers test the result before use.
VideoMixerWidget* switcherPanel()
{
    WindowManager* window = WindowManager::instance();
    return window ? window->videoMixerWidget() : nullptr;
}

// Model values are held as text, and this is the form flags take there.
QString on(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

// A source on either side is enough. Without an engine the answer is false, which makes a TAKE or
// AUTO of the background give up early.
bool CommandManager::backgroundHasSource() const
{
    KinetEngine* e = engine();
    GfxTransition* bus = e ? e->transition(0) : nullptr;
    return bus && (bus->previewMedia() || bus->programMedia());
}

// Finds the bus whose take the T-bar follows: the longest of those selected, in tenths of a
// second. The comparison is strict, so a tie keeps the earlier bus: background 10, keyer 0 at 10
// and keyer 1 at 25 give layer 2 and 25. With nothing selected leadLayer stays -1, which matches
// no bus. It also turns sliderFollows back on after dskTake turned it off.
void CommandManager::computeLead()
{
    leadLayer = -1;
    leadDuration = 0;
    sliderFollows = true;
    if (intValue(CommandType::SwitcherBkgd) != 0) {
        leadLayer = 0;
        leadDuration = backgroundDuration();
    }
    for (int k = 0; k < Keyers; ++k) {
        if (keyerSelected(k) && leadDuration < keyerDuration(k)) {
            leadLayer = k + 1;
            leadDuration = keyerDuration(k);
        }
    }
}

void CommandManager::switcherSelect(const Model& model)
{
    // A name that finds no slot still reaches the engine as null; only the tab selection below is
    // skipped.
    MediaGroup* slot = slotNamed(model.strValue);
    if (KinetEngine* e = engine()) {
        if (model.commandType == CommandType::SwitcherSelectPvw)
            e->setPreview(0, slot, false);
        else
            e->setProgram(0, slot);
    }
    ModelManager* m = ModelManager::instance();
    if (slot && m && m->isLoaded()) {
        busy = true;
        if (WindowManager* window = WindowManager::instance())
            window->mediaTabSelect(slot->layoutType(), slot->layoutIndex());
        busy = false;
    }
    tallyCommand();
}

void CommandManager::switcherBkgd(const Model& model)
{
    if (skipCheck(model))
        return;
    // Switching the background on puts its bus where the lever stands now; switching it off
    // releases bus 0 from the lever.
    if (model.intValue() != 0)
        switcherSlider();
    else if (KinetEngine* e = engine())
        e->seekingTransitionClear(0);
}

void CommandManager::switcherFtb(const Model& model)
{
    if (skipCheck(model))
        return;
    // The fade borrows the background's duration, turned from tenths into seconds: 15 becomes 1.5.
    if (KinetEngine* e = engine())
        e->fadeToBlack(model.intValue() != 0, backgroundDuration() * 0.1);
}

// Applies the stored lever value again as a call that is not a movement, so no source is started
// or stopped and no take is finished by it.
void CommandManager::switcherSlider(LeverReach reach)
{
    switcherSlider(Model(CommandType::SwitcherSlider, LayoutType::Switcher, 0, ValueType::Integer,
                         textValue(CommandType::SwitcherSlider)),
                   false, reach);
}

// Turns a lever value into a position for each selected bus. The value becomes travel from the
// starting end (p0), then a percentage per keyer (pk), then a whole frame, and last the seconds
// given to the engine. With moved false it only places buses and never completes a take.
void CommandManager::switcherSlider(const Model& model, bool moved, LeverReach reach)
{
    if (ProjectManager* project = ProjectManager::instance(); project && project->isLoadingItems())
        return;
    KinetEngine* e = engine();
    // Done before the engine is tested, so the lead is up to date even when there is no engine to
    // position.
    computeLead();
    const int v = ControlRange::clamp(CommandType::SwitcherSlider, model.intValue());
    const int d0 = backgroundDuration();
    const bool bkgd = intValue(CommandType::SwitcherBkgd) != 0;

    WindowManager* window = WindowManager::instance();
    SwitcherSlider* tbar = window ? window->switcherSlider() : nullptr;
    // Only a grab of the lever at rest at an end starts a new take, away from that end; a grab
    // part-way goes on with the take under way, whatever its first value (a quick push from near
    // the end may well be the end at once, which then finishes the take).
    const bool grabbedAtRest = tbar && (tbar->pressedAt() == 0 || tbar->pressedAt() == 100);
    // A grab at 100 sets direction 1, towards 0; a grab at 0 sets direction 0, towards 100. The
    // background's transition also gets its present length in seconds here, before it is
    // positioned.
    if (grabbedAtRest && tbar->isFirstValue()) {
        set(CommandType::SwitcherDirection, LayoutType::Switcher, 0, ValueType::Integer,
            tbar->pressedAt() == 100 ? QStringLiteral("1") : QStringLiteral("0"));
        GfxTransition* bus = e ? e->transition(0) : nullptr;
        if (bus && bus->transition())
            bus->transition()->setTimeScale(d0 * 0.1);
    }
    // Read only now, because the grab above may just have changed it.
    const int direction = intValue(CommandType::SwitcherDirection);
    const bool finish = (v == 100 && direction == 0) || (v == 0 && direction == 1);
    // A lever resting at the finishing end must not complete a take just because a setting
    // changed. After a normal end the direction has been turned round, so a lever at 100 has
    // direction 1 and counts as a start, not a finish.
    if (finish && !moved)
        return;

    // Travel from the starting end, whichever end that is: with direction 1, a lever at 30 has
    // gone 70.
    const int p0 = direction == 0 ? v : 100 - v;
    int pk[Keyers];
    // A keyer on air runs backwards, since the same push takes it off: at p0 = 30 a keyer off air
    // stands at 30 and one on air at 70.
    for (int k = 0; k < Keyers; ++k)
        pk[k] = intValue(CommandType::DskTake, LayoutType::Dsk, k) == 0 ? p0 : 100 - p0;

    if (moved && e) {
        // The lever was brought back to the end it started from, so the take is undone and the
        // previewed sources are stopped instead of played.
        const bool atStart = !finish && (v == 0 || v == 100);
        const int play = atStart ? 0 : 1;
        // Only a previewed slot that has media and Autoplay on is touched; others keep their
        // state.
        auto playPreviewed = [&](int layer) {
            GfxTransition* bus = e->transition(layer);
            MediaGroup* slot = bus ? groupOf(bus->previewMedia()) : nullptr;
            if (slot && slot->media() && slot->isAutoPlay())
                slot->setPlay(play);
        };
        if (bkgd)
            playPreviewed(0);
        // At the start a keyer off air has pk 0 and one on air has pk 100. The test therefore
        // stops only the keyers that were coming in and spares those on air.
        for (int k = 0; k < Keyers; ++k)
            if (keyerSelected(k) && (!atStart || pk[k] == 0))
                playPreviewed(k + 1);
    }
    if (!e)
        return;

    // A call that only puts the buses at the lever again leaves a bus whose take plays alone:
    // positioning it would stop the take where it stands. One for a duration or a transition
    // changed leaves alone a bus the lever does not hold too: after an AUTO the lever follows the
    // take only as the dispatcher hears of it, and may still stand part way when the take has
    // ended and its new transition is handed over.
    auto leftAlone = [&](int layer) {
        GfxTransition* bus = e->transition(layer);
        ITransition* effect = bus ? bus->transition() : nullptr;
        // A real movement of the lever overrides all of these conditions and takes hold of the
        // bus, even one whose take is playing.
        return !moved && bus &&
               (bus->isStartPending() || (effect && effect->playState() == ITransition::Playing) ||
                (reach == LeverReach::HeldBuses && !bus->isSeekingActive()));
    };
    const double fps = frameRate();
    if (bkgd && !leftAlone(0)) {
        // The position is rounded to a whole frame and turned back into seconds. With d0 = 10, 25
        // frames a second and p0 = 50, n0 is 25, f0 is 13 and the engine gets 0.52 s. The
        // percentage itself is passed on unrounded.
        const int n0 = nearest(d0 * 0.1 * fps);
        const int f0 = nearest(p0 / 100.0 * n0);
        e->seekingTransition(finish, 0, fps > 0 ? f0 / fps : 0.0, p0);
    }
    // Keyers are placed against the longest selected duration, not their own, while the background
    // keeps its own. With a background of 10 and a keyer of 20 at 25 frames a second, nt is 50, so
    // halfway the keyer stands at 1.0 s and the background at 0.52 s.
    double longest = bkgd ? d0 * 0.1 : 0.0;
    for (int k = 0; k < Keyers; ++k)
        if (keyerSelected(k))
            longest = qMax(longest, keyerDuration(k) * 0.1);
    const int nt = nearest(longest * fps);
    for (int k = 0; k < Keyers; ++k) {
        if (!keyerSelected(k) || leftAlone(k + 1))
            continue;
        // Using pk makes a keyer on air count down: at p0 = 20 it is at 80, which is frame 40 of
        // 50.
        const int fk = nearest(pk[k] / 100.0 * nt);
        e->seekingTransition(finish, k + 1, fps > 0 ? fk / fps : 0.0, pk[k]);
    }
}

// Serves both TAKE and AUTO. They share the checks and the lead; the command type decides what the
// engine is told and whether the panel is locked.
void CommandManager::switcherTake(const Model& model)
{
    if (skipCheck(model))
        return;
    busy = true;
    const bool bkgd = intValue(CommandType::SwitcherBkgd) != 0;
    const bool background = backgroundHasSource();
    // A selected background with nothing on either side refuses the whole command, selected keyers
    // included, and clears the AUTO flag.
    if (bkgd && !background) {
        set(CommandType::SwitcherAuto, LayoutType::Switcher, 0, ValueType::Boolean, QStringLiteral("0"));
        busy = false;
        return;
    }
    computeLead();
    // Kept apart from leadDuration, which each later computeLead rewrites. The running reports
    // measure progress against this copy.
    takeDuration = leadDuration;
    // From an end, the take heads for the other end. Part way, the stored direction is kept, so
    // the take goes on the way the lever was already moving.
    const int slider = intValue(CommandType::SwitcherSlider);
    if (slider == 0)
        set(CommandType::SwitcherDirection, LayoutType::Switcher, 0, ValueType::Integer, QStringLiteral("0"));
    else if (slider == 100)
        set(CommandType::SwitcherDirection, LayoutType::Switcher, 0, ValueType::Integer, QStringLiteral("1"));

    bool anyKeyer = false;
    for (int k = 0; k < Keyers; ++k)
        anyKeyer = anyKeyer || keyerSelected(k);
    // This only clears the flag. Keyers selected without any background source are still started
    // below.
    if (!(background && (bkgd || anyKeyer)))
        set(CommandType::SwitcherAuto, LayoutType::Switcher, 0, ValueType::Boolean, QStringLiteral("0"));

    const bool isTake = model.commandType == CommandType::SwitcherTake;
    if (KinetEngine* e = engine()) {
        if (bkgd)
            e->startProgram(0, isTake);
        for (int k = 0; k < Keyers; ++k)
            if (keyerSelected(k))
                e->startProgram(k + 1, isTake);
    }
    // Applies to each selected keyer with media and Autoplay on, whether it is coming on or going
    // off.
    for (int k = 0; k < Keyers; ++k) {
        MediaGroup* slot = slotNamed(textValue(CommandType::DskSelectMedia, LayoutType::Dsk, k));
        if (slot && keyerSelected(k) && slot->media() && slot->isAutoPlay())
            slot->setPlay(1);
    }
    busy = false;
    // The panel is locked only for an AUTO with a lead, because the Idle report of the lead bus is
    // what enables it all again. With leadLayer at -1 no report would match.
    if (!isTake && leadLayer != -1)
        if (VideoMixerWidget* panel = switcherPanel())
            panel->setEnabledAll(false);
}

// A new duration is applied only with the lever at an end. Part way, at 40 for instance, nothing
// is repositioned.
void CommandManager::dskDuration(const Model&)
{
    const int slider = intValue(CommandType::SwitcherSlider);
    if (slider == 0 || slider == 100)
        switcherSlider(Model(CommandType::SwitcherSlider, LayoutType::Switcher, 0, ValueType::Integer,
                             QString::number(slider)),
                       false, LeverReach::HeldBuses);
}

void CommandManager::dskSelect(const Model& model)
{
    if (skipCheck(model))
        return;
    const int k = model.layoutIndex;
    Variant* media = value(CommandType::DskSelectMedia, LayoutType::Dsk, k);
    if (!media)
        return;
    MediaGroup* slot = slotNamed(media->strValue);
    // The keyer names a source that cannot be found, so its selection is switched back off.
    if (!slot) {
        busy = true;
        set(CommandType::DskSelectPreview, LayoutType::Dsk, k, ValueType::Boolean, QStringLiteral("0"));
        busy = false;
        return;
    }
    const bool selected = model.intValue() != 0;
    KinetEngine* e = engine();
    // Only a keyer off air has its preview changed; for one on air the preview side is left as it
    // is. This comes before the lever call, so that the bus is positioned with its source in
    // place.
    if (e && intValue(CommandType::DskTake, LayoutType::Dsk, k) == 0)
        e->setPreview(k + 1, selected ? slot : nullptr, true);
    if (selected)
        switcherSlider();
    else if (e)
        e->seekingTransitionClear(k + 1);
}

// Swaps a keyer's source on the sides that already hold one. An empty side stays empty, so
// choosing a source never puts a keyer on air; a name that finds no slot clears both sides.
void CommandManager::dskChange(const Model& model)
{
    const int k = model.layoutIndex;
    KinetEngine* e = engine();
    GfxTransition* bus = e ? e->transition(k + 1) : nullptr;
    if (!bus)
        return;
    MediaGroup* slot = slotNamed(textValue(CommandType::DskSelectMedia, LayoutType::Dsk, k));
    e->setPreview(k + 1, bus->previewMedia() && slot ? slot : nullptr, false);
    e->setProgram(k + 1, bus->programMedia() && slot ? slot : nullptr);
}

// Takes one bus alone. A model of the Dsk layout addresses keyer k on bus k+1; any other layout
// means the background on bus 0. The flags settle later, when transitionState hears that the bus
// is idle.
void CommandManager::dskTake(const Model& model)
{
    if (skipCheck(model))
        return;
    KinetEngine* e = engine();
    const bool keyer = model.layoutType == LayoutType::Dsk;
    const int k = model.layoutIndex;
    const int layer = keyer ? k + 1 : 0;
    if (!keyer) {
        if (!backgroundHasSource()) {
            busy = true;
            set(CommandType::DskTake, LayoutType::Switcher, 0, ValueType::Boolean, QStringLiteral("0"));
            set(CommandType::DskAuto, LayoutType::Switcher, 0, ValueType::Boolean, QStringLiteral("0"));
            busy = false;
            return;
        }
    } else {
        Variant* media = value(CommandType::DskSelectMedia, LayoutType::Dsk, k);
        if (!media)
            return;
        MediaGroup* slot = slotNamed(media->strValue);
        if (!slot) {
            // Without a slot, only the flag of the command that came in is cleared, TAKE or AUTO.
            busy = true;
            set(model.commandType, LayoutType::Dsk, k, ValueType::Boolean, QStringLiteral("0"));
            busy = false;
            return;
        }
        // The value is the state wanted, not a toggle: nonzero brings the keyer on, zero takes it
        // off.
        const bool onAir = model.intValue() != 0;
        if (!slot->media()) {
            // No source yet (a project still loading its stills, a list being refilled): the
            // keyer is cut on or off at once, and TAKE says which, as the saved project will.
            busy = true;
            set(CommandType::DskSelectPreview, LayoutType::Dsk, k, ValueType::Boolean, QStringLiteral("0"));
            set(CommandType::DskTake, LayoutType::Dsk, k, ValueType::Boolean, on(onAir));
            set(CommandType::DskAuto, LayoutType::Dsk, k, ValueType::Boolean, QStringLiteral("0"));
            busy = false;
            // Giving both sides the same content, the slot or nothing, makes the change without
            // starting a transition.
            if (e) {
                e->setPreview(layer, onAir ? slot : nullptr, false);
                e->setProgram(layer, onAir ? slot : nullptr);
            }
            return;
        }
        if (slot->isAutoPlay())
            slot->setPlay(1);
        // Going off empties the preview, so the take that follows runs to nothing.
        if (e)
            e->setPreview(layer, onAir ? slot : nullptr, false);
    }
    if (e)
        e->startProgram(layer, model.commandType != CommandType::DskAuto);
    // This bus becomes the lead but the lever does not follow its running reports. Only a
    // background take still moves the lever, once, when it ends.
    leadLayer = layer;
    leadDuration = 0;
    sliderFollows = false;
    if (model.commandType == CommandType::DskAuto) {
        if (VideoMixerWidget* panel = switcherPanel()) {
            // The index here is the bus number, not k. The Idle report enables the control again
            // with the same number, so the two must stay alike.
            panel->setEnabled(LayoutType::Dsk, layer, false);
            panel->setEnabled(LayoutType::Switcher, 0, false);
        }
    }
}

// Brings the model and panel into line with what the engine reports for one bus. Running reports
// move the lever; the Idle report settles lever, direction, source names, flags, playback and
// locks from what the bus holds by then.
void CommandManager::transitionState(int layer, int state, bool isTake, double time)
{
    KinetEngine* e = engine();
    GfxTransition* bus = e ? e->transition(layer) : nullptr;
    if (!bus)
        return;
    busy = true;
    MediaGroup* prog = groupOf(bus->programMedia());
    MediaGroup* pvw = groupOf(bus->previewMedia());
    const int direction = intValue(CommandType::SwitcherDirection);
    VideoMixerWidget* panel = switcherPanel();

    if (state == GfxTransition::TakeRunning) {
        // On an AUTO the incoming background source starts while the take runs, unless it is
        // playing already.
        if (layer == 0 && pvw && !isTake && pvw->isAutoPlay() && !pvw->isPlay())
            pvw->setPlay(1);
        if (leadLayer == layer && sliderFollows) {
            // By the take's own length: one chosen meanwhile would move the lever off the take.
            const int tenths = qMax(1, takeDuration);
            // With takeDuration 20 and time 0.5 s, p is 25; direction 1 shows that as 75. The
            // floor of one tenth avoids a division by zero, and the bounds absorb a report past
            // the end.
            const int p = qBound(0, nearest(time / (tenths * 0.1) * 100.0), 100);
            set(CommandType::SwitcherSlider, LayoutType::Switcher, 0, ValueType::Integer,
                QString::number(direction == 0 ? p : 100 - p));
        }
    } else if (state == GfxTransition::Idle) {
        // Whatever brought it (a TAKE, an AUTO, a transition that ends at once, the T-bar), a
        // source with Autoplay on that reaches program plays.
        if (layer == 0 && prog && prog->isAutoPlay() && !prog->isPlay())
            prog->setPlay(1);
        if (layer == 0) {
            // Nothing on either side: the flags are cleared and the panel is released, while lever
            // and direction stay as they were.
            if (!prog && !pvw) {
                set(CommandType::SwitcherAuto, LayoutType::Switcher, 0, ValueType::Boolean, QStringLiteral("0"));
                set(CommandType::DskAuto, LayoutType::Switcher, 0, ValueType::Boolean, QStringLiteral("0"));
                busy = false;
                if (panel)
                    panel->setEnabledAll(true);
                return;
            }
            // The source that left program is stopped, but not when both sides share the same
            // media, since that would stop what is on air.
            if (pvw && (!prog || pvw->media() != prog->media()) && pvw->isAutoPlay())
                pvw->setPlay(0);
        }
        // The lever lands on the end it was heading for and the direction turns, so the next take
        // starts there: direction 0 leaves the lever at 100 with direction 1.
        if (leadLayer == layer && (sliderFollows || layer == 0)) {
            set(CommandType::SwitcherSlider, LayoutType::Switcher, 0, ValueType::Integer,
                direction == 0 ? QStringLiteral("100") : QStringLiteral("0"));
            set(CommandType::SwitcherDirection, LayoutType::Switcher, 0, ValueType::Integer, on(direction == 0));
        }
        if (layer == 0) {
            set(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0, ValueType::String,
                prog ? ModelManager::DisplayLayoutName(prog->layoutType(), prog->layoutIndex(), true, true) : QString());
            set(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0, ValueType::String,
                pvw ? ModelManager::DisplayLayoutName(pvw->layoutType(), pvw->layoutIndex(), true, true) : QString());
        }
        set(CommandType::SwitcherAuto, LayoutType::Switcher, 0, ValueType::Boolean, QStringLiteral("0"));
        set(CommandType::DskAuto, LayoutType::Switcher, 0, ValueType::Boolean, QStringLiteral("0"));
        if (layer == 0 && pvw) {
            // After the take the preview side holds the source that left air. Its end mark is
            // cleared first, so one ending advances the list only once.
            if (pvw->isEndPlaying() && pvw->isAutoPlay()) {
                pvw->setEndPlaying(false);
                // An item that played to its end moves its list on when it leaves air, in a list
                // that plays one item after another; with Playlist off the slot keeps its item.
                WindowManager* window = WindowManager::instance();
                if (pvw->isMultiPlay() && window &&
                    window->mediaListCount(pvw->layoutType(), pvw->layoutIndex()) >= 2)
                    set(CommandType::MediaSelect, pvw->layoutType(), pvw->layoutIndex(), ValueType::Integer,
                        QString::number(intValue(CommandType::MediaSelect, pvw->layoutType(), pvw->layoutIndex()) + 1));
            }
        } else if (layer > 0) {
            const int k = layer - 1;
            // TAKE follows what the bus really holds on program, not what was asked for.
            const bool hasProgram = bus->programMedia() != nullptr;
            set(CommandType::DskTake, LayoutType::Dsk, k, ValueType::Boolean, on(hasProgram));
            set(CommandType::SwitcherAuto, LayoutType::Switcher, 0, ValueType::Boolean, QStringLiteral("0"));
            set(CommandType::DskSelectPreview, LayoutType::Dsk, k, ValueType::Boolean, QStringLiteral("0"));
            set(CommandType::DskAuto, LayoutType::Dsk, k, ValueType::Boolean, QStringLiteral("0"));
            // The keyer has gone off air, so its source stops if Autoplay is on.
            if (!hasProgram) {
                MediaGroup* slot = slotNamed(textValue(CommandType::DskSelectMedia, LayoutType::Dsk, k));
                if (slot && slot->media() && slot->isAutoPlay())
                    slot->setPlay(0);
            }
        }
        if (panel) {
            // Undoes the lock that dskTake put on a single keyer; takes of the whole switcher are
            // released through the lead below.
            if (!sliderFollows)
                panel->setEnabled(LayoutType::Dsk, layer, true);
            if (leadLayer == layer)
                panel->setEnabledAll(true);
            // When a bus other than the lead ends, the switcher section is enabled only if no
            // other bus is still busy.
            bool allIdle = true;
            for (GfxTransition* t : e->transitions())
                allIdle = allIdle && t->state() == GfxTransition::Idle;
            if (allIdle)
                panel->setEnabled(LayoutType::Switcher, 0, true);
        }
    }
    busy = false;
    tallyCommand();
}
