/*
 * Decides which mix pictures are read back and hands the finished ones to their takers.
 * requestReadbacks() merges the wishes of the delay, devices, encoders and peer into at most one
 * request for each reader and slot. dispatchFrames() later downloads those slots, feeds the delay
 * first, then the devices, then the encoders and the peer. It reads the consumers' state afresh,
 * so a picture asked for may find no taker and a taker may find no picture. With the delay on, the
 * delayed frame stands in for the program.
 */
#include "libkinetengine/engine/FrameDispatch.h"

#include "libcommon/interfaces/AVSync.h"
#include "libcommon/media/TimeStamp.h"
#include "libencoder/core/LibEncoder.h"

#include <algorithm>

namespace dispatch {

bool LibEncoderSink::isEncoding() { return m_encoder && m_encoder->isTaking(); }

QSize LibEncoderSink::requestMaxSize(int slot, const QSize& size)
{
    return m_encoder ? m_encoder->requestMaxSize(slot, size, 0) : size;
}

int LibEncoderSink::requestMaxFormat(int slot, int format)
{
    return m_encoder ? m_encoder->requestMaxFormat(slot, format, 0) : format;
}

QSet<int> LibEncoderSink::requestSources(int hardware)
{
    return m_encoder ? m_encoder->requestSources(hardware) : QSet<int>();
}

void LibEncoderSink::enqueueVideo(unsigned char* (*table)[3], QSize* sizes, int* formats, TimeStamp* stamp,
                                  const FrameBytes* shares)
{
    if (m_encoder)
        m_encoder->enqueueVideo(table, sizes, formats, stamp, shares);
}

const AVSync* LibEncoderSink::firstSync()
{
    if (!m_encoder)
        return nullptr;
    // The list is held in a local copy while its first entry is looked at; an empty list or a null
    // first entry gives null.
    const QVector<IEncoder*> list = m_encoder->encoders();
    return list.isEmpty() || !list.first() ? nullptr : list.first()->getSyncInfo();
}

namespace {

constexpr int kUsages[3] = {kProgramUsage, kCleanUsage, kPreviewUsage};

bool encoding(EncoderSink* sink) { return sink && sink->isEncoding(); }

} // namespace

void requestReadbacks(FrameConsumers& consumers, FrameReaders& readers, const QSize& projectSize)
{
    // Each reader's slot is read once a frame, as its last request asks: every read is a frame
    // of its own for the download thread.
    struct Request {
        bool asked = false;
        QSize size;
        int format = 0;
    };
    Request wanted[2][4];
    // Slots in the order they were first asked for, coded as reader * 4 + slot: 7 is reader 1,
    // slot 3. A slot enters once, so eight places are enough.
    int order[8];
    int asked = 0;
    const auto ask = [&](int reader, int slot, const QSize& size, int format) {
        Request& r = wanted[reader][slot];
        if (!r.asked)
            order[asked++] = reader * 4 + slot;
        // A request for nothing, which the readers drop, leaves the one before it.
        else if (size.width() <= 0 || size.height() <= 0 || format == 0)
            return;
        r = {true, size, format};
    };
    // The delay needs the program going in (slot 0) and the delayed one coming out (slot 3), both
    // in the project's size. The loops below then start at slot 1, so no device can change the
    // shape of slot 0 and no encoder or peer asks for a live program.
    const bool delay = consumers.delayEnabled();
    if (delay) {
        ask(1, 0, projectSize, kUYVY);
        ask(1, 3, projectSize, kUYVY);
    }
    if (consumers.devicesRunning()) {
        for (int s = delay ? 1 : 0; s < 3; ++s)
            ask(1, s, consumers.deviceMaxSize(kUsages[s]), consumers.deviceMaxFormat(kUsages[s]));
    }
    EncoderSink* recording = consumers.recording();
    EncoderSink* streaming = consumers.streaming();
    const bool recordingOn = encoding(recording);
    const bool streamingOn = encoding(streaming);
    const bool peer = consumers.peerRunning();
    if (recordingOn || streamingOn || peer) {
        for (int s = delay ? 1 : 0; s < 3; ++s) {
            QSize size(-1, -1);
            int format = 0;
            if (recordingOn) {
                size = recording->requestMaxSize(s, size);
                format = recording->requestMaxFormat(s, format);
                ask(0, s, size, format);
            }
            if (streamingOn) {
                // Streaming starts from the recording's answer, so the request that stands last
                // has been through both encoders.
                size = streaming->requestMaxSize(s, size);
                format = streaming->requestMaxFormat(s, format);
                ask(0, s, size, format);
            }
            // The peer bridge takes the program at project size; its request supersedes the others.
            if (s == 0 && peer)
                ask(0, 0, projectSize, kNV12);
        }
    }
    for (int i = 0; i < asked; ++i) {
        const Request& r = wanted[order[i] / 4][order[i] % 4];
        readers.enqueue(order[i] / 4, order[i] % 4, r.size, r.format);
    }
}

void dispatchFrames(FrameConsumers& consumers, FrameReaders& readers, const QSize& projectSize, TimeStamp* stamp)
{
    const bool devices = consumers.devicesRunning();
    const bool delay = consumers.delayEnabled();
    EncoderSink* recording = consumers.recording();
    EncoderSink* streaming = consumers.streaming();
    const bool recordingOn = encoding(recording);
    const bool streamingOn = encoding(streaming);
    const bool peer = consumers.peerRunning();
    // Sinks that have finished are dropped before the early return below, so they alone do not
    // keep a pass going.
    std::vector<EncoderSink*> ending = consumers.ending();
    ending.erase(std::remove_if(ending.begin(), ending.end(), [](EncoderSink* sink) { return !encoding(sink); }),
                 ending.end());
    const bool encoders = recordingOn || streamingOn || !ending.empty();
    if (!devices && !delay && !encoders && !peer)
        return;

    // A picture keeps the stamp of the frame that asked for its read-back: its tick is the
    // moment it was on program, however late it is collected.
    TimeStamp stamps[2][4];
    // The stamp is copied because consumers take a pointer they may write through; the copy lives
    // only until dispatchFrames() returns.
    auto stampOf = [&](int reader, int slot) -> TimeStamp* {
        const TimeStamp* own = readers.stamp(reader, slot);
        if (!own)
            return stamp;
        stamps[reader][slot] = *own;
        return &stamps[reader][slot];
    };

    unsigned char* delayed = nullptr;
    if (delay) {
        QSize size = projectSize;
        int format = kUYVY;
        unsigned char* program = readers.download(1, 0, size, format);
        consumers.enqueueDelay(program, size, format);
        QSize delayedSize = projectSize;
        int delayedFormat = kUYVY;
        delayed = readers.download(1, 3, delayedSize, delayedFormat);
        // A delayed frame of any other shape would be handed out under the wrong size.
        if (delayed && (delayedSize != projectSize || delayedFormat != kUYVY))
            delayed = nullptr;
    }

    if (devices) {
        QList<VideoOutputData> list;
        TimeStamp* listStamp = nullptr;
        for (int s = 0; s < 3; ++s) {
            VideoOutputData entry;
            entry.usage = kUsages[s];
            entry.index = -1;
            if (s == 0 && delayed) {
                entry.data = delayed;
                entry.size = projectSize;
                entry.format = kUYVY;
            } else {
                entry.data = readers.download(1, s, entry.size, entry.format);
            }
            // A bus without a picture is left out of the list. The whole list carries the stamp of
            // its first entry: with no program picture, that of the clean program.
            if (entry.data) {
                list.append(entry);
                if (!listStamp)
                    listStamp = stampOf(1, s == 0 && delayed ? 3 : s);
            }
        }
        if (!list.isEmpty())
            consumers.enqueueDevices(list, listStamp);
    }

    if (!encoders && !peer)
        return;
    unsigned char* frames[3] = {nullptr, nullptr, nullptr};
    QSize sizes[3];
    int formats[3] = {0, 0, 0};
    FrameBytes shares[3];
    TimeStamp* frameStamps[3] = {stamp, stamp, stamp};
    bool any = false;
    for (int s = 0; s < 3; ++s) {
        if (s == 0 && delayed) {
            frames[s] = delayed;
            sizes[s] = projectSize;
            formats[s] = kUYVY;
            frameStamps[s] = stampOf(1, 3);
        } else {
            frames[s] = readers.download(0, s, sizes[s], formats[s]);
            if (frames[s]) {
                // share() answers for the last download of the slot, so it follows that download
                // directly. A delayed frame comes from reader 1 and goes out without a share.
                shares[s] = readers.share(s);
                frameStamps[s] = stampOf(0, s);
            }
        }
        any = any || frames[s];
    }
    if (!any)
        return;

    // Gives one sink the buses it asks for; the others stay null in its table, though sizes and
    // formats are passed for all three. takeSync lets the sink's first encoder set the encoding
    // sync.
    auto feed = [&](EncoderSink* sink, bool takeSync) {
        unsigned char* table[2][3] = {{nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}};
        FrameBytes given[3];
        for (int k : sink->requestSources(0))
            if (k >= 0 && k < 3) {
                table[0][k] = frames[k];
                given[k] = shares[k];
            }
        // The encoders place the frame by one stamp: that of the first bus they take.
        TimeStamp* placed = stamp;
        for (int k = 0; k < 3; ++k)
            if (table[0][k]) {
                placed = frameStamps[k];
                break;
            }
        // Hardware encoders take textures, which this path does not hand out: row 1 stays null.
        sink->enqueueVideo(table, sizes, formats, placed, given);
        if (takeSync)
            if (const AVSync* sync = sink->firstSync())
                consumers.setEncodingSync(*sync);
    };
    if (recordingOn)
        feed(recording, true);
    // Streaming sets the sync only while nothing is recorded, so the recording's record is not
    // overwritten.
    if (streamingOn)
        feed(streaming, !recordingOn);
    for (EncoderSink* sink : ending)
        feed(sink, false);
    // The peer takes the program alone. The format goes with it because a delayed program is UYVY,
    // not the NV12 asked for otherwise.
    if (peer && frames[0])
        consumers.enqueuePeer(frames[0], sizes[0].width(), sizes[0].height(), formats[0]);
}

} // namespace dispatch
