/*
 * Stands in for the NDI runtime by filling an NDIlib_v4 table with local functions that work on
 * one process-wide State. A test scripts that state, hands table() to the code under test and
 * reads back what arrived through calls() or state(). The table functions may run on the
 * receiver's or finder's threads, so they touch the state only under its mutex.
 */
#include "libingest/tests/FakeNdiRuntime.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace fakendi {
namespace {

// Allocated once and not deleted, so a call that arrives during static destruction still finds a
// live mutex.
State* g_state = new State;

// Takes the mutex itself. std::mutex is not recursive, so a function that already holds it must
// not call this.
void record(const QString& line)
{
    std::lock_guard<std::mutex> lock(g_state->mutex);
    g_state->calls.append(line);
}

// Six significant digits hide the float's widening to double: 0.1f is logged as "0.1", not
// 0.100000001.
QString num(float v)
{
    return QString::number(double(v), 'g', 6);
}

// Only its address matters: a non-null handle shared by finders and receivers.
int marker;

bool initialize() { return true; }
void destroy() {}
const char* version() { return "fake"; }

NdiFindHandle findCreate(const NDIlib_find_create_t*) { return &marker; }
void findDestroy(NdiFindHandle) {}
bool findWait(NdiFindHandle, uint32_t timeoutMs)
{
    // Capped at 20 ms, so a finder thread asked to stop is not held for its full time-out.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(timeoutMs, 20)));
    return false;
}
const NDIlib_source_t* findSources(NdiFindHandle, uint32_t* count)
{
    std::lock_guard<std::mutex> lock(g_state->mutex);
    ++g_state->finderPasses;
    // The entries point into the strings of sources, so they hold only until the next pass or
    // until a test changes sources.
    g_state->listed.clear();
    for (const auto& s : g_state->sources)
        g_state->listed.push_back({s.first.c_str(), s.second.c_str()});
    *count = uint32_t(g_state->listed.size());
    return g_state->listed.data();
}

NdiRecvHandle recvCreate(const NDIlib_recv_create_v3_t* settings)
{
    std::lock_guard<std::mutex> lock(g_state->mutex);
    g_state->bandwidth = settings->bandwidth;
    g_state->allowFields = settings->allow_video_fields;
    g_state->colorFormat = settings->color_format;
    // A std::string cannot be built from a null pointer, so an unset name is kept as empty.
    g_state->recvName = settings->recv_name ? settings->recv_name : "";
    g_state->sourceName = settings->source.name ? settings->source.name : "";
    g_state->sourceAddress = settings->source.address ? settings->source.address : "";
    return &marker;
}
void recvDestroy(NdiRecvHandle) { record("recv_destroy"); }
int recvCapture(NdiRecvHandle, NDIlib_video_frame_v2_t*, NDIlib_audio_frame_v2_t*, NDIlib_metadata_frame_t*, uint32_t timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(g_state->mutex);
        ++g_state->captures;
        // Each pending change is used up by one capture: with statusChanges at 2, two captures
        // return at once and the third waits.
        if (g_state->statusChanges > 0) {
            --g_state->statusChanges;
            return NdiFrameStatusChange;
        }
    }
    // Sleeps after the lock's scope has ended, so a test can read or script the state meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(timeoutMs, 50)));
    return NdiFrameNone;
}
void recvFreeVideo(NdiRecvHandle, const NDIlib_video_frame_v2_t*) {}
void recvFreeAudio(NdiRecvHandle, const NDIlib_audio_frame_v2_t*) {}
void recvFreeMetadata(NdiRecvHandle, const NDIlib_metadata_frame_t*) {}
bool recvSetTally(NdiRecvHandle, const NDIlib_tally_t* tally)
{
    record(QStringLiteral("tally %1 %2").arg(int(tally->on_program)).arg(int(tally->on_preview)));
    return true;
}
bool recvPtzSupported(NdiRecvHandle)
{
    std::lock_guard<std::mutex> lock(g_state->mutex);
    return g_state->ptzSupported;
}
bool panTiltSpeed(NdiRecvHandle, float p, float t)
{
    record("pan_tilt_speed " + num(p) + " " + num(t));
    return true;
}
bool zoomSpeed(NdiRecvHandle, float z)
{
    record("zoom_speed " + num(z));
    return true;
}
bool panTilt(NdiRecvHandle, float p, float t)
{
    record("pan_tilt " + num(p) + " " + num(t));
    return true;
}
bool zoom(NdiRecvHandle, float z)
{
    record("zoom " + num(z));
    return true;
}
bool storePreset(NdiRecvHandle, int preset)
{
    record(QStringLiteral("store_preset %1").arg(preset));
    return true;
}
bool recallPreset(NdiRecvHandle, int preset, float speed)
{
    record(QStringLiteral("recall_preset %1 ").arg(preset) + num(speed));
    return true;
}
NdiSendHandle sendCreate(const NDIlib_send_create_t*) { return nullptr; }
void sendDestroy(NdiSendHandle) {}
void sendVideo(NdiSendHandle, const NDIlib_video_frame_v2_t*) {}
int sendConnections(NdiSendHandle, uint32_t) { return 0; }
void sendMetadata(NdiSendHandle, const NDIlib_metadata_frame_t*) {}
void sendAudio(NdiSendHandle, const NDIlib_audio_frame_interleaved_16s_t*) {}
void audioTo16(const NDIlib_audio_frame_v2_t*, NDIlib_audio_frame_interleaved_16s_t*) {}

// Filled by position: the order must match the members of NDIlib_v4.
NDIlib_v4 g_table = {initialize, destroy, version, findCreate, findDestroy, findWait, findSources,
                     recvCreate, recvDestroy, recvCapture, recvFreeVideo, recvFreeAudio, recvFreeMetadata,
                     recvSetTally, recvPtzSupported, panTiltSpeed, zoomSpeed, panTilt, zoom, storePreset,
                     recallPreset, sendCreate, sendDestroy, sendVideo, sendConnections, sendMetadata, sendAudio,
                     audioTo16};

} // namespace

// Hands out the state unlocked; a caller takes its mutex while other threads may be running.
State& state()
{
    return *g_state;
}

void reset()
{
    std::lock_guard<std::mutex> lock(g_state->mutex);
    g_state->calls.clear();
    g_state->ptzSupported = false;
    g_state->statusChanges = 0;
    g_state->captures = 0;
    // Back to the initial value, which shows whether recvCreate has run since.
    g_state->bandwidth = -1000;
    g_state->sources.clear();
    g_state->finderPasses = 0;
}

NDIlib_v4* table()
{
    return &g_table;
}

QStringList calls()
{
    std::lock_guard<std::mutex> lock(g_state->mutex);
    return g_state->calls;
}

} // namespace fakendi
