#pragma once
// A picture the engine's thread draws and the studio's window shows (the scene picture of the
// open document, the live mix behind it), handed over through memory: the window's GL contexts
// are a share group of their own, and no GL object, fence or name crosses from the engine's
// group to the window's.
//
// The engine's frame reads its picture back into one of the exchange's pixel buffers without
// waiting (a read into a buffer object, fenced); a later frame (or the same one, when the
// driver is done by then) looks at the fence without waiting, maps the finished buffer and
// publishes it. A reader that wants it sooner has collect() called as soon as the driver is
// done, between two frames (the scene player's copy: KinetEngine::publishReadWhenDone). The
// window takes the newest published picture for one paint: it uploads that memory into a
// texture of its own context, made and deleted there, and draws that. Where the reader shows it
// smaller than the engine read it, a thread of the exchange's own samples each new picture down
// to that size once the reader asks for it (PictureSampler), and the window uploads the newest picture
// sampled so, never waiting for one, and sampling one itself only when it has none at the size
// it asks for (its first picture, the first after its size changed), so that it shows that one at
// once rather than the one before. A picture the engine already holds in memory of its own (a
// lone program source's picture sampled to the reader's size as it was uploaded) is published
// as it is, with no read (offerBytes). A buffer published, being uploaded or being sampled from
// is not read into again; a frame that finds every buffer busy leaves its picture for a later
// frame, and the window shows the one it has.
//
// The rule for every GL object the studio's window draws with (the canvas view, its rulers and
// trackers, the preview outputs' read-back, the lists' and pages' thumbnails, the exported
// image): it is the window's own, made, drawn and deleted in the window's contexts. The two
// threads therefore never drive the driver on one share group: the engine's frame never waits
// for the window's paint, and the window never reads an object the engine writes.
//
// Threads: offer() and collect() on the one thread that draws the picture (the engine's
// processing thread), its context current, under the lock that guards the picture's owner;
// take() and Taken on the window's thread with a window context current, newestFor() and
// onSampled() on that thread too, sampleNewest() on any; the sampling on a thread of its own,
// which clear() ends. The buffers are made in the engine's context and freed there
// (FboRetirement); the window's textures are freed by clear() with the window's context current,
// or go with that context.

#include "libcommon/media/FrameBytes.h"
#include "libkinetengine/gpu/FboRetirement.h"
#include "libkinetstudio/gl/PictureSampler.h"

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>

class QOpenGLContext;

namespace KStudio {

class PictureExchange {
public:
    // The window's texture a paint draws, held from take() until the Taken is destroyed; a
    // newer picture goes into another texture meanwhile.
    class Taken {
    public:
        Taken() = default;
        ~Taken();
        Taken(Taken&& other) noexcept;
        Taken& operator=(Taken&& other) noexcept;
        Taken(const Taken&) = delete;
        Taken& operator=(const Taken&) = delete;

        bool isNull() const { return m_texture == 0; }
        // A texture of the window's context, its rows as the engine's frame buffer's.
        unsigned int texture() const { return m_texture; }
        QSize size() const { return m_size; }
        // The size the engine published the picture at (larger than size() where take() scaled
        // it down).
        QSize publishedSize() const { return m_publishedSize; }
        // The serial the engine offered the picture with.
        quint64 serial() const { return m_serial; }
        // The part of the picture that holds anything (in its pixels, top row first): where a
        // pixel is not wholly clear; empty for a picture clear all over.
        QRect drawn() const { return m_drawn; }
        // Every pixel of the picture is wholly opaque (a mix of pictures that fill the frame):
        // nothing under it shows.
        bool opaque() const { return m_opaque; }

    private:
        friend class PictureExchange;
        void giveBack();

        PictureExchange* m_exchange = nullptr;
        int m_slot = -1;
        unsigned int m_texture = 0;
        QSize m_size;
        QSize m_publishedSize;
        quint64 m_serial = 0;
        QRect m_drawn;
        bool m_opaque = false;
    };

    PictureExchange();
    ~PictureExchange();
    PictureExchange(const PictureExchange&) = delete;
    PictureExchange& operator=(const PictureExchange&) = delete;

    // Starts reading the colour of source's region (its whole when region is empty; the
    // picture has the region's size) into a free buffer, to be published with serial, unless
    // serial is the one published or being read already at that size; publishes the reads done
    // by now first. With a size smaller than the region's given as scaledTo, the region is
    // scaled to it on the engine's side first and the picture has that size (a reader showing
    // it smaller copies and uploads no more than it shows). False when no read was started (the
    // same serial and size, no buffer free, no source). Never waits.
    bool offer(GLFramebufferObject* source, quint64 serial, const QRect& region = QRect(),
               const QSize& scaledTo = QSize());
    // Publishes a picture the engine's side already holds in memory (size, tight RGBA rows as
    // the engine's frame buffer's, top row first), held by the exchange from now on, with
    // serial, unless serial is the one published or being read already at that size; publishes
    // the reads done by now first. opaque: known to be opaque in every pixel (a decoded picture),
    // not looked through again. False when it was not published (the same serial and size, no
    // buffer free, no bytes or too few). Never waits.
    bool offerBytes(FrameBytes bytes, const QSize& size, quint64 serial, bool opaque);
    // Publishes the reads the driver has finished; the count published. Never waits.
    int collect();

    // The newest published picture in a texture of the current context's, held by the
    // returned Taken (the part of it that holds anything, and whether it is opaque all over,
    // found as it is uploaded); a null Taken
    // when there is none. With a size smaller than the picture's given as scaledTo, the newest
    // picture sampled down to that size on the exchange's thread (PictureSampler), and the
    // texture has its size: a reader that draws it at that size then draws it pixel for pixel,
    // and uploads no more than it shows. From then on sampleNewest() samples the pictures
    // published down to that size; the newest is asked for now when it was not yet, and until a
    // newer picture is sampled the texture taken before at that size is taken again. Where the
    // window has no texture at that size yet (its first picture, the first after its size
    // changed), the newest published picture is sampled down on the calling thread, once, and
    // taken at once. The sampling thread starts at the first take() that asks for a smaller
    // picture, or for a size before the first picture came.
    Taken take(const QSize& scaledTo = QSize());
    // Hands the newest published picture to the sampling thread, where the window takes the
    // pictures smaller (at the size take() last asked for) and it is neither sampled down nor
    // under way; returns at once. The reader calls it once the engine's frame is over, when the
    // software rasteriser's threads have done with it (take() too).
    void sampleNewest();
    // The serial of the picture take(scaledTo) gives now (0 when none), and its size.
    quint64 newestFor(const QSize& scaledTo, QSize* size = nullptr) const;
    // sampled is called on the sampling thread each time a picture sampled down for take() is
    // ready (it only queues work; set it before the first take(), and clear() or the exchange's
    // end waits for a call under way).
    void onSampled(std::function<void()> sampled);
    // The newest published picture copied into an image (rows as the engine's: its top row
    // first), with no GL call; a null image when there is none. serial, when given, is set to
    // the picture's serial.
    QImage takeImage(quint64* serial = nullptr);

    // Lets go of everything, nothing held and no offer under way (the owner's end): ends the
    // sampling thread, then the window's textures with the current context when they are its,
    // the buffers to the context they were made in.
    void clear();

    // Whether a read started by offer() is not yet finished (collect() publishes it once the
    // driver is done).
    bool reading() const;
    // The serial of the newest published picture (0 before the first).
    quint64 publishedSerial() const;
    // The size of the newest published picture (empty before the first).
    QSize publishedSize() const;
    // How many offers found no buffer free (each one published or being uploaded).
    int skippedOffers() const;
    // How many pictures were published, and how many of them were offered as bytes.
    int published() const;
    int publishedBytes() const;
    // How many pictures the window uploaded into its textures.
    int uploaded() const;

    static constexpr int Copies = 3;

private:
    enum class ReadState { Free, Reading, Ready };
    // A buffer of the engine's context and the picture read into it, or bytes offered as they
    // are (held: mapped points into them, and the buffer, when there is one, is not mapped).
    struct Read {
        FrameBytes held;
        bool heldOpaque = false;
        unsigned int buffer = 0;
        qint64 bytes = 0;
        void* fence = nullptr;
        const void* mapped = nullptr;
        QPointer<QOpenGLContext> madeIn;
        QSize size;
        quint64 serial = 0;
        ReadState state = ReadState::Free;
        int uploads = 0; // the window uploading from the mapped memory, or the sampler sampling it
    };
    // A texture of the window's context.
    struct Shown {
        unsigned int texture = 0;
        QPointer<QOpenGLContext> madeIn;
        QSize size;
        QSize publishedSize;
        quint64 serial = 0;
        QRect drawn;
        bool opaque = false;
        int holds = 0;
    };

    void giveBack(int slot);
    void retire(Read& read);
    int freeRead() const;
    // A free buffer for a new picture of serial at size (m_mutex not held): its slot, taken
    // from the reads (nothing published or uploaded from it, no read under way), with what it
    // held let go of and a buffer it had left unmapped; -1 where the picture is the one
    // published or being read already, or no buffer is free.
    int takeFreeRead(quint64 serial, const QSize& size);
    int shownFor(QOpenGLContext* context, quint64 serial, const QSize& size) const;
    // The texture of the context's (of any context's for none) with the newest picture (-1:
    // none); under m_mutex.
    int newestShownIn(QOpenGLContext* context) const;
    // The size take(scaledTo) gives a picture published at published.
    static QSize takenSize(const QSize& published, const QSize& scaledTo);
    void letGoRead(int slot);

    // Guards the states of the reads and textures (never held across a GL call).
    mutable QMutex m_mutex;
    Read m_reads[Copies];
    Shown m_shown[Copies];
    // The engine's copy of a multisampled source's region (resolved), read from in its place,
    // and of the region scaled down, read from in its place when the reader asks for a smaller
    // picture.
    ContextFbo m_resolved;
    ContextFbo m_scaled;
    int m_published = -1;
    int m_nextRead = 0;
    int m_skipped = 0;
    int m_publishedCount = 0;
    int m_publishedBytes = 0;
    int m_uploaded = 0;
    // The size the window takes pictures at (empty: as published), each sampled down to it
    // where it is smaller; under m_mutex. The sampler that samples them down for it, declared
    // after the reads it holds, so that it ends before they go.
    QSize m_sampleTo;
    PictureSampler m_sampler;
    // The columns and rows of the pictures take() samples down itself (the window's thread).
    PictureScale m_windowScale;
};

} // namespace KStudio
