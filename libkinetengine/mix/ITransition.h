#pragma once
// A transition effect that a mix bus drives. The user of the bus implements it (the program's
// scene transitions do); the bus puts the outgoing source into slot 0 and the incoming one into
// slot 1, starts and stops it, positions it by hand for the T-bar and paints the texture of
// media() while it plays.

#include <QString>

class Media;

class ITransition {
public:
    // Play states as playState() reports them.
    enum { Stopped = 0, Paused = 1, Playing = 2 };

    virtual ~ITransition() = default;

    // Renders the effect's next picture into the texture of media(). At a position the T-bar
    // holds it is called at every frame and draws only when that picture changed, counting each
    // new one on media() and its texture (Media::notePicture, GLTexture::notePicture): the
    // engine mixes the held bus again only when those counts, the lever or the sources moved.
    virtual void decodeVideo() = 0;
    virtual int getVirtualID(int slot) = 0;
    virtual void setVirtualTexture(int slot, Media* media) = 0;
    virtual double timeScale() = 0;
    virtual void setTimeScale(double scale) = 0;
    virtual int startFrame() = 0;
    // Length of the effect in frames.
    virtual int endFrame() = 0;
    // Frames played so far.
    virtual int currentFrame() = 0;
    virtual void start(bool reverse) = 0;
    virtual void stop() = 0;
    virtual int playState() const = 0;
    virtual Media* media() = 0;
    // Direction of the last start.
    virtual bool reverse() = 0;
    virtual void seeking(double seconds, int percent) = 0;
    virtual void render() = 0;
    virtual double duration() = 0;
    virtual void resetFrame() = 0;
    virtual bool isStinger() = 0;
    // The stinger's clip; refused (false) while the effect plays, so that a take keeps the
    // clip it started with.
    virtual bool setStingerPath(const QString& path) = 0;
    virtual double stingerDuration() = 0;
};
