// ndi_send: one sender of the loopback runtime in a process of its own, for tests and
// benchmarks that need a sender on another machine name than theirs (the runtime takes the
// machine name, announcement folder and call log from TQ_NDI_MACHINE, TQ_NDI_DIRECTORY and
// TQ_NDI_LOG of this process).
//
// Usage: ndi_send <source name> [--ptz] [--size WxH]
// Sends a picture of four quadrants (red, green / blue, white; BT.709 UYVY) at 25 frames per
// second; with --ptz it says in its connection metadata that it can be steered, and the PTZ
// calls it receives go to the call log. Prints "SENDING <full name>" once announced and ends
// when its standard input closes.
#include "runtimes/ndi/NdiLib.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern "C" NDIlib_v4* NDIlib_v4_load(void);

namespace {

struct Yuv {
    uint8_t y, u, v;
};

std::vector<uint8_t> quadrants(int width, int height)
{
    const Yuv red{63, 102, 240}, green{173, 42, 26}, blue{32, 240, 118}, white{235, 128, 128};
    std::vector<uint8_t> picture(size_t(width) * size_t(height) * 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 2) {
            const bool top = y < height / 2, left = x < width / 2;
            const Yuv c = top ? (left ? red : green) : (left ? blue : white);
            uint8_t* p = picture.data() + (size_t(y) * size_t(width) + size_t(x)) * 2;
            p[0] = c.u;
            p[1] = c.y;
            p[2] = c.v;
            p[3] = c.y;
        }
    return picture;
}

// True once standard input reached its end (the parent closed it or ended).
bool inputClosed()
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (::poll(&in, 1, 0) <= 0)
        return false;
    char buffer[64];
    return ::read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ndi_send <source name> [--ptz] [--size WxH]\n");
        return 2;
    }
    bool ptz = false;
    int width = 320, height = 180;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ptz") == 0)
            ptz = true;
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 2 || height < 2 || width > 7680 ||
                height > 4320 || width % 2) {
                std::fprintf(stderr, "ndi_send: bad size\n");
                return 2;
            }
        }
    }
    NDIlib_v4* lib = NDIlib_v4_load();
    if (!lib || !lib->initialize()) {
        std::fprintf(stderr, "ndi_send: the runtime did not start\n");
        return 1;
    }
    NDIlib_send_create_t settings{argv[1], nullptr, false, false};
    NdiSendHandle sender = lib->send_create(&settings);
    if (!sender) {
        std::fprintf(stderr, "ndi_send: no sender\n");
        return 1;
    }
    if (ptz) {
        char capabilities[] = "<ndi_capabilities ntk_ptz=\"true\"/>";
        NDIlib_metadata_frame_t metadata{int(std::strlen(capabilities)), 0, capabilities};
        lib->send_add_connection_metadata(sender, &metadata);
    }
    const char* machine = std::getenv("TQ_NDI_MACHINE");
    std::printf("SENDING %s (%s)\n", machine ? machine : "", argv[1]);
    std::fflush(stdout);

    // Two pictures in turn: the runtime reads a picture after the call returns, until the next.
    std::vector<uint8_t> pictures[2] = {quadrants(width, height), quadrants(width, height)};
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0; !inputClosed(); ++frame) {
        NDIlib_video_frame_v2_t video{};
        video.width = width;
        video.height = height;
        video.fourcc = NdiFourCC_UYVY;
        video.frame_rate_n = 25;
        video.frame_rate_d = 1;
        video.aspect = float(width) / float(height);
        video.frame_format = NdiFormatProgressive;
        video.timecode = NDI_SEND_TIMECODE_SYNTHESIZE;
        video.data = pictures[frame % 2].data();
        video.line_stride = width * 2;
        lib->send_send_video_async_v2(sender, &video);
        next += std::chrono::milliseconds(40);
        std::this_thread::sleep_until(next);
    }
    lib->send_send_video_async_v2(sender, nullptr);
    lib->send_destroy(sender);
    lib->destroy();
    return 0;
}
