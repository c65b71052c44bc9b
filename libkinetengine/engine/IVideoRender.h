#pragma once
// A view or output that the engine calls every frame: mixing() on the processing thread right
// after the mix (processing context current, canvas-change mutex held), mixingFinished() on
// the download thread once the frame's read-backs and outputs are done.

class IVideoRender {
public:
    virtual void mixing() = 0;
    virtual void mixingFinished() = 0;

protected:
    ~IVideoRender() = default;
};
