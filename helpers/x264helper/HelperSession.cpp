#include "HelperSession.h"

#include "libencoder/codecs/x264/SharedMem.h"
#include "libencoder/codecs/x264/X264Packet.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>
#include <x264.h>

int runHelperSession(const HelperOptions& o)
{
    x264_param_t param;
    std::string error;
    if (!applyHelperOptions(o, param, error)) {
        std::fprintf(stderr, "x264encoder: %s\n", error.c_str());
        return HelperBadArguments;
    }

    const pid_t parent = getppid();
    SharedMem channel;
    if (!channel.initialize(QString::fromStdString(o.key), false, 0)) {
        std::fprintf(stderr, "x264encoder: cannot attach to '%s'\n", o.key.c_str());
        return HelperNoChannel;
    }
    // Wait as long as the program wants, but not a moment longer than it exists.
    channel.setWaitTimeout(0);
    channel.setLivenessCheck([&channel, parent] { return getppid() == parent && channel.isStillShared(); });

    x264_t* encoder = x264_encoder_open(&param);
    if (!encoder) {
        std::fprintf(stderr, "x264encoder: libx264 refused the settings\n");
        return HelperEncoderRefused;
    }
    // The segment's lock is handed over once we are ready: the program waits for it.
    channel.unlock();

    const size_t lumaBytes = size_t(o.width) * size_t(o.height);
    std::vector<unsigned char> frame(lumaBytes * 3 / 2);
    x264_picture_t in, out;
    x264_picture_init(&in);
    in.img.i_csp = X264_CSP_NV12;
    in.img.i_plane = 2;
    in.img.plane[0] = frame.data();
    in.img.i_stride[0] = o.width;
    in.img.plane[1] = frame.data() + lumaBytes;
    in.img.i_stride[1] = o.width;

    unsigned char header[x264packet::kHeaderSize];
    int result = HelperOk;
    for (int64_t n = 0;; ++n) {
        if (!channel.read(frame.data(), int(frame.size())))
            break;
        in.i_pts = n;
        in.i_type = X264_TYPE_AUTO;
        x264_nal_t* nals = nullptr;
        int nalCount = 0;
        const int bytes = x264_encoder_encode(encoder, &nals, &nalCount, &in, &out);
        if (bytes < 0) {
            std::fprintf(stderr, "x264encoder: encoding frame %lld failed\n", (long long)n);
            result = HelperEncodeFailed;
            break;
        }
        x264packet::Header h;
        if (bytes == 0) {
            std::memcpy(h.magic, x264packet::kNoPacketMagic, 4);
            x264packet::writeHeader(h, header);
            if (!channel.writeHeader(header, x264packet::kHeaderSize))
                break;
            continue;
        }
        // In Annex B mode the payloads of one picture lie back to back.
        h.size = uint32_t(bytes);
        h.key = out.b_keyframe ? 1 : 0;
        h.pts = int32_t(out.i_pts);
        h.dts = int32_t(out.i_dts);
        x264packet::writeHeader(h, header);
        if (!channel.writeHeader(header, x264packet::kHeaderSize))
            break;
        if (!channel.write(nals[0].p_payload, bytes))
            break;
    }
    x264_encoder_close(encoder);
    return result;
}
