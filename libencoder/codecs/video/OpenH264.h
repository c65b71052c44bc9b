#pragma once
// H.264 through the OpenH264 library: camera real-time usage, bit-rate mode, one spatial layer.
// Every picture handed over is encoded: the rate is held by the quantiser (frame skipping off,
// the whole quantiser range open), and pictures the rate cannot carry even so are softened.
// Main profile with CABAC, or constrained baseline (CAVLC) when the profile asks for 66. One
// slice per picture, or slices cut by size when a sender needs NAL units that fit a packet.

#include "libencoder/codecs/IVideoCodec.h"
#include "libencoder/codecs/video/PictureSoftener.h"
#include "libencoder/core/OutputSettings.h"

#include <atomic>
#include <vector>

class ISVCEncoder;

class OpenH264 : public IVideoCodec {
public:
    OpenH264() = default;
    ~OpenH264() override;

    bool initialize(CodecPreset* preset) override;
    bool configure(const OutputSettings& settings);
    // A frame the library skips anyway succeeds with outSize 0 (no packet).
    bool encode(unsigned char* in, unsigned inSize, int inFormat, unsigned char* out, unsigned& outSize,
                unsigned& key, long long& pts, long long& dts) override;
    unsigned char* extraData() override { return m_extraSize > 0 ? m_extra : nullptr; }
    int extraDataSize() override { return m_extraSize; }
    int supportFormat() override { return 1; }
    void requestKeyFrame() override { m_keyRequested.store(true); }
    bool frameDropped() const override { return m_dropped; }
    // Slices limited by size (the library's dynamic slicing); re-opens the library encoder.
    bool limitNalUnitSize(int bytes) override;

    // Values handed to the library, for inspection.
    int intraPeriod() const { return m_intraPeriod; }
    int complexityMode() const { return m_complexity; }
    int softening() const { return m_softener.level(); }

private:
    bool openCodec();
    void closeCodec();

    OutputSettings m_settings;
    unsigned char m_extra[128] = {};
    int m_extraSize = 0;
    ISVCEncoder* m_encoder = nullptr;
    std::vector<unsigned char> m_input;
    int m_intraPeriod = 0;
    int m_complexity = 0;
    int m_largestNalUnit = 0; // bytes; 0 = one slice per picture
    std::atomic<bool> m_keyRequested{false};
    long long m_frameCounter = 0;
    int m_framesSinceKey = 0;
    bool m_dropped = false;
    PictureSoftener m_softener;
};
