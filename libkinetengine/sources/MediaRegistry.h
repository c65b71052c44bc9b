#pragma once
// The engine's list of live sources and the one place where sources are made, shared and
// destroyed. Users call createMedia with an owner token and the source's settings and give
// the token back with deleteMedia; a live input that is open already is shared, and a source
// is destroyed with its last owner. Also keeps the sources whose audio goes to the device
// outputs, the registered video and audio renders, and finds sources by device name or slot.
//
// Threads: the making, sharing and deleting operations run on the user-interface thread (a file
// source's opening on a worker excepted, see opener). The frame loop walks the source list under
// the canvas-change mutex, which list changes take; a source is opened (its file read) before
// that, with no lock held, and only its listing takes the mutex. A caller that holds the canvas
// while it makes or lets go of sources opens them ahead and closes them after through a
// SourceSwap.
// The audio thread holds audioMutex() for each mixer block while it uses the lists' sources:
// a source, an input list or an audio render is let go only after the block in progress has
// finished, so an audio block never touches a deleted source.

#include "libcommon/presets/MediaPreset.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

class IAudioRender;
class IVideoRender;
class InitializeCallback;
class Media;
class QGLContext;

class MediaRegistry {
public:
    using Creator = std::function<Media*(MediaPreset&)>;
    // Makes and loads a source (its file opened) wherever it runs; null when it does not open.
    using Opener = std::function<Media*()>;

    // canvasMutex and downloadMutex are the engine's (the canvas-change mutex must be
    // recursive); null makes the registry use mutexes of its own.
    explicit MediaRegistry(QMutex* canvasMutex = nullptr, QMutex* downloadMutex = nullptr);
    ~MediaRegistry();
    MediaRegistry(const MediaRegistry&) = delete;
    MediaRegistry& operator=(const MediaRegistry&) = delete;

    // A source owned (also) by owner, or null. With reuse an open source of the same input is
    // shared first; then a source this thread's SourceSwap opened of the same settings is
    // taken; else the source is made and opened here.
    Media* createMedia(InitializeCallback* owner, MediaPreset& preset, bool reuse);
    // Makes and opens a source of preset, not listed and owned by nobody: what createMedia
    // opens, for a SourceSwap outside the canvas lock. Null when it cannot be opened.
    Media* openMedia(MediaPreset& preset);
    // Deletes a source that is out of the lists and owned by nobody (one openMedia or an opener
    // made and nobody adopted, or one deleteMedia left to a SourceSwap); on another thread than
    // the user-interface thread, the deletion is queued to it.
    void closeMedia(Media* media);
    // Whether preset's source reads a file or an address when it opens (clips, sound files,
    // pictures): the kinds a SourceSwap opens ahead and closes after the lock.
    static bool opensAhead(const MediaPreset& preset);
    Media* referenceMedia(InitializeCallback* owner, MediaPreset& preset);
    // Gives owner's reference back; the last one removes the source from the list and
    // deletes it (on the user-interface thread with the shared GL context current; a file's
    // source let go inside a SourceSwap is deleted when the swap ends).
    void deleteMedia(InitializeCallback* owner, Media* media);
    // Registers a source its user made, loaded and referenced itself.
    void addMedia(Media* media);
    // A source made in two steps, so that a file slow to open (a share, a disk that spins up)
    // keeps no thread waiting that must not: opener() gives, on the user-interface thread, what
    // makes and loads the source for preset, to be run on a thread of the caller's (the source
    // is neither listed nor owned then, and nothing else reaches it); adopt() lists the source
    // it made as owned by owner, on the user-interface thread, as createMedia would have; one not
    // adopted goes with closeMedia(), or, on the thread that made it, with delete. Only kinds
    // whose making needs no user-interface thread (movie and sound files, streams) have an
    // opener: an empty function for the others. createMedia adopts what it opened itself.
    Opener opener(const MediaPreset& preset) const;
    Media* adopt(InitializeCallback* owner, Media* opened);
    void setInputMediaList(const QList<Media*>& list);

    Media* findMedia(const QString& videoDeviceName);
    Media* findMedia(int layoutType, int layoutIndex);

    void addVideoRender(IVideoRender* render);
    void removeVideoRender(IVideoRender* render);
    void addAudioRender(IAudioRender* render);
    void removeAudioRender(IAudioRender* render);
    void removeAllRender();

    // Copies of the lists, safe to walk while the user-interface thread changes them.
    QList<Media*> mediaList() const;
    QList<Media*> inputMediaList() const;
    QList<IVideoRender*> videoRenders() const;
    QList<IAudioRender*> audioRenders() const;

    // Held by the audio thread for each mixer block.
    QMutex* audioMutex() { return &m_audioMutex; }
    QMutex* canvasMutex() const { return m_canvasMutex; }

    // The engine's output-delay source, shared for presets of that kind.
    void setOutputDelay(Media* outputDelay) { m_outputDelay = outputDelay; }
    Media* outputDelay() const { return m_outputDelay; }
    // Called under the canvas-change mutex, after a source left the lists and before it is
    // deleted: the engine takes it off every bus there, so no frame or audio block uses it.
    void setDetachHook(std::function<void(Media*)> hook) { m_detach = std::move(hook); }
    // The context made current while a source is deleted on the user-interface thread.
    void setSharedContext(QGLContext* context) { m_sharedContext = context; }

    // Replaces how sources of one kind are made (an empty function restores the built-in
    // table's entry). Used as source kinds arrive, and by tests.
    void setCreator(int kind, Creator creator);
    // True when an existing source is the same input as preset (the rule looks at the
    // existing source's kind only). Clips and streams are the same input when they open the
    // same address (the URL, else the id) and are both live or both not.
    static bool sameInput(Media* existing, const MediaPreset& preset);
    // Deletions that were asked for off the user-interface thread and wait for it.
    int pendingDeletions() const;

private:
    Creator creatorFor(int kind) const;
    static Media* makeAndLoad(const Creator& create, MediaPreset& preset);
    void destroy(Media* media);
    void destroyPending();

    QMutex m_ownCanvasMutex{QMutex::Recursive};
    QMutex m_ownDownloadMutex;
    QMutex* m_canvasMutex;
    QMutex* m_downloadMutex;
    std::function<void(Media*)> m_detach;
    QMutex m_audioMutex;
    mutable QMutex m_listMutex; // guards the four lists against readers taking copies
    QList<Media*> m_mediaList;
    QList<Media*> m_inputMediaList;
    QList<IVideoRender*> m_videoRenders;
    QList<IAudioRender*> m_audioRenders;
    QMap<int, Creator> m_creators;
    Media* m_outputDelay = nullptr;
    QGLContext* m_sharedContext = nullptr;
    mutable QMutex m_pendingMutex;
    QList<Media*> m_pending;
    QObject m_guard; // queued deletions are dropped with the registry
};
