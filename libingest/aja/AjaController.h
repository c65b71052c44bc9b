#pragma once
// Captures one input of an AJA board on a thread of its own: chooses board and channel from
// the input's name, claims the channel in the AJA manager's registry, sets up the input, its
// routing and audio, runs AutoCirculate capture over an eight-frame ring and hands each frame,
// with its audio reduced to 16-bit stereo, to the callback. A new input format is taken on its
// seventh consecutive sighting, so a flickering signal does not restart the input.
//
// Threads: startCapture on the caller's thread (under the mutex); board calls and the callback
// on the capture thread. The destructor ends and joins the thread and releases the claim.

#include "libingest/aja/AjaInterface.h"
#include "runtimes/aja/ntv2.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <vector>

class AjaController : public QThread, public AjaControllerInterface {
public:
    explicit AjaController(AjaInterface* callback);
    ~AjaController() override;

    bool initialize(QString name, int connection) override;
    bool isAvailable() override { return true; }
    bool isCapturing() override { return isRunning(); }
    bool startCapture(QString name, int connection, int format, int audio) override;
    void stopCapture() override {}

    int getDeviceIndex() const { return m_boardIndex; }
    int inputChannel() const { return m_channel; }
    int frameStores() const { return m_frameStores; }
    int inputSource() const { return m_source; }
    NTV2VideoFormat currentFormat() const { return m_format.load(); }
    // Restarts of the input set-up (a new format or a new start) since construction.
    int setUps() const { return m_setUps.load(); }
    static int colorSpaceFromAjaFormat(NTV2FrameBufferFormat format);
    // Reduces interleaved 32-bit samples of channels channels to 16-bit stereo in place;
    // returns the sample frames.
    static int outputAudio(uint32_t* buffer, unsigned bytes, unsigned channels);
    // One step of the format watch: the format seen now; the flags say whether it restarts.
    bool watchFormat(NTV2VideoFormat seen);
    // One step of the format watch on the board (capture thread): false when no format is seen.
    bool checkForValidInput();
    // Asks the board whether the SDI source carries 3 Gb/s level B; the answer is not used.
    bool isInput3Gb(NTV2InputSource source);

protected:
    void run() override;

private:
    bool setupInput();
    void routeSdi(bool is4K);
    void routeHdmi(bool is4K);
    void routeAnalog();
    // Connects a frame store or mux input to a source, through the converter where the
    // source's colour is not the frame store's.
    void connectInColour(NTV2InputXptID input, NTV2Channel converter, NTV2OutputXptID source, bool sourceRgb);
    // Bidirectional connectors first .. first + count - 1 switched to receive, except those
    // another user holds.
    void receiveOn(int first, int count);
    bool claimStores(int count);
    void releaseStores();
    void setupAudio();
    void stopCirculate();
    NTV2VideoFormat readInputFormat();

    // Four SDI links in one 1080p format are one 4K picture; input set-up always programs the
    // board's reference (no multi-format operation).
    static constexpr bool kQuadLinkDetection = true;
    static constexpr bool kMultiFormat = false;
    QMutex m_mutex;
    std::atomic<bool> m_restart{true};
    std::atomic<bool> m_quit{false};
    CNTV2Card m_card;
    int m_boardIndex = 0;
    NTV2DeviceID m_deviceId = DEVICE_ID_NOTFOUND;
    int m_channel = 8;
    int m_frameStores = 0;
    std::atomic<NTV2VideoFormat> m_format{0};
    NTV2VideoFormat m_candidate = 0;
    int m_candidateCount = 0;
    int m_source = NTV2_INPUTSOURCE_INVALID;
    ULWord m_width = 0, m_height = 0;
    NTV2FrameBufferFormat m_fbf = NTV2_FBF_ARGB;
    AUTOCIRCULATE_TRANSFER m_transfer;
    std::vector<unsigned char> m_video;
    std::vector<unsigned char> m_audio;
    std::atomic<bool> m_audioEnabled{true};
    ULWord m_audioChannels = 0;
    AjaInterface* m_callback;
    ULWord m_activeSize = 0, m_bufferSize = 0, m_linePitch = 0;
    bool m_registered = false;
    int m_registeredBoard = -1, m_registeredChannel = -1;
    std::atomic<int> m_setUps{0};
    std::vector<int> m_storeClaims; // capture thread; released by the destructor after the join
    int m_claimsBoard = 0;
};
