#pragma once
// The transport of a media browser as the keyboard and MIDI shortcuts drive it: each operation
// does what the matching button or toggle of the browser does. Implemented by MediaListWidget
// and GfxListWidget.

class IMediaPlay {
public:
    // Reverse play: the browsers have no such button, so it does nothing.
    virtual void reversePlay() = 0;
    virtual void togglePlay() = 0;
    virtual void previousFramePlay() = 0;
    virtual void nextFramePlay() = 0;
    virtual void previousPlay() = 0;
    virtual void nextPlay() = 0;
    virtual void autoPlay() = 0;
    virtual void autoPause() = 0;
    virtual void listPlay() = 0;
    virtual void loopPlay() = 0;

protected:
    ~IMediaPlay() = default;
};
