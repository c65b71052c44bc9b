#pragma once
// One control value or macro step: the address (command type, layout type, layout index), the
// value type and value text, and the macro fields. A plain copyable record, registered as the
// meta type "Model" so it travels through queued connections.

#include <QMetaType>
#include <QString>

// Command types: what a control does (names in ModelManager::CommandTypeName).
namespace CommandType {
enum : int {
    None = 0,
    Layout = 1,
    RunningServer = 2,
    MacroPlaylist = 3,
    MacroRepeat = 4,
    MediaBrowser1 = 5,
    MediaBrowser2 = 6,
    Streaming = 7,
    Recording = 8,
    IsoCorder = 9,
    Playout = 10,
    Grab = 11,
    DelaySwitch = 12,
    DelayDuration = 13,
    DelayMedia = 14,
    AudioPanning = 15,
    AudioVolume = 16,
    AudioMixing = 17,
    AudioHeadphone = 18,
    AudioForcePgm = 19,
    SwitcherSelectPvw = 20,
    SwitcherSelectPgm = 21,
    SwitcherBkgd = 22,
    SwitcherFtb = 23,
    SwitcherTake = 24,
    SwitcherAuto = 25,
    SwitcherSlider = 26,
    SwitcherDirection = 27,
    DskSelectPreview = 28,
    DskSelectMedia = 29,
    DskSelectTransition = 30,
    DskDuration = 31,
    DskTake = 32,
    DskAuto = 33,
    MediaSelect = 34,
    MediaReversePlay = 35,
    MediaPlay = 36,
    MediaPrevious = 37,
    MediaNext = 38,
    MediaAutoPlay = 39,
    MediaAutoPause = 40,
    MediaAutoTransition = 41,
    MediaPlaylist = 42,
    MediaRepeat = 43,
    MeSelectScene = 44,
    MeSelectKinet = 45,
    Count = 46
};
}

// Layout types: which kind of slot or panel a control belongs to.
namespace LayoutType {
enum : int {
    None = 0,
    Cam = 1,
    Clip = 2,
    Still = 3,
    Me = 4,
    Audio = 5,
    Black = 6,
    Program = 7,
    ProgramClean = 8,
    ProgramDelay = 9,
    Preview = 10,
    Multiview = 11,
    Dsk = 12,
    Switcher = 13,
    System = 14,
    Ptz = 15,
    AudioMixer = 16,
    VideoHub = 17,
    Count = 18
};
}

// Value types: the form of strValue.
namespace ValueType {
enum : int { None = 0, Integer = 1, Boolean = 2, Float = 3, Double = 4, String = 5, Mouse = 6, Count = 7 };
}

// Slot counts per layout type; every other layout type has the single index 0. SourceRows is
// the number of source-tile rows of the switcher view, which holds every CAM, CLIP, STILL and
// M/E tile in whole rows.
namespace SlotCount {
enum : int { Cam = 24, Clip = 2, Still = 2, Audio = 1, Me = 8, Dsk = 4, SourceRows = 4 };
static_assert((Cam + Clip + Still + Me) % SourceRows == 0, "the switcher view's rows hold every source tile");

// How many slots a layout type has; 1 for the kinds that are a single panel.
inline int of(int layoutType)
{
    switch (layoutType) {
    case LayoutType::Cam:
        return Cam;
    case LayoutType::Clip:
        return Clip;
    case LayoutType::Still:
        return Still;
    case LayoutType::Audio:
        return Audio;
    case LayoutType::Me:
        return Me;
    case LayoutType::Dsk:
        return Dsk;
    default:
        return 1;
    }
}
}

struct Model {
    int commandType = 0;
    int layoutType = 0;
    int layoutIndex = 0;
    int valueType = 0;
    QString strValue;
    int delayTime = 0;
    QString id;
    bool available = true;
    double range = 0.0;

    Model() = default;
    Model(int commandType, int layoutType, int layoutIndex, int valueType, const QString& value);

    // The value read as a decimal number; text that is not a number reads 0.
    int intValue() const;
    bool boolValue() const { return intValue() != 0; }
};

Q_DECLARE_METATYPE(Model)
