#pragma once
// One input slot (a camera, clip, still, M/E or audio slot): a stable Media facade that the
// engine's buses hold, over the slot's current engine source. This is the face the control
// commands use; sourcing, decoding and the play-status callbacks come with the input slots.
//
// Thread: the user-interface thread.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"

class MediaGroup : public Media {
public:
    // A non-null media is only stored as the current source, without any registration.
    MediaGroup(int layoutType, int layoutIndex, Media* media);
    ~MediaGroup() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return &m_preset; }
    // The slot's current source's picture size and rate (0 without a source).
    int width() override { return m_media ? m_media->width() : 0; }
    int height() override { return m_media ? m_media->height() : 0; }
    double fps() override { return m_media ? m_media->fps() : 0.0; }
    // The buses draw the slot's current source.
    GLTexture* texture() override { return m_media ? m_media->texture() : nullptr; }
    const QRect& renderCropRect() const override { return m_media ? m_media->renderCropRect() : Media::renderCropRect(); }
    bool flip() override { return m_media ? m_media->flip() : false; }
    int rotate() override { return m_media ? m_media->rotate() : 0; }

    // The slot title shown to the operator: the project's "TITLE" entry for the slot, else the
    // translated display name.
    QString title() const;
    // Writes the slot's effect settings to "MEDIA_EFFECT" under its display name; the slot has
    // none until the input slots are built.
    void saveEffectSetting() {}

    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    // The slot's current engine source, or null.
    Media* media() const { return m_media; }
    // Puts a new source into the slot, or empties it with null; the slot is a user of its
    // source while it holds it (the source then has an audio monitor).
    void setMedia(Media* media);

    // The slot's "[MEDIA] AUTOPLAY" and "[MEDIA] PLAY" values as bools (false without them).
    bool isAutoPlay() const;
    bool isPlay() const;
    bool isEndPlaying() const { return m_endPlaying; }
    void setEndPlaying(bool ended) { m_endPlaying = ended; }

    // Plays the slot's source (backwards when reverse); nothing without a source.
    void play(bool reverse) override;
    // Pauses the slot's source; nothing without a source.
    void pause() override;
    // Plays (non-zero) or pauses (zero) the slot through its "[MEDIA] PLAY" value.
    void setPlay(int play);
    // Stops the per-input recording of the slot's source; nothing without a source.
    void stopRecording() override;

private:
    bool flagValue(int commandType) const;

    int m_layoutType;
    int m_layoutIndex;
    Media* m_media;
    bool m_registered = false;
    bool m_endPlaying = false;
    MediaPreset m_preset;
};
