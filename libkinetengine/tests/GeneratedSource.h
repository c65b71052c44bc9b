#pragma once
// A generated engine source for tests: colour bars of a known size and a 1 kHz tone. Like a
// capture, it feeds its own recording and outputs when asked (pushFrame, pushAudio). Counts
// of instances and opens let tests see what the factory made and destroyed.

#include "libkinetengine/sources/Media.h"

#include <QThread>

#include <atomic>
#include <vector>

class UploadTexture;

namespace tqtest {

struct SourceCounters {
    std::atomic<int> opened{0};
    std::atomic<int> alive{0};
    std::atomic<int> destroyed{0};
    std::atomic<QThread*> destroyedOn{nullptr};
};

class GeneratedSource : public Media {
public:
    GeneratedSource(MediaPreset& preset, SourceCounters* counters = nullptr, bool loadOk = true);
    ~GeneratedSource() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return &m_preset; }
    void decodeAudio(int size) override;
    // Processing thread, engine context current: makes the texture on first use and leaves
    // the bars in temporary frame-buffer 0 through the BGRA upload, as a decoding source does.
    bool decodeVideo(const TimeStamp* stamp) override;
    int width() override { return m_width; }
    int height() override { return m_height; }
    double fps() override { return 25.0; }
    bool isSupportRecording() override { return true; }

    void setSize(int width, int height);
    void setFieldOrderValue(int order) { m_fieldOrder = order; }
    // One BGRA picture of the bars (8 bars of 8 colours, full height).
    std::vector<unsigned char> frame() const;
    // The bars' colour at column x, as B, G, R, A.
    static void barColor(int x, int width, unsigned char bgra[4]);
    // The tone's sample value for sample frame n (both channels).
    static short toneSample(long long n);

    // Hands one picture to the recording and the outputs, as a capture thread would.
    void pushFrame();
    void pushAudio(int size);

    long long samplesMade() const { return m_sample; }

private:
    MediaPreset m_preset;
    SourceCounters* m_counters;
    bool m_loadOk;
    int m_width = 64;
    int m_height = 36;
    long long m_sample = 0;
    UploadTexture* m_uploader = nullptr;
};

} // namespace tqtest
