#pragma once
// VP8 and VP9 through libvpx, one pass, constant bit rate, real-time deadline. Every picture
// handed over is encoded: the rate is held by the quantiser (no frame dropping, the whole
// quantiser range open), and pictures the rate cannot carry even at the coarsest are softened.

#include "libencoder/codecs/IVideoCodec.h"
#include "libencoder/codecs/video/PictureSoftener.h"
#include "libencoder/core/OutputSettings.h"

#include <atomic>
#include <memory>
#include <vector>

struct vpx_codec_ctx;
struct vpx_codec_enc_cfg;

class VPX : public IVideoCodec {
public:
    VPX();
    ~VPX() override;

    bool initialize(CodecPreset* preset) override;
    bool configure(const OutputSettings& settings);
    // No packet for the frame: true with outSize 0; a library error: false.
    bool encode(unsigned char* in, unsigned inSize, int inFormat, unsigned char* out, unsigned& outSize,
                unsigned& key, long long& pts, long long& dts) override;
    unsigned char* extraData() override { return nullptr; }
    int extraDataSize() override { return 0; }
    int supportFormat() override { return 1; }
    void requestKeyFrame() override { m_keyRequested.store(true); }
    bool frameDropped() const override { return m_dropped; }

    int maxKeyFrameDistance() const;
    int timeBaseNum() const;
    int timeBaseDen() const;
    int softening() const { return m_softener.level(); }

private:
    OutputSettings m_settings;
    std::unique_ptr<vpx_codec_ctx> m_codec;
    std::unique_ptr<vpx_codec_enc_cfg> m_config;
    bool m_open = false;
    long long m_frameCounter = 0;
    std::atomic<bool> m_keyRequested{false};
    bool m_dropped = false;
    int m_framesSinceKey = 0;
    std::vector<unsigned char> m_converted; // VP8: the picture in BT.601
    PictureSoftener m_softener;
};
