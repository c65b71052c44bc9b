#pragma once
// The transport of a browser whose form has the shared transport bar: each operation presses
// what the operator would press on the bar. `Owner` gives its form through `form()`.

#include "app/media/IMediaPlay.h"

#include <QToolButton>

template <typename Owner>
class BarPlay : public IMediaPlay {
public:
    // The bar has no reverse button.
    void reversePlay() override {}
    void togglePlay() override { bar()->play->toggle(); }
    void previousFramePlay() override { emit bar()->previousFrame->clicked(false); }
    void nextFramePlay() override { emit bar()->nextFrame->clicked(false); }
    void previousPlay() override { bar()->previous->animateClick(100); }
    void nextPlay() override { bar()->next->animateClick(100); }
    void autoPlay() override { bar()->autoplay->toggle(); }
    void autoPause() override { bar()->autopause->toggle(); }
    void listPlay() override { bar()->playlist->toggle(); }
    void loopPlay() override { bar()->repeat->toggle(); }

protected:
    ~BarPlay() = default;

private:
    auto bar() { return static_cast<Owner*>(this)->form(); }
};
