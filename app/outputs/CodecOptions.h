#pragma once
// The option lists every codec control offers (frame sizes and rates, key-frame interval,
// encoder presets, profiles and tunes, B-frames, channels, sample and bit rates) and the video
// bit-rate field per codec. Each filler clears the combo box, adds its entries with their
// values as item data (Qt::UserRole) and selects the list's default. Entry texts are not
// translated; values are read back from item data, or from the text where a list has none.
//
// Thread: the user-interface thread.

#include "app/outputs/PresetMode.h"
#include "app/project/SizeDefinition.h"

#include <QSize>

class QComboBox;
class QLabel;

namespace CodecOptions {

// Frame-rate entries carry their rate and scan under these roles (never read from the text).
constexpr int RateRole = Qt::UserRole + 1;
constexpr int InterlacedRole = Qt::UserRole + 2;

// Codes of the codec tables that the rules below tell apart.
enum VideoCode : int {
    NvencH264 = 2,
    AmfH264 = 4,
    NvencSingleProfile = 16,
    AmfSingleProfile = 32,
    X264 = 64,
    Mjpeg = 2048,
    ProRes = 4096,
    X264Options = 16384,
};
enum AudioCode : int { Pcm = 16 };

bool isNvenc(int code);
bool isAmf(int code);
bool isX264(int code);
// MJPEG and ProRes: no key frames, uncompressed sound only.
bool isIntraOnly(int code);
// Whether an encoder's presets follow the project's picture rate, so that a recording or stream
// repeats or drops no picture: every encoder but a graphics card's ("H264(...)", "HEVC(...)"),
// whose presets keep the rate they are stored with.
bool followsProjectRate(const QString& codec);

// One entry per row of the frame-size table; separators for unnamed rows; the "CUSTOM" row
// carries customSize.
void fillFrameSizes(QComboBox* list, const QSize& customSize);
// Interlaced rates ("50i"), a separator, progressive rates ("30p"); selects the target entry,
// else the first.
void fillFrameRates(QComboBox* list, const SizeDefinition& size, double rate, bool interlaced);
// The entries that keep a project's picture rate at that size: interlaced at twice the rate (its
// field rate) where the size lists it, a separator, and progressive at the rate whether the size
// lists it or not. Selects the entry of the target rate and scan, else the progressive one.
void fillProjectFrameRates(QComboBox* list, const SizeDefinition& size, double pictureRate, double rate,
                           bool interlaced);
// Selects the entry of that rate and scan; when the list has none (a stored preset at a rate
// its size does not list), adds one among the entries of its scan, highest rate first, so that
// a loaded preset shows, and saves again, the rate it is kept at. A rate of 0 or less changes
// nothing.
void keepFrameRate(QComboBox* list, double rate, bool interlaced);
QString rateText(double rate);
// A frame-rate entry's text: "50i", "29.97p".
QString rateEntryText(double rate, bool interlaced);

void fillKeyFrames(QComboBox* list);
void fillNvencPresets(QComboBox* list);
void fillAmfPresets(QComboBox* list);
void fillX264Presets(QComboBox* list);
void fillH264Profiles(QComboBox* list);
void fillX264Tunes(QComboBox* list);
void fillChannels(QComboBox* list);
void fillSampleRates(QComboBox* list, PresetMode mode);
void fillAudioBitrates(QComboBox* list, PresetMode mode);
// "0".."4" for NVENC code 2, "0" alone for code 16.
void fillBframes(QComboBox* list, int videoCode);

// The video bit-rate field for a video code: MJPEG rates, the ProRes quality list (label
// "Quality:") or the video bit rates, each with its validator and default.
void rebuildVideoBitrate(QComboBox* field, QLabel* label, int videoCode, PresetMode mode);

} // namespace CodecOptions
