#pragma once
// What one frame's mix is drawn from: per bus the sources on program and preview with their
// pictures and how each is drawn, and the frame's own settings (the program's fade, what the
// readers need, the direct road and the stand-in sources). Two frames with equal records give
// the same mix, so the second is not drawn: the mix frame-buffers hold its picture already.
//
// A frame has no record (recordBuses() is false) while its mix can change with nothing here
// changing: a take under way on a bus, an effect about to draw its first picture, a live source
// on a bus, or an effect held by the T-bar whose position was not drawn ahead of the record.
// An effect the T-bar holds (a bus armed at rest, or the lever stopped part way) is recorded
// by the lever's moves and the effect's picture: it is mixed again when the lever moves, a
// source changes or the effect drew a new picture, not at every frame.
//
// Processing thread, under the canvas-change mutex.

#include <QList>
#include <QRect>

#include <vector>

class GfxTransition;
class GLTexture;
class ITransition;
class Media;

struct MixRecord {
    // A source as the mix draws it.
    struct Source {
        const Media* media = nullptr;
        const GLTexture* texture = nullptr;
        const void* framebuffer = nullptr;
        unsigned sourcePictures = 0;
        unsigned texturePictures = 0;
        bool enabled = false;
        QRect rect;
        QRect crop;
        bool flip = false;
        int quarterTurns = 0;
        bool operator==(const Source& other) const;
    };
    struct Bus {
        Source preview;
        Source program;
        bool previewVisible = false;
        const ITransition* effect = nullptr;
        // The T-bar's hold: the bus's state, the lever's moves and the effect's picture.
        bool seeking = false;
        int state = 0;
        quint64 lever = 0;
        Source effectPicture;
        bool operator==(const Bus& other) const;
    };

    std::vector<Bus> buses;
    unsigned needs = 0;       // the readers' needs and studio mode, as bits
    double opacity = 1.0;     // the program's fade, where it shows (see recordFade)
    bool black = false;       // the program covered with black at 1 - opacity
    const Media* direct = nullptr;
    bool directFrame = false;
    bool directOnly = false;
    const Media* previewStanding = nullptr;

    bool operator==(const MixRecord& other) const;
    bool operator!=(const MixRecord& other) const { return !(*this == other); }
    // Whether the program (clean and keyed) comes out of this record as out of the other: the
    // same on every bus but the preview of a bus at rest, and the same fade, needs and road.
    // The preview mix is drawn from every bus, and comes out the same only of an equal record
    // (but for the fade and road, which are the program's).
    bool sameProgram(const MixRecord& other) const;
    bool samePreview(const MixRecord& other) const;

    // The buses into record.buses; false when this frame has no record.
    bool recordBuses(const QList<GfxTransition*>& list);
    // The fade as the picture shows it: a fade to black covers the canvas (and its alpha) even
    // with nothing on it; the start's fade-in only makes a drawn program transparent, so over
    // an empty program it changes nothing.
    void recordFade(double programOpacity, bool coveredWithBlack);
};
