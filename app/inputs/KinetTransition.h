#pragma once
// A studio scene file used as the transition effect of a mix bus. Until scenes play as engine
// sources it reads only what the panels need of the file: whether it is a scene at all, and
// whether it is a stinger (an object with the alias "STINGER" that plays a clip, whose length is
// the transition's length). It draws nothing and ends as soon as it starts, so a take through it
// is a cut.
//
// Thread: created, loaded and destroyed on the user-interface thread; the bus calls the effect
// operations on the processing thread.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/mix/ITransition.h"

#include <QString>

#include <atomic>

class KinetTransition : public ITransition {
public:
    // preset: the scene's media preset; its media info's url is the scene file.
    explicit KinetTransition(const MediaPreset& preset);
    ~KinetTransition() override;

    // Reads the scene file: false when it is missing or is no scene document.
    bool loadMedia(bool rescale);
    const MediaPreset& mediaPreset() const { return m_preset; }
    QString scenePath() const;

    // True when the scene file at path holds an object with the alias "STINGER".
    static bool isStingerScene(const QString& path);

    void decodeVideo() override {}
    int getVirtualID(int) override { return 0; }
    void setVirtualTexture(int, Media*) override {}
    double timeScale() override { return m_timeScale.load(); }
    void setTimeScale(double scale) override;
    int startFrame() override { return 0; }
    int endFrame() override { return 0; }
    int currentFrame() override { return 0; }
    void start(bool reverse) override { m_reverse.store(reverse); }
    void stop() override {}
    int playState() const override { return Stopped; }
    Media* media() override { return nullptr; }
    bool reverse() override { return m_reverse.load(); }
    void seeking(double, int) override {}
    void render() override {}
    double duration() override { return 0.0; }
    void resetFrame() override {}
    bool isStinger() override { return m_stinger; }
    void setStingerPath(const QString& path) override;
    double stingerDuration() override { return m_stingerDuration; }
    QString stingerPath() const { return m_stingerPath; }

private:
    MediaPreset m_preset;
    bool m_loaded = false;
    bool m_stinger = false;
    QString m_stingerPath;
    double m_stingerDuration = 0.0;
    std::atomic<double> m_timeScale{1.0};
    std::atomic<bool> m_reverse{false};
};
