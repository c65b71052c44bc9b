#pragma once
// H.264 through the x264 helper program ("x264encoder" next to the running executable). The
// adapter starts the helper as its own child, passes the profile on the command line and
// exchanges each raw NV12 frame and its encoded packet with it through a SharedMem channel.
//
// Every wait on the helper has a bound and ends at once when the helper exits, so a helper that
// dies or hangs makes encode() fail instead of blocking the encoder's video thread. The bound
// follows the time the helper usually takes to answer (HelperAnswers): an answer that comes late
// (a burst of load held the helper up) is waited for and logged, and the frames that queued up
// meanwhile follow; only a helper that answers nothing for seconds is given up.
//
// Frames go in the helper's frame slots where they can (HelperLayout, FrameSlots): the adapter
// offers the slots as room for pictures of its frame size (framebytes::roomFor), and a frame
// made in one reaches the helper by a message naming its slot; any other frame is copied into
// the segment's exchange area first.

#include "libencoder/codecs/IVideoCodec.h"
#include "libencoder/codecs/x264/FrameSlots.h"
#include "libencoder/codecs/x264/HelperAnswers.h"
#include "libencoder/codecs/x264/HelperLayout.h"
#include "libencoder/codecs/x264/IHelperProcess.h"
#include "libencoder/codecs/x264/SharedMem.h"
#include "libencoder/codecs/x264/VideoCodecFailure.h"
#include "libencoder/codecs/x264/X264Packet.h"
#include "libencoder/core/OutputSettings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class X264CLI : public QObject, public IVideoCodec, public IVideoCodecFailure {
    Q_OBJECT
public:
    // Without a process object the helper runs as a ChildProcess.
    explicit X264CLI(std::unique_ptr<IHelperProcess> process = nullptr);
    ~X264CLI() override;

    bool initialize(CodecPreset* preset) override;
    bool configure(const OutputSettings& settings);
    // One round trip: the frame goes to the helper, its header and packet come back. A frame
    // the encoder holds back succeeds with outSize 0; a broken header, a packet beyond the
    // output capacity, a helper that is gone or one that answered nothing for its bound fails.
    bool encode(unsigned char* in, unsigned inSize, int inFormat, unsigned char* out, unsigned& outSize,
                unsigned& key, long long& pts, long long& dts) override;
    // Asks the helper for the frames its encoder still holds, one packet per call; false once
    // the helper says none is left.
    bool flushDelayed(unsigned char* out, unsigned& outSize, unsigned& key, long long& pts, long long& dts) override;
    unsigned char* extraData() override { return m_extraSize > 0 ? m_extra : nullptr; }
    int extraDataSize() override { return m_extraSize; }
    int supportFormat() override { return 7; }
    bool isHWSupport() override { return false; }
    void abortEncoding() override;

    // The helper's command line for a profile and channel key.
    static QStringList helperArguments(const VideoSettings& video, const QString& key);
    // Whether the helper's encoder opens with these settings: empty when it does, else the
    // reason. Runs the helper once, without a channel, for at most a few seconds.
    static QString settingsProblem(const VideoSettings& video, const QString& helper = QString());
    // $TQ_X264_HELPER when set, else "x264encoder" in the running executable's folder.
    static QString defaultHelperPath();

    // Settings of the adapter; take effect at the next initialize().
    void setHelperPath(const QString& path) { m_helperPath = path; }
    QString helperPath() const { return m_helperPath.isEmpty() ? defaultHelperPath() : m_helperPath; }
    void setBaseKey(const QString& key) { m_baseKey = key; }
    // Deadline of every wait on the helper in place of the default: the start-up gets 10 s, and
    // then each wait the bound of the helper's usual answer time (HelperAnswers::boundMs()).
    void setWaitTimeout(int ms) { m_waitTimeoutMs = ms; }
    // The longest the next wait gives the helper to answer.
    int answerBoundMs() const { return m_waitTimeoutMs >= 0 ? m_waitTimeoutMs : m_answers.boundMs(); }
    void setSegmentSizeLimit(int bytes) { m_channel.setSizeLimit(bytes); }

    // The helper's frame slots (null: none, the frames are copied), and how many frames came in
    // them and how many were copied since the helper started (any thread).
    const std::shared_ptr<FrameSlots>& frameSlots() const { return m_slots; }
    long long framesInSlots() const { return m_slotFrames.load(); }
    long long framesCopied() const { return m_copiedFrames.load(); }
    // Frame slots the next initialize() asks for (-1: as many as the picture's size gives,
    // x264channel::slotsFor; 0: none).
    void setFrameSlots(int count) { m_wantSlots = count; }

    QString channelKey() const { return m_channel.key(); }
    int channelSize() const { return m_channel.size(); }
    QStringList arguments() const { return m_arguments; }
    long long helperPid() const { return m_process->processId(); }
    bool hasFailed() const { return m_failed; }
    QString errorString() const { return m_error; }
    bool codecFailed() const override { return m_failed; }
    QString codecError() const override { return m_error; }
    // The helper's processor time in clock ticks (0 when not known).
    unsigned long long codecWork() const override;

private:
    bool fail(const QString& why);
    // The helper did not answer a wait of this frame: gone, or silent for the bound.
    bool failUnanswered(const char* what, long long silentMs);
    // A round trip of ms: the usual answer time learns it, and a late one is logged.
    void noteAnswer(long long ms);
    QString usualText() const;
    // The slots are no more offered nor used (a failure, a new start, the end).
    void dropSlots();
    void takeConfiguration(unsigned char* out, unsigned& outSize);
    // The helper's message in the segment (its header, and its packet or the packet's first part
    // behind it), answered here: the packet into out. False with outSize 0 on "NONE".
    bool receivePacket(const unsigned char* message, unsigned char* out, unsigned& outSize, unsigned& key,
                       long long& pts, long long& dts,
                       bool& failed);

    OutputSettings m_settings;
    SharedMem m_channel;
    x264channel::Layout m_layout;
    std::shared_ptr<FrameSlots> m_slots;
    int m_wantSlots = -1;
    std::atomic<long long> m_slotFrames{0};
    std::atomic<long long> m_copiedFrames{0};
    unsigned char m_extra[128] = {};
    int m_extraSize = 0;
    unsigned char m_header[x264packet::kHeaderSize] = {};
    std::unique_ptr<IHelperProcess> m_process;

    QString m_helperPath;
    QString m_baseKey = QStringLiteral("sharedMemory_");
    int m_waitTimeoutMs = -1; // -1: start-up 10 s, then the bound of the usual answer time
    HelperAnswers m_answers;
    QElapsedTimer m_lateLog; // since a late answer was last logged
    int m_lateUnlogged = 0;  // late answers not logged yet
    QStringList m_arguments;
    bool m_failed = false;
    bool m_endSent = false;
    bool m_drained = false;
    QString m_error;
};
