// A DeckLink driver runtime of our own: boards described by a JSON model, an input thread per
// started input delivering frames and audio packets at the mode's rate, scheduled playout on
// a playback clock, and a loopback cable that carries what a board's output shows (picture and
// sound) to the same board's input. Hot-plug, the input signal and call failures are driven
// through the control functions of DeckLinkRuntimeControl.h.

#include "runtimes/decklink/DeckLinkApi.h"
#include "runtimes/decklink/DeckLinkRuntimeControl.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace decklink;
using Clock = std::chrono::steady_clock;

namespace {

char* dupText(const std::string& s)
{
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

struct Mode {
    std::string name;
    BMDDisplayMode code = 0;
    long width = 0, height = 0;
    int64_t duration = 1001, scale = 30000;
    BMDFieldDominance field = bmdProgressiveFrame;
    BMDDisplayModeFlags flags = bmdDisplayModeColorspaceRec709;
};

const std::vector<Mode>& standardModes()
{
    static const std::vector<Mode> modes = {
        {"NTSC", fourcc("ntsc"), 720, 486, 1001, 30000, bmdLowerFieldFirst, bmdDisplayModeColorspaceRec601},
        {"NTSC 23.98", fourcc("nt23"), 720, 486, 1001, 24000, bmdLowerFieldFirst, bmdDisplayModeColorspaceRec601},
        {"PAL", fourcc("pal "), 720, 576, 1000, 25000, bmdUpperFieldFirst, bmdDisplayModeColorspaceRec601},
        {"1080p25", fourcc("Hp25"), 1920, 1080, 1000, 25000, bmdProgressiveFrame, bmdDisplayModeColorspaceRec709},
        {"1080p29.97", fourcc("Hp29"), 1920, 1080, 1001, 30000, bmdProgressiveFrame, bmdDisplayModeColorspaceRec709},
        {"1080p30", fourcc("Hp30"), 1920, 1080, 1000, 30000, bmdProgressiveFrame, bmdDisplayModeColorspaceRec709},
        {"1080i50", fourcc("Hi50"), 1920, 1080, 1000, 25000, bmdUpperFieldFirst, bmdDisplayModeColorspaceRec709},
        {"1080i59.94", fourcc("Hi59"), 1920, 1080, 1001, 30000, bmdUpperFieldFirst, bmdDisplayModeColorspaceRec709},
        {"1080p50", fourcc("Hp50"), 1920, 1080, 1000, 50000, bmdProgressiveFrame, bmdDisplayModeColorspaceRec709},
        {"1080p59.94", fourcc("Hp59"), 1920, 1080, 1001, 60000, bmdProgressiveFrame, bmdDisplayModeColorspaceRec709},
        {"720p50", fourcc("hp50"), 1280, 720, 1000, 50000, bmdProgressiveFrame, bmdDisplayModeColorspaceRec709},
        {"720p59.94", fourcc("hp59"), 1280, 720, 1001, 60000, bmdProgressiveFrame, bmdDisplayModeColorspaceRec709},
    };
    return modes;
}

uint32_t codeOf(const QString& text)
{
    const QByteArray b = text.toLatin1().leftJustified(4, ' ', true);
    return (uint32_t(uint8_t(b[0])) << 24) | (uint32_t(uint8_t(b[1])) << 16) | (uint32_t(uint8_t(b[2])) << 8) |
           uint32_t(uint8_t(b[3]));
}

// Base of the runtime's reference-counted objects; owned ones delete themselves at zero.
template <typename I>
class Counted : public I {
public:
    HRESULT QueryInterface(REFIID, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return uint32_t(++m_refs); }
    uint32_t Release() override
    {
        const long left = --m_refs;
        if (left <= 0 && m_selfDeleting)
            delete this;
        return uint32_t(std::max(0L, left));
    }
    long refs() const { return m_refs.load(); }

protected:
    explicit Counted(bool selfDeleting, long initial) : m_refs(initial), m_selfDeleting(selfDeleting) {}
    std::atomic<long> m_refs;
    bool m_selfDeleting;
};

class ModeObject : public Counted<IDeckLinkDisplayMode> {
public:
    explicit ModeObject(const Mode& m) : Counted(true, 1), mode(m) {}
    HRESULT GetName(const char** name) override
    {
        if (!name)
            return E_INVALIDARG;
        *name = dupText(mode.name);
        return S_OK;
    }
    BMDDisplayMode GetDisplayMode() override { return mode.code; }
    long GetWidth() override { return mode.width; }
    long GetHeight() override { return mode.height; }
    HRESULT GetFrameRate(BMDTimeValue* d, BMDTimeScale* s) override
    {
        if (d)
            *d = mode.duration;
        if (s)
            *s = mode.scale;
        return S_OK;
    }
    BMDFieldDominance GetFieldDominance() override { return mode.field; }
    BMDDisplayModeFlags GetFlags() override { return mode.flags; }
    Mode mode;
};

class ModeIterator : public Counted<IDeckLinkDisplayModeIterator> {
public:
    explicit ModeIterator(std::vector<Mode> modes) : Counted(true, 1), m_modes(std::move(modes)) {}
    HRESULT Next(IDeckLinkDisplayMode** mode) override
    {
        if (!mode)
            return E_INVALIDARG;
        if (m_next >= m_modes.size()) {
            *mode = nullptr;
            return S_FALSE;
        }
        *mode = new ModeObject(m_modes[m_next++]);
        return S_OK;
    }

private:
    std::vector<Mode> m_modes;
    size_t m_next = 0;
};

class Frame : public Counted<IDeckLinkMutableVideoFrame> {
public:
    Frame(long w, long h, long row, BMDPixelFormat f, uint32_t flags)
        : Counted(true, 1), width(w), height(h), rowBytes(row), format(f), frameFlags(flags), bytes(size_t(row) * size_t(h))
    {
    }
    long GetWidth() override { return width; }
    long GetHeight() override { return height; }
    long GetRowBytes() override { return rowBytes; }
    BMDPixelFormat GetPixelFormat() override { return format; }
    uint32_t GetFlags() override { return frameFlags; }
    HRESULT GetBytes(void** b) override
    {
        if (!b)
            return E_INVALIDARG;
        *b = bytes.empty() ? nullptr : bytes.data();
        return S_OK;
    }
    long width, height, rowBytes;
    BMDPixelFormat format;
    uint32_t frameFlags;
    std::vector<uint8_t> bytes;
};

class InputFrame : public Counted<IDeckLinkVideoInputFrame> {
public:
    InputFrame() : Counted(false, 1) {}
    long GetWidth() override { return width; }
    long GetHeight() override { return height; }
    long GetRowBytes() override { return rowBytes; }
    BMDPixelFormat GetPixelFormat() override { return format; }
    uint32_t GetFlags() override { return flags; }
    HRESULT GetBytes(void** b) override
    {
        if (!b)
            return E_INVALIDARG;
        *b = bytes.empty() ? nullptr : bytes.data();
        return S_OK;
    }
    HRESULT GetStreamTime(BMDTimeValue* t, BMDTimeValue* d, BMDTimeScale s) override
    {
        if (t)
            *t = time * s / modeScale;
        if (d)
            *d = duration * s / modeScale;
        return S_OK;
    }
    long width = 0, height = 0, rowBytes = 0;
    BMDPixelFormat format = bmdFormat8BitYUV;
    uint32_t flags = 0;
    std::vector<uint8_t> bytes;
    int64_t time = 0, duration = 0, modeScale = 1;
};

class AudioPacket : public Counted<IDeckLinkAudioInputPacket> {
public:
    AudioPacket() : Counted(false, 1) {}
    long GetSampleFrameCount() override { return long(samples.size() / 2); }
    HRESULT GetBytes(void** b) override
    {
        if (!b)
            return E_INVALIDARG;
        *b = samples.data();
        return S_OK;
    }
    HRESULT GetPacketTime(BMDTimeValue* t, BMDTimeScale s) override
    {
        if (t)
            *t = sampleTime * s / 48000;
        return S_OK;
    }
    std::vector<int16_t> samples;
    int64_t sampleTime = 0;
};

void rgbToYuv(int r, int g, int b, int& y, int& u, int& v)
{
    y = int(16 + (0.2126 * r + 0.7152 * g + 0.0722 * b) * 219.0 / 255.0 + 0.5);
    u = int(128 + (-0.1146 * r - 0.3854 * g + 0.5 * b) * 224.0 / 255.0 + 0.5);
    v = int(128 + (0.5 * r - 0.4542 * g - 0.0458 * b) * 224.0 / 255.0 + 0.5);
}

int clamp8(double v) { return std::max(0, std::min(255, int(v + 0.5))); }

// Four quadrants: red, green / blue, white (the runtime's test picture).
void testPicture(std::vector<uint8_t>& out, long w, long h, BMDPixelFormat format)
{
    const int rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const long row = format == bmdFormat8BitBGRA ? w * 4 : w * 2;
    out.assign(size_t(row) * size_t(h), 0);
    for (long yy = 0; yy < h; ++yy)
        for (long x = 0; x < w; x += 2) {
            const int* c = rgb[(yy >= h / 2) * 2 + (x >= w / 2)];
            uint8_t* p = out.data() + yy * row + (format == bmdFormat8BitBGRA ? x * 4 : x * 2);
            if (format == bmdFormat8BitBGRA) {
                for (int k = 0; k < 2; ++k)
                    p[k * 4] = uint8_t(c[2]), p[k * 4 + 1] = uint8_t(c[1]), p[k * 4 + 2] = uint8_t(c[0]), p[k * 4 + 3] = 255;
            } else {
                int y, u, v;
                rgbToYuv(c[0], c[1], c[2], y, u, v);
                p[0] = uint8_t(u), p[1] = uint8_t(y), p[2] = uint8_t(v), p[3] = uint8_t(y);
            }
        }
}

void uyvyToBgra(const std::vector<uint8_t>& in, long w, long h, std::vector<uint8_t>& out)
{
    out.assign(size_t(w) * size_t(h) * 4, 255);
    for (long i = 0; i < w * h / 2; ++i) {
        const uint8_t* p = in.data() + i * 4;
        for (int k = 0; k < 2; ++k) {
            const double y = (p[1 + 2 * k] - 16) * 255.0 / 219.0, u = (p[0] - 128) * 255.0 / 224.0,
                         v = (p[2] - 128) * 255.0 / 224.0;
            uint8_t* o = out.data() + (i * 2 + k) * 4;
            o[2] = uint8_t(clamp8(y + 1.5748 * v));
            o[1] = uint8_t(clamp8(y - 0.1873 * u - 0.4681 * v));
            o[0] = uint8_t(clamp8(y + 1.8556 * u));
        }
    }
}

class Board;

// Calls the notification callbacks on one runtime thread, in the order the events happened.
class EventThread {
public:
    void post(std::function<void()> event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_events.push_back(std::move(event));
        m_wake.notify_all();
    }
    // Waits until no event runs (the dispatch lock), so an uninstalled callback is not called.
    std::mutex& dispatch() { return m_dispatch; }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_events.empty(); });
            auto event = std::move(m_events.front());
            m_events.pop_front();
            lock.unlock();
            {
                std::lock_guard<std::mutex> d(m_dispatch);
                event();
            }
            lock.lock();
        }
    }
    std::mutex m_mutex, m_dispatch;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_events;
    std::thread m_thread;
};

EventThread& events()
{
    static EventThread* e = new EventThread; // lives as long as the process
    return *e;
}

class Board {
public:
    int index = 0;
    std::string displayName, modelName;
    bool present = true;
    bool hasAttributes = true, hasConfiguration = true, hasInput = true, hasOutput = true, loopback = true;
    std::map<uint32_t, bool> attrFlags;
    std::map<uint32_t, int64_t> attrInts;
    std::map<uint32_t, bool> configFlags;
    std::map<uint32_t, int64_t> configInts;
    std::vector<Mode> inputModes, outputModes;

    std::mutex mutex;
    std::vector<std::string> log;
    std::map<std::string, int> failures;

    // Cable: what the output shows.
    std::vector<uint8_t> air;
    Mode airMode;
    bool airValid = false;
    std::deque<int16_t> airAudio;
    // Scripted signal.
    std::string signalMode;
    bool signalRgb = false, noSignal = false;

    std::atomic<int64_t> framesIn{0}, framesShown{0}, framesDropped{0};
    // The playback clock runs on its own (false) or only as far as the control side advances it.
    bool steppedClock = false;

    void note(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(line);
    }
    bool fails(const char* call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = failures.find(call);
        if (it == failures.end() || it->second <= 0)
            return false;
        --it->second;
        log.push_back(std::string(call) + " failed");
        return true;
    }
    // A listed input mode, else any standard mode (a signal the board receives but does not list).
    const Mode* inputMode(BMDDisplayMode code) const
    {
        for (const Mode& m : inputModes)
            if (m.code == code)
                return &m;
        for (const Mode& m : standardModes())
            if (m.code == code)
                return &m;
        return nullptr;
    }
    const Mode* outputMode(BMDDisplayMode code) const
    {
        for (const Mode& m : outputModes)
            if (m.code == code)
                return &m;
        return nullptr;
    }
};

class Input : public Counted<IDeckLinkInput> {
public:
    explicit Input(Board* b) : Counted(false, 0), board(b) {}
    ~Input() override { stopThread(); }

    HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** it) override
    {
        if (!it)
            return E_INVALIDARG;
        *it = new ModeIterator(board->inputModes);
        return S_OK;
    }
    HRESULT SetCallback(IDeckLinkInputCallback* cb) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = cb;
        return S_OK;
    }
    HRESULT EnableVideoInput(BMDDisplayMode mode, BMDPixelFormat format, uint32_t flags) override
    {
        if (board->fails("EnableVideoInput"))
            return E_FAIL;
        const Mode* m = board->inputMode(mode);
        if (!m || (format != bmdFormat8BitYUV && format != bmdFormat8BitBGRA))
            return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mode = *m;
        m_format = format;
        m_detect = (flags & bmdVideoInputEnableFormatDetection) != 0;
        m_videoEnabled = true;
        m_announced.clear();
        board->note("EnableVideoInput " + m->name + (format == bmdFormat8BitBGRA ? " BGRA" : " 2vuy") +
                    (m_detect ? " detect" : ""));
        return S_OK;
    }
    HRESULT DisableVideoInput() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_videoEnabled = false;
        return S_OK;
    }
    HRESULT EnableAudioInput(uint32_t rate, uint32_t type, uint32_t channels) override
    {
        if (board->fails("EnableAudioInput"))
            return E_FAIL;
        if (rate != bmdAudioSampleRate48kHz || type != bmdAudioSampleType16bitInteger || channels != 2)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_audioEnabled = true;
        board->note("EnableAudioInput");
        return S_OK;
    }
    HRESULT DisableAudioInput() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_audioEnabled = false;
        return S_OK;
    }
    HRESULT StartStreams() override
    {
        if (board->fails("StartStreams"))
            return E_FAIL;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_videoEnabled)
            return E_FAIL;
        m_frame = 0;
        m_samples = 0;
        m_start = Clock::now();
        m_streaming = true;
        if (!m_thread.joinable()) {
            m_quit = false;
            m_thread = std::thread([this] { run(); });
        }
        board->note("StartStreams");
        return S_OK;
    }
    HRESULT StopStreams() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_streaming = false;
        }
        if (std::this_thread::get_id() != m_threadId)
            stopThread();
        return S_OK;
    }
    HRESULT PauseStreams() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_streaming = false;
        return S_OK;
    }
    HRESULT FlushStreams() override { return S_OK; }

private:
    void stopThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    void run()
    {
        m_threadId = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit) {
            if (!m_streaming) {
                m_wake.wait_for(lock, std::chrono::milliseconds(5));
                continue;
            }
            const Mode mode = m_mode;
            const auto due = m_start + std::chrono::nanoseconds((m_frame + 1) * mode.duration * 1000000000LL / mode.scale);
            if (m_wake.wait_until(lock, due, [&] { return m_quit; }))
                break;
            if (!m_streaming || !(m_mode.code == mode.code))
                continue;
            deliver(lock, mode);
        }
    }

    // One frame time of the input, with the input's lock held (released around callbacks).
    void deliver(std::unique_lock<std::mutex>& lock, const Mode& mode)
    {
        const int64_t n = m_frame++;
        IDeckLinkInputCallback* cb = m_callback;
        // What the cable carries.
        Mode signal = mode;
        bool rgb = false, none = false;
        std::vector<uint8_t> picture;
        std::vector<int16_t> sound;
        const int64_t total = (n + 1) * 48000 * mode.duration / mode.scale;
        const int samples = int(total - m_samples);
        m_samples = total;
        {
            std::lock_guard<std::mutex> b(board->mutex);
            none = board->noSignal || !board->present;
            rgb = board->signalRgb;
            if (!board->signalMode.empty()) {
                for (const std::vector<Mode>* list : {&standardModes(), static_cast<const std::vector<Mode>*>(&board->inputModes)})
                    for (const Mode& m : *list)
                        if (m.name == board->signalMode)
                            signal = m;
            } else if (board->loopback && board->airValid) {
                signal = board->airMode;
                if (signal.code == mode.code)
                    picture = board->air;
            }
            for (int i = 0; i < samples * 2; ++i) {
                if (board->airAudio.empty()) {
                    sound.push_back(0);
                } else {
                    sound.push_back(board->airAudio.front());
                    board->airAudio.pop_front();
                }
            }
        }
        InputFrame frame;
        frame.time = n * mode.duration;
        frame.duration = mode.duration;
        frame.modeScale = mode.scale;
        frame.width = mode.width;
        frame.height = mode.height;
        frame.format = m_format;
        frame.rowBytes = m_format == bmdFormat8BitBGRA ? mode.width * 4 : mode.width * 2;
        const bool otherFormat = signal.code != mode.code || (rgb != (m_format == bmdFormat8BitBGRA) && m_detect);
        if (!none && otherFormat && m_detect) {
            const std::string key = signal.name + (rgb ? " rgb" : " yuv");
            if (m_announced != key) {
                m_announced = key;
                uint32_t events = 0;
                if (signal.code != mode.code)
                    events |= bmdVideoInputDisplayModeChanged;
                if (signal.field != mode.field)
                    events |= bmdVideoInputFieldDominanceChanged;
                if (rgb != (m_format == bmdFormat8BitBGRA))
                    events |= bmdVideoInputColorspaceChanged;
                ModeObject* announced = new ModeObject(signal);
                lock.unlock();
                if (cb)
                    cb->VideoInputFormatChanged(events, announced, rgb ? bmdDetectedVideoInputRGB444 : bmdDetectedVideoInputYCbCr422);
                announced->Release();
                lock.lock();
            }
            return;
        }
        if (none || otherFormat) {
            frame.flags = bmdFrameHasNoInputSource;
            frame.bytes.assign(size_t(frame.rowBytes) * size_t(frame.height), 0);
        } else if (!picture.empty()) {
            if (m_format == bmdFormat8BitBGRA)
                uyvyToBgra(picture, mode.width, mode.height, frame.bytes);
            else
                frame.bytes = std::move(picture);
        } else {
            testPicture(frame.bytes, mode.width, mode.height, m_format);
        }
        AudioPacket packet;
        packet.samples = std::move(sound);
        packet.sampleTime = total - samples;
        const bool audio = m_audioEnabled;
        lock.unlock();
        if (cb)
            cb->VideoInputFrameArrived(&frame, audio ? &packet : nullptr);
        board->framesIn++;
        lock.lock();
    }

public:
    Board* board;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::thread::id m_threadId;
    IDeckLinkInputCallback* m_callback = nullptr;
    Mode m_mode;
    BMDPixelFormat m_format = bmdFormat8BitYUV;
    bool m_detect = false, m_videoEnabled = false, m_audioEnabled = false, m_streaming = false, m_quit = false;
    int64_t m_frame = 0, m_samples = 0;
    Clock::time_point m_start;
    std::string m_announced;
};

class Output : public Counted<IDeckLinkOutput> {
public:
    explicit Output(Board* b) : Counted(false, 0), board(b) {}
    ~Output() override { stopClock(); }

    HRESULT GetDisplayModeIterator(IDeckLinkDisplayModeIterator** it) override
    {
        if (!it)
            return E_INVALIDARG;
        *it = new ModeIterator(board->outputModes);
        return S_OK;
    }
    HRESULT EnableVideoOutput(BMDDisplayMode mode, uint32_t flags) override
    {
        if (board->fails("EnableVideoOutput"))
            return E_FAIL;
        const Mode* m = board->outputMode(mode);
        if (!m)
            return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mode = *m;
        m_enabled = true;
        board->note("EnableVideoOutput " + m->name + " flags " + std::to_string(flags));
        return S_OK;
    }
    HRESULT DisableVideoOutput() override
    {
        stopClock();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_enabled = false;
        std::lock_guard<std::mutex> b(board->mutex);
        board->airValid = false;
        return S_OK;
    }
    HRESULT CreateVideoFrame(int32_t w, int32_t h, int32_t row, BMDPixelFormat f, uint32_t flags,
                             IDeckLinkMutableVideoFrame** frame) override
    {
        if (!frame)
            return E_INVALIDARG;
        *frame = nullptr;
        if (board->fails("CreateVideoFrame"))
            return E_FAIL;
        const int32_t need = f == bmdFormat8BitBGRA ? w * 4 : w * 2;
        if (w <= 0 || h <= 0 || row < need || (f != bmdFormat8BitYUV && f != bmdFormat8BitBGRA))
            return E_INVALIDARG;
        *frame = new Frame(w, h, row, f, flags);
        return S_OK;
    }
    HRESULT ScheduleVideoFrame(IDeckLinkVideoFrame* frame, BMDTimeValue t, BMDTimeValue d, BMDTimeScale s) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!frame || !m_enabled || s <= 0)
            return E_FAIL;
        const int64_t at = t * m_mode.scale / s;
        if (m_scheduled.count(at))
            return E_FAIL;
        frame->AddRef();
        m_scheduled[at] = frame;
        board->note("ScheduleVideoFrame " + std::to_string(t) + " " + std::to_string(d) + " " + std::to_string(s));
        return S_OK;
    }
    HRESULT SetScheduledFrameCompletionCallback(IDeckLinkVideoOutputCallback* cb) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = cb;
        return S_OK;
    }
    HRESULT GetBufferedVideoFrameCount(uint32_t* count) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (count)
            *count = uint32_t(m_scheduled.size());
        return S_OK;
    }
    HRESULT EnableAudioOutput(uint32_t rate, uint32_t type, uint32_t channels, uint32_t stream) override
    {
        if (board->fails("EnableAudioOutput"))
            return E_FAIL;
        if (rate != bmdAudioSampleRate48kHz || type != bmdAudioSampleType16bitInteger || channels != 2)
            return E_INVALIDARG;
        board->note("EnableAudioOutput " + std::to_string(stream));
        m_audio = true;
        return S_OK;
    }
    HRESULT DisableAudioOutput() override
    {
        m_audio = false;
        return S_OK;
    }
    HRESULT WriteAudioSamplesSync(void* buffer, uint32_t frames, uint32_t* written) override
    {
        if (written)
            *written = 0;
        if (!m_audio || !buffer)
            return E_FAIL;
        const int16_t* s = static_cast<const int16_t*>(buffer);
        std::lock_guard<std::mutex> b(board->mutex);
        board->log.push_back("WriteAudioSamplesSync " + std::to_string(frames));
        for (uint32_t i = 0; i < frames * 2; ++i)
            board->airAudio.push_back(s[i]);
        while (board->airAudio.size() > 48000 * 2) // one second on the wire at most
            board->airAudio.pop_front();
        if (written)
            *written = frames;
        return S_OK;
    }
    HRESULT BeginAudioPreroll() override
    {
        board->note("BeginAudioPreroll");
        return S_OK;
    }
    HRESULT EndAudioPreroll() override
    {
        board->note("EndAudioPreroll");
        return S_OK;
    }
    HRESULT StartScheduledPlayback(BMDTimeValue start, BMDTimeScale scale, double speed) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_enabled || m_thread.joinable())
            return E_FAIL;
        board->note("StartScheduledPlayback " + std::to_string(start) + " " + std::to_string(scale));
        m_quit = false;
        {
            std::lock_guard<std::mutex> b(board->mutex);
            m_stepped = board->steppedClock;
        }
        // The clock starts now: the frame due at 0 is shown at once, on a stepped clock too.
        m_allowedTicks = 1;
        m_doneTicks = 0;
        m_start = Clock::now();
        m_thread = std::thread([this] { run(); });
        return S_OK;
    }
    HRESULT StopScheduledPlayback(BMDTimeValue, BMDTimeValue* actual, BMDTimeScale) override
    {
        if (actual)
            *actual = 0;
        stopClock();
        return S_OK;
    }

    // A stepped clock moves on frames frame times and returns once the board has been through
    // them (and made its completion calls); the frame times gone through since the start, the
    // start's own included, or -1 when playback does not run on a stepped clock.
    int64_t advance(int frames)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_stepped || m_quit || m_allowedTicks == 0)
            return -1;
        m_allowedTicks += std::max(frames, 0);
        m_wake.notify_all();
        m_wake.wait_for(lock, std::chrono::seconds(20), [&] { return m_quit || m_doneTicks >= m_allowedTicks; });
        return m_doneTicks;
    }

private:
    void stopClock()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
        std::map<int64_t, IDeckLinkVideoFrame*> left;
        IDeckLinkVideoOutputCallback* cb = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            left.swap(m_scheduled);
            cb = m_callback;
        }
        for (auto& f : left) {
            if (cb)
                cb->ScheduledFrameCompleted(f.second, bmdOutputFrameFlushed);
            f.second->Release();
        }
    }

    // The playback clock: at every frame time the frame due is shown (put on the cable);
    // frames whose time passed unseen are dropped.
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        int64_t tick = 0;
        while (!m_quit) {
            if (m_stepped) {
                m_wake.wait(lock, [&] { return m_quit || tick < m_allowedTicks; });
                if (m_quit)
                    break;
            } else {
                const auto due = m_start + std::chrono::nanoseconds(tick * m_mode.duration * 1000000000LL / m_mode.scale);
                if (m_wake.wait_until(lock, due, [&] { return m_quit; }))
                    break;
            }
            const int64_t now = tick * m_mode.duration;
            ++tick;
            std::vector<std::pair<IDeckLinkVideoFrame*, uint32_t>> done;
            // The newest frame due is shown (late when its time has passed); older ones are
            // dropped.
            IDeckLinkVideoFrame* shown = nullptr;
            uint32_t shownResult = bmdOutputFrameCompleted;
            for (auto it = m_scheduled.begin(); it != m_scheduled.end() && it->first <= now;) {
                if (shown)
                    done.push_back({shown, bmdOutputFrameDropped});
                shown = it->second;
                shownResult = it->first == now ? bmdOutputFrameCompleted : bmdOutputFrameDisplayedLate;
                it = m_scheduled.erase(it);
            }
            if (shown)
                done.push_back({shown, shownResult});
            const Mode mode = m_mode;
            IDeckLinkVideoOutputCallback* cb = m_callback;
            // Showing a frame never holds up the scheduling of the next ones: the picture goes
            // on the cable without the output's lock, and the cable swaps whole pictures.
            lock.unlock();
            if (shown) {
                void* bytes = nullptr;
                shown->GetBytes(&bytes);
                const size_t size = size_t(shown->GetRowBytes()) * size_t(shown->GetHeight());
                // The picture is made ready without any lock and swapped onto the cable; the
                // one it replaces is filled again next time.
                const bool picture = bytes != nullptr;
                if (shown->GetPixelFormat() == bmdFormat8BitYUV && bytes)
                    m_staging.assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
                else if (bytes) // BGRA goes over the wire as the picture it shows, in 4:2:2
                    m_staging.assign(size_t(mode.width) * size_t(mode.height) * 2, 0);
                std::lock_guard<std::mutex> b(board->mutex);
                if (picture)
                    board->air.swap(m_staging);
                board->airMode = mode;
                board->airValid = true;
                board->framesShown++;
            }
            board->framesDropped += int64_t(std::count_if(done.begin(), done.end(), [](auto& d) { return d.second == bmdOutputFrameDropped; }));
            for (auto& d : done) {
                if (cb)
                    cb->ScheduledFrameCompleted(d.first, d.second);
                d.first->Release();
            }
            lock.lock();
            m_doneTicks = tick;
            m_wake.notify_all();
        }
    }

public:
    Board* board;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    IDeckLinkVideoOutputCallback* m_callback = nullptr;
    std::map<int64_t, IDeckLinkVideoFrame*> m_scheduled;
    Mode m_mode;
    bool m_enabled = false, m_quit = false;
    bool m_stepped = false;
    int64_t m_allowedTicks = 0, m_doneTicks = 0;
    std::vector<uint8_t> m_staging; // the next picture for the cable; playback thread
    std::atomic<bool> m_audio{false};
    Clock::time_point m_start;
};

class Attributes : public Counted<IDeckLinkAttributes> {
public:
    explicit Attributes(Board* b) : Counted(false, 0), board(b) {}
    HRESULT GetFlag(uint32_t id, bool* v) override
    {
        auto it = board->attrFlags.find(id);
        if (!v || it == board->attrFlags.end())
            return E_INVALIDARG;
        *v = it->second;
        return S_OK;
    }
    HRESULT GetInt(uint32_t id, int64_t* v) override
    {
        auto it = board->attrInts.find(id);
        if (!v || it == board->attrInts.end())
            return E_INVALIDARG;
        *v = it->second;
        return S_OK;
    }
    Board* board;
};

class Configuration : public Counted<IDeckLinkConfiguration> {
public:
    explicit Configuration(Board* b) : Counted(false, 0), board(b) {}
    HRESULT GetFlag(uint32_t id, bool* v) override
    {
        std::lock_guard<std::mutex> lock(board->mutex);
        if (!v)
            return E_INVALIDARG;
        *v = board->configFlags[id];
        return S_OK;
    }
    HRESULT SetFlag(uint32_t id, bool v) override
    {
        std::lock_guard<std::mutex> lock(board->mutex);
        board->configFlags[id] = v;
        board->log.push_back("SetFlag " + std::to_string(id) + " " + (v ? "1" : "0"));
        return S_OK;
    }
    HRESULT GetInt(uint32_t id, int64_t* v) override
    {
        std::lock_guard<std::mutex> lock(board->mutex);
        if (!v)
            return E_INVALIDARG;
        *v = board->configInts[id];
        return S_OK;
    }
    HRESULT SetInt(uint32_t id, int64_t v) override
    {
        std::lock_guard<std::mutex> lock(board->mutex);
        board->configInts[id] = v;
        board->log.push_back("SetInt " + std::to_string(id) + " " + std::to_string(v));
        return S_OK;
    }
    HRESULT WriteConfigurationToPreferences() override
    {
        board->note("WriteConfigurationToPreferences");
        return S_OK;
    }
    Board* board;
};

class Keyer : public Counted<IDeckLinkKeyer> {
public:
    explicit Keyer(Board* b) : Counted(false, 0), board(b) {}
    HRESULT Enable(bool external) override
    {
        board->note(std::string("Keyer Enable ") + (external ? "external" : "internal"));
        return S_OK;
    }
    HRESULT SetLevel(uint8_t level) override
    {
        board->note("Keyer SetLevel " + std::to_string(level));
        return S_OK;
    }
    HRESULT Disable() override
    {
        board->note("Keyer Disable");
        return S_OK;
    }
    Board* board;
};

class BoardObject : public Counted<IDeckLink> {
public:
    explicit BoardObject(Board* b)
        : Counted(false, 0), board(b), input(b), output(b), attributes(b), configuration(b), keyer(b)
    {
    }
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        IUnknown* found = nullptr;
        if (iid == IID_IDeckLinkInput && board->hasInput)
            found = &input;
        else if (iid == IID_IDeckLinkOutput && board->hasOutput)
            found = &output;
        else if (iid == IID_IDeckLinkAttributes && board->hasAttributes)
            found = &attributes;
        else if (iid == IID_IDeckLinkConfiguration && board->hasConfiguration)
            found = &configuration;
        else if (iid == IID_IDeckLinkKeyer && board->hasOutput)
            found = &keyer;
        else if (iid == IID_IUnknown)
            found = this;
        if (!found)
            return E_NOINTERFACE;
        found->AddRef();
        *out = found;
        return S_OK;
    }
    HRESULT GetDisplayName(const char** name) override
    {
        if (!name)
            return E_INVALIDARG;
        *name = dupText(board->displayName);
        return S_OK;
    }
    HRESULT GetModelName(const char** name) override
    {
        if (!name)
            return E_INVALIDARG;
        *name = dupText(board->modelName);
        return S_OK;
    }
    Board* board;
    Input input;
    Output output;
    Attributes attributes;
    Configuration configuration;
    Keyer keyer;
};

struct Runtime {
    std::mutex mutex;
    std::vector<BoardObject*> boards; // boards of replaced models are kept: the system may hold them
    std::vector<IDeckLinkDeviceNotificationCallback*> watchers;

    BoardObject* board(int i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return i >= 0 && i < int(boards.size()) ? boards[size_t(i)] : nullptr;
    }
};

std::vector<Mode> modesOf(const QJsonValue& value)
{
    if (!value.isArray())
        return standardModes();
    std::vector<Mode> out;
    for (const QJsonValue& v : value.toArray()) {
        if (v.isString()) {
            for (const Mode& m : standardModes())
                if (m.name == v.toString().toStdString())
                    out.push_back(m);
            continue;
        }
        const QJsonObject o = v.toObject();
        Mode m;
        m.name = o.value("name").toString().toStdString();
        m.code = codeOf(o.value("code").toString());
        m.width = o.value("width").toInt();
        m.height = o.value("height").toInt();
        m.duration = o.value("duration").toInt(1001);
        m.scale = o.value("scale").toInt(30000);
        const QString field = o.value("field").toString("prog");
        m.field = field.isEmpty() ? 0 : codeOf(field);
        m.flags = uint32_t(o.value("flags").toInt(bmdDisplayModeColorspaceRec709));
        out.push_back(m);
    }
    return out;
}

Runtime& runtime();

int loadModel(Runtime& rt, const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return -1;
    std::vector<BoardObject*> boards;
    int index = 0;
    for (const QJsonValue& v : doc.object().value("boards").toArray()) {
        const QJsonObject o = v.toObject();
        Board* b = new Board;
        b->index = index++;
        b->displayName = o.value("displayName").toString().toStdString();
        b->modelName = o.value("modelName").toString(o.value("displayName").toString()).toStdString();
        b->present = o.value("present").toBool(true);
        b->hasInput = o.value("input").toBool(true);
        b->hasOutput = o.value("output").toBool(true);
        b->hasAttributes = o.value("attributes").isObject() || !o.contains("attributes");
        b->hasConfiguration = o.value("configuration").toBool(true);
        b->loopback = o.value("loopback").toBool(true);
        const QJsonObject a = o.value("attributes").toObject(
            QJsonObject{{"infd", true}, {"keyi", true}, {"keye", true}, {"keyh", true}, {"vicn", 3}, {"aicn", 1}});
        for (const char* flag : {"infd", "keyi", "keye", "keyh"})
            if (a.contains(flag))
                b->attrFlags[codeOf(flag)] = a.value(flag).toBool();
        for (const char* i : {"vicn", "aicn"})
            if (a.contains(i))
                b->attrInts[codeOf(i)] = a.value(i).toInt();
        b->configInts[bmdDeckLinkConfigVideoInputConnection] = o.value("videoConnection").toInt(1);
        b->configInts[bmdDeckLinkConfigAudioInputConnection] = o.value("audioConnection").toInt(1);
        b->configFlags[bmdDeckLinkConfigFieldFlickerRemoval] = o.value("flickerRemoval").toBool(true);
        b->inputModes = modesOf(o.value("inputModes"));
        b->outputModes = modesOf(o.value("outputModes"));
        boards.push_back(new BoardObject(b));
    }
    std::lock_guard<std::mutex> lock(rt.mutex);
    rt.boards = std::move(boards);
    return 0;
}

Runtime& runtime()
{
    static Runtime* rt = [] {
        Runtime* r = new Runtime;
        QByteArray json;
        if (const char* path = std::getenv("TQ_DECKLINK_MODEL")) {
            QFile f(QString::fromLocal8Bit(path));
            if (f.open(QIODevice::ReadOnly))
                json = f.readAll();
        } else {
            Dl_info info;
            if (dladdr(reinterpret_cast<void*>(&runtime), &info) && info.dli_fname) {
                QString dir = QString::fromLocal8Bit(info.dli_fname);
                dir = dir.left(dir.lastIndexOf('/') + 1);
                QFile f(dir + "decklink-model.json");
                if (f.open(QIODevice::ReadOnly))
                    json = f.readAll();
            }
        }
        if (json.isEmpty() || loadModel(*r, json) != 0)
            loadModel(*r, R"({"boards":[{"displayName":"DeckLink Loop","modelName":"DeckLink Loop"}]})");
        return r;
    }();
    return *rt;
}

class Iterator : public Counted<IDeckLinkIterator> {
public:
    Iterator() : Counted(true, 1)
    {
        Runtime& rt = runtime();
        std::lock_guard<std::mutex> lock(rt.mutex);
        for (BoardObject* b : rt.boards)
            if (b->board->present)
                m_boards.push_back(b);
    }
    HRESULT Next(IDeckLink** board) override
    {
        if (!board)
            return E_INVALIDARG;
        if (m_next >= m_boards.size()) {
            *board = nullptr;
            return S_FALSE;
        }
        *board = m_boards[m_next++];
        (*board)->AddRef();
        return S_OK;
    }

private:
    std::vector<BoardObject*> m_boards;
    size_t m_next = 0;
};

class Discovery : public Counted<IDeckLinkDiscovery> {
public:
    Discovery() : Counted(true, 1) {}
    ~Discovery() override { UninstallDeviceNotifications(); }
    HRESULT InstallDeviceNotifications(IDeckLinkDeviceNotificationCallback* cb) override
    {
        if (!cb)
            return E_INVALIDARG;
        Runtime& rt = runtime();
        std::vector<BoardObject*> present;
        {
            std::lock_guard<std::mutex> lock(rt.mutex);
            rt.watchers.push_back(cb);
            m_callback = cb;
            for (BoardObject* b : rt.boards)
                if (b->board->present)
                    present.push_back(b);
        }
        for (BoardObject* b : present)
            events().post([cb, b] {
                if (watching(cb))
                    cb->DeckLinkDeviceArrived(b);
            });
        return S_OK;
    }
    HRESULT UninstallDeviceNotifications() override
    {
        if (!m_callback)
            return S_OK;
        Runtime& rt = runtime();
        {
            std::lock_guard<std::mutex> lock(rt.mutex);
            rt.watchers.erase(std::remove(rt.watchers.begin(), rt.watchers.end(), m_callback), rt.watchers.end());
        }
        // Once no event runs, none calls the callback again.
        std::lock_guard<std::mutex> wait(events().dispatch());
        m_callback = nullptr;
        return S_OK;
    }
    static bool watching(IDeckLinkDeviceNotificationCallback* cb)
    {
        Runtime& rt = runtime();
        std::lock_guard<std::mutex> lock(rt.mutex);
        return std::find(rt.watchers.begin(), rt.watchers.end(), cb) != rt.watchers.end();
    }

private:
    IDeckLinkDeviceNotificationCallback* m_callback = nullptr;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) IDeckLinkIterator* CreateDeckLinkIteratorInstance_0002()
{
    return new Iterator;
}

__attribute__((visibility("default"))) IDeckLinkDiscovery* CreateDeckLinkDiscoveryInstance_0001()
{
    return new Discovery;
}

__attribute__((visibility("default"))) int TqDeckLinkLoadModel(const char* json)
{
    return json ? loadModel(runtime(), QByteArray(json)) : -1;
}

__attribute__((visibility("default"))) int TqDeckLinkSetPresent(int index, int present)
{
    Runtime& rt = runtime();
    BoardObject* b = rt.board(index);
    if (!b)
        return -1;
    std::vector<IDeckLinkDeviceNotificationCallback*> watchers;
    {
        std::lock_guard<std::mutex> lock(rt.mutex);
        if (b->board->present == (present != 0))
            return 0;
        {
            std::lock_guard<std::mutex> bl(b->board->mutex);
            b->board->present = present != 0;
        }
        watchers = rt.watchers;
    }
    for (IDeckLinkDeviceNotificationCallback* cb : watchers)
        events().post([cb, b, present] {
            if (!Discovery::watching(cb))
                return;
            if (present)
                cb->DeckLinkDeviceArrived(b);
            else
                cb->DeckLinkDeviceRemoved(b);
        });
    return 0;
}

__attribute__((visibility("default"))) void TqDeckLinkFailNext(int index, const char* call, int count)
{
    if (BoardObject* b = runtime().board(index)) {
        std::lock_guard<std::mutex> lock(b->board->mutex);
        b->board->failures[call ? call : ""] = count;
    }
}

__attribute__((visibility("default"))) void TqDeckLinkSetSignal(int index, const char* mode, int rgb, int noSignal)
{
    if (BoardObject* b = runtime().board(index)) {
        std::lock_guard<std::mutex> lock(b->board->mutex);
        b->board->signalMode = mode ? mode : "";
        b->board->signalRgb = rgb != 0;
        b->board->noSignal = noSignal != 0;
    }
}

__attribute__((visibility("default"))) int TqDeckLinkReadLog(int index, char* out, int size)
{
    BoardObject* b = runtime().board(index);
    if (!b)
        return -1;
    std::string all;
    {
        std::lock_guard<std::mutex> lock(b->board->mutex);
        for (const std::string& line : b->board->log)
            all += line + "\n";
        if (out && size > 0)
            b->board->log.clear();
    }
    if (out && size > 0) {
        const size_t n = std::min(all.size(), size_t(size - 1));
        std::memcpy(out, all.data(), n);
        out[n] = 0;
    }
    return int(all.size());
}

__attribute__((visibility("default"))) long TqDeckLinkBoardRefs(int index)
{
    BoardObject* b = runtime().board(index);
    return b ? b->refs() : -1;
}

__attribute__((visibility("default"))) void TqDeckLinkSetSteppedClock(int index, int stepped)
{
    if (BoardObject* b = runtime().board(index)) {
        std::lock_guard<std::mutex> lock(b->board->mutex);
        b->board->steppedClock = stepped != 0;
    }
}

__attribute__((visibility("default"))) int64_t TqDeckLinkAdvanceClock(int index, int frames)
{
    BoardObject* b = runtime().board(index);
    return b ? b->output.advance(frames) : -1;
}

__attribute__((visibility("default"))) void TqDeckLinkStats(int index, int64_t* in, int64_t* shown, int64_t* dropped)
{
    BoardObject* b = runtime().board(index);
    if (in)
        *in = b ? b->board->framesIn.load() : 0;
    if (shown)
        *shown = b ? b->board->framesShown.load() : 0;
    if (dropped)
        *dropped = b ? b->board->framesDropped.load() : 0;
}

} // extern "C"
