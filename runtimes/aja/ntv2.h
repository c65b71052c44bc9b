#pragma once
// Our own AJA board layer, compiled into the program: the board scanner, the card with the
// operations the capture and playout code uses (stream ownership per process, task modes,
// formats, frame stores, crosspoints, AutoCirculate with a frame clock, vertical-interrupt
// waits with time-outs, time-code registers and embedded audio), described by a JSON board
// model, with a loopback cable that carries what an output plays (picture, time code, sound)
// to the board's inputs. ntv2sim:: holds the control side for tests and demonstrations.
//
// Threads: every call is thread-safe; waits block the caller at most their time-out.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using ULWord = uint32_t;
using UWord = uint16_t;
using UByte = uint8_t;

enum NTV2DeviceID : uint32_t { DEVICE_ID_NOTFOUND = 0xFFFFFFFFu };
enum NTV2Channel { NTV2_CHANNEL1 = 0, NTV2_CHANNEL2, NTV2_CHANNEL3, NTV2_CHANNEL4, NTV2_CHANNEL5, NTV2_CHANNEL6,
                   NTV2_CHANNEL7, NTV2_CHANNEL8, NTV2_CHANNEL_INVALID };
enum NTV2InputSource { NTV2_INPUTSOURCE_ANALOG1 = 0, NTV2_INPUTSOURCE_HDMI1 = 1, NTV2_INPUTSOURCE_HDMI2, NTV2_INPUTSOURCE_HDMI3,
                       NTV2_INPUTSOURCE_HDMI4, NTV2_INPUTSOURCE_SDI1 = 5, NTV2_INPUTSOURCE_SDI2, NTV2_INPUTSOURCE_SDI3,
                       NTV2_INPUTSOURCE_SDI4, NTV2_INPUTSOURCE_SDI5, NTV2_INPUTSOURCE_SDI6, NTV2_INPUTSOURCE_SDI7,
                       NTV2_INPUTSOURCE_SDI8, NTV2_INPUTSOURCE_INVALID = 13 };
enum NTV2OutputDestination { NTV2_OUTPUTDESTINATION_ANALOG = 0, NTV2_OUTPUTDESTINATION_HDMI = 1,
                             NTV2_OUTPUTDESTINATION_SDI1 = 2, NTV2_OUTPUTDESTINATION_SDI8 = 9 };
using NTV2VideoFormat = int;
enum NTV2FrameBufferFormat { NTV2_FBF_10BIT_YCBCR = 0, NTV2_FBF_8BIT_YCBCR = 1, NTV2_FBF_ARGB = 2, NTV2_FBF_RGBA = 3 };
using NTV2EveryFrameTaskMode = int;
enum { NTV2_DISABLE_TASKS = 0, NTV2_STANDARD_TASKS = 1, NTV2_OEM_TASKS = 2 };
using NTV2AudioSystem = int;
using NTV2TCIndex = int;
enum { NTV2_TCINDEX_SDI1 = 1, NTV2_TCINDEX_SDI1_2 = 19 };
enum NTV2AutoCirculateState { NTV2_AUTOCIRCULATE_DISABLED = 0, NTV2_AUTOCIRCULATE_INIT = 1, NTV2_AUTOCIRCULATE_RUNNING = 5 };
enum NTV2ReferenceSource { NTV2_REFERENCE_SDI1 = 1, NTV2_REFERENCE_FREERUN = 3, NTV2_REFERENCE_ANALOG_INPUT = 4,
                           NTV2_REFERENCE_HDMI_INPUT = 5, NTV2_REFERENCE_SDI5 = 8 };
enum { AUTOCIRCULATE_WITH_RP188 = 1, AUTOCIRCULATE_WITH_ANC = 64 };
enum NTV2Mode { NTV2_MODE_DISPLAY = 0, NTV2_MODE_CAPTURE = 1 };
enum NTV2Standard { NTV2_STANDARD_1080 = 0, NTV2_STANDARD_720 = 1, NTV2_STANDARD_525 = 2, NTV2_STANDARD_625 = 3,
                    NTV2_STANDARD_1080p = 4, NTV2_STANDARD_3840x2160p = 7, NTV2_STANDARD_SMALL = 9,
                    NTV2_STANDARD_INVALID = 15 };
enum NTV2HDMIColorSpace { NTV2_HDMIColorSpaceYCbCr = 0, NTV2_HDMIColorSpaceRGB = 1 };
// Where an audio system takes its sound from.
enum NTV2AudioSource { NTV2_AUDIO_EMBEDDED = 0, NTV2_AUDIO_AES = 1, NTV2_AUDIO_ANALOG = 2, NTV2_AUDIO_HDMI = 3 };
enum NTV2EmbeddedAudioInput { NTV2_EMBEDDED_AUDIO_INPUT_VIDEO_1 = 0, NTV2_EMBEDDED_AUDIO_INPUT_INVALID = 8 };
// Widgets a board may carry.
enum NTV2WidgetID { NTV2_WgtAnalogIn1 = 31, NTV2_WgtAnalogOut1 = 32, NTV2_WgtHDMIOut1 = 35, NTV2_WgtHDMIOut1v2 = 59,
                    NTV2_WgtHDMIOut1v3 = 93, NTV2_WgtHDMIOut1v4 = 110, NTV2_Wgt425Mux1 = 120 };

// Crosspoints. A widget's input (a frame store, a colour converter, an SDI or HDMI output, a
// two-sample-interleave mux) is connected to one signal output (an SDI, HDMI or analog input, a
// frame store's playout, a converter's or mux's result). Frame stores and SDI links have a
// second data stream ("B", "DS2") for two-sample interleave.
enum NTV2InputCrosspointID {
    NTV2_XptFrameBuffer1Input = 1, NTV2_XptFrameBuffer1BInput = 2, NTV2_XptFrameBuffer2Input = 3,
    NTV2_XptFrameBuffer2BInput = 4, // frame store k: 2k + 1 (A) and 2k + 2 (B), k = 0..7
    NTV2_XptCSC1VidInput = 17, NTV2_XptCSC2VidInput = 19, NTV2_XptCSC3VidInput = 21,
    NTV2_XptCSC4VidInput = 23, // converter k: 17 + 2k, k = 0..7
    NTV2_XptSDIOut1Input = 40, // SDI output k: 40 + k (A) and 48 + k (B)
    NTV2_XptSDIOut1InputDS2 = 48,
    NTV2_XptHDMIOutQ1Input = 60, NTV2_XptHDMIOutQ2Input = 61, NTV2_XptHDMIOutQ3Input = 62, NTV2_XptHDMIOutQ4Input = 63,
    NTV2_XptAnalogOutInput = 64,
    // Interleave muxes: streams 0..3 of the frame-store pair from channel 2g go through
    // muxes 2g + 1 and 2g + 2, inputs 109 + 4g + stream (g = 0..3).
    NTV2_Xpt425Mux1AInput = 109, NTV2_Xpt425Mux1BInput = 110, NTV2_Xpt425Mux2AInput = 111, NTV2_Xpt425Mux2BInput = 112,
    NTV2_INPUT_CROSSPOINT_INVALID = 255
};
using NTV2InputXptID = NTV2InputCrosspointID;
enum NTV2OutputCrosspointID {
    NTV2_XptBlack = 0,
    NTV2_XptSDIIn1 = 1, // SDI input k: 1 + k, k = 0..7
    NTV2_XptFrameBuffer1YUV = 9, // frame store k: YUV 9 + k, RGB 24 + k, second stream YUV 32 + k, RGB 40 + k
    NTV2_XptAnalogIn = 22,
    NTV2_XptFrameBuffer1RGB = 24,
    NTV2_XptFrameBuffer1_DS2YUV = 32,
    NTV2_XptFrameBuffer1_DS2RGB = 40,
    NTV2_XptHDMIIn1 = 48, // HDMI input n, quadrant q: YUV 48 + 8n + q, RGB 52 + 8n + q
    NTV2_XptHDMIIn1RGB = 52,
    NTV2_XptCSC1VidYUV = 80, // converter k: YUV 80 + k; RGB as below
    // Interleave mux results: YUV 104 + 4g + stream, RGB 160 + 4g + stream.
    NTV2_Xpt425Mux1AYUV = 104, NTV2_Xpt425Mux1BYUV = 105, NTV2_Xpt425Mux2AYUV = 106, NTV2_Xpt425Mux2BYUV = 107,
    NTV2_Xpt425Mux1ARGB = 160, NTV2_Xpt425Mux1BRGB = 161, NTV2_Xpt425Mux2ARGB = 162, NTV2_Xpt425Mux2BRGB = 163,
    NTV2_XptCSC1VidRGB = 133, NTV2_XptCSC2VidRGB = 144, NTV2_XptCSC3VidRGB = 186, NTV2_XptCSC4VidRGB = 188,
    NTV2_XptCSC5VidRGB = 189, // converters 5..8: 189..192
    NTV2_OUTPUT_CROSSPOINT_INVALID = 255
};
using NTV2OutputXptID = NTV2OutputCrosspointID;

NTV2InputXptID GetFrameBufferInputXptFromChannel(NTV2Channel channel, bool secondStream = false);
NTV2OutputXptID GetFrameBufferOutputXptFromChannel(NTV2Channel channel, bool rgb = false, bool secondStream = false);
NTV2InputXptID GetCSCInputXptFromChannel(NTV2Channel channel, bool key = false);
NTV2OutputXptID GetCSCOutputXptFromChannel(NTV2Channel channel, bool key = false, bool rgb = false);
// The signal output of an input connector; HDMI inputs offer their picture in four quadrants.
NTV2OutputXptID GetInputSourceOutputXpt(NTV2InputSource source, bool secondStream = false, bool rgb = false,
                                        UWord quadrant = 0);
NTV2InputXptID GetSDIOutputInputXpt(NTV2Channel channel, bool secondStream = false);
// The input of an output connector; quadrant 0..3 of an HDMI output, 99 for its whole picture.
NTV2InputXptID GetOutputDestInputXpt(NTV2OutputDestination destination, bool secondStream = false, UWord quadrant = 99);
// The mux input and result of stream 0..3 of the interleaved frame-store pair from channel.
NTV2InputXptID Get425MuxInputXpt(NTV2Channel firstChannel, int stream);
NTV2OutputXptID Get425MuxOutputXpt(NTV2Channel firstChannel, int stream, bool rgb = false);
std::string NTV2InputCrosspointName(NTV2InputXptID xpt);
std::string NTV2OutputCrosspointName(NTV2OutputXptID xpt);

NTV2Standard GetNTV2StandardFromVideoFormat(NTV2VideoFormat format);
// Formats of four-link pictures: 4096 or 3840 wide.
bool NTV2VideoFormatIs4K(NTV2VideoFormat format);
// The format each of the four links of a 4K format carries (0 for other formats).
NTV2VideoFormat GetQuarterSizedVideoFormat(NTV2VideoFormat format);
NTV2ReferenceSource NTV2InputSourceToReferenceSource(NTV2InputSource source);
NTV2EmbeddedAudioInput NTV2InputSourceToEmbeddedAudioInput(NTV2InputSource source);
NTV2AudioSystem NTV2ChannelToAudioSystem(NTV2Channel channel);
NTV2TCIndex NTV2ChannelToTimecodeIndex(NTV2Channel channel, bool embeddedLTC = false, bool secondField = false);
struct CNTV2DemoCommon {
    // The 4K format four 1080p links of this format make together (0 when none).
    static NTV2VideoFormat Get4KInputFormat(NTV2VideoFormat linkFormat);
};

// One video format of the layer: its text, size, rate and scan.
struct NTV2FormatInfo {
    NTV2VideoFormat code;
    const char* name;
    int width, height;
    int rateNum, rateDen; // frames per second = num / den
    bool progressive;
};
const std::vector<NTV2FormatInfo>& NTV2Formats();
std::string NTV2VideoFormatToString(NTV2VideoFormat format, bool compact = false);
int GetDisplayWidth(NTV2VideoFormat format);
int GetDisplayHeight(NTV2VideoFormat format);
double GetFramesPerSecondOf(NTV2VideoFormat format);
bool IsProgressivePicture(NTV2VideoFormat format);
// Samples of 48 kHz audio in frame number n of the format (the cadence of 29.97 and 59.94).
ULWord GetAudioSamplesPerFrame(NTV2VideoFormat format, ULWord frame);
ULWord CalcRowBytesForFormat(NTV2FrameBufferFormat fbf, ULWord width);
bool IsRGBFormat(NTV2FrameBufferFormat fbf);
// A SMPTE time code as RP188 words: BCD frames/seconds/minutes/hours in the low and high words.
struct RP188 {
    ULWord low = 0, high = 0;
    bool operator==(const RP188& o) const { return low == o.low && high == o.high; }
};
class CRP188 {
public:
    CRP188(ULWord frames, ULWord seconds, ULWord minutes, ULWord hours);
    explicit CRP188(const RP188& rp) : m_rp(rp) {}
    RP188 GetRP188() const { return m_rp; }
    std::string GetRP188Str() const;

private:
    RP188 m_rp;
};

// The host side of one AutoCirculate transfer.
struct AUTOCIRCULATE_TRANSFER {
    unsigned char* videoBuffer = nullptr;
    ULWord videoBufferSize = 0;
    unsigned char* audioBuffer = nullptr;
    ULWord audioBufferSize = 0;
    ULWord audioBytesTransferred = 0;
    std::vector<RP188> outputTimeCodes; // by time-code index, when set for playout
    RP188 inputTimeCode; // time-code index 1 of the frame captured
    void SetVideoBuffer(unsigned char* b, ULWord size) { videoBuffer = b, videoBufferSize = size; }
    void SetAudioBuffer(unsigned char* b, ULWord size) { audioBuffer = b, audioBufferSize = size; }
    void SetOutputTimeCodes(const std::vector<RP188>& codes) { outputTimeCodes = codes; }
    ULWord GetCapturedAudioByteCount() const { return audioBytesTransferred; }
};
struct AUTOCIRCULATE_STATUS {
    NTV2AutoCirculateState state = NTV2_AUTOCIRCULATE_DISABLED;
    int startFrame = 0, endFrame = 0;
    ULWord bufferLevel = 0, framesProcessed = 0, framesDropped = 0;
    bool IsRunning() const { return state == NTV2_AUTOCIRCULATE_RUNNING; }
    ULWord GetBufferLevel() const { return bufferLevel; }
    int GetFrameCount() const { return endFrame - startFrame + 1; }
};

class CNTV2Card {
public:
    CNTV2Card();
    ~CNTV2Card();
    CNTV2Card(const CNTV2Card&) = delete;
    CNTV2Card& operator=(const CNTV2Card&) = delete;

    bool Open(UWord boardNumber, const std::string& host = std::string());
    bool Close();
    bool IsOpen() const { return m_board >= 0; }
    int index() const { return m_board; }
    bool IsDeviceReady(bool checkValid = false);
    NTV2DeviceID GetDeviceID();
    std::string GetDisplayName();

    bool AcquireStreamForApplicationWithReference(ULWord appCode, int32_t pid);
    bool ReleaseStreamForApplicationWithReference(ULWord appCode, int32_t pid);
    bool GetEveryFrameServices(NTV2EveryFrameTaskMode& mode);
    bool SetEveryFrameServices(NTV2EveryFrameTaskMode mode);
    bool ClearRouting();
    bool Connect(NTV2InputXptID input, NTV2OutputXptID output);
    bool Disconnect(NTV2InputXptID input);
    bool GetConnectedOutput(NTV2InputXptID input, NTV2OutputXptID& output);
    bool SetMode(NTV2Channel channel, NTV2Mode mode, bool ajaRetail = true);
    // Two-sample interleave: a 4K frame in frame stores channel and channel + 1, each with two
    // data streams; the flag of NTV2_CHANNEL1 serves the first pair.
    bool SetTsiFrameEnable(bool on, NTV2Channel channel);
    bool GetTsiFrameEnable(bool& on, NTV2Channel channel);
    // Square division: a 4K frame in four frame stores, one quadrant each.
    bool Set4kSquaresEnable(bool on, NTV2Channel channel);
    bool GetHDMIInputColor(NTV2HDMIColorSpace& color, NTV2Channel channel = NTV2_CHANNEL1);
    bool SetHDMIV2Mode(int mode);
    bool GetSDIInput3GbPresent(bool& present, NTV2Channel channel);
    bool GetSupportedVideoFormats(std::set<NTV2VideoFormat>& formats);
    bool SetMultiFormatMode(bool on);
    bool SetReference(int reference);

    bool EnableChannel(NTV2Channel channel);
    bool SetVideoFormat(NTV2VideoFormat format, bool retail, bool keepVanc, NTV2Channel channel);
    bool GetVideoFormat(NTV2VideoFormat& format, NTV2Channel channel);
    bool SetFrameBufferFormat(NTV2Channel channel, NTV2FrameBufferFormat format, bool ajaRetail = true);
    bool GetActiveFrameDimensions(ULWord& width, ULWord& height, NTV2Channel channel);
    NTV2VideoFormat GetInputVideoFormat(NTV2InputSource source, bool progressive = false);
    bool SetSDITransmitEnable(NTV2Channel channel, bool on);
    bool GetSDITransmitEnable(NTV2Channel channel, bool& on);
    bool EnableInputInterrupt(NTV2Channel channel);
    bool EnableOutputInterrupt(NTV2Channel channel);
    bool SubscribeInputVerticalEvent(NTV2Channel channel);
    bool SubscribeOutputVerticalEvent(NTV2Channel channel);
    bool UnsubscribeInputVerticalEvent(NTV2Channel channel);
    bool UnsubscribeOutputVerticalEvent(NTV2Channel channel);
    // Waits for count frame times of the channel's format (time-out: a second per frame).
    bool WaitForInputVerticalInterrupt(NTV2Channel channel, UWord count = 1);
    bool WaitForOutputVerticalInterrupt(NTV2Channel channel, UWord count = 1);

    bool SetNumberAudioChannels(ULWord channels, NTV2AudioSystem system);
    bool SetAudioRate(int rate, NTV2AudioSystem system);
    bool SetAudioBufferSize(int size, NTV2AudioSystem system);
    bool SetAudioSystemInputSource(NTV2AudioSystem system, int source, int embeddedInput);
    bool SetSDIOutputAudioSystem(NTV2Channel channel, NTV2AudioSystem system);
    bool SetSDIOutputDS2AudioSystem(NTV2Channel channel, NTV2AudioSystem system);
    bool SetAudioLoopBack(bool on, NTV2AudioSystem system);
    bool SetSDIOutputStandard(NTV2Channel channel, int standard);
    bool SetEnableVANCData(bool vanc, bool wide, NTV2Channel channel);
    bool SetLTCInputEnable(bool on);
    bool SetRP188Source(NTV2Channel channel, ULWord source);

    bool ReadRegister(ULWord reg, ULWord& value, ULWord mask = 0xFFFFFFFFu, ULWord shift = 0);
    bool WriteRegister(ULWord reg, ULWord value, ULWord mask = 0xFFFFFFFFu, ULWord shift = 0);

    bool AutoCirculateStop(NTV2Channel channel, bool abort = false);
    bool AutoCirculateInitForInput(NTV2Channel channel, UWord frameCount, NTV2AudioSystem audio, ULWord options,
                                   UByte channels, UByte startFrame, UByte endFrame);
    bool AutoCirculateInitForOutput(NTV2Channel channel, UWord frameCount, NTV2AudioSystem audio, ULWord options,
                                    UByte channels, UByte startFrame, UByte endFrame);
    bool AutoCirculateStart(NTV2Channel channel, int64_t startTime = 0);
    bool AutoCirculateGetStatus(NTV2Channel channel, AUTOCIRCULATE_STATUS& status);
    bool AutoCirculateTransfer(NTV2Channel channel, AUTOCIRCULATE_TRANSFER& transfer);

private:
    int m_board = -1;
};

class CNTV2DeviceScanner {
public:
    explicit CNTV2DeviceScanner(bool scanNow = true);
    size_t GetNumDevices() const { return m_count; }
    static bool GetDeviceAtIndex(ULWord index, CNTV2Card& card);

private:
    size_t m_count = 0;
};

struct AJAProcess {
    static int32_t GetPid();
};

// Board capabilities (by device id).
ULWord NTV2DeviceGetNumVideoInputs(NTV2DeviceID id);
ULWord NTV2DeviceGetNumVideoOutputs(NTV2DeviceID id);
ULWord NTV2DeviceGetNumHDMIVideoInputs(NTV2DeviceID id);
ULWord NTV2DeviceGetNumHDMIVideoOutputs(NTV2DeviceID id);
ULWord NTV2DeviceGetNumEmbeddedAudioInputChannels(NTV2DeviceID id);
ULWord NTV2DeviceGetNumEmbeddedAudioOutputChannels(NTV2DeviceID id);
ULWord NTV2DeviceGetNumVideoChannels(NTV2DeviceID id);
ULWord NTV2DeviceGetNumFrameStores(NTV2DeviceID id);
ULWord NTV2DeviceGetNumberFrameBuffers(NTV2DeviceID id);
ULWord NTV2DeviceGetNumAudioSystems(NTV2DeviceID id);
ULWord NTV2DeviceGetMaxAudioChannels(NTV2DeviceID id);
bool NTV2DeviceCanDoFrameBufferFormat(NTV2DeviceID id, NTV2FrameBufferFormat format);
bool NTV2DeviceCanDoVideoFormat(NTV2DeviceID id, NTV2VideoFormat format);
bool NTV2DeviceCanDoMultiFormat(NTV2DeviceID id);
bool NTV2DeviceHasBiDirectionalSDI(NTV2DeviceID id);
bool NTV2DeviceCanDoWidget(NTV2DeviceID id, NTV2WidgetID widget);
ULWord NTV2DeviceGetNumCSCs(NTV2DeviceID id);
ULWord NTV2DeviceGetNumAnalogVideoInputs(NTV2DeviceID id);
ULWord NTV2DeviceGetNumAnalogVideoOutputs(NTV2DeviceID id);
ULWord NTV2DeviceGetHDMIVersion(NTV2DeviceID id);
bool NTV2DeviceCanDo425Mux(NTV2DeviceID id);
// The HDMI input's 4K picture can be taken in four quadrants into four frame stores.
bool DeviceCanDoHDMIQuadRasterConversion(NTV2DeviceID id);

inline ULWord NTV2FourCC(const char (&c)[5])
{
    return (ULWord(UByte(c[0])) << 24) | (ULWord(UByte(c[1])) << 16) | (ULWord(UByte(c[2])) << 8) | ULWord(UByte(c[3]));
}

namespace ntv2sim {
// Replaces the board model (JSON, see aja-model.json); 0 on success.
int loadModel(const std::string& json);
// The input signal of a board: a format code (0: no signal; -1: what the loopback cable carries).
void setSignal(int board, NTV2VideoFormat format);
// The signal of one SDI input connector (0-based) alone, before the board's: a format code
// (0: none; -1: back to the board's signal).
void setConnectorSignal(int board, int connector, NTV2VideoFormat format);
// Another process holds the board's stream.
void setForeignOwner(int board, bool held);
int taskMode(int board);
// The routing and set-up calls made on the board, one line each; cleared by the read.
std::string takeLog(int board);
ULWord registerValue(int board, ULWord reg);
// Time codes (first-field index 1) of the frames the board's outputs played, in order.
std::vector<RP188> playedTimeCodes(int board);
int64_t framesPlayed(int board);
int64_t framesCaptured(int board);
// Whether an SDI connector of a board with bidirectional connectors transmits.
bool sdiTransmits(int board, int connector);
} // namespace ntv2sim

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread of the board layer with a priority hint (unused on this platform layer).
class AJAThread {
public:
    using Function = std::function<void()>;
    AJAThread() = default;
    ~AJAThread() { Stop(); }
    void Attach(Function f) { m_function = std::move(f); }
    void SetPriority(int) {}
    bool Start()
    {
        if (m_thread.joinable() || !m_function)
            return false;
        m_active = true;
        m_thread = std::thread([this] {
            m_function();
            m_active = false;
        });
        return true;
    }
    bool Active() const { return m_active.load(); }
    void Stop()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    Function m_function;
    std::thread m_thread;
    std::atomic<bool> m_active{false};
};

// A ring of buffer pointers handed between a producer and a consumer: the producer starts
// writing the next free buffer and ends it as filled, the consumer starts reading the next
// filled one and ends it as free. A set abort flag ends every wait with no buffer.
template <typename T>
class AJACircularBuffer {
public:
    void SetAbortFlag(const std::atomic<bool>* abort) { m_abort = abort; }
    void Add(T item) { m_items.push_back(item); }
    size_t GetCircBufferCount() const { return m_items.size(); }
    T StartProduceNextBuffer() { return wait(true); }
    void EndProduceNextBuffer() { done(true); }
    T StartConsumeNextBuffer() { return wait(false); }
    void EndConsumeNextBuffer() { done(false); }

private:
    T wait(bool produce)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_abort && m_abort->load())
                return T();
            if (produce ? m_filled < m_items.size() : m_filled > 0)
                return m_items[produce ? m_head : m_tail];
            m_changed.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
    void done(bool produce)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (produce) {
            m_head = (m_head + 1) % m_items.size();
            ++m_filled;
        } else {
            m_tail = (m_tail + 1) % m_items.size();
            --m_filled;
        }
        m_changed.notify_all();
    }
    std::vector<T> m_items;
    size_t m_head = 0, m_tail = 0, m_filled = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::atomic<bool>* m_abort = nullptr;
};
