// Receivers: a connection thread that connects to the sender's address, says hello, queues
// what comes and connects again (every 200 ms) while the sender is away. Captures take the
// oldest waiting event; only the newest few video frames are kept for a slow reader. A sender
// that comes back under the same name is found again in the announcement folder.
#include "runtimes/ndi/Directory.h"
#include "runtimes/ndi/Runtime.h"
#include "runtimes/ndi/Wire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ndirt {
namespace {

constexpr size_t kVideoKept = 2;
// Limits waiting events of all kinds, so a receiver nobody captures from stays bounded; beyond it
// the oldest event goes, whatever its kind.
constexpr size_t kEventsKept = 512;
// A sender that does not answer is given up after this long; the wait looks at the stop
// request every slice, so destroying the receiver never waits on a connection attempt.
constexpr int kConnectTimeoutMs = 2000;
// 2000 / 20 gives at most 100 slices, so a stop is noticed within about 20 ms.
constexpr int kConnectSliceMs = 20;

struct Event {
    int type = NdiFrameNone;
    ndiwire::VideoHeader video{};
    ndiwire::AudioHeader audio{};
    int64_t timecode = 0;
    std::vector<uint8_t> payload;
};

// Shared by the worker thread and the caller's calls. The fields above the mutex are set before
// the worker starts; afterwards only the worker touches address, and stopping is atomic, so they
// need no lock.
struct Receiver {
    std::string folder; // where a sender that came back is looked for
    std::string name;
    std::string address;
    std::string recvName;
    int bandwidth = NdiBandwidthHighest;

    std::thread worker;
    std::atomic<bool> stopping{false};

    std::mutex mutex; // guards everything below
    std::condition_variable changed;
    std::deque<Event> events;
    // The live session's socket, or -1 between sessions. The session closes it; other threads may
    // only write to it or shut it down, and only under the mutex.
    int fd = -1;
    bool ptz = false;
    // Once set, every new session sends the tally again after its hello.
    bool tallySet = false;
    NDIlib_tally_t tally{false, false};
};

// Returns a connected, blocking IPv4 socket that the caller must close, or -1 on a bad address,
// failed lookup, refusal, timeout or stop. The socket starts non-blocking so that the wait can be
// cut into slices.
int connectTo(const std::string& address, const std::atomic<bool>& stopping)
{
    std::string host;
    int port = 0;
    if (!ndiwire::parseAddress(address, host, port))
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool ok = false;
    if (fd >= 0) {
        ok = ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
        if (!ok && errno == EINPROGRESS) {
            for (int waited = 0; waited < kConnectTimeoutMs && !stopping.load(); waited += kConnectSliceMs) {
                pollfd ready{fd, POLLOUT, 0};
                const int n = ::poll(&ready, 1, kConnectSliceMs);
                // Writable only means the attempt has ended, well or badly; SO_ERROR tells which,
                // so a refused connection is not taken for a good one.
                if (n > 0) {
                    int error = 0;
                    socklen_t length = sizeof error;
                    ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
                    break;
                }
                if (n < 0 && errno != EINTR)
                    break;
            }
        }
        // The session reads and writes blocking; a stop wakes it by shutting the socket down.
        if (ok)
            ok = ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    }
    ::freeaddrinfo(found);
    if (!ok) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

void sendToSender(Receiver* r, const std::vector<uint8_t>& bytes)
{
    // Called with r->mutex held; a short control message on a connected socket.
    if (r->fd >= 0)
        ndiwire::writeAll(r->fd, bytes.data(), bytes.size());
}

std::vector<uint8_t> tallyMessage(const NDIlib_tally_t& tally)
{
    const uint8_t body[2] = {uint8_t(tally.on_program), uint8_t(tally.on_preview)};
    return ndiwire::message(ndiwire::Tally, body, 2, nullptr, 0);
}

// Applies both limits before adding. Only video is thinned by kind, so audio and metadata between
// frames survive: with V1 A1 V2 waiting, V3 pushes out V1 and leaves A1 V2 V3.
void queue(Receiver* r, Event&& event)
{
    std::lock_guard<std::mutex> lock(r->mutex);
    if (event.type == NdiFrameVideo) {
        size_t videos = 0;
        for (const Event& e : r->events)
            videos += e.type == NdiFrameVideo;
        if (videos >= kVideoKept) {
            for (auto it = r->events.begin(); it != r->events.end(); ++it) {
                if (it->type == NdiFrameVideo) {
                    r->events.erase(it);
                    break;
                }
            }
        }
    }
    if (r->events.size() >= kEventsKept)
        r->events.pop_front();
    r->events.push_back(std::move(event));
    r->changed.notify_all();
}

void statusChange(Receiver* r)
{
    Event e;
    e.type = NdiFrameStatusChange;
    queue(r, std::move(e));
}

// Runs one connection from hello to end and closes fd on every path. A message that is too short
// for its kind or its stated size is skipped without ending the session.
void session(Receiver* r, int fd)
{
    {
        // Checked under the lock the destroy takes: either it sees the socket and shuts it
        // down, or the session sees the stop and never begins its blocking reads.
        std::lock_guard<std::mutex> lock(r->mutex);
        if (r->stopping.load()) {
            ::close(fd);
            return;
        }
        // Publishing fd and sending the hello under one lock keeps recvSetTally and recvPtz from
        // putting a message on the wire before the hello.
        r->fd = fd;
        const int32_t bandwidth = r->bandwidth;
        sendToSender(r, ndiwire::message(ndiwire::Hello, &bandwidth, 4, r->recvName.data(), r->recvName.size()));
        if (r->tallySet)
            sendToSender(r, tallyMessage(r->tally));
    }
    statusChange(r);
    ndiwire::Header header{};
    std::vector<uint8_t> payload;
    while (!r->stopping.load() && ndiwire::readMessage(fd, header, payload)) {
        Event e;
        if (header.type == ndiwire::Video && payload.size() >= sizeof(ndiwire::VideoHeader)) {
            std::memcpy(&e.video, payload.data(), sizeof e.video);
            const long long size = ndiFrameBytes(e.video.fourcc, e.video.width, e.video.height, e.video.stride);
            // The subtraction cannot wrap, as the payload was checked to hold the header. Bytes
            // beyond size are dropped.
            if (size <= 0 || payload.size() - sizeof e.video < size_t(size))
                continue;
            e.type = NdiFrameVideo;
            e.payload.assign(payload.begin() + sizeof e.video, payload.begin() + long(sizeof e.video) + long(size));
        } else if (header.type == ndiwire::Audio && payload.size() >= sizeof(ndiwire::AudioHeader)) {
            std::memcpy(&e.audio, payload.data(), sizeof e.audio);
            // Negative counts become 0, and a need of 0 drops the message. Two channels of 480
            // samples need 2 * 480 * 4 = 3840 bytes after the header.
            const size_t need = size_t(std::max(0, e.audio.channels)) * size_t(std::max(0, e.audio.samples)) * sizeof(float);
            if (need == 0 || payload.size() - sizeof e.audio < need)
                continue;
            e.type = NdiFrameAudio;
            e.payload.assign(payload.begin() + sizeof e.audio, payload.begin() + long(sizeof e.audio + need));
        } else if (header.type == ndiwire::Metadata && payload.size() >= 8) {
            std::memcpy(&e.timecode, payload.data(), 8);
            e.type = NdiFrameMetadata;
            e.payload.assign(payload.begin() + 8, payload.end());
            const std::string text(e.payload.begin(), e.payload.end());
            // The flag is set before the events are queued, so a capture that returns one of them
            // finds recvPtzSupported true while the session lasts.
            if (text.find("ntk_ptz=\"true\"") != std::string::npos) {
                {
                    std::lock_guard<std::mutex> lock(r->mutex);
                    r->ptz = true;
                }
                queue(r, std::move(e));
                statusChange(r);
                continue;
            }
        } else {
            continue;
        }
        queue(r, std::move(e));
    }
    {
        // fd is cleared under the lock before the close, so recvDestroy and the control calls
        // cannot reach a descriptor number the system may have given to something else. ptz
        // belongs to the connection and goes with it; tally stays.
        std::lock_guard<std::mutex> lock(r->mutex);
        r->fd = -1;
        r->ptz = false;
    }
    ::close(fd);
}

// A sender that went away and came back listens on another port: find it by its name.
void followName(Receiver* r)
{
    if (r->name.empty())
        return;
    // Without an exact match the address stays as it was, and the next round tries it again.
    for (const auto& sender : ndidir::senders(r->folder)) {
        if (sender.first == r->name) {
            r->address = sender.second;
            return;
        }
    }
}

// Body of the worker thread: try the known address, on failure look the name up and try once more,
// run the session, pause, repeat. The status change after a session tells the caller that the
// connection is gone.
void connectionLoop(Receiver* r)
{
    while (!r->stopping.load()) {
        int fd = connectTo(r->address, r->stopping);
        if (fd < 0 && !r->stopping.load()) {
            followName(r);
            fd = connectTo(r->address, r->stopping);
        }
        if (fd >= 0) {
            session(r, fd);
            statusChange(r);
        }
        std::unique_lock<std::mutex> lock(r->mutex);
        // The predicate also covers a stop set before the wait began, which would otherwise cost
        // the full 200 ms.
        r->changed.wait_for(lock, std::chrono::milliseconds(200), [r] { return r->stopping.load(); });
    }
}

void clear(NDIlib_video_frame_v2_t* v)
{
    if (v)
        v->data = nullptr;
}

} // namespace

// Checks the address up front, so a malformed one gives null instead of a worker that retries
// without end. A handle does not mean a connection yet; that shows as a status change in
// recvCapture.
NdiRecvHandle recvCreate(const NDIlib_recv_create_v3_t* settings)
{
    if (!settings || !settings->source.address || !*settings->source.address)
        return nullptr;
    std::string host;
    int port = 0;
    if (!ndiwire::parseAddress(settings->source.address, host, port))
        return nullptr;
    auto* r = new Receiver;
    r->folder = ndidir::folder();
    r->name = settings->source.name ? settings->source.name : "";
    r->address = settings->source.address;
    r->recvName = settings->recv_name ? settings->recv_name : "";
    r->bandwidth = settings->bandwidth;
    r->worker = std::thread(connectionLoop, r);
    return r;
}

// Blocks until the worker has ended, then frees the receiver, so no other call may still be using
// the handle.
void recvDestroy(NdiRecvHandle handle)
{
    auto* r = static_cast<Receiver*>(handle);
    if (!r)
        return;
    {
        std::lock_guard<std::mutex> lock(r->mutex);
        // Set under the mutex so that the stop cannot fall between the worker's check and its
        // wait. The shutdown below makes a blocked read return; the session itself still closes
        // the socket.
        r->stopping.store(true);
        if (r->fd >= 0)
            ::shutdown(r->fd, SHUT_RDWR);
        r->changed.notify_all();
    }
    r->worker.join();
    delete r;
}

// Hands out one event per call. A null frame pointer means that kind is thrown away, not kept for
// later: with A1 V1 queued and audio null, A1 is dropped and V1 returned. Returned data is
// malloc'ed and goes back through the matching recvFree call.
int recvCapture(NdiRecvHandle handle, NDIlib_video_frame_v2_t* video, NDIlib_audio_frame_v2_t* audio,
                NDIlib_metadata_frame_t* metadata, uint32_t timeoutMs)
{
    auto* r = static_cast<Receiver*>(handle);
    if (!r)
        return NdiFrameNone;
    // With data null, freeing the video frame is harmless even when the call times out or returns
    // another kind.
    clear(video);
    std::unique_lock<std::mutex> lock(r->mutex);
    const auto wanted = [&](const Event& e) {
        return e.type == NdiFrameStatusChange || (e.type == NdiFrameVideo && video) || (e.type == NdiFrameAudio && audio) ||
               (e.type == NdiFrameMetadata && metadata);
    };
    // Fixed once, so unwanted events that wake the wait do not lengthen it. A timeout of 0 just
    // looks at the queue.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (!r->events.empty() && !wanted(r->events.front()))
            r->events.pop_front();
        if (!r->events.empty())
            break;
        if (r->changed.wait_until(lock, end) == std::cv_status::timeout) {
            while (!r->events.empty() && !wanted(r->events.front()))
                r->events.pop_front();
            if (r->events.empty())
                return NdiFrameNone;
            break;
        }
    }
    Event e = std::move(r->events.front());
    r->events.pop_front();
    // The event now belongs to this call, so the copying does not hold up the worker.
    lock.unlock();
    switch (e.type) {
    case NdiFrameVideo: {
        auto* data = static_cast<uint8_t*>(std::malloc(e.payload.size()));
        if (!data)
            return NdiFrameNone;
        std::memcpy(data, e.payload.data(), e.payload.size());
        video->width = e.video.width;
        video->height = e.video.height;
        video->fourcc = e.video.fourcc;
        video->frame_rate_n = e.video.rateN;
        video->frame_rate_d = e.video.rateD;
        video->aspect = e.video.aspect;
        video->frame_format = e.video.format;
        video->timecode = e.video.timecode;
        video->data = data;
        video->line_stride = e.video.stride;
        video->metadata = nullptr;
        video->timestamp = 0;
        return NdiFrameVideo;
    }
    case NdiFrameAudio: {
        auto* data = static_cast<float*>(std::malloc(e.payload.size()));
        if (!data)
            return NdiFrameNone;
        std::memcpy(data, e.payload.data(), e.payload.size());
        audio->sample_rate = e.audio.sampleRate;
        audio->channels = e.audio.channels;
        audio->samples = e.audio.samples;
        audio->timecode = e.audio.timecode;
        audio->data = data;
        // The channels lie one after another without gaps, so the stride in bytes is samples * 4:
        // 480 samples give 1920.
        audio->channel_stride = int(e.audio.samples * sizeof(float));
        audio->metadata = nullptr;
        audio->timestamp = 0;
        return NdiFrameAudio;
    }
    case NdiFrameMetadata: {
        // One extra byte for the terminator, which length does not count: a 5-byte text takes 6
        // bytes and reports 5.
        auto* text = static_cast<char*>(std::malloc(e.payload.size() + 1));
        if (!text)
            return NdiFrameNone;
        std::memcpy(text, e.payload.data(), e.payload.size());
        text[e.payload.size()] = 0;
        metadata->length = int(e.payload.size());
        metadata->timecode = e.timecode;
        metadata->data = text;
        return NdiFrameMetadata;
    }
    default:
        return NdiFrameStatusChange;
    }
}

// The pointer is not cleared here, so each captured frame may be freed only once.
void recvFreeVideo(NdiRecvHandle, const NDIlib_video_frame_v2_t* video)
{
    if (video)
        std::free(video->data);
}

void recvFreeAudio(NdiRecvHandle, const NDIlib_audio_frame_v2_t* audio)
{
    if (audio)
        std::free(audio->data);
}

void recvFreeMetadata(NdiRecvHandle, const NDIlib_metadata_frame_t* metadata)
{
    if (metadata)
        std::free(metadata->data);
}

// Without a live session the tally is only stored, and the next session sends it. True means
// accepted, not delivered.
bool recvSetTally(NdiRecvHandle handle, const NDIlib_tally_t* tally)
{
    auto* r = static_cast<Receiver*>(handle);
    if (!r || !tally)
        return false;
    std::lock_guard<std::mutex> lock(r->mutex);
    r->tally = *tally;
    r->tallySet = true;
    sendToSender(r, tallyMessage(*tally));
    return true;
}

bool recvPtzSupported(NdiRecvHandle handle)
{
    auto* r = static_cast<Receiver*>(handle);
    if (!r)
        return false;
    std::lock_guard<std::mutex> lock(r->mutex);
    return r->ptz;
}

// Unlike a tally, a command is not kept for later: without a live session whose sender announced
// PTZ it is refused.
bool recvPtz(NdiRecvHandle handle, int operation, float a, float b, int preset)
{
    auto* r = static_cast<Receiver*>(handle);
    if (!r)
        return false;
    std::lock_guard<std::mutex> lock(r->mutex);
    if (!r->ptz || r->fd < 0)
        return false;
    const ndiwire::PtzMessage ptz{operation, a, b, preset};
    sendToSender(r, ndiwire::message(ndiwire::Ptz, &ptz, sizeof ptz, nullptr, 0));
    return true;
}

// Turns planar float audio into interleaved 16-bit. The format fields are filled even when a data
// pointer is null, so a caller can ask for the sizes first; destination->data needs room for
// samples * channels values.
void audioTo16(const NDIlib_audio_frame_v2_t* source, NDIlib_audio_frame_interleaved_16s_t* destination)
{
    if (!source || !destination)
        return;
    destination->sample_rate = source->sample_rate;
    destination->channels = source->channels;
    destination->samples = source->samples;
    destination->timecode = source->timecode;
    if (!destination->data || !source->data)
        return;
    // reference_level is an input the caller sets, in decibels. At 0 the scale is 32768, so 0.5
    // becomes 16384; at 20 it is 3276.8, so 5.0 becomes 16384.
    const float scale = float(32768.0 / std::pow(10.0, destination->reference_level / 20.0));
    const int stride = source->channel_stride > 0 ? source->channel_stride / int(sizeof(float)) : source->samples;
    for (int s = 0; s < source->samples; ++s) {
        for (int ch = 0; ch < source->channels; ++ch) {
            // With two channels and a stride of 480, sample 3 of channel 1 is read from index 483
            // and written to 7. At level 0, 1.0 gives 32768 and is cut to 32767.
            const float v = std::nearbyint(source->data[size_t(ch) * size_t(stride) + size_t(s)] * scale);
            destination->data[size_t(s) * size_t(source->channels) + size_t(ch)] =
                int16_t(v > 32767.f ? 32767.f : (v < -32768.f ? -32768.f : v));
        }
    }
}

} // namespace ndirt
