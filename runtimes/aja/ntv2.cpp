/*
 * Simulates video boards in memory behind the NTV2 calls, from a JSON model that is loaded on
 * first use or through ntv2sim. Card calls find their Board by index and device queries by id,
 * each under g_mutex, and read or change its maps. No thread runs: status and transfer calls first
 * let advance() catch up with the clock, which moves queued output frames to the frame stores'
 * displays. A capture then works backwards from the frame store's input through the routing, with
 * signalAt() caching what each output carries until changed() empties the cache. The ntv2sim
 * functions at the end script signals and read back what happened.
 */
#include "runtimes/aja/ntv2.h"

#include "runtimes/aja/ntv2picture.h"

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

// Rates are whole frames as a fraction, so 1080i50 is listed with 25/1 and 29.97 with 30000/1001;
// the last flag says progressive. The table is static and const, which keeps the pointers infoOf()
// hands out valid.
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
        {200, "2160p25", 3840, 2160, 25, 1, true},        {201, "2160p29.97", 3840, 2160, 30000, 1001, true},
        {202, "2160p50", 3840, 2160, 50, 1, true},        {203, "2160p59.94", 3840, 2160, 60000, 1001, true},
    };
    return formats;
}

namespace {
// Null for a code outside the table, 0 and -1 included, so callers test the result before using
// it.
const NTV2FormatInfo* infoOf(NTV2VideoFormat f)
{
    for (const NTV2FormatInfo& i : NTV2Formats())
        if (i.code == f)
            return &i;
    return nullptr;
}
} // namespace

// Code 0 reads "Unknown", while another unlisted code gives an empty string.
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
// An unlisted format counts as progressive.
bool IsProgressivePicture(NTV2VideoFormat f) { const NTV2FormatInfo* i = infoOf(f); return !i || i->progressive; }
// Takes the difference of two running totals, so rounding never adds up over many frames. At
// 30000/1001 a frame lasts 1601.6 samples: frames 0 to 4 get 1601, 1602, 1601, 1602 and 1602,
// together exactly 8008.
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
        // Rows are made of groups of 48 pixels in 128 bytes, and a started group counts whole:
        // 1920 pixels take 40 groups or 5120 bytes, 1280 take 27 groups or 3456 bytes.
        return (width + 47) / 48 * 128;
    default:
        return width * 2;
    }
}
bool IsRGBFormat(NTV2FrameBufferFormat fbf) { return fbf == NTV2_FBF_ARGB || fbf == NTV2_FBF_RGBA; }

// One decimal digit per four bits, for values up to 99: 59 becomes 0x59.
static ULWord bcd(ULWord v) { return ((v / 10) << 4) | (v % 10); }
// Carries each overflow into the next unit and wraps the hours at 24, so a bare frame count is
// enough. 75 frames become 2 seconds and 15 frames, packed with the frames in the lowest byte and
// the hours in the highest: 0x00000215.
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
    // The masks keep the digit bits of each byte and drop the ones above. Even with all kept bits
    // set a field is at most 85, so the text stays at 11 characters and fits the buffer.
    // 0x00000215 prints as 00:00:02:15.
    std::snprintf(out, sizeof out, "%02d:%02d:%02d:%02d", d((m_rp.low >> 24) & 0x3F), d((m_rp.low >> 16) & 0x7F),
                  d((m_rp.low >> 8) & 0x7F), d(m_rp.low & 0x3F));
    return out;
}

int32_t AJAProcess::GetPid() { return int32_t(::getpid()); }

namespace {

using ntv2pic::Layout;
using ntv2pic::Picture;

// One output frame, copied out of the caller's buffers by AutoCirculateTransfer(), so the caller
// may reuse them while the frame waits.
struct Played {
    std::vector<unsigned char> bytes;
    RP188 tc;
    std::vector<int32_t> audio;
};

// What a frame store shows while it plays: its first and second data stream.
struct Display {
    // A whole picture or a square quadrant uses a alone; with interleaved links the even ones go
    // to a and the odd ones to b.
    Picture a, b;
};

// Playback or capture state of one channel. A default-constructed value is the disabled state, and
// stopping or initialising assigns a fresh one, so neither queue nor counters carry over.
struct Circulate {
    bool input = false;
    NTV2AutoCirculateState state = NTV2_AUTOCIRCULATE_DISABLED;
    int start = 0, end = 0;
    Clock::time_point began;
    // Counts elapsed frame times, whether or not a frame was there to play. For an input, ticks
    // minus transferred is the number of frames waiting.
    int64_t ticks = 0; // frame times handled
    int64_t transferred = 0;
    NTV2AudioSystem audioSystem = 0;
    std::deque<Played> queue; // output frames waiting for their frame time
    ULWord dropped = 0;
};

// Everything known about one simulated board. It is read and changed with g_mutex held.
struct Board {
    std::string name;
    NTV2DeviceID id = NTV2DeviceID(0x10000001);
    ULWord sdiIn = 4, sdiOut = 4, hdmiIn = 1, hdmiOut = 1, channels = 4, frameStores = 4, frameBuffers = 64,
           audioSystems = 4, audioChannels = 16;
    ULWord analogIn = 0, analogOut = 0, cscs = 4, hdmiVersion = 1;
    bool argb = true, multiFormat = true, biDirectional = false, loopback = true, mux425 = false, hdmiQuadRaster = false,
         hdmiRgb = false;
    std::set<NTV2VideoFormat> formats;
    // Keyed by the input, so an input has at most one source while an output may feed several
    // inputs.
    std::map<int, int> routes; // input crosspoint -> signal output
    // Interleave is stored under the even channel of a pair, squares under the first channel of a
    // group of four.
    std::set<int> tsi, squares; // channels with two-sample interleave, square division
    std::vector<bool> transmit; // bidirectional connectors sending
    std::map<int, Display> display; // by frame store
    std::map<NTV2VideoFormat, Picture> scripted;
    std::map<NTV2VideoFormat, std::vector<Picture>> scriptedLinks;
    // An entry of 0 means a connector scripted to be without signal, which differs from having no
    // entry.
    std::map<int, NTV2VideoFormat> connectorSignal; // scripted signals of single SDI connectors
    std::map<int, Picture> carried; // what each signal output carries, until the routing or a picture changes
    std::map<NTV2AudioSystem, std::pair<int, int>> audioSource; // system -> (kind, embedded input)
    // Board-wide script: -1 leaves the inputs to the loopback cable, 0 means no signal, and a
    // positive value is the format that arrives.
    NTV2VideoFormat signal = -1;
    bool foreign = false;
    ULWord ownerCode = 0;
    int32_t ownerPid = 0;
    int taskMode = NTV2_STANDARD_TASKS;
    std::vector<std::string> log;
    std::map<ULWord, ULWord> registers;
    // Channels without an entry have no format yet; each reader chooses its own fallback.
    std::map<int, NTV2VideoFormat> channelFormat;
    std::map<int, NTV2FrameBufferFormat> channelFbf;
    std::map<int, Circulate> circulate;
    bool cableValid = false; // an output has played a frame
    RP188 cableTc;
    // First in, first out: advance() appends the sound of played frames and captures take it from
    // the front.
    std::deque<int32_t> cableAudio;
    std::vector<RP188> played;
    int64_t framesPlayed = 0, framesCaptured = 0;
};

// Taken by the public functions. The helpers in this namespace expect it to be held already and
// must not take it themselves, since the mutex isn't recursive.
std::mutex g_mutex;
std::vector<std::unique_ptr<Board>> g_boards;
bool g_loaded = false;

// Replaces all boards, which ends every Board pointer obtained before. Cards keep just an index,
// so an open card refers to whatever board has that index afterwards. Text that doesn't parse
// gives an empty list. The caller holds g_mutex.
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
        // Falls back to the channel count, as audio systems and colour converters do below, so the
        // channels have to be read first.
        b->frameStores = ULWord(o.value("frameStores").toInt(int(b->channels)));
        b->frameBuffers = ULWord(o.value("frameBuffers").toInt(64));
        b->audioSystems = ULWord(o.value("audioSystems").toInt(int(b->channels)));
        b->audioChannels = ULWord(o.value("audioChannels").toInt(16));
        b->argb = o.value("argb").toBool(true);
        b->loopback = o.value("loopback").toBool(true);
        b->biDirectional = o.value("biDirectionalSdi").toBool(false);
        b->analogIn = ULWord(o.value("analogInputs").toInt(0));
        b->analogOut = ULWord(o.value("analogOutputs").toInt(0));
        b->cscs = ULWord(o.value("cscs").toInt(int(b->channels)));
        b->hdmiVersion = ULWord(o.value("hdmiVersion").toInt(1));
        b->mux425 = o.value("twoSampleInterleave").toBool(false);
        b->hdmiQuadRaster = o.value("hdmiQuadRaster").toBool(false);
        b->hdmiRgb = o.value("hdmiInputRgb").toBool(false);
        // Has 8 entries on every board, which the index checks elsewhere rely on. They start as
        // sending on bidirectional boards unless the model says otherwise, and stay false on the
        // others.
        b->transmit.assign(8, b->biDirectional && o.value("sdiTransmit").toBool(true));
        b->signal = o.value("signal").toInt(-1);
        b->foreign = o.value("heldByAnotherApplication").toBool(false);
        b->taskMode = o.value("taskMode").toInt(NTV2_STANDARD_TASKS);
        const QJsonArray f = o.value("formats").toArray();
        // A missing or empty list means every format of the table.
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

// Reads the environment at most once, because loadLocked() sets g_loaded even when the file is
// missing or empty and there are no boards. A model set earlier through ntv2sim also keeps the
// environment from being read.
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

// Null for an index out of range; a closed card's -1 takes this way too.
Board* board(int i)
{
    ensureLoaded();
    return i >= 0 && i < int(g_boards.size()) ? g_boards[size_t(i)].get() : nullptr;
}

// Returns the first match, so boards sharing an id, such as two without a deviceId in the model,
// all answer as the first of them.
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
    // Grows until ntv2sim::takeLog() empties it.
    b->log.push_back(line);
}

// A format outside the table runs at the rate of code 6, so the result is never zero and can be
// divided by. Multiplying before dividing keeps the precision: 1000000000 * 1001 / 30000 gives
// 33366666 ns.
std::chrono::nanoseconds frameTime(NTV2VideoFormat f)
{
    const NTV2FormatInfo* i = infoOf(f);
    if (!i)
        i = infoOf(6);
    return std::chrono::nanoseconds(int64_t(1000000000LL) * i->rateDen / i->rateNum);
}

// The routing, a frame store's picture or the signal changed: signals are worked out afresh.
void changed(Board* b)
{
    b->carried.clear();
}

// 0 when the channel has no format, which the table functions turn into a size of 0 x 0.
NTV2VideoFormat formatOf(Board* b, int channel)
{
    const auto it = b->channelFormat.find(channel);
    return it == b->channelFormat.end() ? 0 : it->second;
}

NTV2FrameBufferFormat fbfOf(Board* b, int channel)
{
    const auto it = b->channelFbf.find(channel);
    return it == b->channelFbf.end() ? NTV2_FBF_8BIT_YCBCR : it->second;
}

// How a 4K frame of this channel lies in the frame stores.
Layout layoutOf(Board* b, int channel)
{
    // Both channels of a pair share one entry: channels 2 and 3 both look up 2.
    return b->tsi.count(channel & ~1) ? Layout::Interleaved : Layout::Square;
}

// Runs the channel's clock up to now: output frames go to the frame stores' displays one per
// frame time.
void advance(Board* b, int channel)
{
    // Indexing creates a disabled entry for a channel not seen before, and the state test then
    // leaves it alone.
    Circulate& c = b->circulate[channel];
    if (c.state != NTV2_AUTOCIRCULATE_RUNNING)
        return;
    const NTV2VideoFormat f = formatOf(b, channel) ? formatOf(b, channel) : 6;
    // Whole frame times since the start. At 1080p25, 100 ms after starting, this is 2, so a
    // channel with ticks at 0 handles two frames in this one call.
    const int64_t now = int64_t((Clock::now() - c.began) / frameTime(f));
    for (; c.ticks < now; ++c.ticks) {
        // An input only counts time here. An output with nothing queued lets the frame time pass,
        // and its display keeps the last picture.
        if (c.input || c.queue.empty())
            continue;
        Played p = std::move(c.queue.front());
        c.queue.pop_front();
        const int w = GetDisplayWidth(f), h = GetDisplayHeight(f);
        // Only a frame of the full size at two bytes per pixel replaces the display. With another
        // size the old picture stays, but the time code and sound below still go out and the frame
        // counts as played.
        if (p.bytes.size() == size_t(w) * size_t(h) * 2) {
            Picture whole = ntv2pic::make(std::move(p.bytes), w, h, f);
            whole.rgb = IsRGBFormat(fbfOf(b, channel));
            if (NTV2VideoFormatIs4K(f)) {
                const Layout layout = layoutOf(b, channel);
                const std::vector<Picture> links = ntv2pic::split(whole, layout, GetQuarterSizedVideoFormat(f));
                // Interleaved links 0 and 1 go to the a and b streams of this channel, 2 and 3 to
                // those of the next. Square quadrants take the a stream of four channels in a row.
                for (size_t k = 0; k < links.size(); ++k) {
                    if (layout == Layout::Interleaved)
                        (k % 2 ? b->display[channel + int(k / 2)].b : b->display[channel + int(k / 2)].a) = links[k];
                    else
                        b->display[channel + int(k)].a = links[k];
                }
            } else {
                b->display[channel].a = whole;
            }
            // Cached signals may have been derived from the picture just replaced.
            changed(b);
        }
        b->cableTc = p.tc;
        b->cableValid = true;
        for (int32_t s : p.audio)
            b->cableAudio.push_back(s);
        // Keeps at most one second at 48000 samples for each audio channel and drops the oldest,
        // so playing without capturing doesn't grow the queue without end.
        while (b->cableAudio.size() > size_t(48000) * b->audioChannels)
            b->cableAudio.pop_front();
        b->played.push_back(p.tc);
        ++b->framesPlayed;
    }
}

Picture scriptedPicture(Board* b, NTV2VideoFormat f)
{
    // Made on the first request and kept for the board's life; changed() doesn't discard it.
    Picture& p = b->scripted[f];
    if (!p.valid())
        p = ntv2pic::testPicture(f);
    return p;
}

Picture signalAt(Board* b, int output, int depth);

// The signal reaching a widget's input through the routing.
Picture feeding(Board* b, int input, int depth)
{
    // An input without a route gives an invalid picture. The depth limit ends routings that lead
    // back to themselves, such as a colour converter fed by its own output, which would otherwise
    // recurse forever.
    const auto it = b->routes.find(input);
    if (it == b->routes.end() || depth > 16)
        return Picture();
    return signalAt(b, it->second, depth + 1);
}

// Changes the colour mark alone; the pixel bytes stay as they are.
Picture tagged(Picture p, bool rgb)
{
    p.rgb = rgb;
    return p;
}

// What the HDMI output sends: its four quadrant inputs make a 4K picture, else its first input.
Picture hdmiOutput(Board* b, int depth)
{
    std::vector<Picture> quadrants;
    for (int q = 0; q < 4; ++q)
        quadrants.push_back(feeding(b, NTV2_XptHDMIOutQ1Input + q, depth));
    // With one of the inputs 2 to 4 empty, the first input's picture is sent by itself.
    if (quadrants[1].valid() && quadrants[2].valid() && quadrants[3].valid())
        return ntv2pic::join(quadrants, Layout::Square, CNTV2DemoCommon::Get4KInputFormat(quadrants[0].format));
    return quadrants[0];
}

Picture workOut(Board* b, int output, int depth);

// What the signal output carries now.
Picture signalAt(Board* b, int output, int depth)
{
    // Invalid results are cached as well, so whatever changes the routing, a display, a script or
    // a connector's direction has to call changed(), or the old answer stays.
    const auto it = b->carried.find(output);
    if (it != b->carried.end())
        return it->second;
    const Picture p = workOut(b, output, depth);
    b->carried[output] = p;
    return p;
}

// Finds the source of an output by the number range it falls in and asks feeding() for whatever
// lies upstream. An output outside the handled ranges carries nothing. Call it through signalAt(),
// which does the caching.
Picture workOut(Board* b, int output, int depth)
{
    const int v = output;
    if (v >= NTV2_XptSDIIn1 && v < NTV2_XptSDIIn1 + 8) {
        const int k = v - NTV2_XptSDIIn1;
        // A bidirectional connector that is sending can't receive.
        if (ULWord(k) >= b->sdiIn || (b->biDirectional && b->transmit[size_t(k)]))
            return Picture();
        // A script for the single connector comes first, then the board-wide signal, then the
        // cable.
        const auto scripted = b->connectorSignal.find(k);
        if (scripted != b->connectorSignal.end())
            return scripted->second > 0 ? scriptedPicture(b, scripted->second) : Picture();
        if (b->signal >= 0) {
            if (b->signal == 0)
                return Picture();
            if (!NTV2VideoFormatIs4K(b->signal))
                return scriptedPicture(b, b->signal);
            // A board-wide 4K signal arrives as four quadrants on SDI inputs 1 to 4; the inputs
            // after them get nothing. The cut is kept per format, so it is done once.
            std::vector<Picture>& links = b->scriptedLinks[b->signal];
            if (links.empty())
                links = ntv2pic::split(scriptedPicture(b, b->signal), Layout::Square, GetQuarterSizedVideoFormat(b->signal));
            return k < 4 && links.size() == 4 ? links[size_t(k)] : Picture();
        }
        if (!b->loopback)
            return Picture();
        // The cable joins SDI output k to input k; on bidirectional boards neighbouring
        // connectors (1 and 2, 3 and 4, ...) are joined, the one sending, the other receiving.
        const int from = b->biDirectional ? (k ^ 1) : k;
        // On a bidirectional board input 3 (k = 2) listens to connector 4 (from = 3), and gets a
        // signal only while that one sends.
        if (ULWord(from) >= b->sdiOut || (b->biDirectional && !b->transmit[size_t(from)]))
            return Picture();
        return feeding(b, NTV2_XptSDIOut1Input + from, depth);
    }
    if (v >= NTV2_XptHDMIIn1 && v < NTV2_XptHDMIIn1 + 32) {
        // Each HDMI input has eight outputs: four quadrants in YCbCr, then four in RGB. Offset 13
        // is n = 1, q = 5, the second quadrant in RGB of the second input.
        const int n = (v - NTV2_XptHDMIIn1) / 8, q = (v - NTV2_XptHDMIIn1) % 8;
        if (ULWord(n) >= b->hdmiIn)
            return Picture();
        Picture whole;
        if (b->signal >= 0)
            whole = b->signal ? scriptedPicture(b, b->signal) : Picture();
        else if (b->loopback && b->hdmiOut > 0)
            whole = hdmiOutput(b, depth);
        if (!whole.valid() || (q >= 4) != b->hdmiRgb)
            return Picture(); // the input offers its picture only in the colour it arrives in
        whole.rgb = b->hdmiRgb;
        // A picture that isn't 4K comes out of the first quadrant output only.
        if (!NTV2VideoFormatIs4K(whole.format))
            return q % 4 == 0 ? whole : Picture();
        const std::vector<Picture> quadrants = ntv2pic::split(whole, Layout::Square, GetQuarterSizedVideoFormat(whole.format));
        if (quadrants.size() != 4)
            return Picture();
        // v - q % 4 is the group's first output, whichever of the four was asked for.
        for (int k = 0; k < 4; ++k) // one cut serves all four quadrant outputs
            b->carried[v - q % 4 + k] = quadrants[size_t(k)];
        return quadrants[size_t(q % 4)];
    }
    if (v == NTV2_XptAnalogIn) {
        if (b->analogIn == 0)
            return Picture();
        // The analog input has no 4K, so a scripted 4K signal leaves it empty.
        if (b->signal >= 0)
            return b->signal && !NTV2VideoFormatIs4K(b->signal) ? scriptedPicture(b, b->signal) : Picture();
        if (!b->loopback || b->analogOut == 0)
            return Picture();
        return feeding(b, NTV2_XptAnalogOutInput, depth);
    }
    // A frame store shows its picture only on the outputs whose colour matches its pixel format;
    // the others stay empty. Nothing comes out before the channel has played a frame.
    const auto frameStore = [&](int base, bool second, bool rgb) -> Picture {
        const int k = v - base;
        if (k < 0 || k >= 8 || IsRGBFormat(fbfOf(b, k)) != rgb)
            return Picture();
        const auto it = b->display.find(k);
        if (it == b->display.end())
            return Picture();
        return second ? it->second.b : it->second.a;
    };
    if (v >= NTV2_XptFrameBuffer1YUV && v < NTV2_XptFrameBuffer1YUV + 8)
        return frameStore(NTV2_XptFrameBuffer1YUV, false, false);
    if (v >= NTV2_XptFrameBuffer1RGB && v < NTV2_XptFrameBuffer1RGB + 8)
        return frameStore(NTV2_XptFrameBuffer1RGB, false, true);
    if (v >= NTV2_XptFrameBuffer1_DS2YUV && v < NTV2_XptFrameBuffer1_DS2YUV + 8)
        return frameStore(NTV2_XptFrameBuffer1_DS2YUV, true, false);
    if (v >= NTV2_XptFrameBuffer1_DS2RGB && v < NTV2_XptFrameBuffer1_DS2RGB + 8)
        return frameStore(NTV2_XptFrameBuffer1_DS2RGB, true, true);
    // A converter offers its input on both a YCbCr and an RGB output. The bytes pass unchanged and
    // just the colour mark tells them apart.
    for (int k = 0; k < 8; ++k) {
        if (ULWord(k) >= b->cscs)
            break;
        const bool yuv = v == GetCSCOutputXptFromChannel(NTV2Channel(k), false, false);
        if (yuv || v == GetCSCOutputXptFromChannel(NTV2Channel(k), false, true)) {
            const Picture in = feeding(b, GetCSCInputXptFromChannel(NTV2Channel(k)), depth);
            return in.valid() ? tagged(in, !yuv) : Picture();
        }
    }
    const bool muxYuv = v >= NTV2_Xpt425Mux1AYUV && v < NTV2_Xpt425Mux1AYUV + 16;
    if (b->mux425 && (muxYuv || (v >= NTV2_Xpt425Mux1ARGB && v < NTV2_Xpt425Mux1ARGB + 16))) {
        // A pair of muxes turns four quadrants into four interleaved links and back.
        const int group = (muxYuv ? v - NTV2_Xpt425Mux1AYUV : v - NTV2_Xpt425Mux1ARGB) / 4;
        std::vector<Picture> in;
        for (int k = 0; k < 4; ++k)
            in.push_back(feeding(b, NTV2_Xpt425Mux1AInput + 4 * group + k, depth));
        if (!in[0].valid())
            return Picture();
        // The direction follows from what comes in: interleaved links become squares, anything
        // else is taken as squares and becomes interleaved.
        const Layout from = in[0].layout == Layout::Interleaved ? Layout::Interleaved : Layout::Square;
        const Layout to = from == Layout::Interleaved ? Layout::Square : Layout::Interleaved;
        const NTV2VideoFormat link = in[0].format;
        const std::vector<Picture> out =
            ntv2pic::split(ntv2pic::join(in, from, CNTV2DemoCommon::Get4KInputFormat(link)), to, link);
        // Sixteen outputs form four groups of four, so offset 6 is the third result (k = 2) of
        // group 1.
        const int k = (muxYuv ? v - NTV2_Xpt425Mux1AYUV : v - NTV2_Xpt425Mux1ARGB) % 4;
        if (out.size() != 4)
            return Picture();
        for (int j = 0; j < 4; ++j) // one pass serves all four results
            b->carried[v - k + j] = tagged(out[size_t(j)], !muxYuv);
        return tagged(out[size_t(k)], !muxYuv);
    }
    return Picture();
}

// The picture a capture channel's frame stores take in (they store it in their own pixel
// format): the whole frame, or for a 4K format the four links the channel's layout joins.
// Invalid when a link is missing or of another size.
Picture captured(Board* b, int channel)
{
    const NTV2VideoFormat f = formatOf(b, channel);
    Picture p;
    if (NTV2VideoFormatIs4K(f)) {
        const Layout layout = layoutOf(b, channel);
        std::vector<Picture> links;
        for (int k = 0; k < 4; ++k) {
            // From channel 0, interleaved links use stores 0, 0, 1, 1 with the second stream for
            // odd links; squares use stores 0 to 3.
            const NTV2Channel c = NTV2Channel(layout == Layout::Interleaved ? channel + k / 2 : channel + k);
            links.push_back(feeding(b, GetFrameBufferInputXptFromChannel(c, layout == Layout::Interleaved && k % 2), 0));
        }
        p = ntv2pic::join(links, layout, f);
    } else {
        p = feeding(b, GetFrameBufferInputXptFromChannel(NTV2Channel(channel)), 0);
    }
    // The size alone is compared. A 1920 x 1080 signal on a channel set to 720p gives nothing, and
    // so does any signal on a channel without a format.
    if (!p.valid() || p.width != GetDisplayWidth(f) || p.height != GetDisplayHeight(f))
        return Picture();
    return p;
}

// Whether the audio system's source carries the board's sound: embedded sound comes with the
// picture of its input, analog sound over the analog cable.
bool hearsSound(Board* b, NTV2AudioSystem system)
{
    // A system whose source was never set hears the cable.
    const auto it = b->audioSource.find(system);
    if (it == b->audioSource.end())
        return true;
    const int kind = it->second.first, in = it->second.second;
    switch (kind) {
    case NTV2_AUDIO_EMBEDDED:
        return in >= 0 && in < 8 && signalAt(b, NTV2_XptSDIIn1 + in, 0).valid();
    case NTV2_AUDIO_HDMI:
        return signalAt(b, GetInputSourceOutputXpt(NTV2InputSource(NTV2_INPUTSOURCE_HDMI1 + std::min(in, 3)), false, b->hdmiRgb, 0), 0).valid();
    case NTV2_AUDIO_ANALOG:
        // Analog sound needs an analog input and either a scripted signal or, with nothing
        // scripted, a loopback cable from an analog output.
        return b->analogIn > 0 && (b->signal > 0 || (b->signal < 0 && b->loopback && b->analogOut > 0));
    default:
        return false;
    }
}

} // namespace

// The count is taken once; a model loaded later doesn't change it.
CNTV2DeviceScanner::CNTV2DeviceScanner(bool)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ensureLoaded();
    m_count = g_boards.size();
}

bool CNTV2DeviceScanner::GetDeviceAtIndex(ULWord index, CNTV2Card& card)
{
    // Takes no lock here, because Open() takes g_mutex itself and a second lock in the same thread
    // would hang.
    return card.Open(UWord(index));
}

CNTV2Card::CNTV2Card() = default;
CNTV2Card::~CNTV2Card() { Close(); }

// Stores the index and claims nothing, so several cards can be open on one board. A failed call
// leaves the card on the board it had.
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

// Locks g_mutex for the rest of the function, defines b, and returns the given value when the card
// is closed or its board is gone. It brings its own closing semicolon, and the names lock and b
// are taken wherever it is used.
#define BOARD_OR(fail)                                                                                                 \
    std::lock_guard<std::mutex> lock(g_mutex);                                                                         \
    Board* b = board(m_board);                                                                                         \
    if (!b)                                                                                                            \
        return fail;

bool CNTV2Card::IsDeviceReady(bool) { BOARD_OR(false) return true; }
NTV2DeviceID CNTV2Card::GetDeviceID() { BOARD_OR(DEVICE_ID_NOTFOUND) return b->id; }
std::string CNTV2Card::GetDisplayName() { BOARD_OR(std::string()) return b->name; }

// An owner process of 0 means the board is free. The same process and code may acquire again; any
// other pair is refused until the owner releases, and a board held by another application refuses
// everybody.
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

// Only the exact pair that acquired the board can release it.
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
bool CNTV2Card::ClearRouting()
{
    BOARD_OR(false)
    b->routes.clear();
    changed(b);
    note(b, "ClearRouting");
    return true;
}
// Replaces an earlier connection of the same input. The two invalid crosspoints are refused, and
// nothing else is checked.
bool CNTV2Card::Connect(NTV2InputXptID in, NTV2OutputXptID out)
{
    BOARD_OR(false)
    if (in == NTV2_INPUT_CROSSPOINT_INVALID || out == NTV2_OUTPUT_CROSSPOINT_INVALID)
        return false;
    b->routes[in] = out;
    changed(b);
    note(b, "Connect " + NTV2InputCrosspointName(in) + " <- " + NTV2OutputCrosspointName(out));
    return true;
}
// Succeeds for an input that had no connection, and writes nothing to the log.
bool CNTV2Card::Disconnect(NTV2InputXptID in)
{
    BOARD_OR(false)
    b->routes.erase(in);
    changed(b);
    return true;
}
bool CNTV2Card::GetConnectedOutput(NTV2InputXptID in, NTV2OutputXptID& out)
{
    BOARD_OR(false)
    const auto it = b->routes.find(in);
    // An unconnected input reports black as its source, and the call still succeeds.
    out = it == b->routes.end() ? NTV2_XptBlack : NTV2OutputXptID(it->second);
    return true;
}
// Only logged; the direction of a channel is set by the AutoCirculate init calls.
bool CNTV2Card::SetMode(NTV2Channel c, NTV2Mode m, bool)
{
    BOARD_OR(false)
    note(b, "SetMode " + std::to_string(c) + (m == NTV2_MODE_CAPTURE ? " capture" : " display"));
    return true;
}
// Switches the whole pair: channel 2 or 3 changes entry 2. Turning it on needs a board with the
// muxes, turning it off works on any.
bool CNTV2Card::SetTsiFrameEnable(bool on, NTV2Channel c)
{
    BOARD_OR(false)
    if (on && !b->mux425)
        return false;
    if (on)
        b->tsi.insert(c & ~1);
    else
        b->tsi.erase(c & ~1);
    changed(b);
    note(b, std::string("SetTsiFrameEnable ") + (on ? "1" : "0") + " channel " + std::to_string(c));
    return true;
}
bool CNTV2Card::GetTsiFrameEnable(bool& on, NTV2Channel c)
{
    BOARD_OR(false)
    on = b->tsi.count(c & ~1) > 0;
    return true;
}
bool CNTV2Card::Set4kSquaresEnable(bool on, NTV2Channel c)
{
    BOARD_OR(false)
    if (on) {
        // Squares and interleave exclude each other. For channel 0 this clears the pairs 0 and 2,
        // after which layoutOf() gives Square for channels 0 to 3.
        b->squares.insert(c & ~3);
        b->tsi.erase(c & ~1);
        b->tsi.erase((c & ~1) + 2);
    } else {
        b->squares.erase(c & ~3);
    }
    changed(b);
    note(b, std::string("Set4kSquaresEnable ") + (on ? "1" : "0") + " channel " + std::to_string(c));
    return true;
}
bool CNTV2Card::GetHDMIInputColor(NTV2HDMIColorSpace& color, NTV2Channel)
{
    BOARD_OR(false)
    color = b->hdmiRgb ? NTV2_HDMIColorSpaceRGB : NTV2_HDMIColorSpaceYCbCr;
    return true;
}
bool CNTV2Card::SetHDMIV2Mode(int mode) { BOARD_OR(false) note(b, "SetHDMIV2Mode " + std::to_string(mode)); return true; }
bool CNTV2Card::GetSDIInput3GbPresent(bool& present, NTV2Channel) { BOARD_OR(false) present = false; return true; }
bool CNTV2Card::GetSupportedVideoFormats(std::set<NTV2VideoFormat>& f) { BOARD_OR(false) f = b->formats; return true; }
bool CNTV2Card::SetMultiFormatMode(bool on) { BOARD_OR(false) note(b, std::string("SetMultiFormatMode ") + (on ? "1" : "0")); return true; }
bool CNTV2Card::SetReference(int r) { BOARD_OR(false) note(b, "SetReference " + std::to_string(r)); return true; }
bool CNTV2Card::EnableChannel(NTV2Channel) { BOARD_OR(false) return true; }
// Refuses formats the board's model doesn't list. The signal cache can stay, because no output's
// picture depends on a channel's format; captured() reads the format anew on each call.
bool CNTV2Card::SetVideoFormat(NTV2VideoFormat f, bool, bool, NTV2Channel c)
{
    BOARD_OR(false)
    if (!b->formats.count(f))
        return false;
    b->channelFormat[c] = f;
    note(b, "SetVideoFormat " + std::to_string(f) + " channel " + std::to_string(c));
    return true;
}
// A channel without a format reports code 2, 1080i59.94, though transfers treat it as having no
// size.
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
    // The pixel format decides which of a frame store's outputs, YCbCr or RGB, carry its picture.
    changed(b);
    return true;
}
bool CNTV2Card::GetActiveFrameDimensions(ULWord& w, ULWord& h, NTV2Channel c)
{
    BOARD_OR(false)
    const NTV2VideoFormat f = b->channelFormat.count(c) ? b->channelFormat[c] : 0;
    w = ULWord(GetDisplayWidth(f));
    h = ULWord(GetDisplayHeight(f));
    // False, with both sizes 0, for a channel without a format.
    return w > 0;
}
NTV2VideoFormat CNTV2Card::GetInputVideoFormat(NTV2InputSource s, bool)
{
    BOARD_OR(0)
    const Picture yuv = signalAt(b, GetInputSourceOutputXpt(s, false, false, 0), 0);
    // An HDMI input offers its picture in one colour only, so the RGB output is tried when the
    // YCbCr one is empty.
    const Picture p = yuv.valid() ? yuv : signalAt(b, GetInputSourceOutputXpt(s, false, true, 0), 0);
    if (!p.valid())
        return 0;
    // HDMI carries a 4K picture whole; its quadrant outputs are quarter-sized.
    if (s >= NTV2_INPUTSOURCE_HDMI1 && s <= NTV2_INPUTSOURCE_HDMI4 && (p.layout == Layout::Square))
        return CNTV2DemoCommon::Get4KInputFormat(p.format);
    return p.format;
}
bool CNTV2Card::SetSDITransmitEnable(NTV2Channel c, bool on)
{
    // The range check protects the 8 entries of transmit. On boards with fixed connectors the call
    // succeeds and is logged but changes no direction.
    BOARD_OR(false)
    if (c < NTV2_CHANNEL1 || c > NTV2_CHANNEL8)
        return false;
    if (b->biDirectional)
        b->transmit[size_t(c)] = on;
    changed(b);
    note(b, "SetSDITransmitEnable " + std::to_string(c) + (on ? " 1" : " 0"));
    return true;
}
bool CNTV2Card::GetSDITransmitEnable(NTV2Channel c, bool& on)
{
    BOARD_OR(false)
    on = b->biDirectional && c >= NTV2_CHANNEL1 && c <= NTV2_CHANNEL8 && b->transmit[size_t(c)];
    return true;
}
// Interrupts and event subscriptions need no state here, as waitFrames() simply sleeps for the
// frame time.
bool CNTV2Card::EnableInputInterrupt(NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::EnableOutputInterrupt(NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::SubscribeInputVerticalEvent(NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::SubscribeOutputVerticalEvent(NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::UnsubscribeInputVerticalEvent(NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::UnsubscribeOutputVerticalEvent(NTV2Channel) { BOARD_OR(false) return true; }

// Reads the frame time under the lock and sleeps after giving it back, so other threads can use
// the boards meanwhile. A count of 0 waits one frame. The wait starts at the call and isn't
// aligned to the channel's own clock.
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
// The one audio setting that affects captures: hearsSound() reads it to choose between sound and
// silence.
bool CNTV2Card::SetAudioSystemInputSource(NTV2AudioSystem s, int src, int in) { BOARD_OR(false) b->audioSource[s] = {src, in}; note(b, "SetAudioSystemInputSource " + std::to_string(s) + " " + std::to_string(src) + " " + std::to_string(in)); return true; }
bool CNTV2Card::SetSDIOutputAudioSystem(NTV2Channel, NTV2AudioSystem) { BOARD_OR(false) return true; }
bool CNTV2Card::SetSDIOutputDS2AudioSystem(NTV2Channel, NTV2AudioSystem) { BOARD_OR(false) return true; }
bool CNTV2Card::SetAudioLoopBack(bool, NTV2AudioSystem) { BOARD_OR(false) return true; }
bool CNTV2Card::SetSDIOutputStandard(NTV2Channel, int) { BOARD_OR(false) return true; }
bool CNTV2Card::SetEnableVANCData(bool, bool, NTV2Channel) { BOARD_OR(false) return true; }
bool CNTV2Card::SetLTCInputEnable(bool) { BOARD_OR(false) return true; }
bool CNTV2Card::SetRP188Source(NTV2Channel, ULWord) { BOARD_OR(false) return true; }

// Masks first, then shifts down: 0xA5 with mask 0xF0 and shift 4 reads 0xA. A register never
// written reads 0.
bool CNTV2Card::ReadRegister(ULWord reg, ULWord& value, ULWord mask, ULWord shift)
{
    BOARD_OR(false)
    value = (b->registers[reg] & mask) >> shift;
    return true;
}
// Shifts first, then masks, and keeps the bits outside the mask: writing 3 with mask 0xF0 and
// shift 4 turns 0xA5 into 0x35.
bool CNTV2Card::WriteRegister(ULWord reg, ULWord value, ULWord mask, ULWord shift)
{
    BOARD_OR(false)
    b->registers[reg] = (b->registers[reg] & ~mask) | ((value << shift) & mask);
    note(b, "WriteRegister " + std::to_string(reg));
    return true;
}

// Discards queued frames and counters, so the channel needs another init call before it can start.
bool CNTV2Card::AutoCirculateStop(NTV2Channel c, bool)
{
    BOARD_OR(false)
    b->circulate[c] = Circulate();
    return true;
}
// Shared by both directions. Starts from a fresh state whatever the channel was doing, so frames
// still queued are lost.
static bool initCirculate(int boardIndex, NTV2Channel c, bool input, NTV2AudioSystem audio, UByte start, UByte end)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Board* b = board(boardIndex);
    if (!b)
        return false;
    Circulate& ac = b->circulate[c];
    ac = Circulate();
    ac.input = input;
    ac.audioSystem = audio;
    ac.state = NTV2_AUTOCIRCULATE_INIT;
    ac.start = start;
    ac.end = end;
    note(b, std::string(input ? "AutoCirculateInitForInput " : "AutoCirculateInitForOutput ") + std::to_string(c) + " " +
                std::to_string(start) + ".." + std::to_string(end));
    return true;
}
bool CNTV2Card::AutoCirculateInitForInput(NTV2Channel c, UWord, NTV2AudioSystem a, ULWord, UByte, UByte s, UByte e)
{
    return initCirculate(m_board, c, true, a, s, e);
}
bool CNTV2Card::AutoCirculateInitForOutput(NTV2Channel c, UWord, NTV2AudioSystem a, ULWord, UByte, UByte s, UByte e)
{
    return initCirculate(m_board, c, false, a, s, e);
}
bool CNTV2Card::AutoCirculateStart(NTV2Channel c, int64_t)
{
    BOARD_OR(false)
    Circulate& ac = b->circulate[c];
    // Starts only from the init state, so calling it on a running channel fails instead of
    // resetting its clock.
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
    // For an input this also includes frames skipped by an overrun, since the transfer moves the
    // counter past them.
    s.framesProcessed = ULWord(ac.transferred);
    s.framesDropped = ac.dropped;
    // The level of an input is capped at the ring's span: with frames 0..6, 10 ticks and 2
    // transferred, it is 6 and not 8. An output reports its queue.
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
    // Output frames too are refused before the start, so a queue can't be filled in advance.
    if (ac.state != NTV2_AUTOCIRCULATE_RUNNING)
        return false;
    const NTV2VideoFormat f = b->channelFormat.count(c) ? b->channelFormat[c] : 0;
    const NTV2FrameBufferFormat fbf = b->channelFbf.count(c) ? b->channelFbf[c] : NTV2_FBF_8BIT_YCBCR;
    const int w = GetDisplayWidth(f), h = GetDisplayHeight(f);
    if (!ac.input) {
        Played p;
        // Copies at most one frame at two bytes per pixel. A smaller buffer gives a short frame,
        // which advance() then doesn't display.
        if (t.videoBuffer)
            p.bytes.assign(t.videoBuffer, t.videoBuffer + std::min<ULWord>(t.videoBufferSize, CalcRowBytesForFormat(NTV2_FBF_8BIT_YCBCR, ULWord(w)) * ULWord(h)));
        // Without an entry for the SDI1 index the frame goes out with a default time code.
        p.tc = t.outputTimeCodes.size() > NTV2_TCINDEX_SDI1 ? t.outputTimeCodes[NTV2_TCINDEX_SDI1] : RP188();
        if (t.audioBuffer)
            p.audio.assign(reinterpret_cast<int32_t*>(t.audioBuffer), reinterpret_cast<int32_t*>(t.audioBuffer) + t.audioBufferSize / 4);
        // An output ring holds both end frames: 0..6 is 7 frames, and an eighth pushes out the
        // oldest and counts as dropped.
        if (ac.queue.size() >= size_t(ac.end - ac.start + 1)) {
            ac.queue.pop_front();
            ++ac.dropped;
        }
        ac.queue.push_back(std::move(p));
        ++ac.transferred;
        return true;
    }
    // No new frame time has passed since the last transfer, so there is nothing to fetch yet and
    // the caller has to come back.
    if (ac.ticks - ac.transferred < 1)
        return false;
    if (ac.ticks - ac.transferred > ac.end - ac.start) { // the ring overran: the oldest frames are gone
        // With frames 0..6, 10 ticks and 2 transferred, 8 frames wait where 6 fit: 2 are dropped
        // and transferred moves to 4. The drop is computed before transferred changes, as it needs
        // the old value.
        ac.dropped += ULWord(ac.ticks - ac.transferred - (ac.end - ac.start));
        ac.transferred = ac.ticks - (ac.end - ac.start);
    }
    ++ac.transferred;
    const ULWord need = CalcRowBytesForFormat(fbf, ULWord(w)) * ULWord(h);
    if (t.videoBuffer) {
        // What the routing brings to the channel's frame stores; black where it brings nothing.
        const Picture p = captured(b, c);
        // RGB is converted only into a buffer that holds the whole frame; a smaller one falls
        // through to black. The fills write opaque black for RGB and the byte pair 128, 16 for
        // YCbCr.
        if (p.valid() && !IsRGBFormat(fbf))
            std::memcpy(t.videoBuffer, p.bytes->data(), std::min<size_t>(t.videoBufferSize, p.bytes->size()));
        else if (p.valid() && t.videoBufferSize >= need)
            ntv2pic::uyvyToBgra(p.bytes->data(), w * h, t.videoBuffer);
        else if (IsRGBFormat(fbf))
            for (ULWord i = 0; i + 4 <= t.videoBufferSize; i += 4)
                t.videoBuffer[i] = t.videoBuffer[i + 1] = t.videoBuffer[i + 2] = 0, t.videoBuffer[i + 3] = 255;
        else
            for (ULWord i = 0; i + 2 <= t.videoBufferSize; i += 2)
                t.videoBuffer[i] = 128, t.videoBuffer[i + 1] = 16;
    }
    // The time code of the last played frame once an output has played, otherwise one counted from
    // the transfers: the first capture, without an overrun, gets 00:00:00:01.
    t.inputTimeCode = b->cableValid ? b->cableTc : CRP188(ULWord(ac.transferred), 0, 0, 0).GetRP188();
    t.audioBytesTransferred = 0;
    if (t.audioBuffer) {
        const bool sound = hearsSound(b, ac.audioSystem);
        // transferred was raised above, so minus 1 is this frame's index, which keeps the changing
        // sample counts in step. At 29.97 the first frame has 1601 samples, or 25616 values with
        // 16 channels.
        const ULWord samples = GetAudioSamplesPerFrame(f, ULWord(ac.transferred - 1));
        const ULWord values = std::min<ULWord>(samples * b->audioChannels, t.audioBufferSize / 4);
        int32_t* out = reinterpret_cast<int32_t*>(t.audioBuffer);
        for (ULWord i = 0; i < values; ++i) {
            // Silence fills the same number of values, so the length doesn't depend on there being
            // sound. With the source silent the cable's queue is left untouched.
            if (b->cableAudio.empty() || !sound) {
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

// The counterpart of BOARD_OR for the free functions: finds the board by device id and returns the
// given value when no board has it.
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
// Both YCbCr formats work on every board; the RGB ones depend on the model's argb entry.
bool NTV2DeviceCanDoFrameBufferFormat(NTV2DeviceID id, NTV2FrameBufferFormat f)
{
    DEVICE(false)
    return f == NTV2_FBF_8BIT_YCBCR || f == NTV2_FBF_10BIT_YCBCR || (b->argb && IsRGBFormat(f));
}
bool NTV2DeviceCanDoVideoFormat(NTV2DeviceID id, NTV2VideoFormat f) { DEVICE(false) return b->formats.count(f) > 0; }
bool NTV2DeviceCanDoMultiFormat(NTV2DeviceID id) { DEVICE(false) return b->multiFormat; }
bool NTV2DeviceHasBiDirectionalSDI(NTV2DeviceID id) { DEVICE(false) return b->biDirectional; }
bool NTV2DeviceCanDoWidget(NTV2DeviceID id, NTV2WidgetID w)
{
    DEVICE(false)
    switch (w) {
    case NTV2_WgtAnalogIn1:
        return b->analogIn > 0;
    case NTV2_WgtAnalogOut1:
        return b->analogOut > 0;
    // A board has one of the two HDMI output widgets, depending on its HDMI version, and neither
    // without an HDMI output.
    case NTV2_WgtHDMIOut1:
        return b->hdmiOut > 0 && b->hdmiVersion == 1;
    case NTV2_WgtHDMIOut1v2:
        return b->hdmiOut > 0 && b->hdmiVersion >= 2;
    case NTV2_Wgt425Mux1:
        return b->mux425;
    default:
        return false;
    }
}
ULWord NTV2DeviceGetNumCSCs(NTV2DeviceID id) { DEVICE(0) return b->cscs; }
ULWord NTV2DeviceGetNumAnalogVideoInputs(NTV2DeviceID id) { DEVICE(0) return b->analogIn; }
ULWord NTV2DeviceGetNumAnalogVideoOutputs(NTV2DeviceID id) { DEVICE(0) return b->analogOut; }
// 0 when the board has no HDMI connector at all, whatever version the model names.
ULWord NTV2DeviceGetHDMIVersion(NTV2DeviceID id) { DEVICE(0) return b->hdmiOut > 0 || b->hdmiIn > 0 ? b->hdmiVersion : 0; }
bool NTV2DeviceCanDo425Mux(NTV2DeviceID id) { DEVICE(false) return b->mux425; }
bool DeviceCanDoHDMIQuadRasterConversion(NTV2DeviceID id) { DEVICE(false) return b->hdmiQuadRaster; }

namespace ntv2sim {
int loadModel(const std::string& json)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    // Tested before anything is replaced, so bad text returns -1 and keeps the current boards. An
    // object without a boards list is accepted and leaves none.
    if (!doc.isObject())
        return -1;
    loadLocked(QByteArray::fromStdString(json));
    return 0;
}
// -1 gives the inputs back to the loopback cable, 0 takes the signal away, and a format code puts
// that picture on them.
void setSignal(int i, NTV2VideoFormat f)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (Board* b = board(i)) {
        b->signal = f;
        changed(b);
    }
}
void setConnectorSignal(int i, int connector, NTV2VideoFormat f)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (Board* b = board(i)) {
        // A negative format removes the connector's script, so it follows the board-wide signal
        // again; 0 keeps it without signal.
        if (f < 0)
            b->connectorSignal.erase(connector);
        else
            b->connectorSignal[connector] = f;
        changed(b);
    }
}
// Affects later acquire calls; an owner already registered stays.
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
// Empties the log as it reads it, so each call returns the lines since the one before, each ended
// by a line break.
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
// Doesn't run the clock, and neither do the frame counts below: frames due since the channel's
// last status or transfer call aren't in it yet.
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
// False on boards with fixed connectors, even for their outputs.
bool sdiTransmits(int i, int connector)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Board* b = board(i);
    return b && b->biDirectional && connector >= 0 && connector < 8 && b->transmit[size_t(connector)];
}
int64_t framesCaptured(int i)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Board* b = board(i);
    return b ? b->framesCaptured : 0;
}
} // namespace ntv2sim
