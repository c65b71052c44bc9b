#include "runtimes/aja/ntv2.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

using Clock = std::chrono::steady_clock;

const std::vector<NTV2FormatInfo>& NTV2Formats()
{
    static const std::vector<NTV2FormatInfo> formats = {
        {1, "1080i50", 1920, 1080, 25, 1, false},        {2, "1080i59.94", 1920, 1080, 30000, 1001, false},
        {3, "1080i60", 1920, 1080, 30, 1, false},        {4, "720p59.94", 1280, 720, 60000, 1001, true},
        {5, "720p60", 1280, 720, 60, 1, true},           {6, "1080p29.97", 1920, 1080, 30000, 1001, true},
        {7, "1080p30", 1920, 1080, 30, 1, true},         {8, "1080p25", 1920, 1080, 25, 1, true},
        {10, "720p50", 1280, 720, 50, 1, true},          {14, "1080p50", 1920, 1080, 50, 1, true},
        {15, "1080p59.94", 1920, 1080, 60000, 1001, true}, {32, "525i59.94", 720, 486, 30000, 1001, false},
        {33, "625i50", 720, 576, 25, 1, false},          {34, "160x90p29.97", 160, 90, 30000, 1001, true},
        {35, "320x180p29.97", 320, 180, 30000, 1001, true},
    };
    return formats;
}

namespace {
const NTV2FormatInfo* infoOf(NTV2VideoFormat f)
{
    for (const NTV2FormatInfo& i : NTV2Formats())
        if (i.code == f)
            return &i;
    return nullptr;
}
} // namespace

std::string NTV2VideoFormatToString(NTV2VideoFormat format, bool)
{
    const NTV2FormatInfo* i = infoOf(format);
    return i ? i->name : (format == 0 ? "Unknown" : "");
}
int GetDisplayWidth(NTV2VideoFormat f) { const NTV2FormatInfo* i = infoOf(f); return i ? i->width : 0; }
int GetDisplayHeight(NTV2VideoFormat f) { const NTV2FormatInfo* i = infoOf(f); return i ? i->height : 0; }
double GetFramesPerSecondOf(NTV2VideoFormat f)
{
    const NTV2FormatInfo* i = infoOf(f);
    return i ? double(i->rateNum) / double(i->rateDen) : 0.0;
}
bool IsProgressivePicture(NTV2VideoFormat f) { const NTV2FormatInfo* i = infoOf(f); return !i || i->progressive; }
ULWord GetAudioSamplesPerFrame(NTV2VideoFormat f, ULWord n)
{
    const NTV2FormatInfo* i = infoOf(f);
    if (!i)
        return 0;
    const uint64_t a = uint64_t(n) * 48000 * uint64_t(i->rateDen) / uint64_t(i->rateNum);
    const uint64_t b = uint64_t(n + 1) * 48000 * uint64_t(i->rateDen) / uint64_t(i->rateNum);
    return ULWord(b - a);
}
ULWord CalcRowBytesForFormat(NTV2FrameBufferFormat fbf, ULWord width)
{
    switch (fbf) {
    case NTV2_FBF_ARGB:
    case NTV2_FBF_RGBA:
        return width * 4;
    case NTV2_FBF_10BIT_YCBCR:
        return (width + 47) / 48 * 128;
    default:
        return width * 2;
    }
}
bool IsRGBFormat(NTV2FrameBufferFormat fbf) { return fbf == NTV2_FBF_ARGB || fbf == NTV2_FBF_RGBA; }

static ULWord bcd(ULWord v) { return ((v / 10) << 4) | (v % 10); }
CRP188::CRP188(ULWord frames, ULWord seconds, ULWord minutes, ULWord hours)
{
    // Roll the frame count over at 30 frames a second of the time code.
    seconds += frames / 30;
    frames %= 30;
    minutes += seconds / 60;
    seconds %= 60;
    hours += minutes / 60;
    minutes %= 60;
    m_rp.low = bcd(frames) | (bcd(seconds) << 8) | (bcd(minutes) << 16) | (bcd(hours % 24) << 24);
    m_rp.high = 0;
}
std::string CRP188::GetRP188Str() const
{
    auto d = [](ULWord b) { return int((b >> 4) * 10 + (b & 15)); };
    char out[16];
    std::snprintf(out, sizeof out, "%02d:%02d:%02d:%02d", d((m_rp.low >> 24) & 0x3F), d((m_rp.low >> 16) & 0x7F),
                  d((m_rp.low >> 8) & 0x7F), d(m_rp.low & 0x3F));
    return out;
}

int32_t AJAProcess::GetPid() { return int32_t(::getpid()); }

namespace {

struct Played {
    std::vector<unsigned char> bytes;
    RP188 tc;
    std::vector<int32_t> audio;
};

struct Circulate {
    bool input = false;
    NTV2AutoCirculateState state = NTV2_AUTOCIRCULATE_DISABLED;
    int start = 0, end = 0;
    Clock::time_point began;
    int64_t ticks = 0; // frame times handled
    int64_t transferred = 0;
    std::deque<Played> queue; // output frames waiting for their frame time
    ULWord dropped = 0;
};

struct Board {
    std::string name;
    NTV2DeviceID id = NTV2DeviceID(0x10000001);
    ULWord sdiIn = 4, sdiOut = 4, hdmiIn = 1, hdmiOut = 1, channels = 4, frameStores = 4, frameBuffers = 64,
           audioSystems = 4, audioChannels = 16;
    bool argb = true, multiFormat = true, biDirectional = false, loopback = true;
    std::set<NTV2VideoFormat> formats;
    NTV2VideoFormat signal = -1;
    bool foreign = false;
    ULWord ownerCode = 0;
    int32_t ownerPid = 0;
    int taskMode = NTV2_STANDARD_TASKS;
    std::vector<std::string> log;
    std::map<ULWord, ULWord> registers;
    std::map<int, NTV2VideoFormat> channelFormat;
    std::map<int, NTV2FrameBufferFormat> channelFbf;
    std::map<int, Circulate> circulate;
    bool cableValid = false;
    NTV2VideoFormat cableFormat = 0;
    Played cable;
    std::deque<int32_t> cableAudio;
    std::vector<RP188> played;
    int64_t framesPlayed = 0, framesCaptured = 0;
};

std::mutex g_mutex;
std::vector<std::unique_ptr<Board>> g_boards;
bool g_loaded = false;

void loadLocked(const QByteArray& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    g_boards.clear();
    for (const QJsonValue& v : doc.object().value("boards").toArray()) {
        const QJsonObject o = v.toObject();
        auto b = std::make_unique<Board>();
        b->name = o.value("displayName").toString("AJA Board").toStdString();
        b->id = NTV2DeviceID(uint32_t(o.value("deviceId").toInt(0x10000001)));
        b->sdiIn = ULWord(o.value("sdiInputs").toInt(4));
        b->sdiOut = ULWord(o.value("sdiOutputs").toInt(4));
        b->hdmiIn = ULWord(o.value("hdmiInputs").toInt(1));
        b->hdmiOut = ULWord(o.value("hdmiOutputs").toInt(1));
        b->channels = ULWord(o.value("videoChannels").toInt(4));
        b->frameStores = ULWord(o.value("frameStores").toInt(int(b->channels)));
        b->frameBuffers = ULWord(o.value("frameBuffers").toInt(64));
        b->audioSystems = ULWord(o.value("audioSystems").toInt(int(b->channels)));
        b->audioChannels = ULWord(o.value("audioChannels").toInt(16));
        b->argb = o.value("argb").toBool(true);
        b->loopback = o.value("loopback").toBool(true);
        b->biDirectional = o.value("biDirectionalSdi").toBool(false);
        b->signal = o.value("signal").toInt(-1);
        b->foreign = o.value("heldByAnotherApplication").toBool(false);
        b->taskMode = o.value("taskMode").toInt(NTV2_STANDARD_TASKS);
        const QJsonArray f = o.value("formats").toArray();
        if (f.isEmpty())
            for (const NTV2FormatInfo& i : NTV2Formats())
                b->formats.insert(i.code);
        for (const QJsonValue& c : f)
            b->formats.insert(c.toInt());
        for (ULWord reg : {29u, 64u, 268u, 273u, 342u, 418u, 427u, 436u})
            b->registers[reg] = 0x800000; // RP188 bypass on, as boards come up
        g_boards.push_back(std::move(b));
    }
    g_loaded = true;
}

void ensureLoaded()
{
    if (g_loaded)
        return;
    QByteArray json;
    if (const char* path = std::getenv("TQ_AJA_MODEL")) {
        QFile f(QString::fromLocal8Bit(path));
        if (f.open(QIODevice::ReadOnly))
            json = f.readAll();
    }
    loadLocked(json.isEmpty() ? QByteArray(R"({"boards":[]})") : json);
}

Board* board(int i)
{
    ensureLoaded();
    return i >= 0 && i < int(g_boards.size()) ? g_boards[size_t(i)].get() : nullptr;
}

Board* boardOf(NTV2DeviceID id)
{
    ensureLoaded();
    for (auto& b : g_boards)
        if (b->id == id)
            return b.get();
    return nullptr;
}

void note(Board* b, const std::string& line)
{
    b->log.push_back(line);
}

std::chrono::nanoseconds frameTime(NTV2VideoFormat f)
{
    const NTV2FormatInfo* i = infoOf(f);
    if (!i)
        i = infoOf(6);
    return std::chrono::nanoseconds(int64_t(1000000000LL) * i->rateDen / i->rateNum);
}

NTV2VideoFormat signalOf(Board* b)
{
    if (b->signal >= 0)
        return b->signal;
    return b->loopback && b->cableValid ? b->cableFormat : 0;
}

// Runs the channel's clock up to now: output frames go on the cable one per frame time.
void advance(Board* b, int channel)
{
    Circulate& c = b->circulate[channel];
    if (c.state != NTV2_AUTOCIRCULATE_RUNNING)
        return;
    const NTV2VideoFormat f = b->channelFormat.count(channel) ? b->channelFormat[channel] : 6;
    const int64_t now = int64_t((Clock::now() - c.began) / frameTime(f));
    for (; c.ticks < now; ++c.ticks) {
        if (c.input || c.queue.empty())
            continue;
        Played p = std::move(c.queue.front());
        c.queue.pop_front();
        b->cable.bytes = std::move(p.bytes);
        b->cable.tc = p.tc;
        b->cableFormat = f;
        b->cableValid = true;
        for (int32_t s : p.audio)
            b->cableAudio.push_back(s);
        while (b->cableAudio.size() > size_t(48000) * b->audioChannels)
            b->cableAudio.pop_front();
        b->played.push_back(p.tc);
        ++b->framesPlayed;
    }
}

void rgbToYuv(int r, int g, int bl, int& y, int& u, int& v)
{
    y = int(16 + (0.2126 * r + 0.7152 * g + 0.0722 * bl) * 219.0 / 255.0 + 0.5);
    u = int(128 + (-0.1146 * r - 0.3854 * g + 0.5 * bl) * 224.0 / 255.0 + 0.5);
    v = int(128 + (0.5 * r - 0.4542 * g - 0.0458 * bl) * 224.0 / 255.0 + 0.5);
}

// The layer's own picture: red, green / blue, white quadrants.
void testPicture(unsigned char* out, ULWord size, int w, int h, NTV2FrameBufferFormat fbf)
{
    const int rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    const ULWord row = CalcRowBytesForFormat(fbf, ULWord(w));
    for (int yy = 0; yy < h && ULWord(yy + 1) * row <= size; ++yy)
        for (int x = 0; x < w; x += 2) {
            const int* c = rgb[(yy >= h / 2) * 2 + (x >= w / 2)];
            unsigned char* p = out + yy * row + (IsRGBFormat(fbf) ? x * 4 : x * 2);
            if (IsRGBFormat(fbf)) {
                for (int k = 0; k < 2; ++k)
                    p[k * 4] = uint8_t(c[2]), p[k * 4 + 1] = uint8_t(c[1]), p[k * 4 + 2] = uint8_t(c[0]), p[k * 4 + 3] = 255;
            } else {
                int y, u, v;
                rgbToYuv(c[0], c[1], c[2], y, u, v);
                p[0] = uint8_t(u), p[1] = uint8_t(y), p[2] = uint8_t(v), p[3] = uint8_t(y);
            }
        }
}

void uyvyToBgra(const unsigned char* in, int pixels, unsigned char* out)
{
    // BT.709, video range, in 8.8 fixed point.
    auto c = [](int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    for (int i = 0; i < pixels / 2; ++i) {
        const unsigned char* p = in + i * 4;
        const int u = p[0] - 128, v = p[2] - 128;
        const int r = 459 * v, g = -55 * u - 136 * v, bl = 541 * u;
        for (int k = 0; k < 2; ++k) {
            const int y = 298 * (p[1 + 2 * k] - 16) + 128;
            unsigned char* o = out + (i * 2 + k) * 4;
            o[2] = c((y + r) >> 8);
            o[1] = c((y + g) >> 8);
            o[0] = c((y + bl) >> 8);
            o[3] = 255;
        }
    }
}

} // namespace

CNTV2DeviceScanner::CNTV2DeviceScanner(bool)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ensureLoaded();
    m_count = g_boards.size();
}

bool CNTV2DeviceScanner::GetDeviceAtIndex(ULWord index, CNTV2Card& card)
{
    return card.Open(UWord(index));
}

CNTV2Card::CNTV2Card() = default;
CNTV2Card::~CNTV2Card() { Close(); }

bool CNTV2Card::Open(UWord n, const std::string&)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!board(n))
        return false;
    m_board = n;
    return true;
}

bool CNTV2Card::Close()
{
    m_board = -1;
    return true;
}

#define BOARD_OR(fail)                                                                                                 \
    std::lock_guard<std::mutex> lock(g_mutex);                                                                         \
    Board* b = board(m_board);                                                                                         \
    if (!b)                                                                                                            \
        return fail;

bool CNTV2Card::IsDeviceReady(bool) { BOARD_OR(false) return true; }
NTV2DeviceID CNTV2Card::GetDeviceID() { BOARD_OR(DEVICE_ID_NOTFOUND) return b->id; }
std::string CNTV2Card::GetDisplayName() { BOARD_OR(std::string()) return b->name; }

bool CNTV2Card::AcquireStreamForApplicationWithReference(ULWord code, int32_t pid)
{
    BOARD_OR(false)
    if (b->foreign || (b->ownerPid != 0 && (b->ownerPid != pid || b->ownerCode != code)))
        return false;
    b->ownerCode = code;
    b->ownerPid = pid;
    note(b, "AcquireStream " + std::to_string(code) + " " + std::to_string(pid));
    return true;
}

bool CNTV2Card::ReleaseStreamForApplicationWithReference(ULWord code, int32_t pid)
{
    BOARD_OR(false)
    if (b->ownerPid != pid || b->ownerCode != code)
        return false;
    b->ownerPid = 0;
    b->ownerCode = 0;
    note(b, "ReleaseStream");
    return true;
}

bool CNTV2Card::GetEveryFrameServices(NTV2EveryFrameTaskMode& mode) { BOARD_OR(false) mode = b->taskMode; return true; }
bool CNTV2Card::SetEveryFrameServices(NTV2EveryFrameTaskMode mode)
{
    BOARD_OR(false)
    b->taskMode = mode;
    note(b, "SetEveryFrameServices " + std::to_string(mode));
    return true;
}
bool CNTV2Card::ClearRouting() { BOARD_OR(false) note(b, "ClearRouting"); return true; }
bool CNTV2Card::Connect(const std::string& in, const std::string& out)
{
    BOARD_OR(false)
    note(b, "Connect " + in + " <- " + out);
    return true;
}
bool CNTV2Card::GetSupportedVideoFormats(std::set<NTV2VideoFormat>& f) { BOARD_OR(false) f = b->formats; return true; }
bool CNTV2Card::SetMultiFormatMode(bool on) { BOARD_OR(false) note(b, std::string("SetMultiFormatMode ") + (on ? "1" : "0")); return true; }
bool CNTV2Card::SetReference(int r) { BOARD_OR(false) note(b, "SetReference " + std::to_string(r)); return true; }
bool CNTV2Card::EnableChannel(NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::SetVideoFormat(NTV2VideoFormat f, bool, bool, NTV2Channel c)
{
    BOARD_OR(false)
    if (!b->formats.count(f))
        return false;
    b->channelFormat[c] = f;
    note(b, "SetVideoFormat " + std::to_string(f) + " channel " + std::to_string(c));
    return true;
}
bool CNTV2Card::GetVideoFormat(NTV2VideoFormat& f, NTV2Channel c)
{
    BOARD_OR(false)
    f = b->channelFormat.count(c) ? b->channelFormat[c] : 2;
    return true;
}
bool CNTV2Card::SetFrameBufferFormat(NTV2Channel c, NTV2FrameBufferFormat f, bool)
{
    BOARD_OR(false)
    b->channelFbf[c] = f;
    return true;
}
bool CNTV2Card::GetActiveFrameDimensions(ULWord& w, ULWord& h, NTV2Channel c)
{
    BOARD_OR(false)
    const NTV2VideoFormat f = b->channelFormat.count(c) ? b->channelFormat[c] : 0;
    w = ULWord(GetDisplayWidth(f));
    h = ULWord(GetDisplayHeight(f));
    return w > 0;
}
NTV2VideoFormat CNTV2Card::GetInputVideoFormat(NTV2InputSource s, bool)
{
    BOARD_OR(0)
    const bool sdi = s >= NTV2_INPUTSOURCE_SDI1 && s <= NTV2_INPUTSOURCE_SDI8 && ULWord(s - NTV2_INPUTSOURCE_SDI1) < b->sdiIn;
    const bool hdmi = s >= NTV2_INPUTSOURCE_HDMI1 && s <= NTV2_INPUTSOURCE_HDMI4 && ULWord(s - NTV2_INPUTSOURCE_HDMI1) < b->hdmiIn;
    return (sdi || hdmi) ? signalOf(b) : 0;
}
bool CNTV2Card::SetSDITransmitEnable(NTV2Channel c, bool on)
{
    BOARD_OR(false)
    note(b, "SetSDITransmitEnable " + std::to_string(c) + (on ? " 1" : " 0"));
    return true;
}
bool CNTV2Card::GetSDITransmitEnable(NTV2Channel, bool& on) { BOARD_OR(false) on = false; return true; }
bool CNTV2Card::EnableInputInterrupt(NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::EnableOutputInterrupt(NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::SubscribeInputVerticalEvent(NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::SubscribeOutputVerticalEvent(NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::UnsubscribeInputVerticalEvent(NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::UnsubscribeOutputVerticalEvent(NTV2Channel) { BOARD_OR(false) return true; }

static bool waitFrames(int boardIndex, NTV2Channel c, UWord count)
{
    std::chrono::nanoseconds step;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Board* b = board(boardIndex);
        if (!b)
            return false;
        step = frameTime(b->channelFormat.count(c) ? b->channelFormat[c] : 6);
    }
    std::this_thread::sleep_for(step * std::max<int>(1, count));
    return true;
}
bool CNTV2Card::WaitForInputVerticalInterrupt(NTV2Channel c, UWord n) { return waitFrames(m_board, c, n); }
bool CNTV2Card::WaitForOutputVerticalInterrupt(NTV2Channel c, UWord n) { return waitFrames(m_board, c, n); }

bool CNTV2Card::SetNumberAudioChannels(ULWord n, NTV2AudioSystem s) { BOARD_OR(false) note(b, "SetNumberAudioChannels " + std::to_string(n) + " " + std::to_string(s)); return true; }
bool CNTV2Card::SetAudioRate(int, NTV2AudioSystem) { BOARD_OR(false) return true; }
bool CNTV2Card::SetAudioBufferSize(int, NTV2AudioSystem) { BOARD_OR(false) return true; }
bool CNTV2Card::SetAudioSystemInputSource(NTV2AudioSystem s, int src, int in) { BOARD_OR(false) note(b, "SetAudioSystemInputSource " + std::to_string(s) + " " + std::to_string(src) + " " + std::to_string(in)); return true; }
bool CNTV2Card::SetSDIOutputAudioSystem(NTV2Channel, NTV2AudioSystem) { BOARD_OR(false) return true; }
bool CNTV2Card::SetSDIOutputDS2AudioSystem(NTV2Channel, NTV2AudioSystem) { BOARD_OR(false) return true; }
bool CNTV2Card::SetAudioLoopBack(bool, NTV2AudioSystem) { BOARD_OR(false) return true; }
bool CNTV2Card::SetSDIOutputStandard(NTV2Channel, int) { BOARD_OR(false) return true; }
bool CNTV2Card::SetEnableVANCData(bool, bool, NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::SetLTCInputEnable(bool) { BOARD_OR(false) return true; }
bool CNTV2Card::SetRP188Source(NTV2Channel, ULWord) { BOARD_OR(false) return true; }

bool CNTV2Card::ReadRegister(ULWord reg, ULWord& value, ULWord mask, ULWord shift)
{
    BOARD_OR(false)
    value = (b->registers[reg] & mask) >> shift;
    return true;
}
bool CNTV2Card::WriteRegister(ULWord reg, ULWord value, ULWord mask, ULWord shift)
{
    BOARD_OR(false)
    b->registers[reg] = (b->registers[reg] & ~mask) | ((value << shift) & mask);
    note(b, "WriteRegister " + std::to_string(reg));
    return true;
}

bool CNTV2Card::AutoCirculateStop(NTV2Channel c, bool)
{
    BOARD_OR(false)
    b->circulate[c] = Circulate();
    return true;
}
static bool initCirculate(int boardIndex, NTV2Channel c, bool input, UByte start, UByte end)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Board* b = board(boardIndex);
    if (!b)
        return false;
    Circulate& ac = b->circulate[c];
    ac = Circulate();
    ac.input = input;
    ac.state = NTV2_AUTOCIRCULATE_INIT;
    ac.start = start;
    ac.end = end;
    note(b, std::string(input ? "AutoCirculateInitForInput " : "AutoCirculateInitForOutput ") + std::to_string(c) + " " +
                std::to_string(start) + ".." + std::to_string(end));
    return true;
}
bool CNTV2Card::AutoCirculateInitForInput(NTV2Channel c, UWord, NTV2AudioSystem, ULWord, UByte, UByte s, UByte e)
{
    return initCirculate(m_board, c, true, s, e);
}
bool CNTV2Card::AutoCirculateInitForOutput(NTV2Channel c, UWord, NTV2AudioSystem, ULWord, UByte, UByte s, UByte e)
{
    return initCirculate(m_board, c, false, s, e);
}
bool CNTV2Card::AutoCirculateStart(NTV2Channel c, int64_t)
{
    BOARD_OR(false)
    Circulate& ac = b->circulate[c];
    if (ac.state != NTV2_AUTOCIRCULATE_INIT)
        return false;
    ac.state = NTV2_AUTOCIRCULATE_RUNNING;
    ac.began = Clock::now();
    return true;
}
bool CNTV2Card::AutoCirculateGetStatus(NTV2Channel c, AUTOCIRCULATE_STATUS& s)
{
    BOARD_OR(false)
    advance(b, c);
    const Circulate& ac = b->circulate[c];
    s.state = ac.state;
    s.startFrame = ac.start;
    s.endFrame = ac.end;
    s.framesProcessed = ULWord(ac.transferred);
    s.framesDropped = ac.dropped;
    if (ac.input)
        s.bufferLevel = ULWord(std::min<int64_t>(ac.end - ac.start, std::max<int64_t>(0, ac.ticks - ac.transferred)));
    else
        s.bufferLevel = ULWord(ac.queue.size());
    return true;
}
bool CNTV2Card::AutoCirculateTransfer(NTV2Channel c, AUTOCIRCULATE_TRANSFER& t)
{
    BOARD_OR(false)
    advance(b, c);
    Circulate& ac = b->circulate[c];
    if (ac.state != NTV2_AUTOCIRCULATE_RUNNING)
        return false;
    const NTV2VideoFormat f = b->channelFormat.count(c) ? b->channelFormat[c] : 0;
    const NTV2FrameBufferFormat fbf = b->channelFbf.count(c) ? b->channelFbf[c] : NTV2_FBF_8BIT_YCBCR;
    const int w = GetDisplayWidth(f), h = GetDisplayHeight(f);
    if (!ac.input) {
        Played p;
        if (t.videoBuffer)
            p.bytes.assign(t.videoBuffer, t.videoBuffer + std::min<ULWord>(t.videoBufferSize, CalcRowBytesForFormat(NTV2_FBF_8BIT_YCBCR, ULWord(w)) * ULWord(h)));
        p.tc = t.outputTimeCodes.size() > NTV2_TCINDEX_SDI1 ? t.outputTimeCodes[NTV2_TCINDEX_SDI1] : RP188();
        if (t.audioBuffer)
            p.audio.assign(reinterpret_cast<int32_t*>(t.audioBuffer), reinterpret_cast<int32_t*>(t.audioBuffer) + t.audioBufferSize / 4);
        if (ac.queue.size() >= size_t(ac.end - ac.start + 1)) {
            ac.queue.pop_front();
            ++ac.dropped;
        }
        ac.queue.push_back(std::move(p));
        ++ac.transferred;
        return true;
    }
    if (ac.ticks - ac.transferred < 1)
        return false;
    if (ac.ticks - ac.transferred > ac.end - ac.start) { // the ring overran: the oldest frames are gone
        ac.dropped += ULWord(ac.ticks - ac.transferred - (ac.end - ac.start));
        ac.transferred = ac.ticks - (ac.end - ac.start);
    }
    ++ac.transferred;
    const ULWord need = CalcRowBytesForFormat(fbf, ULWord(w)) * ULWord(h);
    if (t.videoBuffer) {
        const bool fromCable = b->loopback && b->cableValid && b->cableFormat == f && b->signal < 0 &&
                               b->cable.bytes.size() == size_t(w) * size_t(h) * 2;
        if (fromCable && !IsRGBFormat(fbf))
            std::memcpy(t.videoBuffer, b->cable.bytes.data(), std::min<size_t>(t.videoBufferSize, b->cable.bytes.size()));
        else if (fromCable && t.videoBufferSize >= need)
            uyvyToBgra(b->cable.bytes.data(), w * h, t.videoBuffer);
        else
            testPicture(t.videoBuffer, t.videoBufferSize, w, h, fbf);
    }
    t.inputTimeCode = b->cableValid ? b->cable.tc : CRP188(ULWord(ac.transferred), 0, 0, 0).GetRP188();
    t.audioBytesTransferred = 0;
    if (t.audioBuffer) {
        const ULWord samples = GetAudioSamplesPerFrame(f, ULWord(ac.transferred - 1));
        const ULWord values = std::min<ULWord>(samples * b->audioChannels, t.audioBufferSize / 4);
        int32_t* out = reinterpret_cast<int32_t*>(t.audioBuffer);
        for (ULWord i = 0; i < values; ++i) {
            if (b->cableAudio.empty()) {
                out[i] = 0;
            } else {
                out[i] = b->cableAudio.front();
                b->cableAudio.pop_front();
            }
        }
        t.audioBytesTransferred = values * 4;
    }
    ++b->framesCaptured;
    return true;
}

#define DEVICE(fail)                                                                                                   \
    std::lock_guard<std::mutex> lock(g_mutex);                                                                         \
    Board* b = boardOf(id);                                                                                            \
    if (!b)                                                                                                            \
        return fail;

ULWord NTV2DeviceGetNumVideoInputs(NTV2DeviceID id) { DEVICE(0) return b->sdiIn; }
ULWord NTV2DeviceGetNumVideoOutputs(NTV2DeviceID id) { DEVICE(0) return b->sdiOut; }
ULWord NTV2DeviceGetNumHDMIVideoInputs(NTV2DeviceID id) { DEVICE(0) return b->hdmiIn; }
ULWord NTV2DeviceGetNumHDMIVideoOutputs(NTV2DeviceID id) { DEVICE(0) return b->hdmiOut; }
ULWord NTV2DeviceGetNumEmbeddedAudioInputChannels(NTV2DeviceID id) { DEVICE(0) return b->audioChannels; }
ULWord NTV2DeviceGetNumEmbeddedAudioOutputChannels(NTV2DeviceID id) { DEVICE(0) return b->audioChannels; }
ULWord NTV2DeviceGetNumVideoChannels(NTV2DeviceID id) { DEVICE(0) return b->channels; }
ULWord NTV2DeviceGetNumFrameStores(NTV2DeviceID id) { DEVICE(0) return b->frameStores; }
ULWord NTV2DeviceGetNumberFrameBuffers(NTV2DeviceID id) { DEVICE(0) return b->frameBuffers; }
ULWord NTV2DeviceGetNumAudioSystems(NTV2DeviceID id) { DEVICE(0) return b->audioSystems; }
ULWord NTV2DeviceGetMaxAudioChannels(NTV2DeviceID id) { DEVICE(0) return b->audioChannels; }
bool NTV2DeviceCanDoFrameBufferFormat(NTV2DeviceID id, NTV2FrameBufferFormat f)
{
    DEVICE(false)
    return f == NTV2_FBF_8BIT_YCBCR || f == NTV2_FBF_10BIT_YCBCR || (b->argb && IsRGBFormat(f));
}
bool NTV2DeviceCanDoVideoFormat(NTV2DeviceID id, NTV2VideoFormat f) { DEVICE(false) return b->formats.count(f) > 0; }
bool NTV2DeviceCanDoMultiFormat(NTV2DeviceID id) { DEVICE(false) return b->multiFormat; }
bool NTV2DeviceHasBiDirectionalSDI(NTV2DeviceID id) { DEVICE(false) return b->biDirectional; }

namespace ntv2sim {
int loadModel(const std::string& json)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    if (!doc.isObject())
        return -1;
    loadLocked(QByteArray::fromStdString(json));
    return 0;
}
void setSignal(int i, NTV2VideoFormat f)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (Board* b = board(i))
        b->signal = f;
}
void setForeignOwner(int i, bool held)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (Board* b = board(i))
        b->foreign = held;
}
int taskMode(int i)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Board* b = board(i);
    return b ? b->taskMode : -1;
}
std::string takeLog(int i)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Board* b = board(i);
    if (!b)
        return std::string();
    std::string out;
    for (const std::string& l : b->log)
        out += l + "\n";
    b->log.clear();
    return out;
}
ULWord registerValue(int i, ULWord reg)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Board* b = board(i);
    return b ? b->registers[reg] : 0;
}
std::vector<RP188> playedTimeCodes(int i)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Board* b = board(i);
    return b ? b->played : std::vector<RP188>();
}
int64_t framesPlayed(int i)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Board* b = board(i);
    return b ? b->framesPlayed : 0;
}
int64_t framesCaptured(int i)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Board* b = board(i);
    return b ? b->framesCaptured : 0;
}
} // namespace ntv2sim
