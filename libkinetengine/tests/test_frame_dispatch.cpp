// Which read-backs a frame asks for and which consumer gets which frame, with the read-back
// managers and the consumers that have no backend here (device outputs, peer bridge, a hardware
// encoder) played by doubles. The engine-level tests drive a real encoder.

#include "libcommon/interfaces/AVSync.h"
#include "libcommon/media/TimeStamp.h"
#include "libkinetengine/engine/FrameDispatch.h"

#include <QMap>
#include <QPair>
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

using namespace dispatch;

namespace {

// The canvas size handed to both dispatch calls. The other sizes asked for in these tests
// (1280x720, 640x360, 256x144, 160x90) differ from it, so a logged size shows whether the canvas
// or a consumer's own wish won.
const QSize kProject(320, 180);

// One logged call of enqueue. In the expectations reader 0 serves the encoders and the peer,
// reader 1 the devices and the output delay; slots 0, 1 and 2 are program, clean program and
// preview, and slot 3 of reader 1 is the delayed program.
struct Request {
    int reader, slot;
    QSize size;
    int format;
    // Lets a whole log be compared with one EXPECT_EQ, which also holds the requests to their
    // order and number.
    bool operator==(const Request& o) const
    {
        return reader == o.reader && slot == o.slot && size == o.size && format == o.format;
    }
};

// Found by gtest through the argument's namespace, so a failed comparison prints the requests in
// words instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Request& r)
{
    return os << "{reader " << r.reader << " slot " << r.slot << " " << r.size.width() << "x" << r.size.height()
              << " fmt " << r.format << "}";
}

// Behaves like the managers: a request without a size or format is dropped, a later request for
// a slot supersedes an earlier one, and a download hands out the slot's frame once.
class FakeReaders : public FrameReaders {
public:
    void enqueue(int reader, int slot, const QSize& size, int format) override
    {
        // Logged before the check below, so a test also sees the requests that are then dropped,
        // such as {0, 1, {-1, -1}, 0}.
        log.push_back({reader, slot, size, format});
        // QSize::isEmpty() is true for a side of zero or less, so the default QSize(-1, -1) ends
        // here. A dropped request leaves an earlier pending one for the same slot as it was.
        if (size.isEmpty() || format == 0)
            return;
        pending[{reader, slot}] = {reader, slot, size, format};
    }
    unsigned char* download(int reader, int slot, QSize& size, int& format) override
    {
        // With nothing pending the answer is null and the caller's size and format stay untouched.
        // Otherwise both are copied out before the erase, which invalidates the iterator; a second
        // download without a new request finds nothing.
        auto it = pending.find({reader, slot});
        if (it == pending.end())
            return nullptr;
        size = it->second.size;
        format = it->second.format;
        pending.erase(it);
        return frame(reader, slot);
    }
    // A distinct address for each reader and slot, used as the picture's identity: the tests
    // compare pointers, not pixels. There is no range check, so reader must be 0 or 1 and slot 0
    // to 3.
    unsigned char* frame(int reader, int slot) { return &bytes[reader][slot]; }
    // Not tied to pending: a share can be had whether or not the slot was requested or downloaded,
    // so which shares reach an encoder is the dispatch's choice. Only slots 0 to 2 exist here.
    FrameBytes share(int slot) override { return shares[slot]; }
    // Null while stamped is false, which is how a test makes the dispatch fall back to the stamp
    // of its own pass.
    const TimeStamp* stamp(int reader, int slot) override { return stamped ? &stamps[reader][slot] : nullptr; }

    FrameBytes shares[3];
    bool stamped = false; // the readers tell each picture's stamp
    TimeStamp stamps[2][4];
    std::vector<Request> log;
    std::map<std::pair<int, int>, Request> pending;
    unsigned char bytes[2][4] = {};
};

class FakeEncoder : public EncoderSink {
public:
    bool isEncoding() override { return encoding; }
    // One step of a running maximum: the size found so far comes in and the larger by area goes
    // out, a tie keeping the incoming one. QSize(-1, -1) counts as area 1, so a want of 1280x720
    // (921600) replaces it, while 160x90 (14400) does not replace 320x180 (57600). A slot this
    // encoder does not take passes through unchanged.
    QSize requestMaxSize(int slot, const QSize& size) override
    {
        if (!sources.contains(slot))
            return size;
        return (long long)want.width() * want.height() > (long long)size.width() * size.height() ? want : size;
    }
    int requestMaxFormat(int slot, int format) override
    {
        // The same running maximum for formats, by their numeric value; 0 means none so far, so a
        // positive wantFormat replaces it.
        return sources.contains(slot) ? std::max(format, wantFormat) : format;
    }
    QSet<int> requestSources(int hardware) override { return hardware ? hardwareSources : sources; }
    // Copies the cells of the table, the sizes, the formats and the shares into a Call, so that a
    // test can look at them after the dispatch has returned. The picture bytes themselves are not
    // copied, only their addresses.
    void enqueueVideo(unsigned char* (*table)[3], QSize* sizes, int* formats, TimeStamp* stamp,
                      const FrameBytes* shares) override
    {
        Call c;
        // A missing stamp is kept as -1, apart from frame 0, which a default TimeStamp carries in
        // these tests.
        c.stampFrame = stamp ? stamp->frame : -1;
        for (int s = 0; s < 3; ++s)
            c.shares[s] = shares ? shares[s] : nullptr;
        for (int row = 0; row < 2; ++row)
            for (int s = 0; s < 3; ++s)
                c.table[row][s] = table[row][s];
        for (int s = 0; s < 3; ++s) {
            c.sizes[s] = sizes[s];
            c.formats[s] = formats[s];
        }
        calls.push_back(c);
    }
    // Points into this object, so the encoder must outlive any use of the pointer.
    const AVSync* firstSync() override { return &sync; }

    struct Call {
        unsigned char* table[2][3];
        QSize sizes[3];
        int formats[3];
        FrameBytes shares[3];
        qint64 stampFrame = -1;
    };
    bool encoding = true;
    QSet<int> sources;
    QSet<int> hardwareSources;
    QSize want;
    int wantFormat = kNV12;
    AVSync sync;
    std::vector<Call> calls;
};

class FakeConsumers : public FrameConsumers {
public:
    bool delayEnabled() override { return delay; }
    void enqueueDelay(unsigned char* frame, const QSize& size, int format) override
    {
        delayed.push_back({frame, size, format});
    }
    bool devicesRunning() override { return devices; }
    // QMap::value gives a default pair for a usage not in the map, without inserting it: size
    // QSize(-1, -1) and format 0. That is where the empty requests of the preview-only case come
    // from.
    QSize deviceMaxSize(int usage) override { return deviceWants.value(usage).first; }
    int deviceMaxFormat(int usage) override { return deviceWants.value(usage).second; }
    void enqueueDevices(const QList<VideoOutputData>& frames, TimeStamp* stamp) override
    {
        // Each call adds one entry to both vectors, so deviceCalls[i] and deviceStampFrames[i]
        // belong together as long as a test does not clear only one of them.
        deviceCalls.push_back(frames);
        deviceStampFrames.push_back(stamp ? stamp->frame : -1);
    }
    EncoderSink* recording() override { return record; }
    EncoderSink* streaming() override { return stream; }
    std::vector<EncoderSink*> ending() override { return stopping; }
    bool peerRunning() override { return peer; }
    void enqueuePeer(unsigned char* data, int width, int height, int format) override
    {
        peerFrames.push_back({data, QSize(width, height), format});
    }
    // Keeps just the frame counter: its value tells whose sync came through, and the number of
    // entries how often one was set.
    void setEncodingSync(const AVSync& sync) override { syncs.push_back(sync.videoFramesIn); }

    struct Frame {
        unsigned char* data;
        QSize size;
        int format;
    };
    bool delay = false;
    bool devices = false;
    bool peer = false;
    QMap<int, QPair<QSize, int>> deviceWants; // usage -> size, format (format 0: not wanted)
    EncoderSink* record = nullptr;
    EncoderSink* stream = nullptr;
    std::vector<EncoderSink*> stopping;
    std::vector<Frame> delayed;
    std::vector<QList<VideoOutputData>> deviceCalls;
    std::vector<qint64> deviceStampFrames;
    std::vector<Frame> peerFrames;
    std::vector<uint64_t> syncs;
};

// One pass in the order the readers need: request first, then dispatch, since FakeReaders hands
// out only what is pending. The stamp is a fresh one, so a consumer given the pass's own stamp
// records frame 0.
void frame(FakeConsumers& consumers, FakeReaders& readers)
{
    TimeStamp stamp;
    requestReadbacks(consumers, readers, kProject);
    dispatchFrames(consumers, readers, kProject, &stamp);
}

} // namespace

TEST(FrameDispatch, ReadBacksFollowTheConsumers)
{
    FakeEncoder recording720;
    recording720.sources = {0};
    recording720.want = QSize(1280, 720);
    FakeEncoder smallRecording;
    smallRecording.sources = {0};
    // Smaller than the canvas on purpose: shared with the peer, the one read of reader 0, slot 0
    // must come out at 320x180 and not at 160x90.
    smallRecording.want = QSize(160, 90);
    FakeEncoder stopped;
    // It still names sources and a size, so the empty log expected for it can only come from
    // isEncoding() being false.
    stopped.encoding = false;
    stopped.sources = {0, 1, 2};
    stopped.want = QSize(640, 360);

    // The expected requests are in the order they are made: the delay's first, then the devices',
    // then the encoders'. An empty {} and {-1, -1} are the same invalid QSize. With the delay on,
    // reader 0 is not asked for slot 0, because the encoder takes the delayed program from reader
    // 1, slot 3.
    struct Case {
        const char* name;
        bool delay, devices, peer;
        QMap<int, QPair<QSize, int>> deviceWants;
        FakeEncoder* record;
        std::vector<Request> expected;
    } cases[] = {
        {"recording only", false, false, false, {}, &recording720, {{0, 0, {1280, 720}, kNV12}, {0, 1, {-1, -1}, 0}, {0, 2, {-1, -1}, 0}}},
        {"nothing consumes", false, false, false, {}, nullptr, {}},
        {"stopped encoder", false, false, false, {}, &stopped, {}},
        {"output delay on", true, false, false, {}, nullptr, {{1, 0, kProject, kUYVY}, {1, 3, kProject, kUYVY}}},
        {"delay with devices and recording: slot 0 left to the delay", true, true, false,
         {{kProgramUsage, {kProject, kUYVY}}, {kCleanUsage, {kProject, kUYVY}}, {kPreviewUsage, {kProject, kUYVY}}},
         &recording720,
         {{1, 0, kProject, kUYVY}, {1, 3, kProject, kUYVY}, {1, 1, kProject, kUYVY}, {1, 2, kProject, kUYVY},
          {0, 1, {-1, -1}, 0}, {0, 2, {-1, -1}, 0}}},
        {"preview-only device", false, true, false, {{kPreviewUsage, {QSize(256, 144), kUYVY}}}, nullptr,
         {{1, 0, {}, 0}, {1, 1, {}, 0}, {1, 2, {256, 144}, kUYVY}}},
        // each reader's slot is read once a frame, as its last request asks
        {"peer with a smaller recording: one read at project size", false, false, true, {}, &smallRecording,
         {{0, 0, kProject, kNV12}, {0, 1, {-1, -1}, 0}, {0, 2, {-1, -1}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConsumers consumers;
        consumers.delay = c.delay;
        consumers.devices = c.devices;
        consumers.peer = c.peer;
        consumers.deviceWants = c.deviceWants;
        consumers.record = c.record;
        FakeReaders readers;
        // Only the requesting half runs, so nothing is handed to the encoders and recording720 can
        // serve two cases unchanged. The consumers and readers are new for each case, which keeps
        // one log from running into the next.
        requestReadbacks(consumers, readers, kProject);
        EXPECT_EQ(readers.log, c.expected);
    }
}

TEST(FrameDispatch, RecordingOnlyGetsTheProgramInRowZero)
{
    FakeEncoder recording;
    recording.sources = {0};
    recording.want = QSize(1280, 720);
    // A number to recognise: it has to travel from firstSync() to setEncodingSync() and turn up as
    // the single entry checked at the end.
    recording.sync.videoFramesIn = 42;
    FakeConsumers consumers;
    consumers.record = &recording;
    FakeReaders readers;
    // The program comes as a share of its bytes (the direct road): the encoder is given the share.
    const unsigned char picture[4] = {1, 2, 3, 4};
    readers.shares[0] = framebytes::copy(picture, sizeof picture);
    // The clean program has a share ready although the recording takes only slot 0; without it the
    // null check on shares[1] would pass trivially.
    readers.shares[1] = framebytes::copy(picture, sizeof picture);
    frame(consumers, readers);
    ASSERT_EQ(recording.calls.size(), 1u);
    const auto& call = recording.calls[0];
    EXPECT_EQ(call.table[0][0], readers.frame(0, 0));
    EXPECT_EQ(call.shares[0], readers.shares[0]);
    EXPECT_EQ(call.shares[1], nullptr) << "only the share of a frame it takes";
    EXPECT_EQ(call.sizes[0], QSize(1280, 720));
    EXPECT_EQ(call.formats[0], kNV12);
    for (int s = 1; s < 3; ++s)
        EXPECT_EQ(call.table[0][s], nullptr) << s;
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(call.table[1][s], nullptr) << s;
    EXPECT_TRUE(consumers.deviceCalls.empty());
    EXPECT_TRUE(consumers.delayed.empty());
    EXPECT_EQ(consumers.syncs, std::vector<uint64_t>{42});
}

// A recording stopped after its frame asked for its read-back is still handed that frame, with
// its stamp, beside a recording started meanwhile; it asks for nothing of the frames after, and
// one whose taking has ended is handed nothing.
TEST(FrameDispatch, AStoppedRecordingTakesTheFrameDrawnBeforeItsStopAndAsksForNoMore)
{
    FakeEncoder stopping;
    stopping.sources = {0};
    stopping.want = QSize(1280, 720);
    FakeConsumers consumers;
    consumers.record = &stopping;
    FakeReaders readers;
    readers.stamped = true;
    readers.stamps[0][0].frame = 7;
    // Requested here and dispatched further down, instead of through frame(), so that the stop
    // falls between the two halves of one pass.
    requestReadbacks(consumers, readers, kProject);
    // the stop: the next recording is the consumers' now, the stopped one ending
    FakeEncoder next;
    // It made no request in this pass. What it gets is the 1280x720 picture already pending for
    // the stopped recording, not one of its own 640x360.
    next.sources = {0};
    next.want = QSize(640, 360);
    FakeEncoder ended;
    ended.encoding = false;
    ended.sources = {0};
    consumers.record = &next;
    consumers.stopping = {&stopping, &ended};
    // Its frame number is 0, so the 7 found below must have come from the readers' stamp for
    // reader 0, slot 0.
    TimeStamp stamp;
    dispatchFrames(consumers, readers, kProject, &stamp);
    ASSERT_EQ(stopping.calls.size(), 1u);
    EXPECT_EQ(stopping.calls[0].table[0][0], readers.frame(0, 0));
    EXPECT_EQ(stopping.calls[0].sizes[0], QSize(1280, 720)) << "as it asked for it";
    EXPECT_EQ(stopping.calls[0].stampFrame, 7);
    ASSERT_EQ(next.calls.size(), 1u) << "the recording started meanwhile is handed it too (its tick tells)";
    EXPECT_TRUE(ended.calls.empty());
    EXPECT_EQ(consumers.syncs.size(), 1u) << "the sync is the running recording's alone";
    readers.log.clear();
    consumers.record = nullptr;
    requestReadbacks(consumers, readers, kProject);
    EXPECT_TRUE(readers.log.empty()) << "an ending recording asks for nothing";
    // The first dispatch used up the pending picture and no new one was asked for, so stopping,
    // though still listed as ending, stays at one call.
    dispatchFrames(consumers, readers, kProject, &stamp);
    EXPECT_EQ(stopping.calls.size(), 1u);
}

TEST(FrameDispatch, OutputDelayFeedsTheDevicesAndEncodersTheDelayedProgram)
{
    FakeEncoder recording;
    recording.sources = {0, 1};
    recording.want = kProject;
    FakeConsumers consumers;
    consumers.delay = true;
    consumers.devices = true;
    consumers.peer = true;
    consumers.record = &recording;
    for (int usage : {kProgramUsage, kCleanUsage, kPreviewUsage})
        consumers.deviceWants[usage] = {kProject, kUYVY};
    FakeReaders readers;
    frame(consumers, readers);

    // The live program went into the delay; the delayed one comes out everywhere for slot 0.
    ASSERT_EQ(consumers.delayed.size(), 1u);
    // Slot 0 of reader 1 is the live program and goes only into the delay; what comes out of the
    // delay is read from slot 3.
    EXPECT_EQ(consumers.delayed[0].data, readers.frame(1, 0));
    EXPECT_EQ(consumers.delayed[0].format, kUYVY);
    unsigned char* delayed = readers.frame(1, 3);

    ASSERT_EQ(consumers.deviceCalls.size(), 1u);
    const QList<VideoOutputData>& list = consumers.deviceCalls[0];
    ASSERT_EQ(list.size(), 3);
    const int usages[3] = {kProgramUsage, kCleanUsage, kPreviewUsage};
    // Only the program is replaced by the delayed picture; the clean program and preview keep
    // their own slots.
    unsigned char* data[3] = {delayed, readers.frame(1, 1), readers.frame(1, 2)};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(list[s].usage, usages[s]);
        EXPECT_EQ(list[s].index, -1);
        EXPECT_EQ(list[s].data, data[s]) << s;
        EXPECT_EQ(list[s].size, kProject);
        EXPECT_EQ(list[s].format, kUYVY);
    }

    ASSERT_EQ(recording.calls.size(), 1u);
    EXPECT_EQ(recording.calls[0].table[0][0], delayed);
    // The encoder asks for kNV12 but gets kUYVY: the delayed picture is handed on in the format it
    // was read back in for the devices.
    EXPECT_EQ(recording.calls[0].formats[0], kUYVY);
    EXPECT_EQ(recording.calls[0].sizes[0], kProject);
    EXPECT_EQ(recording.calls[0].table[0][1], readers.frame(0, 1)); // the clean program is not delayed
    ASSERT_EQ(consumers.peerFrames.size(), 1u);
    EXPECT_EQ(consumers.peerFrames[0].data, delayed);
    EXPECT_EQ(consumers.peerFrames[0].format, kUYVY);
}

TEST(FrameDispatch, DelayedFrameOfAnotherShapeIsNotHandedOut)
{
    // A delayed read-back that came back smaller than the canvas would be read past its end
    // under the canvas's size.
    class ShrinkingReaders : public FakeReaders {
    public:
        // Changes only the reported size of the delayed slot. The pointer stays the same, so the
        // size is the one sign the dispatch has. In UYVY, at two bytes a pixel, 160x90 holds 28800
        // bytes where 320x180 would need 115200.
        unsigned char* download(int reader, int slot, QSize& size, int& format) override
        {
            unsigned char* data = FakeReaders::download(reader, slot, size, format);
            if (reader == 1 && slot == 3)
                size = QSize(160, 90);
            return data;
        }
    } readers;
    FakeConsumers consumers;
    consumers.delay = true;
    consumers.devices = true;
    consumers.deviceWants[kProgramUsage] = {kProject, kUYVY};
    TimeStamp stamp;
    requestReadbacks(consumers, readers, kProject);
    dispatchFrames(consumers, readers, kProject, &stamp);
    // Looks for the pointer in whatever was handed out; a pass that leaves out the entry, or the
    // whole call, meets this too.
    for (const auto& list : consumers.deviceCalls)
        for (const VideoOutputData& entry : list)
            EXPECT_NE(entry.data, readers.frame(1, 3));
}

TEST(FrameDispatch, PreviewOnlyDeviceGetsOneEntry)
{
    FakeConsumers consumers;
    consumers.devices = true;
    // The other two usages answer with format 0, so their requests are dropped, their downloads
    // give null, and the list holds one entry instead of three.
    consumers.deviceWants[kPreviewUsage] = {QSize(256, 144), kUYVY};
    FakeReaders readers;
    frame(consumers, readers);
    ASSERT_EQ(consumers.deviceCalls.size(), 1u);
    ASSERT_EQ(consumers.deviceCalls[0].size(), 1);
    EXPECT_EQ(consumers.deviceCalls[0][0].usage, kPreviewUsage);
    EXPECT_EQ(consumers.deviceCalls[0][0].size, QSize(256, 144));
    EXPECT_EQ(consumers.deviceCalls[0][0].data, readers.frame(1, 2));
}

TEST(FrameDispatch, HardwareOnlyEncoderGetsAnAllNullTable)
{
    FakeEncoder hardware;
    hardware.sources = {};
    hardware.hardwareSources = {0};
    FakeEncoder software; // keeps a frame in flight so the dispatch does not end early
    software.sources = {0};
    software.want = kProject;
    FakeConsumers consumers;
    consumers.record = &software;
    consumers.stream = &hardware;
    FakeReaders readers;
    frame(consumers, readers);
    // It is still called once, although no slot of the table is for it: the call itself is what
    // reaches a hardware encoder here.
    ASSERT_EQ(hardware.calls.size(), 1u);
    for (int row = 0; row < 2; ++row)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(hardware.calls[0].table[row][s], nullptr) << row << "," << s;
    ASSERT_EQ(software.calls.size(), 1u);
    EXPECT_NE(software.calls[0].table[0][0], nullptr);
    // The sync record comes from the recording while it encodes.
    EXPECT_EQ(consumers.syncs.size(), 1u);
}

// Every consumer gets the stamp of the frame whose picture it takes, as the readers tell it
// with the picture: a recording of the clean program that of the clean program's read, a
// stream of the program and preview that of the program's (the first bus it takes), the
// devices that of their first picture; where the readers tell none, the pass's own.
TEST(FrameDispatch, EveryPictureGoesWithTheStampOfItsFrame)
{
    FakeReaders readers;
    for (int reader = 0; reader < 2; ++reader)
        for (int slot = 0; slot < 4; ++slot)
            readers.stamps[reader][slot].frame = 10 * (reader + 1) + slot;
    FakeEncoder clean;
    clean.sources = {1};
    clean.want = kProject;
    FakeEncoder programAndPreview;
    programAndPreview.sources = {0, 2};
    programAndPreview.want = kProject;
    FakeConsumers consumers;
    consumers.record = &clean;
    consumers.stream = &programAndPreview;
    consumers.devices = true;
    // The program is left out, so the first picture in the devices' list is the clean one and 21,
    // not 20, is expected.
    consumers.deviceWants = {{kCleanUsage, {kProject, kUYVY}}, {kPreviewUsage, {kProject, kUYVY}}};
    for (bool stamped : {true, false}) {
        SCOPED_TRACE(stamped ? "stamped by the readers" : "no stamps from the readers");
        readers.stamped = stamped;
        frame(consumers, readers); // the pass's own stamp: frame 0
        ASSERT_EQ(clean.calls.size(), 1u);
        ASSERT_EQ(programAndPreview.calls.size(), 1u);
        ASSERT_EQ(consumers.deviceStampFrames.size(), 1u);
        EXPECT_EQ(clean.calls[0].stampFrame, stamped ? 11 : 0);
        EXPECT_EQ(programAndPreview.calls[0].stampFrame, stamped ? 10 : 0);
        EXPECT_EQ(consumers.deviceStampFrames[0], stamped ? 21 : 0);
        // The next round again expects exactly one call each, so the records of this one have to
        // go.
        clean.calls.clear();
        programAndPreview.calls.clear();
        consumers.deviceStampFrames.clear();
    }
}

TEST(FrameDispatch, NothingConsumingDownloadsNothing)
{
    FakeConsumers consumers;
    FakeReaders readers;
    // Put straight into the map, past enqueue, so the log stays empty unless the dispatch makes a
    // request. A download of this slot would erase the entry, so the count of 1 at the end shows
    // that it was not read.
    readers.pending[{0, 0}] = {0, 0, kProject, kNV12}; // a stale read-back stays where it is
    frame(consumers, readers);
    EXPECT_TRUE(readers.log.empty());
    EXPECT_EQ(readers.pending.size(), 1u);
}
