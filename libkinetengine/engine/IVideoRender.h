#pragma once
// A view or output that the engine calls every frame: mixing() on the processing thread right
// after the mix (processing context current, canvas-change mutex held), mixingFinished() on
// the download thread once the frame's read-backs and outputs are done. pictures() says which
// engine pictures the view reads, so the frame loop mixes only what someone looks at; a view
// that does not say reads them all.

class IVideoRender {
public:
    enum Picture : unsigned {
        ProgramPicture = 1u << 0,      // mix frame-buffer 0
        CleanProgramPicture = 1u << 1, // mix frame-buffer 1
        PreviewPicture = 1u << 2,      // mix frame-buffer 2
        DelayedPicture = 1u << 3,      // mix frame-buffer 3
        SourcePictures = 1u << 4,      // the sources' own textures (the output delay's among them)
        AllPictures = 0x1fu
    };

    virtual void mixing() = 0;
    virtual void mixingFinished() = 0;
    virtual unsigned pictures() const { return AllPictures; }

protected:
    ~IVideoRender() = default;
};
