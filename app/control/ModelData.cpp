/*
 * Builds the fixed table of control values in the constructor and answers questions about it by
 * scanning it from front to back. add() creates a row as a child object and appends it, so list
 * order is build order, which availableCommand() and availableValueType() let callers see. A row's
 * flags decide whether it may be recorded into macros, is stored in the project and notifies on
 * every set. defaultJson() groups the stored rows by slot, under the same names ModelManager uses
 * to load and save them.
 */
#include "app/control/ModelData.h"

#include "app/control/ModelManager.h"
#include "app/control/Variant.h"

namespace {
constexpr bool A = true;  // may be recorded into macros
constexpr bool P = true;  // saved in the project
constexpr bool N = true;  // notifies on every set
constexpr bool no = false;

// Defaults of the media rows that differ by slot kind.
struct MediaDefaults {
    const char* autoPlay;
    const char* autoPause;
    const char* repeat;
};
} // namespace

ModelData::ModelData(QObject* parent) : QObject(parent)
{
    using namespace CommandType;
    namespace L = LayoutType;
    namespace V = ValueType;

    // An address (command, layout, index) may appear only once: ModelManager::variant() returns
    // the first match, so it could not reach a second row with the same address.
    add(Streaming, L::System, 0, V::Boolean, "0", A, no);
    add(Recording, L::System, 0, V::Boolean, "0", A, no);
    add(IsoCorder, L::System, 0, V::Boolean, "0", A, no);
    add(Playout, L::System, 0, V::Boolean, "0", A, no);
    // A record of type Mouse makes ModelManager::commandChange() emit clicked() without setting a
    // value, so the Mouse rows are not stored in the project.
    add(Grab, L::System, 0, V::Mouse, "-1", A, no);
    add(DelaySwitch, L::System, 0, V::Boolean, "0", A, no);
    add(DelayDuration, L::ProgramDelay, 0, V::Integer, "0", A, P);
    // Layout type 0 carries no slot number, so this default is "NONE"; the media browser defaults
    // below come out as "M/E 1" and "CLIP 1".
    add(DelayMedia, L::ProgramDelay, 0, V::String, ModelManager::DisplayLayoutName(0, 0, true, true), A, P);
    add(RunningServer, L::System, 0, V::Boolean, "0", no, no);
    add(Layout, L::System, 0, V::Integer, "0", no, P);
    add(MacroPlaylist, L::System, 0, V::Boolean, "0", no, P);
    add(MacroRepeat, L::System, 0, V::Boolean, "0", no, P);
    add(MediaBrowser2, L::System, 0, V::String, ModelManager::DisplayLayoutName(L::Me, 0, true, true), A, P, N);
    add(MediaBrowser1, L::System, 0, V::String, ModelManager::DisplayLayoutName(L::Clip, 0, true, true), A, P, N);
    add(SwitcherSelectPvw, L::Switcher, 0, V::String, QString(), A, P);
    add(SwitcherSelectPgm, L::Switcher, 0, V::String, QString(), A, P);
    add(SwitcherBkgd, L::Switcher, 0, V::Boolean, "1", A, P);
    add(SwitcherFtb, L::Switcher, 0, V::Boolean, "0", A, no);
    add(SwitcherTake, L::Switcher, 0, V::Mouse, "-1", A, no);
    add(SwitcherAuto, L::Switcher, 0, V::Boolean, "0", A, no);
    add(SwitcherSlider, L::Switcher, 0, V::Integer, "0", no, no);
    add(SwitcherDirection, L::Switcher, 0, V::Integer, "0", no, no);
    add(DskSelectTransition, L::Switcher, 0, V::Integer, "0", A, P);
    // Durations count tenths of a second: 8 is 0.8 s.
    add(DskDuration, L::Switcher, 0, V::Integer, "8", A, P);
    add(DskTake, L::Switcher, 0, V::Mouse, "-1", A, no);
    add(DskAuto, L::Switcher, 0, V::Boolean, "0", A, no);
    add(AudioPanning, L::Preview, 0, V::Integer, "0", A, P);
    // 10000 is unity gain; the scale runs on to 11500.
    add(AudioVolume, L::Preview, 0, V::Integer, "10000", A, P);
    add(AudioMixing, L::Preview, 0, V::Boolean, "1", A, P);
    add(AudioHeadphone, L::Preview, 0, V::Boolean, "0", A, P);
    add(AudioPanning, L::Program, 0, V::Integer, "0", A, P);
    add(AudioVolume, L::Program, 0, V::Integer, "10000", A, P);
    add(AudioMixing, L::Program, 0, V::Boolean, "1", A, P);
    add(AudioHeadphone, L::Program, 0, V::Boolean, "1", A, P);

    // The two switches let a caller split the block and put a row of its own after MediaSelect, as
    // the M/E loop does with MediaReversePlay.
    auto mediaRows = [this](int layout, int i, const MediaDefaults& d, bool withSelect, bool withRest) {
        if (withSelect)
            add(MediaSelect, layout, i, V::Integer, "0", A, P);
        if (!withRest)
            return;
        add(MediaPlay, layout, i, V::Boolean, "0", A, no);
        add(MediaPrevious, layout, i, V::Mouse, "-1", A, no);
        add(MediaNext, layout, i, V::Mouse, "-1", A, no);
        add(MediaAutoPlay, layout, i, V::Boolean, d.autoPlay, A, P);
        add(MediaAutoPause, layout, i, V::Boolean, d.autoPause, A, P);
        add(MediaAutoTransition, layout, i, V::Boolean, "0", A, P);
        add(MediaPlaylist, layout, i, V::Boolean, "0", A, P);
        add(MediaRepeat, layout, i, V::Boolean, d.repeat, A, P);
    };
    const MediaDefaults clip{"1", "1", "0"};
    const MediaDefaults still{"0", "0", "1"};
    const MediaDefaults audio{"0", "0", "0"};
    const MediaDefaults me{"1", "1", "0"};

    for (int i = 0; i < SlotCount::Cam; ++i)
        addAudioRows(L::Cam, i);
    for (int i = 0; i < SlotCount::Clip; ++i) {
        mediaRows(L::Clip, i, clip, true, true);
        addAudioRows(L::Clip, i);
    }
    for (int i = 0; i < SlotCount::Still; ++i)
        mediaRows(L::Still, i, still, true, true);
    for (int i = 0; i < SlotCount::Audio; ++i) {
        mediaRows(L::Audio, i, audio, true, true);
        addAudioRows(L::Audio, i);
    }
    // This order shows in availableCommand(), which lists scene, kinet, select, play and so on for
    // M/E but leaves out MediaReversePlay, as that row is not recordable.
    for (int i = 0; i < SlotCount::Me; ++i) {
        add(MeSelectScene, L::Me, i, V::Integer, "0", A, no);
        add(MeSelectKinet, L::Me, i, V::Integer, "0", A, no);
        mediaRows(L::Me, i, me, true, false);
        add(MediaReversePlay, L::Me, i, V::Boolean, "0", no, no);
        mediaRows(L::Me, i, me, false, true);
        addAudioRows(L::Me, i);
    }
    for (int i = 0; i < SlotCount::Dsk; ++i) {
        add(DskSelectPreview, L::Dsk, i, V::Boolean, "0", A, P);
        // A keyer starts on the M/E slot with its own index, so DSK 3 (index 2) gets "M/E 3". This
        // needs at least as many M/E slots as keyers.
        add(DskSelectMedia, L::Dsk, i, V::String, ModelManager::DisplayLayoutName(L::Me, i, true, true), A, P);
        add(DskSelectTransition, L::Dsk, i, V::Integer, "0", A, P);
        add(DskDuration, L::Dsk, i, V::Integer, "8", A, P);
        // For a keyer slot the take is a stored on/off state, unlike the Mouse row of the same
        // command under Switcher.
        add(DskTake, L::Dsk, i, V::Boolean, "0", A, P);
        add(DskAuto, L::Dsk, i, V::Boolean, "0", A, no);
    }
}

ModelData::~ModelData() = default;

void ModelData::add(int commandType, int layoutType, int index, int valueType, const QString& value, bool available,
                    bool persistent, bool alwaysNotify)
{
    // The parent deletes the Variant, so the list must not; it only keeps the order.
    m_variants.append(new Variant(this, commandType, layoutType, index, valueType, value, available, persistent,
                                  alwaysNotify));
}

// STILL slots get none of these rows. AudioForcePgm exists here but not for Preview and Program.
void ModelData::addAudioRows(int layoutType, int index)
{
    using namespace CommandType;
    add(AudioPanning, layoutType, index, ValueType::Integer, "0", A, P);
    add(AudioVolume, layoutType, index, ValueType::Integer, "10000", A, P);
    add(AudioMixing, layoutType, index, ValueType::Boolean, "1", A, P);
    add(AudioHeadphone, layoutType, index, ValueType::Boolean, "1", A, P);
    add(AudioForcePgm, layoutType, index, ValueType::Boolean, "0", A, P);
}

QJsonObject ModelData::defaultJson() const
{
    // Reads strValue as it stands at the call, so the result holds the defaults only until a
    // persistent value is changed.
    QJsonObject command;
    for (const Variant* v : m_variants) {
        if (!v->isPersistent())
            continue;
        const QString slot = ModelManager::DisplayLayoutName(v->layoutType, v->layoutIndex, true, true);
        // QJsonObject hands out copies, so the slot's object must be put back after the insert or
        // the new entry is lost. A slot's first row starts from an empty object, which is what a
        // missing key converts to.
        QJsonObject entries = command.value(slot).toObject();
        entries.insert(ModelManager::commandName(v->commandType), v->strValue);
        command.insert(slot, entries);
    }
    QJsonObject json;
    json.insert(QStringLiteral("COMMAND"), command);
    return json;
}

QList<int> ModelData::availableCommand(int layoutType) const
{
    QList<int> commands;
    // The contains() test folds the slots together: 24 CAM slots yield AudioVolume once.
    for (const Variant* v : m_variants)
        if (v->layoutType == layoutType && v->available && !commands.contains(v->commandType))
            commands.append(v->commandType);
    return commands;
}

int ModelData::availableValueType(int commandType) const
{
    // The earliest row decides where rows differ: DskTake gives Mouse, from the Switcher row built
    // before the keyer slots.
    for (const Variant* v : m_variants)
        if (v->commandType == commandType)
            return v->valueType;
    return -1;
}
