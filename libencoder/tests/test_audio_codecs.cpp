/*
 * Checks the audio encoders by feeding them 16-bit blocks and looking at what comes out. The round
 * trip encodes a tone block by block, collects the packets and any extra data, and hands both to
 * an FFmpeg decoder that reports rate, channels and loudness. The other tests cover settings that
 * configure() must turn down and PCM, whose output must equal its input byte for byte.
 */
#include "CodecTestSupport.h"

#include "libencoder/codecs/audio/FFmpegAudio.h"
#include "libencoder/codecs/audio/PCMEnc.h"
#include "libencoder/codecs/audio/ShineMP3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct Decoded {
    int rate = 0;
    int channels = 0;
    long long samples = 0;
    double rms = 0;
};

// Decodes compressed audio packets back and measures them.
Decoded decodeAudio(AVCodecID id, const std::vector<std::vector<unsigned char>>& packets,
                    const std::vector<unsigned char>& extra)
{
    Decoded d;
    const AVCodec* dec = avcodec_find_decoder(id);
    AVCodecContext* ctx = avcodec_alloc_context3(dec);
    if (!extra.empty()) {
        // The decoder context frees this buffer itself, so it must come from FFmpeg's allocator,
        // with zeroed padding behind the data because the decoder may read past the end.
        ctx->extradata = static_cast<uint8_t*>(av_mallocz(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(ctx->extradata, extra.data(), extra.size());
        ctx->extradata_size = int(extra.size());
    }
    if (avcodec_open2(ctx, dec, nullptr) < 0)
        return d;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double sum = 0;
    long long n = 0;
    for (const auto& p : packets) {
        // The packet gets its own padded buffer; the decoder keeps the reference it needs, so the
        // packet can be released right after sending and used again.
        av_new_packet(pkt, int(p.size()));
        std::memcpy(pkt->data, p.data(), p.size());
        avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        // One packet may yield no frame or several, so frames are taken until the decoder has none
        // left. There is no final flush, so samples still held inside the decoder are not counted.
        while (avcodec_receive_frame(ctx, frame) == 0) {
            d.rate = frame->sample_rate;
            d.channels = frame->ch_layout.nb_channels;
            // Counted before the test below, so the frame that crosses the limit is measured
            // whole: with 1024-sample frames the first four are skipped and the fifth, at 5120, is
            // the first to count.
            d.samples += frame->nb_samples;
            // skip the encoder's start-up
            if (d.samples > 4096 && frame->format == AV_SAMPLE_FMT_FLTP) {
                // Only the first channel's plane enters the sum.
                const float* l = reinterpret_cast<const float*>(frame->data[0]);
                for (int i = 0; i < frame->nb_samples; ++i, ++n)
                    sum += double(l[i]) * l[i];
            } else if (d.samples > 4096 && frame->format == AV_SAMPLE_FMT_S16P) {
                const int16_t* l = reinterpret_cast<const int16_t*>(frame->data[0]);
                for (int i = 0; i < frame->nb_samples; ++i, ++n)
                    sum += (l[i] / 32768.0) * (l[i] / 32768.0);
            }
        }
    }
    // With no measured sample the level stays 0, which fails the caller's loudness check instead
    // of dividing by zero.
    d.rms = n ? std::sqrt(sum / double(n)) : 0;
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return d;
}

} // namespace

TEST(AudioCodecs, EncodeAndDecodeBack)
{
    struct Case {
        const char* codec;
        int rate;
        int channels;
        // Bytes of one input block: samples per pass times 2 bytes times channels, so 1024 * 2 * 2
        // = 4096 for stereo AAC and 1152 * 2 * 2 = 4608 for stereo MP3.
        unsigned needSize;
        AVCodecID decoder;
    };
    const Case cases[] = {
        {"AAC", 48000, 2, 4096, AV_CODEC_ID_AAC},
        {"AAC", 44100, 1, 2048, AV_CODEC_ID_AAC}, // mono opens with a mono layout
        {"MP3", 48000, 2, 4608, AV_CODEC_ID_MP3},
        {"MP3", 44100, 2, 4608, AV_CODEC_ID_MP3},
        {"MP3", 22050, 1, 1152, AV_CODEC_ID_MP3}, // MPEG-2 rate: 576 samples a pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " " + std::to_string(c.rate));
        OutputSettings s = enctest::smallProfile("H264", c.codec);
        s.audio.sampleRate = c.rate;
        s.audio.channels = c.channels;
        s.project.audioSampleRate = 48000; // the project rate does not decide the codec's rate
        std::unique_ptr<IAudioCodec> codec;
        bool ok = false;
        if (std::string(c.codec) == "AAC") {
            auto a = std::make_unique<FFmpegAudio>();
            ok = a->configure(s);
            codec = std::move(a);
        } else {
            auto m = std::make_unique<ShineMP3>();
            ok = m->configure(s);
            if (ok) {
                EXPECT_EQ(m->sampleRate(), c.rate);
            }
            codec = std::move(m);
        }
        ASSERT_TRUE(ok);
        ASSERT_EQ(codec->needSize(), c.needSize);
        std::vector<std::vector<unsigned char>> packets;
        std::vector<unsigned char> out(65536);
        // Back from bytes to samples per channel: 4608 / (2 * 2) = 1152.
        const int framesPerBlock = int(c.needSize) / (2 * c.channels);
        for (int b = 0; b < 40; ++b) {
            // The third argument is the running sample offset, so block 2 of 1152 samples starts
            // at 2304 and not at 0 again.
            auto in = enctest::tone(framesPerBlock, c.rate, (long long)b * framesPerBlock, c.channels);
            unsigned size = 0;
            // An encoder may take a block without giving a packet yet; the count check after the
            // loop allows for five such blocks out of 40.
            if (codec->encode(in.data(), unsigned(in.size()), out.data(), size)) {
                ASSERT_GT(size, 0u);
                packets.emplace_back(out.begin(), out.begin() + size);
            }
        }
        EXPECT_GE(packets.size(), 35u);
        if (c.decoder == AV_CODEC_ID_MP3) {
            for (const auto& p : packets) // each packet is exactly one whole frame
                EXPECT_EQ(size_t(ShineMP3::frameLength(p.data(), p.size())), p.size());
        }
        std::vector<unsigned char> extra;
        if (codec->extraDataSize() > 0)
            extra.assign(codec->extraData(), codec->extraData() + codec->extraDataSize());
        if (c.decoder == AV_CODEC_ID_AAC) {
            EXPECT_GE(extra.size(), 2u); // AudioSpecificConfig
        }
        const Decoded d = decodeAudio(c.decoder, packets, extra);
        EXPECT_EQ(d.rate, c.rate);
        EXPECT_EQ(d.channels, c.channels);
        // A sine of peak 10000 has the level 10000 / 32767 / 1.414, about 0.216; the tolerance
        // leaves room for coding loss.
        EXPECT_NEAR(d.rms, 10000.0 / 32767.0 / std::sqrt(2.0), 0.03);
    }
}

TEST(AudioCodecs, RefusedConfigurations)
{
    struct Case {
        const char* codec;
        int rate;
        int bitRate;
        int channels;
    };
    // A row differs from a plausible setup in one field, so a refusal points at that field.
    const Case cases[] = {
        {"MP3", 96000, 128, 2}, // no MPEG rate
        {"MP3", 48000, 1000, 2},
        {"MP3", 48000, 128, 6},
        {"AAC", 48000, 128, 0},
        {"AC3x", 48000, 128, 2},
    };
    for (const Case& c : cases) {
        OutputSettings s = enctest::smallProfile("H264", c.codec);
        s.audio.sampleRate = c.rate;
        s.audio.bitRate = c.bitRate;
        s.audio.channels = c.channels;
        bool ok;
        if (std::string(c.codec) == "MP3") {
            ShineMP3 m;
            ok = m.configure(s);
        } else {
            // Whatever is not MP3 goes here, so the unknown codec name is tested against the
            // FFmpeg lookup.
            FFmpegAudio a;
            ok = a.configure(s);
        }
        EXPECT_FALSE(ok) << c.codec << " " << c.rate << " " << c.bitRate;
    }
}

TEST(AudioCodecs, PcmPassesThroughAndSampleScale)
{
    PCMEnc pcm;
    ASSERT_TRUE(pcm.configure(enctest::smallProfile("H264", "PCM")));
    EXPECT_EQ(pcm.needSize(), 4096u);
    EXPECT_EQ(pcm.extraDataSize(), 0);
    // 1024 samples in two channels of 2 bytes fill exactly the 4096 bytes that needSize() asks
    // for.
    auto in = enctest::tone(1024, 48000, 0);
    std::vector<unsigned char> out(4096);
    unsigned size = 0;
    ASSERT_TRUE(pcm.encode(in.data(), 4096, out.data(), size));
    EXPECT_EQ(size, 4096u);
    EXPECT_EQ(out, in);
    // the encoder's scale: 32767 is full scale, so -32768 lies just beyond it
    EXPECT_NEAR(FFmpegAudio::toFloat(-32768), -1.00003f, 1e-5);
    EXPECT_FLOAT_EQ(FFmpegAudio::toFloat(32767), 1.0f);
}
