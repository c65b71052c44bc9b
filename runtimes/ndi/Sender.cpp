// Senders: a listening socket on 127.0.0.1, an announcement file, and per connected receiver
// a reader (hello, tally, PTZ) and a writer fed from a small queue. A receiver that cannot keep
// up loses its oldest waiting video frames, never the sender's time.
#include "runtimes/ndi/Directory.h"
#include "runtimes/ndi/Runtime.h"
#include "runtimes/ndi/Wire.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ndirt {
namespace {

constexpr size_t kVideoWaiting = 3; // video frames waiting per receiver
constexpr size_t kAllWaiting = 256; // messages of any kind waiting per receiver

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

// The bytes are shared and const, so one encoded message serves the queues of all connections
// without a copy.
struct Item {
    Bytes bytes;
    bool video = false;
};

// One accepted receiver. The mutex guards queue and dead; greeted and bandwidth are atomic because
// broadcast reads them without it. fd stays open until reap has joined both threads.
struct Connection {
    int fd = -1;
    std::thread reader;
    std::thread writer;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Item> queue;
    bool dead = false;
    std::atomic<bool> greeted{false};
    std::atomic<int> bandwidth{NdiBandwidthHighest};
    std::string name;

    // With three frames waiting, a fourth removes the oldest one, while audio and metadata keep
    // their place. A frame the writer has already taken no longer counts. At 256 messages the
    // oldest goes, whatever its kind.
    void push(const Bytes& bytes, bool video)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (dead)
            return;
        if (video) {
            const size_t waiting = size_t(std::count_if(queue.begin(), queue.end(), [](const Item& i) { return i.video; }));
            if (waiting >= kVideoWaiting) {
                auto oldest = std::find_if(queue.begin(), queue.end(), [](const Item& i) { return i.video; });
                queue.erase(oldest);
            }
        }
        if (queue.size() >= kAllWaiting)
            queue.pop_front();
        queue.push_back({bytes, video});
        ready.notify_one();
    }

    // May run more than once, from the reader, the writer or reap. The shutdown frees the other
    // thread from a blocking read or write; closing is left to reap, since both may still use fd.
    void kill()
    {
        std::lock_guard<std::mutex> lock(mutex);
        dead = true;
        ::shutdown(fd, SHUT_RDWR);
        ready.notify_all();
    }
};

struct Sender {
    std::string log;
    std::string fullName;
    std::string address;
    std::string file;
    int listenFd = -1;
    std::thread acceptor;
    std::atomic<bool> stopping{false};

    // Where both are held, this mutex is taken before a connection's; keep that order to avoid a
    // deadlock.
    std::mutex mutex; // guards connections and metadata
    std::condition_variable connected;
    std::vector<std::unique_ptr<Connection>> connections;
    std::string metadata;

    // The frame handed to the last asynchronous send, checked at the next one.
    const uint8_t* lastData = nullptr;
    long long lastSize = 0;
    uint64_t lastSum = 0;
};

// A cheap fingerprint that samples large buffers. A 1920x1080 frame of 4 bytes per pixel has
// 8294400 bytes and a step of 2025, so 4096 bytes are read, plus the last one. size must be at
// least 1.
uint64_t sampleSum(const uint8_t* data, long long size)
{
    uint64_t sum = 1469598103934665603ull;
    const long long step = std::max<long long>(1, size / 4096);
    for (long long i = 0; i < size; i += step)
        sum = (sum ^ data[i]) * 1099511628211ull;
    return (sum ^ data[size - 1]) * 1099511628211ull;
}

// Runs until the socket fails or is shut down, then kills the connection so that the writer stops
// too and reap can collect it.
void readLoop(Sender* sender, Connection* c)
{
    ndiwire::Header header{};
    std::vector<uint8_t> payload;
    while (ndiwire::readMessage(c->fd, header, payload)) {
        if (header.type == ndiwire::Hello && payload.size() >= 4) {
            int32_t bandwidth = 0;
            std::memcpy(&bandwidth, payload.data(), 4);
            c->name.assign(payload.begin() + 4, payload.end());
            // Stored before greeted, so broadcast never sees a greeted connection that still has
            // the default bandwidth.
            c->bandwidth.store(bandwidth);
            c->greeted.store(true);
            // Taking the mutex keeps this notice from falling between the count and the wait in
            // sendConnections.
            std::lock_guard<std::mutex> lock(sender->mutex);
            sender->connected.notify_all();
        } else if (header.type == ndiwire::Tally && payload.size() >= 2) {
            ndidir::logCall(sender->log, "tally " + sender->fullName + " program=" + std::to_string(int(payload[0])) +
                            " preview=" + std::to_string(int(payload[1])));
        } else if (header.type == ndiwire::Ptz && payload.size() >= sizeof(ndiwire::PtzMessage)) {
            ndiwire::PtzMessage ptz{};
            std::memcpy(&ptz, payload.data(), sizeof ptz);
            char line[160];
            std::snprintf(line, sizeof line, "ptz %s op=%d a=%.4f b=%.4f preset=%d", sender->fullName.c_str(),
                          int(ptz.operation), double(ptz.a), double(ptz.b), int(ptz.preset));
            ndidir::logCall(sender->log, line);
        }
    }
    c->kill();
    std::lock_guard<std::mutex> lock(sender->mutex);
    sender->connected.notify_all();
}

// Takes an item under the lock but writes it without, so a slow receiver does not hold up push().
// Once the connection is dead, what still waits is not sent.
void writeLoop(Connection* c)
{
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(c->mutex);
            c->ready.wait(lock, [c] { return c->dead || !c->queue.empty(); });
            if (c->dead)
                return;
            item = std::move(c->queue.front());
            c->queue.pop_front();
        }
        if (!ndiwire::writeAll(c->fd, item.bytes->data(), item.bytes->size())) {
            c->kill();
            return;
        }
    }
}

// Collects dead connections, or all of them. The acceptor thread calls it, and sendDestroy only
// after joining that thread, so two reaps of one sender do not overlap.
void reap(Sender* sender, bool all)
{
    std::vector<std::unique_ptr<Connection>> done;
    {
        std::lock_guard<std::mutex> lock(sender->mutex);
        for (auto it = sender->connections.begin(); it != sender->connections.end();) {
            bool dead;
            {
                std::lock_guard<std::mutex> c((*it)->mutex);
                dead = (*it)->dead;
            }
            if (dead || all) {
                done.push_back(std::move(*it));
                it = sender->connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Done outside the sender's mutex, because readLoop takes it on its way out and a join under
    // it would deadlock.
    for (auto& c : done) {
        c->kill();
        c->reader.join();
        c->writer.join();
        ::close(c->fd);
    }
}

void acceptLoop(Sender* sender)
{
    while (!sender->stopping.load()) {
        pollfd p{sender->listenFd, POLLIN, 0};
        // Waking at least every 100 ms lets the loop notice a stop and reap dead connections even
        // when nobody connects.
        const int ready = ::poll(&p, 1, 100);
        reap(sender, false);
        if (ready <= 0)
            continue;
        const int fd = ::accept(sender->listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        Connection* raw = c.get();
        {
            std::lock_guard<std::mutex> lock(sender->mutex);
            // Queued before broadcast can see the connection, so the metadata is the first message
            // the receiver gets, whatever bandwidth it asks for.
            if (!sender->metadata.empty()) {
                const int64_t timecode = 0;
                raw->push(std::make_shared<const std::vector<uint8_t>>(ndiwire::message(
                              ndiwire::Metadata, &timecode, sizeof timecode, sender->metadata.data(), sender->metadata.size())),
                          false);
            }
            sender->connections.push_back(std::move(c));
        }
        // raw is still valid without the lock: only reap removes connections, and it runs on this
        // thread.
        raw->reader = std::thread(readLoop, sender, raw);
        raw->writer = std::thread(writeLoop, raw);
    }
}

// A receiver gets no audio or video until its hello has come; earlier frames are not kept for it.
// An audio-only receiver still gets audio, a metadata-only one gets neither.
void broadcast(Sender* sender, const Bytes& bytes, bool video)
{
    std::lock_guard<std::mutex> lock(sender->mutex);
    for (auto& c : sender->connections) {
        if (!c->greeted.load())
            continue;
        const int bandwidth = c->bandwidth.load();
        if (bandwidth == NdiBandwidthMetadataOnly || (video && bandwidth == NdiBandwidthAudioOnly))
            continue;
        c->push(bytes, video);
    }
}

} // namespace

// Listens before it announces, so a receiver that reads the announcement can connect right away;
// the backlog holds it until the acceptor runs.
NdiSendHandle sendCreate(const NDIlib_send_create_t* settings)
{
    if (!settings || !settings->name || !*settings->name)
        return nullptr;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // The port stays 0, so the system picks a free one, and getsockname reads it back for the
    // announced address.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto* sender = new Sender;
    sender->listenFd = fd;
    sender->fullName = ndidir::machineName() + " (" + settings->name + ")";
    sender->address = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    sender->log = ndidir::logPath();
    sender->file = ndidir::announce(ndidir::folder(), sender->fullName, sender->address);
    if (sender->file.empty()) {
        ::close(fd);
        delete sender;
        return nullptr;
    }
    sender->acceptor = std::thread(acceptLoop, sender);
    return sender;
}

// The announcement goes first, so that receivers losing their connection do not find this sender
// again. Joining the acceptor can take about 100 ms, the length of its poll.
void sendDestroy(NdiSendHandle handle)
{
    auto* sender = static_cast<Sender*>(handle);
    if (!sender)
        return;
    ndidir::withdraw(sender->file);
    sender->stopping.store(true);
    sender->acceptor.join();
    reap(sender, true);
    ::close(sender->listenFd);
    delete sender;
}

// The frame is copied into a message, yet the buffer must stay valid and unchanged until the next
// call, which reads it again for the check. The last* fields have no lock, so video sends on one
// sender must not overlap.
void sendVideoAsync(NdiSendHandle handle, const NDIlib_video_frame_v2_t* video)
{
    auto* sender = static_cast<Sender*>(handle);
    if (!sender)
        return;
    // The previous frame must have stayed untouched until now.
    if (sender->lastData && sampleSum(sender->lastData, sender->lastSize) != sender->lastSum) {
        ndidir::logCall(sender->log, "video buffer changed before the next send on " + sender->fullName);
        std::fprintf(stderr, "NDI runtime: a video frame was changed before the next send\n");
    }
    // Cleared first, so after a null or rejected frame the next call has nothing to compare.
    // Sending null thus releases the previous buffer.
    sender->lastData = nullptr;
    if (!video || !video->data)
        return;
    const long long size = ndiFrameBytes(video->fourcc, video->width, video->height, video->line_stride);
    if (size <= 0 || size > (long long)(ndiwire::kMaxPayload - sizeof(ndiwire::VideoHeader)))
        return;
    ndiwire::VideoHeader head{video->width, video->height, video->fourcc, video->frame_rate_n, video->frame_rate_d,
                              video->aspect, video->frame_format, video->line_stride, video->timecode};
    broadcast(sender,
              std::make_shared<const std::vector<uint8_t>>(ndiwire::message(ndiwire::Video, &head, sizeof head, video->data, size_t(size))),
              true);
    sender->lastData = video->data;
    sender->lastSize = size;
    sender->lastSum = sampleSum(video->data, size);
}

// Counts receivers that have said hello and are not dead. With a timeout it waits for the first
// one; with 0 it answers at once.
int sendConnections(NdiSendHandle handle, uint32_t timeoutMs)
{
    auto* sender = static_cast<Sender*>(handle);
    if (!sender)
        return 0;
    // Must run with sender->mutex held; the wait holds it whenever it tests the predicate.
    auto count = [sender] {
        int n = 0;
        for (auto& c : sender->connections) {
            std::lock_guard<std::mutex> lock(c->mutex);
            n += c->greeted.load() && !c->dead;
        }
        return n;
    };
    std::unique_lock<std::mutex> lock(sender->mutex);
    if (timeoutMs > 0)
        sender->connected.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return count() > 0; });
    return count();
}

// Adds to the text that acceptLoop sends to each new connection. Receivers already connected do
// not get it, and several calls join into one message.
void sendConnectionMetadata(NdiSendHandle handle, const NDIlib_metadata_frame_t* metadata)
{
    auto* sender = static_cast<Sender*>(handle);
    if (!sender || !metadata || !metadata->data || metadata->length <= 0)
        return;
    std::lock_guard<std::mutex> lock(sender->mutex);
    sender->metadata.append(metadata->data, size_t(metadata->length));
}

void sendAudio16(NdiSendHandle handle, const NDIlib_audio_frame_interleaved_16s_t* audio)
{
    auto* sender = static_cast<Sender*>(handle);
    if (!sender || !audio || !audio->data || audio->channels <= 0 || audio->samples <= 0 || audio->channels > 64 ||
        audio->samples > 1 << 20)
        return;
    const int channels = audio->channels, samples = audio->samples;
    std::vector<float> planes(size_t(channels) * size_t(samples));
    // The inverse of the scale in audioTo16: at reference level 0, 16384 becomes 0.5; at 20 it
    // becomes 5.0.
    const float scale = float(std::pow(10.0, audio->reference_level / 20.0) / 32768.0);
    // Interleaved to planar: with two channels of 480 samples, sample 3 of channel 1 moves from
    // index 7 to 483.
    for (int s = 0; s < samples; ++s)
        for (int ch = 0; ch < channels; ++ch)
            planes[size_t(ch) * size_t(samples) + size_t(s)] = float(audio->data[size_t(s) * size_t(channels) + size_t(ch)]) * scale;
    ndiwire::AudioHeader head{audio->sample_rate, channels, samples, 0, audio->timecode};
    broadcast(sender,
              std::make_shared<const std::vector<uint8_t>>(
                  ndiwire::message(ndiwire::Audio, &head, sizeof head, planes.data(), planes.size() * sizeof(float))),
              false);
}

} // namespace ndirt
