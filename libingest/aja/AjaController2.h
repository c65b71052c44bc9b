#pragma once
// A second AJA capture controller behind the same interface: a producer thread transfers each
// frame from the board into the next of ten host buffers and hands it to the callback, and a
// consumer thread gives the buffers back. Not made by the factory; it can replace the default
// controller. Unlike the default controller, a board set-up that fails makes startCapture()
// fail instead of starting threads that would wait for ever.
//
// Threads: the producer owns the board after set-up and calls the callback; the quit flag (the
// ring's abort flag) ends both loops within one 100 ms wait.

#include "libingest/aja/AjaInterface.h"
#include "runtimes/aja/ntv2.h"

#include <QString>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

class AjaController2 : public AjaControllerInterface {
public:
    static constexpr int kHostBuffers = 10;
    static constexpr unsigned kAudioBytes = 0x64400;

    explicit AjaController2(AjaInterface* callback);
    ~AjaController2() override;

    bool initialize(QString name, int connection) override;
    bool isAvailable() override { return true; }
    bool isCapturing() override { return m_started; }
    bool startCapture(QString name, int connection, int format, int audio) override;
    void stopCapture() override {}

    void quit();
    static int colorSpaceFromAjaFormat(NTV2FrameBufferFormat format);
    void getACStatus(unsigned& processed, unsigned& dropped, unsigned& level);
    int inputSource() const { return m_source; }
    // The set-up's SDK-style status: 0, or -7 not found, -5 not ready, -12 cannot capture,
    // -19 no input signal.
    int init();

private:
    struct AVDataBuffer {
        std::vector<unsigned char> video;
        std::vector<unsigned char> audio;
        unsigned audioBytes = 0;
        RP188 timeCode;
    };
    void captureFrames();
    void consumeFrames();

    std::unique_ptr<AJAThread> m_consumer, m_producer;
    CNTV2Card m_card;
    NTV2DeviceID m_deviceId = DEVICE_ID_NOTFOUND;
    QString m_deviceSpecifier = "0";
    int m_channel = 0;
    int m_source = NTV2_INPUTSOURCE_SDI1;
    NTV2VideoFormat m_format = 0;
    NTV2FrameBufferFormat m_fbf = NTV2_FBF_8BIT_YCBCR;
    NTV2AudioSystem m_audioSystem = 0;
    std::atomic<bool> m_quit{false};
    unsigned m_videoSize = 0;
    AVDataBuffer m_buffers[kHostBuffers];
    AJACircularBuffer<AVDataBuffer*> m_ring;
    unsigned m_audioChannels = 0;
    unsigned m_width = 0, m_height = 0, m_linePitch = 0;
    AjaInterface* m_callback;
    bool m_started = false;
    std::set<int> m_nonPcm;
};
