#pragma once
// The capture side of one DeckLink board: opens the board's input by display name, keeps its
// input display modes (index = mode index), switches connectors, starts and stops capture and
// follows a detected change of the input signal by restarting the streams in the new mode.
// The engine's DeckLink source derives from it and receives the frames.
//
// Threads: initialize/startCapture/stopCapture on the caller's thread; the input callbacks,
// and so formatChanged/connectionChanged of the subclass, on the runtime's input thread.
// Callback refcounting is a no-op: the owner decides the lifetime.

#include "libingest/decklink/DecklinkApi.h"

#include <QList>
#include <QString>

#include <atomic>

class DecklinkController : public decklink::IDeckLinkInputCallback {
public:
    DecklinkController() = default;
    ~DecklinkController() override;
    DecklinkController(const DecklinkController&) = delete;
    DecklinkController& operator=(const DecklinkController&) = delete;

    decklink::HRESULT QueryInterface(decklink::REFIID, void** out) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    decklink::HRESULT VideoInputFormatChanged(uint32_t events, decklink::IDeckLinkDisplayMode* mode,
                                              uint32_t detectedFlags) override;
    decklink::HRESULT VideoInputFrameArrived(decklink::IDeckLinkVideoInputFrame*,
                                             decklink::IDeckLinkAudioInputPacket*) override
    {
        return decklink::S_OK;
    }

    bool initialize(const QString& name, int deviceIndex);
    void connectionChange(unsigned video, unsigned audio);
    // mode: index into the board's input modes (0 with format detection); audio < 0: no audio.
    bool startCapture(int mode, int audio, bool followFormat);
    void stopCapture();
    bool isCapturing() const { return m_capturing.load(); }
    bool isFormatDetectionEnabled() const { return m_formatDetection; }
    // The text of the last failure of initialize/startCapture (empty after a success).
    const QString& lastError() const { return m_lastError; }
    int modeCount() const { return m_modes.size(); }

protected:
    virtual void formatChanged(int mode, unsigned int pixelFormat) = 0;
    virtual void connectionChanged(unsigned int video, unsigned int audio) = 0;
    // For subclasses: the input after initialize.
    decklink::IDeckLinkInput* input() const { return m_input; }

private:
    bool fail(const QString& title, const QString& text);

    QList<decklink::IDeckLinkDisplayMode*> m_modes;
    decklink::IDeckLink* m_board = nullptr;
    decklink::IDeckLinkInput* m_input = nullptr;
    decklink::IDeckLinkConfiguration* m_configuration = nullptr;
    bool m_formatDetection = false;
    std::atomic<bool> m_capturing{false};
    std::atomic<bool> m_followFormat{false};
    QString m_lastError;
};
