#pragma once
// A thread of its own that samples pictures down (PictureScale) for a reader on another thread
// that shows them smaller than they are handed over: the studio's window shows the engine's
// live mix at the size its canvas shows the frame at, and its own thread neither samples the
// picture nor looks through it. Each picture handed to sample() is sampled into memory of the
// sampler's own and looked through for the part that holds anything and whether it is opaque all
// over (PictureCoverage); the newest made is the one a reader takes (newest()), and a reader
// never waits for one being made: it takes the one made before.
//
// A picture handed over stays its owner's: the owner keeps it unchanged and in place until the
// sampler gives its hold back (the let-go function, called on the sampler's thread once the
// picture has been sampled, or by stop() for one not begun). Only the newest picture handed over
// is sampled: one not begun when a newer comes is given back to its caller at once.
//
// Of the sampler's memory, three pictures: the newest made, one a reader may still hold, and the
// one being made; a picture held by a reader or the newest is never written into.
//
// Threads: sample(), newest() and made() on any thread; the thread ("sampling down") is started
// by start() and ended by stop() or the destructor, each on the owner's thread, which waits for
// the picture under way (a few milliseconds at most). The let-go and ready functions are called on the
// sampler's thread holding no lock of the sampler's; they take no lock that the owner holds
// while it calls stop(), and ready only queues work. After stop() has returned neither is
// called any more.

#include "libkinetstudio/gl/PictureScale.h"

#include <QMutex>
#include <QRect>
#include <QSize>
#include <QWaitCondition>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace KStudio {

class PictureSampler {
public:
    // A picture made, held for reading from newest() until it goes.
    class Sampled {
    public:
        Sampled() = default;
        ~Sampled();
        Sampled(Sampled&& other) noexcept;
        Sampled& operator=(Sampled&& other) noexcept;
        Sampled(const Sampled&) = delete;
        Sampled& operator=(const Sampled&) = delete;

        bool isNull() const { return m_pixels == nullptr; }
        // Tightly packed RGBA rows of size(), as the picture handed over.
        const std::uint8_t* pixels() const { return m_pixels; }
        QSize size() const { return m_size; }
        // The size of the picture it was sampled from.
        QSize from() const { return m_from; }
        quint64 serial() const { return m_serial; }
        // The part that holds anything (empty for a picture clear all over), and whether it is
        // opaque all over.
        QRect drawn() const { return m_drawn; }
        bool opaque() const { return m_opaque; }

    private:
        friend class PictureSampler;
        void giveBack();

        PictureSampler* m_sampler = nullptr;
        int m_slot = -1;
        const std::uint8_t* m_pixels = nullptr;
        QSize m_size;
        QSize m_from;
        quint64 m_serial = 0;
        QRect m_drawn;
        bool m_opaque = false;
    };

    // letGo(hold) gives a picture handed over back to its owner.
    explicit PictureSampler(std::function<void(int hold)> letGo);
    ~PictureSampler();
    PictureSampler(const PictureSampler&) = delete;
    PictureSampler& operator=(const PictureSampler&) = delete;

    // ready is called after each picture made (set before start()).
    void onReady(std::function<void()> ready);
    // Starts the thread, unless it runs.
    void start();
    // Ends the thread once the picture under way is made, giving back the one not begun.
    void stop();

    // Hands over picture serial (pixels: tightly packed RGBA rows of size, held by the owner as
    // hold) to be sampled at to, no larger than size. Returns a hold to give back now: the one
    // it replaces, not begun, or this one when that picture at that size is made or under way
    // already; -1 when none.
    int sample(const std::uint8_t* pixels, const QSize& size, quint64 serial, const QSize& to, int hold);

    // The newest picture made (null before the first), held until the Sampled goes.
    Sampled newest();
    // The serial and size of the newest picture made (0 and empty before the first).
    quint64 made(QSize* size = nullptr) const;

    static constexpr int Copies = 3;

private:
    struct Job {
        const std::uint8_t* pixels = nullptr;
        QSize size;
        quint64 serial = 0;
        QSize to;
        int hold = -1;
    };
    struct Picture {
        std::vector<std::uint8_t> pixels;
        QSize size;
        QSize from;
        quint64 serial = 0;
        QRect drawn;
        bool opaque = false;
        int readers = 0;
    };

    void run();
    void giveBack(int slot);
    // A picture neither the newest nor held by a reader (under m_mutex).
    int freePicture() const;

    const std::function<void(int)> m_letGo;
    std::function<void()> m_ready;
    // Guards the jobs, the pictures' states and the stop; a leaf, never held across the
    // sampling or a call of letGo or ready.
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    Job m_pending;
    bool m_hasPending = false;
    Job m_working;
    bool m_isWorking = false;
    bool m_stopping = false;
    Picture m_pictures[Copies];
    int m_newest = -1;
    std::unique_ptr<QThread> m_thread;
    // The sampling's columns and rows (the sampler's thread alone).
    PictureScale m_scale;
};

} // namespace KStudio
