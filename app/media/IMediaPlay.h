#pragma once
// The transport of a media browser, driven by the keyboard and MIDI transport rows on the
// browser that is shown. Every operation does nothing until the browser's own transport
// buttons are bound to it.

class IMediaPlay {
public:
    virtual void togglePlay() {}
    virtual void previousFramePlay() {}
    virtual void nextFramePlay() {}
    virtual void previousPlay() {}
    virtual void nextPlay() {}
    virtual void autoPlay() {}
    virtual void autoPause() {}
    virtual void listPlay() {}
    virtual void loopPlay() {}

protected:
    ~IMediaPlay() = default;
};
