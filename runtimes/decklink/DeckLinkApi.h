/*
 * Declares the calls through which boards are found, captured from and played to. An iterator or
 * discovery object hands out IDeckLink boards, and QueryInterface on a board leads to its input,
 * output, keyer, attributes and configuration. Captured frames come back through
 * IDeckLinkInputCallback, while scheduled frames report their end through
 * IDeckLinkVideoOutputCallback. Every interface derives from IUnknown, so lifetime is by reference
 * count throughout.
 */
#pragma once
// The COM-style interface between the system and a DeckLink driver runtime: the interfaces the
// system calls, the callbacks it implements, the four-character codes it uses and the two entry
// points a runtime library exports. Written for this system; the runtime in this folder
// implements it, and a driver runtime of the same calls can take its place.
//
// Strings returned by the runtime are malloc'ed UTF-8 texts the caller frees with free().
// Objects handed out carry one reference for the caller (Release when done). Callbacks are
// called on the runtime's own threads.

#include <cstdint>

namespace decklink {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
// Positive, so succeeded() accepts it. Compare with S_OK where the difference matters, as at the
// end of an iteration.
constexpr HRESULT S_FALSE = 1;
// The top bit is set, so the cast yields a negative number, which is what succeeded() tests.
constexpr HRESULT E_FAIL = int32_t(0x80004005u);
constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002u);
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
constexpr bool succeeded(HRESULT r) { return r >= 0; }

// Packs the first character into the top byte: "BGRA" becomes 0x42475241. The array bound of 5
// admits only four characters plus the terminator, and the uint8_t casts stop a negative char from
// spreading into higher bytes.
constexpr uint32_t fourcc(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) | (uint32_t(uint8_t(c[2])) << 8) |
           uint32_t(uint8_t(c[3]));
}

// A single 32-bit code, not the 16-byte GUID of Windows COM; equality of the code is the whole
// identity.
struct InterfaceId {
    uint32_t value;
    bool operator==(const InterfaceId& o) const { return value == o.value; }
};
using REFIID = const InterfaceId&;

using BMDDisplayMode = uint32_t;
using BMDPixelFormat = uint32_t;
using BMDFieldDominance = uint32_t;
using BMDDisplayModeFlags = uint32_t;
using BMDTimeValue = int64_t;
using BMDTimeScale = int64_t;

// Pixel formats.
constexpr BMDPixelFormat bmdFormat8BitYUV = fourcc("2vuy");
constexpr BMDPixelFormat bmdFormat8BitBGRA = fourcc("BGRA");
// Field dominance.
constexpr BMDFieldDominance bmdUnknownFieldDominance = 0;
constexpr BMDFieldDominance bmdLowerFieldFirst = fourcc("lowr");
constexpr BMDFieldDominance bmdUpperFieldFirst = fourcc("uppr");
constexpr BMDFieldDominance bmdProgressiveFrame = fourcc("prog");
// The trailing space is part of the code; without it the literal is too short for fourcc and does
// not compile. The same holds for "pal ".
constexpr BMDFieldDominance bmdProgressiveSegmentedFrame = fourcc("psf ");
// Display mode flags.
constexpr BMDDisplayModeFlags bmdDisplayModeColorspaceRec601 = 2;
// Display mode flags are bits, to be tested with &, not ==.
constexpr BMDDisplayModeFlags bmdDisplayModeColorspaceRec709 = 4;
// Display modes that carry VITC.
constexpr BMDDisplayMode bmdModeNTSC = fourcc("ntsc");
constexpr BMDDisplayMode bmdModeNTSC2398 = fourcc("nt23");
constexpr BMDDisplayMode bmdModePAL = fourcc("pal ");
// Video input flags.
constexpr uint32_t bmdVideoInputFlagDefault = 0;
// Asks the driver to report a changed signal through VideoInputFormatChanged.
constexpr uint32_t bmdVideoInputEnableFormatDetection = 1;
// Video output flags.
constexpr uint32_t bmdVideoOutputFlagDefault = 0;
constexpr uint32_t bmdVideoOutputVITC = 2;
constexpr uint32_t bmdVideoOutputRP188 = 4;
// Frame flags.
constexpr uint32_t bmdFrameFlagDefault = 0;
// Marks a captured frame that arrived without a valid input signal; test it before using the
// picture.
constexpr uint32_t bmdFrameHasNoInputSource = 0x80000000u;
// Format-change events and detected signal flags.
constexpr uint32_t bmdVideoInputDisplayModeChanged = 1;
constexpr uint32_t bmdVideoInputFieldDominanceChanged = 2;
constexpr uint32_t bmdVideoInputColorspaceChanged = 4;
// A separate mask, passed as detectedFlags. Its values overlap the event bits above, so the two
// must not be mixed.
constexpr uint32_t bmdDetectedVideoInputYCbCr422 = 1;
constexpr uint32_t bmdDetectedVideoInputRGB444 = 2;
// Audio.
constexpr uint32_t bmdAudioSampleRate48kHz = 48000;
// The value equals the bits per sample: one stereo sample frame takes 2 * 16 / 8 = 4 bytes.
constexpr uint32_t bmdAudioSampleType16bitInteger = 16;
constexpr uint32_t bmdAudioOutputStreamTimestamped = 2;
// Completion results.
constexpr uint32_t bmdOutputFrameCompleted = 0;
constexpr uint32_t bmdOutputFrameDisplayedLate = 1;
constexpr uint32_t bmdOutputFrameDropped = 2;
// Completion results are plain codes, not bits: 3 means flushed, not late and dropped.
constexpr uint32_t bmdOutputFrameFlushed = 3;
// Attributes and configuration items.
constexpr uint32_t BMDDeckLinkSupportsInputFormatDetection = fourcc("infd");
constexpr uint32_t BMDDeckLinkSupportsInternalKeying = fourcc("keyi");
constexpr uint32_t BMDDeckLinkSupportsExternalKeying = fourcc("keye");
constexpr uint32_t BMDDeckLinkSupportsHDKeying = fourcc("keyh");
constexpr uint32_t BMDDeckLinkVideoInputConnections = fourcc("vicn");
constexpr uint32_t BMDDeckLinkAudioInputConnections = fourcc("aicn");
constexpr uint32_t bmdDeckLinkConfigFieldFlickerRemoval = fourcc("fdfr");
constexpr uint32_t bmdDeckLinkConfigLowLatencyVideoOutput = fourcc("llvo");
// Shares its code with BMDDeckLinkVideoInputConnections. The interface asked tells them apart:
// IDeckLinkAttributes for what the board offers, IDeckLinkConfiguration for the current choice.
// The audio pair works alike.
constexpr uint32_t bmdDeckLinkConfigVideoInputConnection = fourcc("vicn");
constexpr uint32_t bmdDeckLinkConfigAudioInputConnection = fourcc("aicn");

constexpr InterfaceId IID_IUnknown{fourcc("unkn")};
constexpr InterfaceId IID_IDeckLinkInput{fourcc("dlin")};
constexpr InterfaceId IID_IDeckLinkOutput{fourcc("dlou")};
constexpr InterfaceId IID_IDeckLinkAttributes{fourcc("dlat")};
constexpr InterfaceId IID_IDeckLinkConfiguration{fourcc("dlcf")};
constexpr InterfaceId IID_IDeckLinkKeyer{fourcc("dlky")};

// The order of virtual methods here and in the derived interfaces fixes their vtable slots, so
// system and runtime must be built with the same order.
class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    // Protected, so deleting through an interface pointer does not compile; Release is the way to
    // let go.
    virtual ~IUnknown() = default;
};

class IDeckLinkDisplayMode : public IUnknown {
public:
    virtual HRESULT GetName(const char** name) = 0;
    virtual BMDDisplayMode GetDisplayMode() = 0;
    virtual long GetWidth() = 0;
    virtual long GetHeight() = 0;
    // The rate is timeScale / frameDuration, which keeps fractional rates exact: 30000 / 1001 is
    // 29.97 frames a second.
    virtual HRESULT GetFrameRate(BMDTimeValue* frameDuration, BMDTimeScale* timeScale) = 0;
    virtual BMDFieldDominance GetFieldDominance() = 0;
    virtual BMDDisplayModeFlags GetFlags() = 0;
};

class IDeckLinkDisplayModeIterator : public IUnknown {
public:
    // Each mode handed out needs its own Release, also when a search stops early.
    virtual HRESULT Next(IDeckLinkDisplayMode** mode) = 0;
};

class IDeckLinkVideoFrame : public IUnknown {
public:
    virtual long GetWidth() = 0;
    virtual long GetHeight() = 0;
    // Step from line to line by this value, since rows may be padded. Unpadded 2vuy at width 1920
    // has 3840.
    virtual long GetRowBytes() = 0;
    virtual BMDPixelFormat GetPixelFormat() = 0;
    virtual uint32_t GetFlags() = 0;
    // The buffer belongs to the frame, so the pointer is good only while a reference to the frame
    // is held.
    virtual HRESULT GetBytes(void** buffer) = 0;
};

// Adds no methods; it gives created frames their own type, still accepted by ScheduleVideoFrame.
class IDeckLinkMutableVideoFrame : public IDeckLinkVideoFrame {
};

class IDeckLinkVideoInputFrame : public IDeckLinkVideoFrame {
public:
    // Both times are in units of 1 / timeScale second: at 25 frames a second and a scale of 25000,
    // a frame lasts 1000.
    virtual HRESULT GetStreamTime(BMDTimeValue* frameTime, BMDTimeValue* frameDuration, BMDTimeScale timeScale) = 0;
};

class IDeckLinkAudioInputPacket : public IUnknown {
public:
    // Counts one sample for all channels together. 1920 frames of 16-bit stereo fill 1920 * 2 * 2
    // = 7680 bytes.
    virtual long GetSampleFrameCount() = 0;
    virtual HRESULT GetBytes(void** buffer) = 0;
    virtual HRESULT GetPacketTime(BMDTimeValue* packetTime, BMDTimeScale timeScale) = 0;
};

class IDeckLinkInputCallback : public IUnknown {
public:
    // The usual answer is PauseStreams, EnableVideoInput with the new mode, FlushStreams, then
    // StartStreams.
    virtual HRESULT VideoInputFormatChanged(uint32_t events, IDeckLinkDisplayMode* mode, uint32_t detectedFlags) = 0;
    // Either pointer can be null when only picture or sound arrived. Call AddRef on a frame that
    // must outlive the call.
    virtual HRESULT VideoInputFrameArrived(IDeckLinkVideoInputFrame* video, IDeckLinkAudioInputPacket* audio) = 0;
};

class IDeckLinkVideoOutputCallback : public IUnknown {
public:
    virtual HRESULT ScheduledFrameCompleted(IDeckLinkVideoFrame* frame, uint32_t result) = 0;
    virtual HRESULT ScheduledPlaybackHasStopped() = 0;
};

// Set the callback and enable video, and audio if wanted, before StartStreams.
class IDeckLinkInput : public IUnknown {
public:
    virtual HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) = 0;
    virtual HRESULT SetCallback(IDeckLinkInputCallback* callback) = 0;
    virtual HRESULT EnableVideoInput(BMDDisplayMode mode, BMDPixelFormat format, uint32_t flags) = 0;
    virtual HRESULT DisableVideoInput() = 0;
    virtual HRESULT EnableAudioInput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels) = 0;
    virtual HRESULT DisableAudioInput() = 0;
    virtual HRESULT StartStreams() = 0;
    virtual HRESULT StopStreams() = 0;
    virtual HRESULT PauseStreams() = 0;
    virtual HRESULT FlushStreams() = 0;
};

// For scheduled playback, enable the output, queue some frames and preroll audio before
// StartScheduledPlayback, so that playback does not start on an empty queue.
class IDeckLinkOutput : public IUnknown {
public:
    virtual HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** iterator) = 0;
    virtual HRESULT EnableVideoOutput(BMDDisplayMode mode, uint32_t flags) = 0;
    virtual HRESULT DisableVideoOutput() = 0;
    virtual HRESULT CreateVideoFrame(int32_t width, int32_t height, int32_t rowBytes, BMDPixelFormat format,
                                     uint32_t flags, IDeckLinkMutableVideoFrame** frame) = 0;
    // Frame n normally goes at n * displayDuration: with 1001 / 30000, frame 10 is due at 10010.
    virtual HRESULT ScheduleVideoFrame(IDeckLinkVideoFrame* frame, BMDTimeValue displayTime,
                                       BMDTimeValue displayDuration, BMDTimeScale timeScale) = 0;
    virtual HRESULT SetScheduledFrameCompletionCallback(IDeckLinkVideoOutputCallback* callback) = 0;
    virtual HRESULT GetBufferedVideoFrameCount(uint32_t* count) = 0;
    virtual HRESULT EnableAudioOutput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels,
                                      uint32_t streamType) = 0;
    virtual HRESULT DisableAudioOutput() = 0;
    // written can be smaller than sampleFrames; the caller must offer the rest again.
    virtual HRESULT WriteAudioSamplesSync(void* buffer, uint32_t sampleFrames, uint32_t* written) = 0;
    virtual HRESULT BeginAudioPreroll() = 0;
    virtual HRESULT EndAudioPreroll() = 0;
    virtual HRESULT StartScheduledPlayback(BMDTimeValue start, BMDTimeScale timeScale, double speed) = 0;
    virtual HRESULT StopScheduledPlayback(BMDTimeValue stopTime, BMDTimeValue* actualStop, BMDTimeScale timeScale) = 0;
};

class IDeckLinkAttributes : public IUnknown {
public:
    virtual HRESULT GetFlag(uint32_t id, bool* value) = 0;
    virtual HRESULT GetInt(uint32_t id, int64_t* value) = 0;
};

// Set calls change the running settings; WriteConfigurationToPreferences is what makes them last.
class IDeckLinkConfiguration : public IUnknown {
public:
    virtual HRESULT GetFlag(uint32_t id, bool* value) = 0;
    virtual HRESULT SetFlag(uint32_t id, bool value) = 0;
    virtual HRESULT GetInt(uint32_t id, int64_t* value) = 0;
    virtual HRESULT SetInt(uint32_t id, int64_t value) = 0;
    virtual HRESULT WriteConfigurationToPreferences() = 0;
};

class IDeckLinkKeyer : public IUnknown {
public:
    // true sends key and fill out for an external mixer; false lays the frame over the board's own
    // input.
    virtual HRESULT Enable(bool external) = 0;
    // 0 is fully transparent, 255 fully opaque.
    virtual HRESULT SetLevel(uint8_t level) = 0;
    virtual HRESULT Disable() = 0;
};

// Carries only names; the working interfaces come from QueryInterface with the IIDs above.
class IDeckLink : public IUnknown {
public:
    virtual HRESULT GetDisplayName(const char** name) = 0;
    virtual HRESULT GetModelName(const char** name) = 0;
};

class IDeckLinkIterator : public IUnknown {
public:
    virtual HRESULT Next(IDeckLink** board) = 0;
};

// A board kept after the call returns needs an AddRef.
class IDeckLinkDeviceNotificationCallback : public IUnknown {
public:
    virtual HRESULT DeckLinkDeviceArrived(IDeckLink* board) = 0;
    virtual HRESULT DeckLinkDeviceRemoved(IDeckLink* board) = 0;
};

class IDeckLinkDiscovery : public IUnknown {
public:
    virtual HRESULT InstallDeviceNotifications(IDeckLinkDeviceNotificationCallback* callback) = 0;
    virtual HRESULT UninstallDeviceNotifications() = 0;
};

} // namespace decklink

// The two entry points of a runtime library ("libDeckLinkAPI.so").
extern "C" {
using TqCreateDeckLinkIterator = decklink::IDeckLinkIterator* (*)();
using TqCreateDeckLinkDiscovery = decklink::IDeckLinkDiscovery* (*)();
}
// The exact symbol name to look up in the library, suffix included; cast the result to
// TqCreateDeckLinkIterator.
#define TQ_DECKLINK_ITERATOR_ENTRY "CreateDeckLinkIteratorInstance_0002"
// Looked up the same way, but of type TqCreateDeckLinkDiscovery.
#define TQ_DECKLINK_DISCOVERY_ENTRY "CreateDeckLinkDiscoveryInstance_0001"
