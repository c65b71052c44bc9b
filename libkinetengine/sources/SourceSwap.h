#pragma once
// A change of sources made while the canvas is held: the sources it opens are opened before the
// canvas is taken, those it lets go are closed after the canvas is let go, and only the swap runs
// under the lock. Opening a clip or a picture reads its file (on a network share or a slow disk,
// seconds) and closing one waits for its decoding thread, while the engine's frame waits for
// whoever holds the canvas-change mutex.
//
//     SourceSwap swap;                     // declared before the lock: it ends after it
//     swap.open(preset);                   // the file is opened here, with the lock let go
//     QMutexLocker lock(canvas);
//     object->setMediaPreset(preset);      // createMedia takes the source opened above; the
//                                          // source let go leaves the lists and buses here
//     ...                                  // the lock is let go, then the old source is closed
//
// While a SourceSwap lives, the registry's createMedia on the same thread hands over a source it
// opened of the same settings (MediaRecords::sameSource) instead of opening the file again, and
// deleteMedia leaves the closing of a file's source (a clip, a sound file, a picture) to it. When
// it ends it closes what was let go and what no createMedia took. Devices and pages are opened
// and closed where the change makes them, as before (a device may be opened only once: the old
// one is closed before the new one opens).
//
// Thread: the user-interface thread, where sources are made and deleted. Swaps nest: an inner one
// finds what an outer one opened, and hands what it has left to close to the outer one; the
// outermost one, when it ends under a lock taken before it, closes once that lock is let go
// (setAfterCanvas).

#include "libcommon/presets/MediaPreset.h"

#include <QList>

#include <functional>

class Media;
class MediaRegistry;

class SourceSwap {
public:
    // The engine's registry's sources unless told another registry.
    explicit SourceSwap(MediaRegistry* registry = nullptr);
    ~SourceSwap();
    SourceSwap(const SourceSwap&) = delete;
    SourceSwap& operator=(const SourceSwap&) = delete;

    // Opens a source for preset when its kind reads a file or an address as it opens
    // (MediaRegistry::opensAhead). Nothing when this thread's swaps hold one of the same
    // settings already, when the file cannot be opened (createMedia tells it then), or without
    // an engine.
    void open(const MediaPreset& preset);
    // Takes a source opened elsewhere for preset (on a reader thread, through the registry's
    // opener; neither listed nor owned): createMedia hands it over as one open() opened, and it
    // is closed as the swap ends when nothing took it.
    void hold(const MediaPreset& preset, Media* opened);
    // Sources opened and not yet taken.
    int opened() const { return m_opened.size(); }

    // Called by the registry. The source this thread's swaps of registry opened for preset's
    // settings, taken out of them; null when there is none.
    static Media* take(MediaRegistry* registry, const MediaPreset& preset);
    // Whether a swap of registry on this thread closes media when it ends (media is a file's
    // source, out of the lists and owned by nobody); false: the caller closes it now.
    static bool closeLater(MediaRegistry* registry, Media* media);
    // Where the outermost swap that ends while its thread still holds the canvas leaves its
    // closing: a function that runs work once the thread's lock is let go (the studio library's
    // CanvasLock::afterRelease). Without one the closing runs when the swap ends.
    using AfterCanvas = void (*)(std::function<void()> work);
    static void setAfterCanvas(AfterCanvas after);

private:
    struct Opened {
        MediaPreset preset;
        Media* media;
    };
    bool holds(const MediaPreset& preset) const;

    MediaRegistry* m_registry;
    QList<Opened> m_opened;
    QList<Media*> m_closing;
    SourceSwap* m_outer;
};
