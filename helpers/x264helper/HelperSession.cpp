#include "HelperSession.h"

#include "libencoder/codecs/x264/HelperLayout.h"
#include "libencoder/codecs/x264/SharedMem.h"
#include "libencoder/codecs/x264/X264Packet.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>
#include <x264.h>

namespace {

// The end of the stream: every frame the encoder still holds (its look-ahead, its frame threads)
// goes out as a packet, then "NONE" says that was all.
template <typename SendPacket, typename SendNoPacket>
int drainDelayedFrames(x264_t* encoder, SendPacket& sendPacket, SendNoPacket& sendNoPacket)
{
    x264_picture_t out;
    while (x264_encoder_delayed_frames(encoder) > 0) {
        x264_nal_t* nals = nullptr;
        int nalCount = 0;
        const int bytes = x264_encoder_encode(encoder, &nals, &nalCount, nullptr, &out);
        if (bytes < 0) {
            std::fprintf(stderr, "x264encoder: encoding a delayed frame failed\n");
            sendNoPacket();
            return HelperEncodeFailed;
        }
        if (bytes > 0 && !sendPacket(bytes, nals, out))
            return HelperOk; // the program went away
    }
    sendNoPacket();
    return HelperOk;
}

} // namespace

int runHelperSession(const HelperOptions& o)
{
    x264_param_t param;
    std::string error;
    if (!applyHelperOptions(o, param, error)) {
        std::fprintf(stderr, "x264encoder: %s\n", error.c_str());
        return HelperBadArguments;
    }

    if (o.checkOnly) {
        x264_t* probe = x264_encoder_open(&param);
        if (!probe) {
            std::fprintf(stderr, "x264encoder: libx264 refused the settings\n");
            return HelperEncoderRefused;
        }
        x264_encoder_close(probe);
        return HelperOk;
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

    const size_t lumaBytes = size_t(o.width) * size_t(o.height);
    const int frameBytes = int(lumaBytes * 3 / 2);
    x264channel::Layout layout;
    if (!x264channel::acceptChannel(channel, frameBytes, layout, error)) {
        std::fprintf(stderr, "x264encoder: %s\n", error.c_str());
        return HelperWrongChannel;
    }
    x264channel::ControlPage control(channel.data(), channel.size());

    x264_t* encoder = x264_encoder_open(&param);
    if (!encoder) {
        std::fprintf(stderr, "x264encoder: libx264 refused the settings\n");
        return HelperEncoderRefused;
    }
    // The segment's lock is handed over once we are ready: the program waits for it.
    channel.unlock();

    // A frame that fits the exchange area is encoded where it lies, and so is one the program
    // made in a slot: x264 copies its picture in before it answers (x264_encoder_encode), and
    // the program writes the exchange area again only once answered, and a slot only once given
    // back.
    const bool inPlace = frameBytes <= layout.exchangeBytes;
    std::vector<unsigned char> frame(inPlace ? 0 : size_t(frameBytes));
    x264_picture_t in, out;
    x264_picture_init(&in);
    in.img.i_csp = X264_CSP_NV12;
    in.img.i_plane = 2;
    in.img.i_stride[0] = o.width;
    in.img.i_stride[1] = o.width;

    unsigned char header[x264packet::kHeaderSize];
    // One packet to the program: its header with as much of its bytes as fits behind it, in one
    // message the program answers once; a packet larger than the exchange area goes on chunk by
    // chunk.
    auto sendPacket = [&](int bytes, x264_nal_t* nals, const x264_picture_t& pic) {
        x264packet::Header h;
        // In Annex B mode the payloads of one picture lie back to back.
        h.size = uint32_t(bytes);
        h.key = pic.b_keyframe ? 1 : 0;
        h.pts = int32_t(pic.i_pts);
        h.dts = int32_t(pic.i_dts);
        x264packet::writeHeader(h, header);
        return channel.writeMessage(header, x264packet::kHeaderSize, nals[0].p_payload, bytes);
    };
    auto sendNoPacket = [&] {
        x264packet::Header h;
        std::memcpy(h.magic, x264packet::kNoPacketMagic, 4);
        x264packet::writeHeader(h, header);
        return channel.writeHeader(header, x264packet::kHeaderSize);
    };
    int result = HelperOk;
    for (int64_t n = 0;; ++n) {
        const unsigned char* picture =
            inPlace ? channel.readInPlace(frameBytes) : channel.read(frame.data(), frameBytes) ? frame.data() : nullptr;
        if (!picture) {
            if (channel.endRequested())
                result = drainDelayedFrames(encoder, sendPacket, sendNoPacket);
            break;
        }
        // The message names the slot the frame lies in (0: the exchange area, where it came).
        const int slot = inPlace ? control.frameSlot() : 0;
        if (slot < 0 || slot > layout.slotCount) {
            std::fprintf(stderr, "x264encoder: frame %lld names slot %d of %d\n", (long long)n, slot, layout.slotCount);
            result = HelperWrongChannel;
            break;
        }
        const uint32_t lending = slot > 0 ? control.lending(slot) : 0;
        if (slot > 0)
            picture = channel.data() + layout.slotOffset(slot);
        // x264 only reads the planes it is given.
        in.img.plane[0] = const_cast<unsigned char*>(picture);
        in.img.plane[1] = const_cast<unsigned char*>(picture) + lumaBytes;
        in.i_pts = n;
        in.i_type = X264_TYPE_AUTO;
        x264_nal_t* nals = nullptr;
        int nalCount = 0;
        const int bytes = x264_encoder_encode(encoder, &nals, &nalCount, &in, &out);
        // the encoder has its own copy of the picture now: the slot is the program's again
        if (slot > 0)
            control.giveBack(slot, lending);
        if (bytes < 0) {
            std::fprintf(stderr, "x264encoder: encoding frame %lld failed\n", (long long)n);
            result = HelperEncodeFailed;
            break;
        }
        if (!(bytes == 0 ? sendNoPacket() : sendPacket(bytes, nals, out)))
            break;
    }
    x264_encoder_close(encoder);
    return result;
}
