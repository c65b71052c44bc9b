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
enum NTV2ReferenceSource { NTV2_REFERENCE_FREERUN = 3 };
enum { AUTOCIRCULATE_WITH_RP188 = 1, AUTOCIRCULATE_WITH_ANC = 64 };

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
    bool Connect(const std::string& input, const std::string& output);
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

inline ULWord NTV2FourCC(const char (&c)[5])
{
    return (ULWord(UByte(c[0])) << 24) | (ULWord(UByte(c[1])) << 16) | (ULWord(UByte(c[2])) << 8) | ULWord(UByte(c[3]));
}

namespace ntv2sim {
// Replaces the board model (JSON, see aja-model.json); 0 on success.
int loadModel(const std::string& json);
// The input signal of a board: a format code (0: no signal; -1: what the loopback cable carries).
void setSignal(int board, NTV2VideoFormat format);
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
