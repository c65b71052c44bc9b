#pragma once
// A picture the engine's thread draws and the studio's canvas shows (the scene picture of the
// open document, the live mix behind it), handed over as copies, so that the two threads never
// use one GL object at the same time and neither waits for the other.
//
// The rule for every GL object the studio's window draws with (the canvas view, its rulers and
// trackers, the preview outputs' read-back, the lists' and pages' thumbnails, the exported
// image): it is the window's own, made, drawn and deleted in the window's contexts, except
// these copies. The engine's frame copies its picture into a
// frame buffer of the exchange that the window neither holds nor is still drawing from, fences
// the copy and publishes it; the window takes the newest copy for one paint (its context waits
// for the engine's fence before it draws), and when it gives it back it fences its drawing,
// which the engine looks at, without waiting, before it writes that copy again. A frame whose
// copy finds no frame buffer free leaves the copy for a later frame; the window shows the one it
// has. The engine's own frame buffers (the scene's picture, the mixes) are never touched by the
// window, neither under the canvas lock nor outside it: a GL context's draws are done later by
// the driver (a software rasteriser draws them at a flush), so a lock let go says nothing of when
// the texture was last read.
//
// The copies' frame buffers are made and deleted in the engine's context (frame-buffer objects
// are not shared between contexts): those the exchange still has when it goes wait for that
// context (FboRetirement). Fence objects are shared by every context of the share group.
//
// Threads: offer() on the one thread that draws the picture (the engine's processing thread),
// its context current; take() and Taken on the window's thread with the window's context
// current. Its owner offers the picture only while the window shows it (a scene open in the
// studio, a mix the canvas names), each new picture: the copy published is the newest picture
// but for a frame that found no copy free.

#include "libkinetengine/gpu/FboRetirement.h"

#include <QMutex>
#include <QRect>
#include <QSize>

namespace KStudio {

class PictureExchange {
public:
    // The copy a paint draws, held from take() until the Taken is destroyed (at the end of
    // the paint, after the draws that read it were issued, with the same context current).
    class Taken {
    public:
        Taken() = default;
        ~Taken();
        Taken(Taken&& other) noexcept;
        Taken& operator=(Taken&& other) noexcept;
        Taken(const Taken&) = delete;
        Taken& operator=(const Taken&) = delete;

        bool isNull() const { return m_texture == 0; }
        unsigned int texture() const { return m_texture; }
        QSize size() const { return m_size; }
        // The serial the engine offered the picture with.
        quint64 serial() const { return m_serial; }

    private:
        friend class PictureExchange;
        void giveBack();

        PictureExchange* m_exchange = nullptr;
        int m_slot = -1;
        unsigned int m_texture = 0;
        QSize m_size;
        quint64 m_serial = 0;
    };

    PictureExchange();
    ~PictureExchange();
    PictureExchange(const PictureExchange&) = delete;
    PictureExchange& operator=(const PictureExchange&) = delete;

    // Copies the colour of source's region (its whole when region is empty; a copy has the
    // region's size) into a free copy and publishes it with serial, unless serial is the one
    // published already. False when nothing was copied (the same serial, no copy free yet, no
    // source). Never waits.
    bool offer(GLFramebufferObject* source, quint64 serial, const QRect& region = QRect());

    // The newest published copy, held by the returned Taken; a null Taken when there is none.
    Taken take();

    // Lets go of every copy, none held and no offer under way (the owner's end): the fences
    // with the current context, the frame buffers to the context they were made in.
    void clear();

    // The serial of the newest published copy (0 before the first).
    quint64 publishedSerial() const;
    // How many offers found no copy free (the window still drawing from every other one).
    int skippedOffers() const;
    // How many copies were published.
    int published() const;

    static constexpr int Copies = 3;

private:
    struct Copy {
        ContextFbo fbo;
        // The engine's fence after the copy; the window's after its last drawing from it.
        void* written = nullptr;
        void* drawn = nullptr;
        quint64 serial = 0;
        int holds = 0;
    };

    void giveBack(int slot);
    static bool usable(Copy& copy, const QSize& size);

    // Guards the slots' states (never held across a GL call).
    mutable QMutex m_mutex;
    Copy m_copies[Copies];
    int m_published = -1;
    int m_skipped = 0;
    int m_publishedCount = 0;
};

} // namespace KStudio
