#pragma once
// The hardware H.264 encoder behind the codec name "H264(QuickSync)": FFmpeg's VAAPI H.264
// encoder on the machine's render device. Where no VAAPI device or encoder exists, enableCheck()
// is false and initialize() fails, so the output encoder falls back to the x264 helper.
// Takes NV12 (or YUV420P) frames; packets are Annex B without in-band parameter sets, which
// are the configuration bytes.

#include "libencoder/codecs/IVideoCodec.h"
#include "libencoder/core/OutputSettings.h"

#include <QString>

struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class AppleH264 : public IVideoCodec {
public:
    AppleH264() = default;
    ~AppleH264() override;

    // True when a hardware H.264 session of 1920x1080 can be opened on this machine.
    static bool enableCheck();
    // The render device tried (TQ_VAAPI_DEVICE, else /dev/dri/renderD128).
    static QString deviceName();

    bool initialize(CodecPreset* preset) override;
    bool configure(const OutputSettings& settings);
    // No packet yet: false (the encoder counts the start-up delay).
    bool encode(unsigned char* in, unsigned inSize, int inFormat, unsigned char* out, unsigned& outSize,
                unsigned& key, long long& pts, long long& dts) override;
    unsigned char* extraData() override { return m_extraSize > 0 ? m_extra : nullptr; }
    int extraDataSize() override { return m_extraSize; }
    int supportFormat() override { return 7; }

private:
    bool open(int width, int height, const OutputSettings* settings);
    void close();

    OutputSettings m_settings;
    AVBufferRef* m_device = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_software = nullptr;
    AVFrame* m_hardware = nullptr;
    AVPacket* m_packet = nullptr;
    unsigned char m_extra[128] = {};
    int m_extraSize = 0;
    long long m_frameCounter = 0;
};
