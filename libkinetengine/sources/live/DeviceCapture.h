#pragma once
// The engine source of every capture device preset: kind 1 (a camera through Qt Multimedia),
// 4 (a DeckLink board) and 0x10000 (an AJA board). It captures nothing itself: a load makes
// the real source for the kind from the preset given at construction and forwards the engine's
// calls to it, so the engine and the input slots keep one object while a reload replaces what
// is underneath. Board sources are the DeckLink and AJA sources of the board named in the
// preset (a preset of a board that is not there does not load), or what a maker registered for
// the kind makes.
//
// Threads: as the real source's; the delegate changes only in loadMedia (before the engine
// lists the source) and in the destructor (after the engine has unlisted it).

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"

#include <atomic>
#include <functional>

class DeviceCapture : public Media {
public:
    using DelegateMaker = std::function<Media*(MediaPreset&)>;

    explicit DeviceCapture(MediaPreset& preset);
    ~DeviceCapture() override;

    // Registers the maker of the real source of a board kind (4 or 0x10000); null removes it.
    static void setDelegateMaker(int kind, DelegateMaker maker);

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return m_delegate ? m_delegate->mediaPreset() : nullptr; }
    bool decodeVideo(const TimeStamp* stamp) override;
    void decodeAudio(int size) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    int volume() const override { return m_delegate ? m_delegate->volume() : 0; }
    void setVolume(int volume) override;
    void setVideoDelay(int ms) override;
    void setAudioDelay(int ms) override;
    bool enableVideoDelay() override { return m_delegate && m_delegate->enableVideoDelay(); }
    bool enableAudioDelay() override { return m_delegate && m_delegate->enableAudioDelay(); }
    double duration() const override { return m_delegate ? m_delegate->duration() : 0.0; }
    double fps() override { return m_delegate ? m_delegate->fps() : 0.0; }
    int playState() const override { return m_delegate ? m_delegate->playState() : 0; }
    bool enableVideo() const override { return m_delegate && m_delegate->enableVideo(); }
    bool enableAudio() const override { return m_delegate && m_delegate->enableAudio(); }
    GLTexture* texture() override { return m_delegate ? m_delegate->texture() : nullptr; }
    unsigned char* audioBuffer() override { return m_delegate ? m_delegate->audioBuffer() : nullptr; }
    void formatChange(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) override;
    void externalAudioChange(const MediaModel::AudioDevice& audio) override;
    const QRect& boundingRect() const override;
    const QRect& crop() const override;
    const QRect& renderCropRect() const override;
    void setBoundingRect(int x, int y, int w, int h) override;
    void setCrop(const QRect& margins) override;
    QPixmap snapshot(const QSize& size) const override;
    void presetChange() override;
    const QString& typeName() override;
    int refCount() const override { return m_delegate ? m_delegate->refCount() : 0; }
    void addRef(InitializeCallback* owner) override;
    void removeRef(InitializeCallback* owner) override;
    int layoutType() override { return m_delegate ? m_delegate->layoutType() : -1; }
    int layoutIndex() override { return m_delegate ? m_delegate->layoutIndex() : -1; }
    int width() override { return m_delegate ? m_delegate->width() : 0; }
    int height() override { return m_delegate ? m_delegate->height() : 0; }
    bool isSupportRecording() override { return true; }
    bool isRecording() override { return m_delegate && m_delegate->isRecording(); }
    bool isOutput(int kinds) override { return m_delegate && m_delegate->isOutput(kinds); }
    bool startRecording(CodecPreset* preset) override;
    void stopRecording() override;
    bool startOutput(int kind, CodecPreset* preset) override;
    void stopOutput(int kind) override;

    Media* delegate() const { return m_delegate; }
    bool isLoaded() const { return m_loaded.load() != 0; }

private:
    Media* m_delegate = nullptr;
    MediaPreset m_preset;
    std::atomic<int> m_loaded{0};
};
