#pragma once
#include <QSize>

// A view or output that the engine calls every frame: mixing() on the processing thread right
// after the mix (processing context current, canvas-change mutex held), mixingFinished() on
// the download thread once the frame's read-backs and outputs are done. pictures() says which
// engine pictures the view reads, so the frame loop mixes only what someone looks at; a view
// that does not say reads them all. A view that says MixFromSource as well takes a lone
// source's own texture in place of the program or preview mix while the engine offers it; one
// that says EveryFrame shows each frame's picture rather than at a view's pace.
// picturesPublished() on the processing thread (canvas-change mutex held) when a source
// published a picture read back for a window: inside the frame when the driver had finished it
// there (KinetEngine::tellPicturesPublished), else between two frames as soon as it has
// (KinetEngine::publishReadWhenDone); a view that shows such a picture looks again then.
// sourceDrawSize() bounds the size at which the view draws sources' own textures, so the engine
// may give a view that draws them small a picture of that size in their place.
// A view that says ProgramBytes as well takes the program on the CPU (KinetEngine::programBytes)
// at programBytesSize() on a frame whose program is a lone source filling the canvas, and reads
// the mix itself on any other frame.

class IVideoRender {
public:
    enum Picture : unsigned {
        ProgramPicture = 1u << 0,      // mix frame-buffer 0
        CleanProgramPicture = 1u << 1, // mix frame-buffer 1
        PreviewPicture = 1u << 2,      // mix frame-buffer 2
        DelayedPicture = 1u << 3,      // mix frame-buffer 3
        SourcePictures = 1u << 4,      // the sources' own textures (the output delay's among them)
        AllPictures = 0x1fu,
        // Not a picture: the view draws the program (the preview) from the source that
        // KinetEngine::programSource() (previewSource()) offers whenever it offers one, so that
        // mix need not be drawn for it on those frames; and the switched-off output delay, whose
        // picture is the live program, from programSource() as well.
        MixFromSource = 1u << 5,
        // Not a picture: the view shows a new picture after every frame (a monitor window), not
        // at a view's pace: a source's texture it draws takes every picture of the source.
        EveryFrame = 1u << 6,
        // Not a picture: the view copies the program (or the clean program) into its own memory
        // and takes it from the source's decoded picture, sampled to programBytesSize() on the
        // CPU, whenever a lone source filling the canvas with nothing over it is the program:
        // neither the mix's read-back nor a scaling of the whole picture on the CPU is made for
        // it then. It still says ProgramPicture (or CleanProgramPicture) for the frames that
        // are not so.
        ProgramBytes = 1u << 7
    };

    virtual void mixing() = 0;
    virtual void mixingFinished() = 0;
    virtual unsigned pictures() const { return AllPictures; }
    // The largest size, in device pixels, at which the view draws a source's whole picture from
    // its texture (a source tile: the picture its crop is part of, at the crop's scale; a
    // program or preview tile drawn from its standing source: the tile), through
    // GLTexture::drawViewTexture; any thread. An invalid size (the default): no bound, the view
    // draws sources' textures at any size with the texture's own picture.
    virtual QSize sourceDrawSize() const { return QSize(); }
    // The size, in pixels, at which a view saying ProgramBytes takes the program's picture; any
    // thread. An invalid size: none.
    virtual QSize programBytesSize() const { return QSize(); }
    virtual void picturesPublished() {}

protected:
    ~IVideoRender() = default;
};
